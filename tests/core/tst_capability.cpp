// SPDX-License-Identifier: MIT
// The capability of position: the probability of falling outside a circular zone against closed
// forms (the centred round process, the non-central chi-square of an offset round one, the
// one-dimensional limit of a thin one) and against independent methods over seeded random means
// and covariances (the boundary integral over the circle, Monte Carlo); the index from a tiny
// p; the accumulator's statistics, its per-part zones, its refusals and its messages.
#include "capability/Capability.h"
#include "capability/LowerBound.h"
#include "capability/ModelCheck.h"
#include "capability/OutsideProbability.h"

#include <QtTest>

#include <boost/math/distributions/non_central_chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>

#include <cmath>
#include <random>
#include <vector>

using namespace holvane::capability;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Covariance of standard deviations s1, s2 along axes turned by angle.
BivariateNormal turned(double mx, double my, double s1, double s2, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {mx, my, c * c * s1 * s1 + s * s * s2 * s2, s * s * s1 * s1 + c * c * s2 * s2,
            c * s * (s1 * s1 - s2 * s2)};
}

// P(|U| > 1) as a line integral over the circle (divergence theorem in the whitened plane):
// p = [|m| > 1] + 1/(2π√det) ∮ exp(−d²/2)·(1 − m·x)/d² dφ, d the Mahalanobis distance of the
// circle's point x from the mean. The trapezoid rule is spectrally accurate for this periodic
// integrand; the reference is taken only where n and 2n points agree.
double boundary_integral(const BivariateNormal &d, int points)
{
    const double det = d.var_x * d.var_y - d.cov_xy * d.cov_xy;
    const double ixx = d.var_y / det, iyy = d.var_x / det, ixy = -d.cov_xy / det;
    double sum = 0;
    for (int k = 0; k < points; ++k) {
        const double phi = 2 * Pi * k / points;
        const double x = std::cos(phi), y = std::sin(phi);
        const double ex = x - d.mean_x, ey = y - d.mean_y;
        const double d2 = ixx * ex * ex + 2 * ixy * ex * ey + iyy * ey * ey;
        sum += std::exp(-d2 / 2) * (1 - d.mean_x * x - d.mean_y * y) / d2;
    }
    const double integral = sum / (points * std::sqrt(det));
    return std::hypot(d.mean_x, d.mean_y) > 1 ? 1 + integral : integral;
}

double relative(double value, double reference)
{
    return std::abs(value - reference) / std::abs(reference);
}

