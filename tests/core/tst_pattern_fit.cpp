// SPDX-License-Identifier: MIT
// The best fit of a pattern: patterns moved and turned by a known amount come back to 0,
// symmetric cases give their known answers, random patterns are checked against an
// independent search, and the pattern-level rules (who takes part, the maximum shift, the
// final verdict, the summary) hold.
#include "pattern/BestFit.h"
#include "pattern/PatternFit.h"
#include "pattern/Summary.h"

#include "support/TurnedPoints.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace holvane::pattern;

Q_DECLARE_METATYPE(holvane::pattern::FitMode)
Q_DECLARE_METATYPE(holvane::pattern::Verdict)

namespace {

using testsupport::Pi;
using testsupport::Pt;
using testsupport::turned;

// A six-hole bolt circle of radius 50 about (120, 80) and a 3 x 4 grid of holes.
std::vector<Pt> boltCircle()
{
    std::vector<Pt> points;
    for (int k = 0; k < 6; ++k)
        points.push_back({120 + 50 * std::cos(k * Pi / 3), 80 + 50 * std::sin(k * Pi / 3)});
    return points;
}

std::vector<Pt> plateGrid()
{
    std::vector<Pt> points;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            points.push_back({15.0 + 30 * i, -10.0 + 25 * j});
    return points;
}

// The largest ratio a transform gives, computed here from the definition.
double worstRatio(const std::vector<FitPoint> &points, const FitTransform &t)
{
    double worst = 0;
    for (const FitPoint &p : points) {
        const Pt moved = turned({p.mx, p.my}, {t.cx, t.cy}, t.rotation);
        worst = std::max(worst,
                         2 * std::hypot(moved.x + t.tx - p.bx, moved.y + t.ty - p.by) / p.allowed);
    }
    return worst;
}

// Golden-section search of a unimodal function on [lo, hi]; returns the lowest value found.
double golden(double lo, double hi, const std::function<double(double)> &f, double *where = nullptr)
{
    const double r = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi;
    double c = b - r * (b - a), d = a + r * (b - a);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < 120 && b - a > 1e-15 * (1 + std::fabs(a) + std::fabs(b)); ++i) {
        if (fc <= fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - r * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + r * (b - a);
            fd = f(d);
        }
    }
    double best = std::min({fc, fd, f(lo), f(hi)});
    if (where != nullptr)
        *where = fc <= fd ? c : d;
    return best;
}

// An independent solution of the translation problem: the worst ratio is convex in t, so
// minimising it over ty for each tx, and that over tx, by golden sections finds its minimum
// (over the disc |t| <= shift, or over the box around the points, which holds the optimum).
double translateIndependently(const std::vector<FitPoint> &points, double theta, Pt centre,
                              double shift)
{
    std::vector<Pt> target; // where t must move each turned point
    std::vector<double> weight;
    double lox = 1e300, hix = -1e300, loy = 1e300, hiy = -1e300;
    for (const FitPoint &p : points) {
        const Pt m = turned({p.mx, p.my}, centre, theta);
        target.push_back({p.bx - m.x, p.by - m.y});
        weight.push_back(2 / p.allowed);
        lox = std::min(lox, p.bx - m.x);
        hix = std::max(hix, p.bx - m.x);
        loy = std::min(loy, p.by - m.y);
        hiy = std::max(hiy, p.by - m.y);
    }
    const auto f = [&](double tx, double ty) {
        double worst = 0;
        for (std::size_t i = 0; i < target.size(); ++i)
            worst = std::max(worst, weight[i] * std::hypot(tx - target[i].x, ty - target[i].y));
        return worst;
    };
    if (std::isfinite(shift)) {
        return golden(-shift, shift, [&](double tx) {
            const double h = std::sqrt(std::max(shift * shift - tx * tx, 0.0));
            return golden(-h, h, [&](double ty) { return f(tx, ty); });
        });
    }
    return golden(lox, hix, [&](double tx) {
        return golden(loy, hiy, [&](double ty) { return f(tx, ty); });
    });
}

Pt meanBasic(const std::vector<FitPoint> &points)
{
    Pt c;
    for (const FitPoint &p : points) {
        c.x += p.bx;
        c.y += p.by;
    }
    c.x /= static_cast<double>(points.size());
    c.y /= static_cast<double>(points.size());
    return c;
}

