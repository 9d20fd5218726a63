// SPDX-License-Identifier: MIT
// The coverage of Ppk's lower 95 % confidence bound, by simulation: lots of n parts drawn from a
// known bivariate normal distribution, each lot's bound computed as a run computes it (through
// the accumulator), and the share of lots whose bound lies below the true Ppk. Over 2,000 lots
// that share is 95 % ± 1.5 % for 30 and for 100 parts; for 10 parts the bound may be on the safe
// side, 95 % to 99 %. Slow (a few seconds): ctest label "slow".
#include "capability/Capability.h"
#include "capability/OutsideProbability.h"

#include <QtTest>

#include <cmath>
#include <random>

using namespace holvane::capability;

class TestCapabilityCoverage : public QObject
{
    Q_OBJECT

private slots:
    void coverage_data();
    void coverage();
};

void TestCapabilityCoverage::coverage_data()
{
    QTest::addColumn<double>("meanX");
    QTest::addColumn<double>("meanY");
    QTest::addColumn<double>("sdX");
    QTest::addColumn<double>("sdY");
    QTest::addColumn<double>("corr");
    QTest::addColumn<int>("parts");
    // The README's process in zone units (σ = 0.25 of a zone radius 0.75), centred: the hardest
    // case for a first-order method, as the mean's error only lowers the estimate.
    for (const int parts : {10, 30, 100})
        QTest::addRow("centred round, %d parts", parts)
            << 0.0 << 0.0 << 1.0 / 3 << 1.0 / 3 << 0.0 << parts;
    // Off the centre, elongated and correlated.
    for (const int parts : {10, 30, 100})
        QTest::addRow("off-centre correlated, %d parts", parts)
            << 0.2 << -0.1 << 0.3 << 0.15 << 0.6 << parts;
}

void TestCapabilityCoverage::coverage()
{
    QFETCH(double, meanX);
    QFETCH(double, meanY);
    QFETCH(double, sdX);
    QFETCH(double, sdY);
    QFETCH(double, corr);
    QFETCH(int, parts);
    const BivariateNormal truth{meanX, meanY, sdX * sdX, sdY * sdY, corr * sdX * sdY};
    const double truePpk = capability_index(circle_probability(truth)).value;
    std::mt19937_64 random(77 + parts);
    std::normal_distribution<double> gauss;
    constexpr int lots = 2000;
    int below = 0;
    for (int lot = 0; lot < lots; ++lot) {
        CapabilityAccumulator accumulator;
        for (int i = 0; i < parts; ++i) {
            const double a = gauss(random), b = gauss(random);
            CapabilitySample s;
            s.dx = meanX + sdX * a;
            s.dy = meanY + sdY * (corr * a + std::sqrt(1 - corr * corr) * b);
            s.zone_radius = 1;
            s.position = 2 * std::hypot(s.dx, s.dy);
            accumulator.add(s);
        }
        const CapabilityResult r = accumulator.result();
        QVERIFY(r.ppk_lower);
        below += r.ppk_lower->value < truePpk;
    }
    const double coverage = 100.0 * below / lots;
    qInfo("true Ppk %.3f, %d parts: the bound below it in %.2f %% of %d lots", truePpk, parts,
          coverage, lots);
    if (parts >= 30) {
        QCOMPARE_GE(coverage, 93.5);
        QCOMPARE_LE(coverage, 96.5);
    } else {
        QCOMPARE_GE(coverage, 95.0);
        QCOMPARE_LE(coverage, 99.0);
    }
}

QTEST_GUILESS_MAIN(TestCapabilityCoverage)
#include "tst_capability_coverage.moc"