CapabilitySample sample(double dx, double dy, double zoneRadius, bool out = false)
{
    CapabilitySample s;
    s.dx = dx;
    s.dy = dy;
    s.zone_radius = zoneRadius;
    s.position = 2 * std::hypot(dx, dy);
    s.out = out;
    s.zone.tolerance = 2 * zoneRadius;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(holvane::capability::BivariateNormal)

class TestCapability : public QObject
{
    Q_OBJECT

private slots:
    void worked_cases_data();
    void worked_cases();
    void round_tail_data();
    void round_tail();
    void offset_round_data();
    void offset_round();
    void thin_data();
    void thin();
    void random_against_boundary_integral();
    void random_against_monte_carlo();
    void deep_tail_data();
    void deep_tail();
    void not_positive_definite();
    void index_from_p_data();
    void index_from_p();
    void accumulator_statistics();
    void accumulator_refuses_data();
    void accumulator_refuses();
    void per_part_zone();
    void out_and_error_samples();
    void messages();
    void merge_equals_one_pass();
    void welford_keeps_precision();
    void peers_overestimate();
    void verdicts_data();
    void verdicts();
    void too_few_parts();
    void lower_bound_shapes();
    void power_sums_against_direct();
    void mardia_against_definition();
    void model_check_power();
    void model_check_size();
};

// The worked cases in zone units: σ = 0.25 and a zone radius of 0.75 give σ = 1/3.
void TestCapability::worked_cases_data()
{
    QTest::addColumn<double>("meanX");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("ppk");
    QTest::addColumn<double>("pp");
    QTest::newRow("centred") << 0.0 << std::exp(-4.5) << 0.76221 << 0.76221;
    // p ≈ 3.03 % and Ppk ≈ 0.626; offset_round checks p against the non-central chi-square.
    QTest::newRow("offset 0.2") << 0.2 << 0.0302593 << 0.62567 << 0.76221;
}

void TestCapability::worked_cases()
{
    QFETCH(double, meanX);
    QFETCH(double, p);
    QFETCH(double, ppk);
    QFETCH(double, pp);
    const double s = 0.25 / 0.75;
    const BivariateNormal d{meanX / 0.75, 0, s * s, s * s, 0};
    const CircleProbability probability = circle_probability(d);
    QVERIFY2(relative(probability.outside, p) < (meanX == 0 ? 1e-9 : 1e-5),
             qPrintable(QString::number(probability.outside, 'g', 12)));
    QCOMPARE_LT(std::abs(probability.inside + probability.outside - 1), 1e-15);
    QCOMPARE_LT(std::abs(capability_index(probability).value - ppk), 1e-5);
    const CircleProbability centred = circle_probability({0, 0, s * s, s * s, 0});
    QCOMPARE_LT(std::abs(capability_index(centred).value - pp), 1e-5);
}

// The centred round process has p = exp(−1/(2σ²)) exactly, for any σ: down to 1e-300.
void TestCapability::round_tail_data()
{
    QTest::addColumn<double>("p");
    for (const double p : {0.9, 0.5, 0.3, 1e-3, 1e-6, 1e-12, 1e-30, 1e-100, 1e-200, 1e-300})
        QTest::newRow(qPrintable(QString::number(p))) << p;
}

void TestCapability::round_tail()
{
    QFETCH(double, p);
    const double variance = 1 / (-2 * std::log(p));
    const CircleProbability probability = circle_probability({0, 0, variance, variance, 0});
    QVERIFY2(relative(probability.outside, p) < 1e-9,
             qPrintable(QString::number(probability.outside, 'g', 17)));
    QVERIFY(relative(probability.inside, 1 - p) < 1e-9);
}

// An offset round process: |U|²/σ² is non-central chi-square with 2 degrees of freedom and
// non-centrality |m|²/σ², whose tail Boost.Math computes by its own series. Means inside, on and
// outside the circle.
void TestCapability::offset_round_data()
{
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sigma");
    QTest::addColumn<double>("angle");
    QTest::newRow("small offset") << 0.1 << 0.3 << 0.0;
    QTest::newRow("worked case: 0.2 of 0.75") << 0.2 / 0.75 << 1 / 3.0 << 0.0;
    QTest::newRow("half way, turned") << 0.5 << 0.2 << 1.0;
    QTest::newRow("tail 1e-9") << 0.5 << 0.0825 << 2.0;
    QTest::newRow("tail 1e-12") << 0.3 << 0.0936 << -0.7;
    QTest::newRow("near the circle") << 0.999 << 0.01 << 0.3;
    QTest::newRow("on the circle") << 1.0 << 0.1 << 0.0;
    QTest::newRow("outside") << 1.2 << 0.3 << 2.5;
    QTest::newRow("far outside") << 3.0 << 0.8 << -2.0;
    QTest::newRow("wide") << 0.2 << 20.0 << 0.4;
}

void TestCapability::offset_round()
{
    QFETCH(double, mean);
    QFETCH(double, sigma);
    QFETCH(double, angle);
    const BivariateNormal d{mean * std::cos(angle), mean * std::sin(angle), sigma * sigma,
                            sigma * sigma, 0};
    const CircleProbability probability = circle_probability(d);
    const boost::math::non_central_chi_squared chi(2, mean * mean / (sigma * sigma));
    const double tail = boost::math::cdf(boost::math::complement(chi, 1 / (sigma * sigma)));
    const double body = boost::math::cdf(chi, 1 / (sigma * sigma));
    QVERIFY2(relative(probability.outside, tail) < 1e-7,
             qPrintable(QStringLiteral("%1 against %2")
                            .arg(probability.outside, 0, 'g', 12)
                            .arg(tail, 0, 'g', 12)));
    QVERIFY2(relative(probability.inside, body) < 1e-7,
             qPrintable(QStringLiteral("%1 against %2")
                            .arg(probability.inside, 0, 'g', 12)
                            .arg(body, 0, 'g', 12)));
    if (mean >= 1)
        QCOMPARE_GT(probability.outside, 0.5);
}

// A nearly singular covariance: as the minor standard deviation goes to 0, the points lie on the
// major axis' line, and p is the one-dimensional normal probability outside the circle's chord
// (to within the square of the ratio). Turned axes keep 1 − corr² above double's rounding.
void TestCapability::thin_data()
{
    QTest::addColumn<double>("along");  // the mean's coordinate along the major axis
    QTest::addColumn<double>("across"); // and across it
    QTest::addColumn<double>("sigma");
    QTest::addColumn<double>("ratio"); // minor over major standard deviation
    QTest::addColumn<double>("angle");
    QTest::newRow("centred, 1e-6") << 0.0 << 0.0 << 0.3 << 1e-6 << 0.0;
    QTest::newRow("offset, turned, 1e-5") << 0.2 << 0.4 << 0.25 << 1e-5 << 0.8;
    QTest::newRow("tail, turned, 1e-4") << -0.1 << 0.3 << 0.1 << 1e-4 << 2.2;
    QTest::newRow("deep tail, 1e-9") << 0.1 << -0.5 << 0.05 << 1e-9 << 0.0;
    QTest::newRow("deep tail, turned, 1e-4") << 0.1 << -0.5 << 0.05 << 1e-4 << -1.3;
    QTest::newRow("outside across, 1e-6") << 0.0 << 0.9 << 0.5 << 1e-6 << 0.1;
    QTest::newRow("outside along, 1e-6") << 1.3 << 0.0 << 0.2 << 1e-6 << 0.5;
}

void TestCapability::thin()
{
    QFETCH(double, along);
    QFETCH(double, across);
    QFETCH(double, sigma);
    QFETCH(double, ratio);
    QFETCH(double, angle);
    const double c = std::cos(angle), s = std::sin(angle);
    const BivariateNormal d =
        turned(c * along - s * across, s * along + c * across, sigma, sigma * ratio, angle);
    const double half = std::sqrt(1 - across * across);
    const boost::math::normal_distribution<double> normal(along, sigma);
    const double tail =
        boost::math::cdf(boost::math::complement(normal, half)) + boost::math::cdf(normal, -half);
    const CircleProbability probability = circle_probability(d);
    QVERIFY2(relative(probability.outside, tail) < 1e-6,
             qPrintable(QStringLiteral("%1 against %2")
                            .arg(probability.outside, 0, 'g', 12)
                            .arg(tail, 0, 'g', 12)));
}

// Seeded random means (inside and outside the circle) and covariances, half of them shrunk so
// that p lies between about 1e-6 and 1e-14.
void TestCapability::random_against_boundary_integral()
{
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> unit(0, 1);
    int checked = 0, tiny = 0;
    for (int i = 0; i < 200; ++i) {
        const double radius = 1.4 * unit(random), direction = 2 * Pi * unit(random);
        const double s1 = 0.05 + 0.6 * unit(random), s2 = s1 * (0.1 + 0.9 * unit(random));
        double shrink = 1;
        if (i % 2 == 1 && radius < 0.8) {
            // Scale so that the nearest point of the circle is about 5 to 8 standard deviations
            // away along the major axis.
            shrink = (1 - radius) / (s1 * (5 + 3 * unit(random)));
            shrink = std::min(shrink, 1.0);
        }
        const BivariateNormal d = turned(radius * std::cos(direction), radius * std::sin(direction),
                                         s1 * shrink, s2 * shrink, 2 * Pi * unit(random));
        if (std::abs(radius - 1) < 0.02)
            continue; // the boundary integrand's pole at the mean needs too many points there
        const double coarse = boundary_integral(d, 1 << 14);
        const double reference = boundary_integral(d, 1 << 15);
        if (relative(coarse, reference) > 1e-11)
            continue;
        const CircleProbability probability = circle_probability(d);
        QVERIFY2(relative(probability.outside, reference) < 1e-8,
                 qPrintable(QStringLiteral("case %1: %2 against %3")
                                .arg(i)
                                .arg(probability.outside, 0, 'g', 12)
                                .arg(reference, 0, 'g', 12)));
        ++checked;
        if (reference < 1e-6)
            ++tiny;
    }
    QCOMPARE_GT(checked, 150);
    QCOMPARE_GT(tiny, 30);
}

// Tails down to 1e-300 of elongated, offset distributions against the boundary integral.
void TestCapability::deep_tail_data()
{
    QTest::addColumn<BivariateNormal>("distribution");
    QTest::addColumn<int>("order"); // of p's magnitude
    QTest::newRow("1e-36") << turned(0.3, -0.2, 0.06, 0.02, 0.4) << -36;
    QTest::newRow("1e-101") << turned(0.1, 0.1, 0.045, 0.01, -1.0) << -101;
    QTest::newRow("1e-118") << turned(-0.2, 0.4, 0.024, 0.006, 2.0) << -118;
    QTest::newRow("1e-208") << turned(0.0, 0.5, 0.0235, 0.006, 0.3) << -208;
    QTest::newRow("1e-298") << turned(0.0, 0.5, 0.0195, 0.006, 0.3) << -298;
    QTest::newRow("1e-306, round") << turned(0.45, 0.0, 0.0147, 0.0147, 0.0) << -306;
}

void TestCapability::deep_tail()
{
    QFETCH(BivariateNormal, distribution);
    QFETCH(int, order);
    const double coarse = boundary_integral(distribution, 1 << 16);
    const double reference = boundary_integral(distribution, 1 << 17);
    QVERIFY(relative(coarse, reference) < 1e-12);
    QCOMPARE(static_cast<int>(std::floor(std::log10(reference))), order);
    const double p = circle_probability(distribution).outside;
    QVERIFY2(
        relative(p, reference) < 1e-6,
        qPrintable(QStringLiteral("%1 against %2").arg(p, 0, 'g', 12).arg(reference, 0, 'g', 12)));
}

// A seeded Monte Carlo: each estimate within 5 of its standard errors.
void TestCapability::random_against_monte_carlo()
{
    std::mt19937_64 random(4711);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> gauss;
    constexpr int draws = 200000;
    for (int i = 0; i < 12; ++i) {
        const double radius = 1.5 * unit(random), direction = 2 * Pi * unit(random);
        const double s1 = 0.1 + 0.5 * unit(random), s2 = s1 * (0.02 + 0.98 * unit(random));
        const double angle = 2 * Pi * unit(random);
        const double mx = radius * std::cos(direction), my = radius * std::sin(direction);
        const BivariateNormal d = turned(mx, my, s1, s2, angle);
        int outside = 0;
        for (int k = 0; k < draws; ++k) {
            const double a = s1 * gauss(random), b = s2 * gauss(random);
            const double x = mx + std::cos(angle) * a - std::sin(angle) * b;
            const double y = my + std::sin(angle) * a + std::cos(angle) * b;
            outside += x * x + y * y > 1 ? 1 : 0;
        }
        const double p = circle_probability(d).outside;
        const double estimate = static_cast<double>(outside) / draws;
        const double error = std::sqrt(p * (1 - p) / draws);
        QVERIFY2(std::abs(estimate - p) <= 5 * error + 1e-12,
                 qPrintable(QStringLiteral("case %1: %2 against %3 ± %4")
                                .arg(i)
                                .arg(p)
                                .arg(estimate)
                                .arg(error)));
    }
}

void TestCapability::not_positive_definite()
{
    for (const BivariateNormal &d :
         {BivariateNormal{0, 0, 0, 1, 0}, BivariateNormal{0, 0, 1, 1, 1},
          BivariateNormal{0, 0, -1, -1, 0}, BivariateNormal{std::nan(""), 0, 1, 1, 0}}) {
        const CircleProbability probability = circle_probability(d);
        QVERIFY(std::isnan(probability.outside));
        QVERIFY(std::isnan(capability_index(probability).value));
    }
}

// Φ⁻¹(1 − p)/3 from p itself: a tiny p keeps its digits; beyond ±12 only the side is kept.
void TestCapability::index_from_p_data()
{
    const boost::math::normal_distribution<double> normal;
    const auto tail = [&](double z) {
        return boost::math::cdf(boost::math::complement(normal, z));
    };
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("index");
    QTest::addColumn<int>("side"); // 1: above 12, -1: below −12
    QTest::newRow("one half") << 0.5 << 0.0 << 0;
    QTest::newRow("3 sigma") << tail(3) << 1.0 << 0;
    QTest::newRow("1.33") << tail(4) << 4.0 / 3 << 0;
    QTest::newRow("30 sigma") << tail(30) << 10.0 << 0;
    QTest::newRow("just under 12") << tail(35.99) << 35.99 / 3 << 0;
    QTest::newRow("just over 12") << tail(36.01) << 12.0 << 1;
    QTest::newRow("1e-300") << 1e-300 << 12.0 << 1;
    QTest::newRow("0") << 0.0 << 12.0 << 1;
    QTest::newRow("minus 1") << 1 - tail(3) << -1.0 << 0;
    QTest::newRow("1") << 1.0 << -12.0 << -1;
}

void TestCapability::index_from_p()
{
    QFETCH(double, p);
    QFETCH(double, index);
    QFETCH(int, side);
    const CapabilityIndex result = ppk_from_p(p);
    QCOMPARE(result.above_12, side == 1);
    QCOMPARE(result.below_minus_12, side == -1);
    QVERIFY2(std::abs(result.value - index) < (index == -1.0 ? 1e-8 : 1e-12),
             qPrintable(QString::number(result.value, 'g', 17)));
}

void TestCapability::accumulator_statistics()
{
    CapabilityAccumulator accumulator;
    CapabilityResult r = accumulator.result();
    QCOMPARE(r.n, 0);
    QVERIFY(!r.mean_dx && !r.sd_dx && !r.mean_position && !r.ppm);

    const double xs[] = {0.01, -0.02, 0.03, 0.00, 0.02};
    const double ys[] = {0.02, 0.01, -0.01, 0.03, -0.02};
    for (int i = 0; i < 5; ++i) {
        accumulator.add(sample(xs[i], ys[i], 0.05));
        r = accumulator.result();
        QCOMPARE(r.n, i + 1);
        QVERIFY(r.mean_dx && r.mean_position && r.max_position);
        QCOMPARE(r.sd_dx.has_value(), i >= 1);
        QCOMPARE(r.ppm.has_value(), i >= 2);
        QCOMPARE(r.ppk.has_value(), i >= 2);
        QCOMPARE(r.message() == "fewer than 3 samples", i < 2);
    }
    // Two-pass statistics computed here.
    double mx = 0, my = 0, mp = 0, maxp = 0;
    for (int i = 0; i < 5; ++i) {
        mx += xs[i] / 5;
        my += ys[i] / 5;
        mp += 2 * std::hypot(xs[i], ys[i]) / 5;
        maxp = std::max(maxp, 2 * std::hypot(xs[i], ys[i]));
    }
    double sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < 5; ++i) {
        sxx += (xs[i] - mx) * (xs[i] - mx);
        syy += (ys[i] - my) * (ys[i] - my);
        sxy += (xs[i] - mx) * (ys[i] - my);
    }
    QCOMPARE_LT(std::abs(*r.mean_dx - mx), 1e-15);
    QCOMPARE_LT(std::abs(*r.mean_dy - my), 1e-15);
    QCOMPARE_LT(std::abs(*r.sd_dx - std::sqrt(sxx / 4)), 1e-15);
    QCOMPARE_LT(std::abs(*r.sd_dy - std::sqrt(syy / 4)), 1e-15);
    QCOMPARE_LT(std::abs(*r.corr - sxy / std::sqrt(sxx * syy)), 1e-13);
    QCOMPARE_LT(std::abs(*r.mean_position - mp), 1e-15);
    QCOMPARE(*r.max_position, maxp);
    // The same zone for all: the probability of the deviations in zone units.
    const double a = 0.05;
    const CircleProbability p = circle_probability(
        {mx / a, my / a, sxx / 4 / (a * a), syy / 4 / (a * a), sxy / 4 / (a * a)});
    QVERIFY(relative(*r.ppm, 1e6 * p.outside) < 1e-12);
    QCOMPARE(r.ppk->value, capability_index(p).value);
    const CircleProbability centred =
        circle_probability({0, 0, sxx / 4 / (a * a), syy / 4 / (a * a), sxy / 4 / (a * a)});
    QCOMPARE(r.pp->value, capability_index(centred).value);
    QCOMPARE(r.message(), std::string());
}