// An independent search over the rotation: a grid of 3600 angles, each with the exact
// translation (checked against translateIndependently in randomTranslate), then golden
// sections around the best grid angles.
double rotateByGrid(const std::vector<FitPoint> &points, double shift)
{
    const Pt c = meanBasic(points);
    const auto at = [&](double theta) {
        std::vector<FitPoint> turnedPoints = points;
        for (FitPoint &p : turnedPoints) {
            const Pt m = turned({p.mx, p.my}, c, theta);
            p.mx = m.x;
            p.my = m.y;
        }
        return best_fit(turnedPoints, FitMode::Translate, shift).worstRatio;
    };
    constexpr int Steps = 3600;
    std::vector<double> grid(Steps);
    for (int k = 0; k < Steps; ++k)
        grid[k] = at(2 * Pi * k / Steps);
    std::vector<int> order(Steps);
    for (int k = 0; k < Steps; ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return grid[a] < grid[b]; });
    double best = grid[order[0]];
    for (int i = 0; i < 8; ++i) {
        const double centre = 2 * Pi * order[i] / Steps;
        best = std::min(best, golden(centre - 2 * Pi / Steps, centre + 2 * Pi / Steps, at));
    }
    return best;
}

std::vector<FitPoint> randomPattern(std::mt19937 &random, int count, bool wild)
{
    std::uniform_real_distribution<double> spread(-50, 50), unit(-1, 1), zone(0.05, 0.3);
    const double theta = wild ? 0 : unit(random) * 0.02;
    const Pt centre{spread(random), spread(random)};
    const Pt shift{unit(random) * 0.1, unit(random) * 0.1};
    std::vector<FitPoint> points;
    for (int i = 0; i < count; ++i) {
        FitPoint p;
        p.bx = spread(random);
        p.by = spread(random);
        const Pt m = turned({p.bx, p.by}, centre, theta);
        const double noise = wild ? 5 : 0.05;
        p.mx = m.x + shift.x + unit(random) * noise;
        p.my = m.y + shift.y + unit(random) * noise;
        p.allowed = zone(random);
        points.push_back(p);
    }
    return points;
}

RowResult row(double x, double y, double mx, double my, double tolerance,
              Verdict verdict = Verdict::Pass)
{
    RowResult r;
    r.verdict = verdict;
    r.x = x;
    r.y = y;
    r.mx = mx;
    r.my = my;
    r.tolerance = r.fitTolerance = r.allowed = tolerance;
    r.dx = mx - x;
    r.dy = my - y;
    r.position = 2 * std::hypot(r.dx, r.dy);
    return r;
}

} // namespace

class TestPatternFit : public QObject
{
    Q_OBJECT

private slots:
    void knownMoves_data();
    void knownMoves();
    void symmetric_data();
    void symmetric();
    void shiftLimit_data();
    void shiftLimit();
    void oneFeature();
    void randomTranslate();
    void randomRotate();
    void deterministic();
    void patternRules();
    void finalVerdict_data();
    void finalVerdict();
    void fittedVerdictAtItsLimit_data();
    void fittedVerdictAtItsLimit();
    void summary();
};

void TestPatternFit::knownMoves_data()
{
    QTest::addColumn<int>("shape"); // 0 bolt circle, 1 plate grid
    QTest::addColumn<double>("theta");
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("ty");
    QTest::addColumn<FitMode>("mode");

    // clang-format off
    QTest::newRow("bolt circle moved")              << 0 << 0.0          << 0.0   << 0.0  << 0.3   << -0.2  << FitMode::Translate;
    QTest::newRow("bolt circle moved, rotate fit")  << 0 << 0.0          << 0.0   << 0.0  << 0.3   << -0.2  << FitMode::Rotate;
    QTest::newRow("bolt circle turned half a degree about its centre") << 0 << 0.5 * Pi / 180 << 120.0 << 80.0 << 0.0 << 0.0 << FitMode::Rotate;
    QTest::newRow("bolt circle turned about a far point") << 0 << -3 * Pi / 180 << -400.0 << 250.0 << 0.05 << 0.1 << FitMode::Rotate;
    QTest::newRow("grid turned a quarter")          << 1 << Pi / 2       << 0.0   << 0.0  << 1.0   << 2.0   << FitMode::Rotate;
    QTest::newRow("grid turned nearly half")        << 1 << 179 * Pi / 180 << 30.0 << 5.0 << -0.4  << 0.7   << FitMode::Rotate;
    QTest::newRow("grid moved far")                 << 1 << 0.0          << 0.0   << 0.0  << 250.0 << -75.0 << FitMode::Translate;
    // clang-format on
}