// Singular covariances: no ppm, and the reason.
void TestCapability::accumulator_refuses_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QString>("message");
    const QString line = QStringLiteral("the samples lie on a line: the covariance is singular");
    QTest::newRow("two samples") << QList<QPointF>{{0.01, 0.02}, {0.02, -0.01}}
                                 << QStringLiteral("fewer than 3 samples");
    QTest::newRow("one point") << QList<QPointF>{{0.01, 0.02}, {0.01, 0.02}, {0.01, 0.02}}
                               << QStringLiteral(
                                      "the samples lie at one point: the covariance is singular");
    // Two features fitted by translation and rotation: their deviations are opposite.
    QTest::newRow("two-feature fit")
        << QList<QPointF>{{0.01, 0.02}, {-0.01, -0.02}, {0.02, 0.04}, {-0.02, -0.04}} << line;
    QTest::newRow("dx constant") << QList<QPointF>{{0.01, 0.02}, {0.01, -0.01}, {0.01, 0.03}}
                                 << line;
    QTest::newRow("nearly a line")
        << QList<QPointF>{{0.0, 0.0}, {0.01, 0.01}, {0.02, 0.02 + 1e-8}, {0.03, 0.03}} << line;
}

void TestCapability::accumulator_refuses()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QString, message);
    CapabilityAccumulator accumulator;
    for (const QPointF &p : points)
        accumulator.add(sample(p.x(), p.y(), 0.1));
    const CapabilityResult r = accumulator.result();
    QVERIFY(!r.ppm && !r.ppk && !r.pp);
    QVERIFY(r.mean_dx && r.sd_dx && r.mean_position);
    QCOMPARE(QString::fromStdString(r.message()), message);
}

// An MMC hole whose size varies part to part: each part's deviation is measured in its own zone.
// Deviations that would sit on a line in the drawing's unit do not once divided by their zones.
void TestCapability::per_part_zone()
{
    std::mt19937_64 random(7);
    std::normal_distribution<double> gauss(0, 0.02);
    std::uniform_real_distribution<double> bonus(0, 0.04);
    CapabilityAccumulator accumulator, commonZone;
    std::vector<double> ux, uy;
    for (int i = 0; i < 50; ++i) {
        const double dx = 0.01 + gauss(random), dy = gauss(random);
        const double a = 0.05 + bonus(random) / 2; // half of tolerance + this part's bonus
        accumulator.add(sample(dx, dy, a));
        commonZone.add(sample(dx, dy, 0.05));
        ux.push_back(dx / a);
        uy.push_back(dy / a);
    }
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < ux.size(); ++i) {
        mx += ux[i] / 50;
        my += uy[i] / 50;
    }
    double sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < ux.size(); ++i) {
        sxx += (ux[i] - mx) * (ux[i] - mx) / 49;
        syy += (uy[i] - my) * (uy[i] - my) / 49;
        sxy += (ux[i] - mx) * (uy[i] - my) / 49;
    }
    const double expected = 1e6 * circle_probability({mx, my, sxx, syy, sxy}).outside;
    const CapabilityResult r = accumulator.result();
    QVERIFY2(relative(*r.ppm, expected) < 1e-10, qPrintable(QString::number(*r.ppm)));
    // The bonus helps: fewer parts outside than with the zone without it.
    QCOMPARE_LT(*r.ppm, *commonZone.result().ppm / 2);
    // The samples' zone definitions are the caller's: here each part has its own tolerance.
    QCOMPARE(QString::fromStdString(r.message()),
             QStringLiteral("the samples do not share one zone definition"));
}