void TestPatternFit::knownMoves()
{
    QFETCH(int, shape);
    QFETCH(double, theta);
    QFETCH(double, cx);
    QFETCH(double, cy);
    QFETCH(double, tx);
    QFETCH(double, ty);
    QFETCH(FitMode, mode);
    std::vector<FitPoint> points;
    for (const Pt &b : shape == 0 ? boltCircle() : plateGrid()) {
        const Pt m = turned(b, {cx, cy}, theta);
        points.push_back({b.x, b.y, m.x + tx, m.y + ty, 0.1});
    }
    const FitResult fit = best_fit(points, mode);
    QVERIFY(fit.ok);
    QVERIFY2(fit.worstRatio < 1e-9, qPrintable(QString::number(fit.worstRatio)));
    QVERIFY(fit.lowerBound <= fit.worstRatio);
    const double back = std::remainder(fit.transform.rotation + theta, 2 * Pi);
    QVERIFY2(std::fabs(back) < 1e-9, qPrintable(QString::number(fit.transform.rotation)));
    // Every fitted point is back on its basic location.
    for (const FitPoint &p : points) {
        double px = 0, py = 0;
        fit.transform.apply(p.mx, p.my, px, py);
        QVERIFY(std::hypot(px - p.bx, py - p.by) < 1e-9);
    }
}

void TestPatternFit::symmetric_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FitMode>("mode");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("ty");

    // Bolt circle of radius 50, every hole 0.02 too far out: no move helps, each hole is 0.04
    // off (0.4 of a 0.1 zone) whatever the fit.
    // Two holes 100 apart measured 0.06 farther apart, zones 0.1 and 0.2: the move that makes
    // both ratios equal, t = 0.03 (0.2 - 0.1) / 0.3 = 0.01 towards the wider zone, leaves
    // 2 * 0.02 / 0.1 = 2 * 0.04 / 0.2 = 0.4.
    // Four holes on a square of half-side 10 turned by 0.01 rad about its centre, translate
    // only: t = 0, each hole 2 * 10 sqrt 2 * 2 sin(0.005) off.
    const double square = 2 * 10 * std::sqrt(2.0) * 2 * std::sin(0.005) / 0.1;
    // clang-format off
    QTest::newRow("bolt circle too large, translate") << "scaled" << FitMode::Translate << 0.4 << 0.0 << 0.0;
    QTest::newRow("bolt circle too large, rotate")    << "scaled" << FitMode::Rotate    << 0.4 << 0.0 << 0.0;
    QTest::newRow("two holes, weighted split")        << "pair"   << FitMode::Translate << 0.4 << 0.03 * (0.2 - 0.1) / 0.3 << 0.0;
    QTest::newRow("two holes, rotate changes nothing") << "pair"  << FitMode::Rotate    << 0.4 << 0.03 * (0.2 - 0.1) / 0.3 << 0.0;
    QTest::newRow("square turned, translate only")    << "square" << FitMode::Translate << square << 0.0 << 0.0;
    QTest::newRow("square turned, rotate")            << "square" << FitMode::Rotate    << 0.0 << 0.0 << 0.0;
    // clang-format on
}

void TestPatternFit::symmetric()
{
    QFETCH(QString, kind);
    QFETCH(FitMode, mode);
    QFETCH(double, ratio);
    QFETCH(double, tx);
    QFETCH(double, ty);
    std::vector<FitPoint> points;
    if (kind == u"scaled"_qs) {
        for (int k = 0; k < 6; ++k) {
            const double a = k * Pi / 3;
            points.push_back({50 * std::cos(a), 50 * std::sin(a), 50.02 * std::cos(a),
                              50.02 * std::sin(a), 0.1});
        }
    } else if (kind == u"pair"_qs) {
        points = {{-50, 0, -50.03, 0, 0.1}, {50, 0, 50.03, 0, 0.2}};
    } else {
        for (const Pt b : {Pt{10, 10}, Pt{-10, 10}, Pt{-10, -10}, Pt{10, -10}}) {
            const Pt m = turned(b, {0, 0}, 0.01);
            points.push_back({b.x, b.y, m.x, m.y, 0.1});
        }
    }
    const FitResult fit = best_fit(points, mode);
    QVERIFY2(std::fabs(fit.worstRatio - ratio) < 1e-9,
             qPrintable(QString::number(fit.worstRatio, 'g', 15)));
    if (mode == FitMode::Translate || kind != u"square"_qs) {
        QVERIFY(std::fabs(fit.transform.tx - tx) < 1e-9);
        QVERIFY(std::fabs(fit.transform.ty - ty) < 1e-9);
    }
    if (kind == u"scaled"_qs)
        QCOMPARE(fit.transform.rotation, 0.0); // no angle is better than none
    QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
}