// out counts every sample that fails; n only those with a result and a zone.
void TestCapability::out_and_error_samples()
{
    CapabilityAccumulator accumulator;
    accumulator.add(sample(0.01, 0.02, 0.05));
    accumulator.add(sample(0.06, 0.0, 0.05, true)); // FAIL
    CapabilitySample error = sample(0.5, 0.5, 0.05);
    error.error = true;
    accumulator.add(error);
    CapabilitySample size = sample(0.02, 0.0, 0, true); // SIZE: no zone left
    accumulator.add(size);
    accumulator.add(sample(-0.01, 0.01, 0.05));
    CapabilitySample broken = sample(0.01, 0.01, 0.05);
    broken.dx = std::nan(""); // a value the caller could not compute takes no part
    accumulator.add(broken);
    const CapabilityResult r = accumulator.result();
    QCOMPARE(r.n, 3);
    QCOMPARE(r.out, 2);
    QCOMPARE(*r.max_position, 0.12);
    QCOMPARE_LT(std::abs(*r.mean_dx - 0.02), 1e-15);
}

void TestCapability::messages()
{
    CapabilityAccumulator accumulator;
    CapabilitySample s = sample(0.01, 0.02, 0.05);
    s.zone.size_min = std::nan("");
    s.zone.fit_tolerance = std::nan("");
    accumulator.add(s);
    s.dx = -0.02;
    accumulator.add(s);
    s.dy = -0.01;
    accumulator.add(s);
    // Absent values (NaN) and equal values are one zone definition.
    QCOMPARE(accumulator.result().message(), std::string());
    accumulator.mark_repeated_id();
    QCOMPARE(accumulator.result().message(), "the id appears twice in one part");
    s.zone.modifier = 1; // MMC now
    accumulator.add(s);
    const CapabilityResult r = accumulator.result();
    QVERIFY(r.ppm);
    QCOMPARE(r.message(), "the id appears twice in one part; the samples do not share one zone "
                          "definition");
    // A sample without a zone does not take part, so its definition does not count.
    CapabilityAccumulator other;
    other.add(sample(0.01, 0.02, 0.05));
    CapabilitySample noZone = sample(0.01, 0.02, 0);
    noZone.zone.tolerance = 0;
    other.add(noZone);
    QCOMPARE(other.result().message(), "fewer than 3 samples");
}

void TestCapability::merge_equals_one_pass()
{
    std::mt19937_64 random(99);
    std::normal_distribution<double> gauss(0.01, 0.02);
    std::vector<CapabilitySample> samples;
    for (int i = 0; i < 40; ++i)
        samples.push_back(sample(gauss(random), gauss(random), 0.05 + 0.001 * (i % 7), i % 5 == 0));
    CapabilityAccumulator whole;
    for (const CapabilitySample &s : samples)
        whole.add(s);
    const CapabilityResult expected = whole.result();
    for (const std::size_t split :
         {std::size_t(0), std::size_t(1), std::size_t(17), samples.size()}) {
        CapabilityAccumulator first, second;
        for (std::size_t i = 0; i < samples.size(); ++i)
            (i < split ? first : second).add(samples[i]);
        first.merge(second);
        const CapabilityResult r = first.result();
        QCOMPARE(r.n, expected.n);
        QCOMPARE(r.out, expected.out);
        QCOMPARE_LT(std::abs(*r.mean_dx - *expected.mean_dx), 1e-15);
        QCOMPARE_LT(std::abs(*r.sd_dy - *expected.sd_dy), 1e-15);
        QCOMPARE_LT(std::abs(*r.corr - *expected.corr), 1e-13);
        QCOMPARE_LT(std::abs(*r.mean_position - *expected.mean_position), 1e-15);
        QCOMPARE(*r.max_position, *expected.max_position);
        QVERIFY(relative(*r.ppm, *expected.ppm) < 1e-9);
        QCOMPARE(r.messages, expected.messages);
    }
}

// Deviations far from 0 with a small spread: a sum of squares would lose every digit.
void TestCapability::welford_keeps_precision()
{
    CapabilityAccumulator accumulator;
    const double spread[] = {0.001, -0.002, 0.0015, 0.0, -0.0005, 0.001};
    for (int repeat = 0; repeat < 1000; ++repeat)
        for (const double s : spread)
            accumulator.add(sample(1e4 + s, -1e4 + s * s * 100, 2e4));
    const CapabilityResult r = accumulator.result();
    double mean = 0, squares = 0;
    for (const double s : spread)
        mean += s / 6;
    for (const double s : spread)
        squares += (s - mean) * (s - mean);
    const double sd = std::sqrt(squares * 1000 / 5999);
    QVERIFY2(relative(*r.sd_dx, sd) < 1e-6, qPrintable(QString::number(*r.sd_dx, 'g', 12)));
}

// The peers' "normal Cpk of the position values" on the first worked case overestimates: the
// position of a centred round process is Rayleigh, not normal. Upper limit: the tolerance Ø1.5;
// the lower limit 0 typed in makes a Cpk of the smaller side. The printed figures are the
// README's comparison.
void TestCapability::peers_overestimate()
{
    const double sigma = 0.25, tolerance = 1.5;
    // The position 2|d| is Rayleigh with scale 2σ.
    const double meanPosition = 2 * sigma * std::sqrt(Pi / 2);
    const double sdPosition = 2 * sigma * std::sqrt(2 - Pi / 2);
    const double cpu = (tolerance - meanPosition) / (3 * sdPosition);
    const double cpk = std::min(cpu, meanPosition / (3 * sdPosition));

    std::mt19937_64 random(2026);
    std::normal_distribution<double> gauss(0, sigma);
    CapabilityAccumulator accumulator;
    double sum = 0, squares = 0;
    constexpr int parts = 100000;
    for (int i = 0; i < parts; ++i) {
        const CapabilitySample s = sample(gauss(random), gauss(random), tolerance / 2);
        accumulator.add(s);
        sum += s.position;
        squares += s.position * s.position;
    }
    const CapabilityResult r = accumulator.result();
    const double sampleMean = sum / parts;
    const double sampleSd = std::sqrt((squares - sum * sum / parts) / (parts - 1));
    const double sampleCpu = (tolerance - sampleMean) / (3 * sampleSd);
    qInfo("Cpu of position: %.3f (Rayleigh: %.3f), Cpk with 0 as lower limit: %.3f, "
          "Ppk: %.3f (exact 0.762), ppm %.0f (exact %.0f)",
          sampleCpu, cpu, std::min(sampleCpu, sampleMean / (3 * sampleSd)), r.ppk->value, *r.ppm,
          1e6 * std::exp(-4.5));
    QCOMPARE_LT(std::abs(cpu - 0.889), 5e-4);
    QCOMPARE_LT(std::abs(cpk - 0.638), 5e-4);
    QCOMPARE_LT(std::abs(sampleCpu - cpu), 0.01);
    QCOMPARE_LT(std::abs(r.ppk->value - 0.762), 0.01);
    QCOMPARE_LT(std::abs(r.pp->value - 0.762), 0.01);
}

// The verdict of a ppk (or its bound) against the target, as written: two decimals.
void TestCapability::verdicts_data()
{
    QTest::addColumn<double>("ppk");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("byLowerBound");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("README example") << 0.75 << 0.58 << 1.33 << false << u"not capable"_qs;
    QTest::newRow("at the target") << 1.334 << 1.1 << 1.33 << false << u"capable"_qs;
    QTest::newRow("just below it") << 1.3249 << 1.1 << 1.33 << false << u"not capable"_qs;
    QTest::newRow("shown as the target") << 1.3251 << 1.1 << 1.33 << false << u"capable"_qs;
    QTest::newRow("the bound below") << 1.5 << 1.2 << 1.33 << true << u"not capable"_qs;
    QTest::newRow("the bound reaches") << 1.9 << 1.4 << 1.33 << true << u"capable"_qs;
    QTest::newRow("a lower target") << 0.75 << 0.58 << 0.5 << true << u"capable"_qs;
}