void TestPatternFit::shiftLimit_data()
{
    QTest::addColumn<double>("shift");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("tx");

    // One hole 0.1 to the right of its place, zone 0.1: the fit moves it back by at most the
    // maximum shift.
    // clang-format off
    QTest::newRow("unlimited")        << NoShiftLimit << 0.0 << -0.1;
    QTest::newRow("limited to 0.03")  << 0.03         << 2 * 0.07 / 0.1 << -0.03;
    QTest::newRow("no shift allowed") << 0.0          << 2.0 << 0.0;
    QTest::newRow("limit not reached") << 0.5         << 0.0 << -0.1;
    // clang-format on
}

void TestPatternFit::shiftLimit()
{
    QFETCH(double, shift);
    QFETCH(double, ratio);
    QFETCH(double, tx);
    for (FitMode mode : {FitMode::Translate, FitMode::Rotate}) {
        const std::vector<FitPoint> one{{5, 5, 5.1, 5, 0.1}};
        const FitResult fit = best_fit(one, mode, shift);
        QVERIFY(std::fabs(fit.worstRatio - ratio) < 1e-12);
        QVERIFY(std::fabs(fit.transform.tx - tx) < 1e-12);
        QCOMPARE(fit.transform.ty, 0.0);
    }
    // A bolt circle moved by (0.3, 0.4) (0.5 long) with a shift limit of 0.2: the fit moves it
    // back 0.2 along the same line, leaving each hole 0.3 off.
    std::vector<FitPoint> points;
    for (const Pt &b : boltCircle())
        points.push_back({b.x, b.y, b.x + 0.3, b.y + 0.4, 0.1});
    const FitResult fit = best_fit(points, FitMode::Rotate, 0.2);
    QVERIFY(std::fabs(fit.worstRatio - 2 * 0.3 / 0.1) < 1e-9);
    QVERIFY(std::fabs(fit.transform.tx + 0.12) < 1e-9);
    QVERIFY(std::fabs(fit.transform.ty + 0.16) < 1e-9);
}

void TestPatternFit::oneFeature()
{
    // A pattern of one feature is centred exactly; rotation needs two, so it is not turned.
    const std::vector<FitPoint> one{{12.5, -3, 12.56, -2.93, 0.05}};
    for (FitMode mode : {FitMode::Translate, FitMode::Rotate}) {
        const FitResult fit = best_fit(one, mode);
        QCOMPARE(fit.worstRatio, 0.0);
        QCOMPARE(fit.transform.rotation, 0.0);
        QVERIFY(std::fabs(fit.transform.tx + 0.06) < 1e-15);
        QVERIFY(std::fabs(fit.transform.ty + 0.07) < 1e-15);
    }
    // No point with a zone: nothing to fit, the identity.
    const FitResult none = best_fit(std::vector<FitPoint>{{0, 0, 1, 1, 0}}, FitMode::Rotate);
    QCOMPARE(none.worstRatio, 0.0);
    QCOMPARE(none.transform.tx, 0.0);
}

void TestPatternFit::randomTranslate()
{
    std::mt19937 random(12);
    for (int trial = 0; trial < 150; ++trial) {
        const int count = 1 + trial % 8;
        const std::vector<FitPoint> points = randomPattern(random, count, trial % 3 == 0);
        const double shift = trial % 4 == 1 ? 0.03 : NoShiftLimit;
        const FitResult fit = best_fit(points, FitMode::Translate, shift);
        const double independent = translateIndependently(points, 0, meanBasic(points), shift);
        QVERIFY2(std::fabs(fit.worstRatio - independent) < 1e-9,
                 qPrintable(QStringLiteral("trial %1: %2 against %3")
                                .arg(trial)
                                .arg(fit.worstRatio, 0, 'g', 15)
                                .arg(independent, 0, 'g', 15)));
        QVERIFY(std::fabs(worstRatio(points, fit.transform) - fit.worstRatio) < 1e-12);
        QVERIFY(std::hypot(fit.transform.tx, fit.transform.ty) <= shift * (1 + 1e-12));
        QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
    }
}