void TestCapability::verdicts()
{
    QFETCH(double, ppk);
    QFETCH(double, lower);
    QFETCH(double, target);
    QFETCH(bool, byLowerBound);
    QFETCH(QString, verdict);
    CapabilityResult r;
    r.ppk = CapabilityIndex{ppk};
    r.ppk_lower = CapabilityIndex{lower};
    const CapabilityVerdict v = capability_verdict(r, {target, byLowerBound});
    QCOMPARE(QString::fromLatin1(verdict_text(v)), verdict);
    // Beyond 12 counts as reaching any target, below −12 as reaching none.
    r.ppk = CapabilityIndex{12, true, false};
    r.ppk_lower.reset();
    QCOMPARE(capability_verdict(r, {target, byLowerBound}), CapabilityVerdict::Capable);
    r.ppk = CapabilityIndex{-12, false, true};
    QCOMPARE(capability_verdict(r, {target, byLowerBound}), CapabilityVerdict::NotCapable);
}

// 2 parts: too few for a verdict and a bound; 3 parts: both, the bound below the estimate.
void TestCapability::too_few_parts()
{
    CapabilityAccumulator accumulator;
    accumulator.add(sample(0.1, 0.05, 0.75));
    accumulator.add(sample(-0.2, 0.1, 0.75));
    CapabilityResult r = accumulator.result();
    QCOMPARE(capability_verdict(r, {}), CapabilityVerdict::TooFewParts);
    QCOMPARE(verdict_text(capability_verdict(r, {})), "too few parts");
    QVERIFY(!r.ppk_lower);
    QCOMPARE(model_verdict(r), ModelVerdict::NotChecked);
    accumulator.add(sample(0.05, -0.25, 0.75));
    r = accumulator.result();
    QVERIFY(r.ppk && r.ppk_lower);
    QCOMPARE_LT(r.ppk_lower->value, r.ppk->value);
    QCOMPARE(capability_verdict(r, {}), CapabilityVerdict::NotCapable);
    QCOMPARE(capability_verdict(r, {0.1, false}), CapabilityVerdict::Capable);
    QCOMPARE(model_verdict(r), ModelVerdict::NotChecked); // fewer than 20 samples
    QCOMPARE(model_text(model_verdict(r)), "");
    // On one line: singular, too few parts.
    CapabilityAccumulator line;
    for (int i = 0; i < 5; ++i)
        line.add(sample(0.01 * i, 0.02 * i, 0.75));
    QCOMPARE(capability_verdict(line.result(), {}), CapabilityVerdict::TooFewParts);
}

// The bound over many shapes, counts and offsets: below the estimate, nearer to it with more
// parts, and given however thin or far off the distribution (not beyond 12).
void TestCapability::lower_bound_shapes()
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(0, 1);
    for (int i = 0; i < 60; ++i) {
        const double s1 = 0.02 + 0.5 * uniform(random), s2 = s1 * (0.02 + 0.98 * uniform(random));
        const BivariateNormal d = turned(1.2 * uniform(random) - 0.6, 1.2 * uniform(random) - 0.6,
                                         s1, s2, Pi * uniform(random));
        const CapabilityIndex ppk = capability_index(circle_probability(d));
        std::optional<double> previous;
        for (const std::int64_t n : {3, 10, 30, 100, 1000, 100000}) {
            const std::optional<CapabilityIndex> bound = ppk_lower_bound(d, n);
            if (ppk.above_12) {
                QVERIFY(!bound);
                continue;
            }
            QVERIFY2(bound, qPrintable(QStringLiteral("case %1, n %2").arg(i).arg(n)));
            QVERIFY(bound->below_minus_12 || bound->value <= ppk.value);
            if (previous && !bound->below_minus_12)
                QVERIFY2(bound->value >= *previous - 1e-9,
                         qPrintable(QStringLiteral("case %1, n %2").arg(i).arg(n)));
            previous = bound->value;
        }
        if (!ppk.above_12 && !ppk.below_minus_12)
            QCOMPARE_LT(ppk.value - ppk_lower_bound(d, 100000)->value, 0.05 * (1 + ppk.value));
    }
    QVERIFY(!ppk_lower_bound({0, 0, 0.01, 0.01, 0}, 2));
}

// The central moments from the sums of powers against a two-pass computation, for data far
// from 0 and merged in pieces.
void TestCapability::power_sums_against_direct()
{
    std::mt19937_64 random(11);
    std::normal_distribution<double> gauss;
    for (const double offset : {0.0, 0.8, 1e3}) {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 200; ++i) {
            const double a = gauss(random), b = gauss(random);
            points.push_back({offset + 0.3 * a + 0.05 * a * a, -offset + 0.1 * b + 0.2 * a});
        }
        double mx = 0, my = 0;
        for (const auto &[x, y] : points) {
            mx += x / 200;
            my += y / 200;
        }
        PowerSums whole, first, second;
        for (std::size_t i = 0; i < points.size(); ++i) {
            whole.add(points[i].first, points[i].second);
            (i < 77 ? first : second).add(points[i].first, points[i].second);
        }
        first.merge(second);
        for (const PowerSums &sums : {whole, first}) {
            const PowerSums::Central c = sums.central();
            for (int a = 0; a <= 4; ++a)
                for (int b = 0; a + b <= 4; ++b) {
                    double direct = 0;
                    for (const auto &[x, y] : points)
                        direct += std::pow(x - mx, a) * std::pow(y - my, b) / 200;
                    QVERIFY2(std::abs(c.m[a][b] - direct) < 1e-9 * (1 + std::abs(direct)),
                             qPrintable(QStringLiteral("offset %1, moment %2 %3: %4 vs %5")
                                            .arg(offset)
                                            .arg(a)
                                            .arg(b)
                                            .arg(c.m[a][b])
                                            .arg(direct)));
                }
        }
    }
}

// Mardia's b1 and b2 against their definitions over all pairs, with the covariance over n.
void TestCapability::mardia_against_definition()
{
    std::mt19937_64 random(12);
    std::exponential_distribution<double> skewed;
    std::normal_distribution<double> gauss;
    for (const int n : {4, 20, 57}) {
        std::vector<std::pair<double, double>> p;
        PowerSums sums;
        for (int i = 0; i < n; ++i) {
            const double a = skewed(random), b = gauss(random);
            p.push_back({a + 0.3 * b, 2 * b - 0.1 * a});
            sums.add(p.back().first, p.back().second);
        }
        double mx = 0, my = 0;
        for (const auto &[x, y] : p) {
            mx += x / n;
            my += y / n;
        }
        double sxx = 0, syy = 0, sxy = 0;
        for (const auto &[x, y] : p) {
            sxx += (x - mx) * (x - mx) / n;
            syy += (y - my) * (y - my) / n;
            sxy += (x - mx) * (y - my) / n;
        }
        const double det = sxx * syy - sxy * sxy;
        const auto form = [&](std::pair<double, double> u, std::pair<double, double> v) {
            const double ux = u.first - mx, uy = u.second - my;
            const double vx = v.first - mx, vy = v.second - my;
            return (syy * ux * vx - sxy * (ux * vy + uy * vx) + sxx * uy * vy) / det;
        };
        double b1 = 0, b2 = 0;
        for (const auto &u : p) {
            b2 += std::pow(form(u, u), 2) / n;
            for (const auto &v : p)
                b1 += std::pow(form(u, v), 3) / (double(n) * n);
        }
        const std::optional<NormalityTest> test = mardia_test(sums);
        QVERIFY(test);
        QVERIFY2(relative(test->skewness, b1) < 1e-9, qPrintable(QString::number(n)));
        QVERIFY2(relative(test->kurtosis, b2) < 1e-9, qPrintable(QString::number(n)));
        QVERIFY(test->p >= 0 && test->p <= 1);
    }
    PowerSums few;
    for (int i = 0; i < 3; ++i)
        few.add(i, i * i);
    QVERIFY(!mardia_test(few));
}

// 200 parts from a uniform square (too flat) are flagged in at least 90 of 100 seeded draws;
// 200 from a bivariate normal are not in at least 95 of 100. Through the accumulator, so
// that the model column is what a run writes.
void TestCapability::model_check_power()
{
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> uniform(-0.4, 0.4);
    std::normal_distribution<double> gauss;
    int uniformFlagged = 0, normalFlagged = 0;
    for (int draw = 0; draw < 100; ++draw) {
        CapabilityAccumulator flat, normal;
        for (int i = 0; i < 200; ++i) {
            flat.add(sample(uniform(random), uniform(random), 0.75));
            const double a = gauss(random), b = gauss(random);
            normal.add(sample(0.1 + 0.2 * a, -0.05 + 0.1 * a + 0.15 * b, 0.75));
        }
        uniformFlagged += model_verdict(flat.result()) == ModelVerdict::NotNormal;
        normalFlagged += model_verdict(normal.result()) == ModelVerdict::NotNormal;
        QCOMPARE_NE(model_verdict(normal.result()), ModelVerdict::NotChecked);
    }
    qInfo("uniform flagged %d of 100, normal flagged %d of 100", uniformFlagged, normalFlagged);
    QCOMPARE_GE(uniformFlagged, 90);
    QCOMPARE_LE(normalFlagged, 5);
}

// The check's level where it starts, at 20 parts, and at 50: normal samples are flagged in
// about 1 % of draws (at most 2 % of 2,000), whatever the shape of their covariance.
void TestCapability::model_check_size()
{
    std::mt19937_64 random(31);
    std::normal_distribution<double> gauss;
    for (const int n : {20, 50}) {
        int flagged = 0;
        for (int draw = 0; draw < 2000; ++draw) {
            PowerSums sums;
            for (int i = 0; i < n; ++i) {
                const double a = gauss(random), b = gauss(random);
                sums.add(3 + a, 0.01 * (a + 0.1 * b));
            }
            const std::optional<NormalityTest> test = mardia_test(sums);
            QVERIFY(test);
            flagged += test->p < model_check_level;
        }
        qInfo("n %d: %d of 2000 normal draws flagged", n, flagged);
        QCOMPARE_LE(flagged, 40);
    }
}

QTEST_GUILESS_MAIN(TestCapability)
#include "tst_capability.moc"