void TestPatternFit::randomRotate()
{
    std::mt19937 random(34);
    for (int trial = 0; trial < 60; ++trial) {
        const int count = 2 + trial % 7;
        const std::vector<FitPoint> points = randomPattern(random, count, trial % 3 == 0);
        const double shift = trial % 4 == 1 ? 0.03 : NoShiftLimit;
        const FitResult fit = best_fit(points, FitMode::Rotate, shift);
        const double grid = rotateByGrid(points, shift);
        // Nothing the independent search finds beats the fit, and the fit's ratio is what its
        // transform gives and no worse than not turning at all.
        QVERIFY2(fit.worstRatio <= grid + 1e-9, qPrintable(QStringLiteral("trial %1: %2 against %3")
                                                               .arg(trial)
                                                               .arg(fit.worstRatio, 0, 'g', 15)
                                                               .arg(grid, 0, 'g', 15)));
        QVERIFY(std::fabs(worstRatio(points, fit.transform) - fit.worstRatio) < 1e-12);
        QVERIFY(fit.worstRatio <= best_fit(points, FitMode::Translate, shift).worstRatio + 1e-12);
        QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
        QVERIFY(std::hypot(fit.transform.tx, fit.transform.ty) <= shift * (1 + 1e-12));
    }
}

void TestPatternFit::deterministic()
{
    std::mt19937 random(56);
    const std::vector<FitPoint> points = randomPattern(random, 40, false);
    const FitResult a = best_fit(points, FitMode::Rotate);
    const FitResult b = best_fit(points, FitMode::Rotate);
    QVERIFY(std::memcmp(&a.transform, &b.transform, sizeof a.transform) == 0);
}

void TestPatternFit::patternRules()
{
    // Three holes off by +0.05 in x; an error row and a row without a zone take no part but
    // still get values from the transform.
    std::vector<RowResult> rows{row(0, 0, 0.05, 0, 0.1), row(10, 0, 10.05, 0, 0.1),
                                row(0, 10, 0.05, 10, 0.1), row(5, 5, 9, 9, 0.1, Verdict::Error),
                                row(5, 0, 5.3, 0, 0)};
    rows[3].maxShift = 0.02; // the first max_shift of the pattern, though its row is an error
    rows[4].maxShift = 0.5;
    std::vector<const RowResult *> members;
    for (const RowResult &r : rows)
        members.push_back(&r);

    QCOMPARE(pattern_max_shift(members, 7.0), std::optional(0.02));
    const PatternFit fit = fit_pattern(members, FitMode::Translate, std::nullopt);
    QCOMPARE(fit.participants, 3);
    QCOMPARE(fit.maxShift, std::optional(0.02));
    QVERIFY(std::fabs(fit.result.transform.tx + 0.02) < 1e-12);

    const FittedRow first = fitted_row(rows[0], fit);
    QVERIFY(first.valid);
    QVERIFY(std::fabs(first.dx - 0.03) < 1e-12);
    QVERIFY(std::fabs(first.position - 0.06) < 1e-12);
    QVERIFY(std::fabs(*first.used - 60) < 1e-9);
    const FittedRow error = fitted_row(rows[3], fit);
    QVERIFY(!error.valid);
    QCOMPARE(error.verdict, Verdict::Error);
    const FittedRow noZone = fitted_row(rows[4], fit);
    QVERIFY(noZone.valid);
    QVERIFY(std::fabs(noZone.dx - 0.28) < 1e-12);
    QVERIFY(!noZone.used);
    QCOMPARE(noZone.verdict, Verdict::Fail);

    // Without any max_shift the option's value applies.
    rows[3].maxShift.reset();
    rows[4].maxShift.reset();
    QCOMPARE(pattern_max_shift(members, 7.0), std::optional(7.0));
    QCOMPARE(fit_pattern(members, FitMode::Translate, std::nullopt).maxShift, std::nullopt);
}

void TestPatternFit::finalVerdict_data()
{
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<bool>("composite");
    QTest::addColumn<Verdict>("fitVerdict");
    QTest::addColumn<Verdict>("final");

    // clang-format off
    QTest::newRow("fit rescues a single-segment row") << Verdict::Fail  << false << Verdict::Pass << Verdict::Pass;
    QTest::newRow("fit fails a passing row")          << Verdict::Pass  << false << Verdict::Fail << Verdict::Fail;
    QTest::newRow("composite: both segments pass")    << Verdict::Pass  << true  << Verdict::Pass << Verdict::Pass;
    QTest::newRow("composite: upper segment fails")   << Verdict::Fail  << true  << Verdict::Pass << Verdict::Fail;
    QTest::newRow("composite: lower segment fails")   << Verdict::Pass  << true  << Verdict::Fail << Verdict::Fail;
    QTest::newRow("size stays")                       << Verdict::Size  << false << Verdict::Size << Verdict::Size;
    QTest::newRow("error stays")                      << Verdict::Error << true  << Verdict::Error << Verdict::Error;
    // clang-format on
}

void TestPatternFit::finalVerdict()
{
    QFETCH(Verdict, verdict);
    QFETCH(bool, composite);
    QFETCH(Verdict, fitVerdict);
    QFETCH(Verdict, final);
    RowResult r;
    r.verdict = verdict;
    r.ownFitTolerance = composite;
    FittedRow fitted;
    fitted.valid = verdict != Verdict::Error;
    fitted.verdict = fitVerdict;
    QCOMPARE(final_verdict(r, &fitted), final);
    QCOMPARE(final_verdict(r, nullptr), verdict); // without a fit
}

void TestPatternFit::fittedVerdictAtItsLimit_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<Verdict>("verdict");

    // The fit's zone is 0.1; a fitted position up to the 1e-9 allowance above it passes.
    const double limit = 0.1 + Slack;
    QTest::newRow("on the zone") << 0.1 << Verdict::Pass;
    QTest::newRow("on the allowance") << limit << Verdict::Pass;
    QTest::newRow("just beyond the allowance") << std::nextafter(limit, 1.0) << Verdict::Fail;
}

void TestPatternFit::fittedVerdictAtItsLimit()
{
    QFETCH(double, position);
    QFETCH(Verdict, verdict);
    // One row measured position / 2 off in X, fitted with the identity transform: its fitted
    // position is exactly the given one (2 sqrt(d^2) = 2 |d| in binary arithmetic).
    RowResult row;
    row.verdict = Verdict::Pass;
    row.tolerance = row.fitTolerance = 0.1;
    row.mx = position / 2;
    PatternFit fit;
    fit.mode = FitMode::Translate;
    const FittedRow fitted = fitted_row(row, fit);
    QVERIFY(fitted.valid);
    QVERIFY(fitted.position == position);
    QCOMPARE(fitted.allowed, 0.1);
    QCOMPARE(fitted.verdict, verdict);
}

void TestPatternFit::summary()
{
    PatternSummary s;
    s.add(Verdict::Pass, 40.0, "A");
    s.add(Verdict::Fail, 120.0, "B");
    s.add(Verdict::Error, std::nullopt, "C");
    s.add(Verdict::Size, 120.0, "D"); // ties B: the first keeps it
    s.add(Verdict::Pass, 90.0, "E");
    QCOMPARE(s.features, 5);
    QCOMPARE(s.pass, 2);
    QCOMPARE(s.fail, 1);
    QCOMPARE(s.error, 1);
    QCOMPARE(s.size, 1);
    QCOMPARE(QString::fromStdString(s.worstId), u"B"_qs);
    QCOMPARE(s.worstUsed, std::optional(120.0));
    QCOMPARE(s.verdict, Verdict::Error); // ERROR is worse than SIZE, FAIL and PASS

    PatternSummary sizeOnly;
    sizeOnly.add(Verdict::Fail, 1.0, "1");
    sizeOnly.add(Verdict::Size, 1.0, "2");
    QCOMPARE(sizeOnly.verdict, Verdict::Size);

    PatternFit fit;
    fit.mode = FitMode::Rotate;
    fit.result.transform.rotation = Pi / 180;
    fit.result.transform.tx = 0.25;
    s.set_fit(fit);
    FittedRow a, b;
    a.used = 30.0;
    b.used = 70.0;
    s.add_fitted(a, Verdict::Pass);
    s.add_fitted(b, Verdict::Fail);
    QVERIFY(s.fitted);
    QVERIFY(std::fabs(s.fitRotation - 1) < 1e-12);
    QCOMPARE(s.fitX, 0.25);
    QCOMPARE(s.fitWorstUsed, std::optional(70.0));
    QCOMPARE(s.fitVerdict, Verdict::Fail);
}

QTEST_GUILESS_MAIN(TestPatternFit)
#include "tst_pattern_fit.moc"
