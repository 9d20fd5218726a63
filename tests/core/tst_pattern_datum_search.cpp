// SPDX-License-Identifier: MIT
// The datum fit against an independent search (tests/support/IndependentFit.h) on thousands of
// seeded random schemes: two to four datum features of every shape (hole, pin, slot, tab) at
// every boundary (MMB, LMB, RMB; a datum that does not fit its simulator counts with r = 0),
// slots and tabs with and without an engaged length. In no scheme may a datum end beyond its
// mobility, a turn of the independent grid beat the fit's value by more than 1e-9, or an
// infeasible verdict hide a turn where the datums hold.
#include "pattern/DatumFit.h"
#include "pattern/DatumRow.h"

#include "support/IndependentFit.h"
#include "support/TurnedPoints.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace holvane::pattern;

namespace {

using testsupport::Pi;
using testsupport::Pt;
using testsupport::turned;

struct Scheme
{
    std::vector<FitPoint> points;
    std::vector<DatumConstraint> datums;
};

// A part measured moved and turned a little as a whole, its features scattered, its datum
// features scattered by datumScatter (much of the time too far for them all to hold).
Scheme randomScheme(std::mt19937 &random, double datumScatter)
{
    std::uniform_real_distribution<double> spread(-50, 50), unit(-1, 1), zone(0.1, 0.4),
        departure(-0.02, 0.08), angle(0, 180);
    const double theta = unit(random) * 0.003;
    const Pt shift{unit(random) * 0.1, unit(random) * 0.1};
    const auto move = [&](Pt b, double noise) {
        const Pt m = turned(b, {0, 0}, theta);
        return Pt{m.x + shift.x + unit(random) * noise, m.y + shift.y + unit(random) * noise};
    };
    Scheme scheme;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
        const Pt b{spread(random), spread(random)};
        const Pt m = move(b, 0.05);
        scheme.points.push_back({b.x, b.y, m.x, m.y, zone(random)});
    }
    const int datumCount = 2 + static_cast<int>(random() % 3);
    for (int k = 0; k < datumCount; ++k) {
        const Pt b{spread(random), spread(random)};
        const Pt m = move(b, datumScatter);
        // Hole, pin, slot, tab; RMB (no mobility), MMB or LMB (a departure from the boundary,
        // negative when the datum does not fit its simulator: it then counts as 0).
        const int shape = static_cast<int>(random() % 4);
        const int boundary = static_cast<int>(random() % 3);
        const double r = boundary == 0 ? 0 : std::max(departure(random), 0.0);
        if (shape < 2) {
            scheme.datums.push_back({DatumKind::Cylinder, b.x, b.y, m.x, m.y, r, 0, 1});
            continue;
        }
        const double a = angle(random) * Pi / 180;
        DatumConstraint d{DatumKind::Width, b.x, b.y, m.x, m.y, r, -std::sin(a), std::cos(a)};
        if (random() % 3 == 0) {
            d.engagedLength = 5 + static_cast<double>(random() % 60);
            d.phi = unit(random) * 0.002;
        }
        scheme.datums.push_back(d);
    }
    return scheme;
}

} // namespace

class TestPatternDatumSearch : public QObject
{
    Q_OBJECT

private slots:
    void randomSchemes_data();
    void randomSchemes();
};

void TestPatternDatumSearch::randomSchemes_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("schemes");
    QTest::newRow("seed 11") << 11u << 1500;
    QTest::newRow("seed 12") << 12u << 1500;
}

void TestPatternDatumSearch::randomSchemes()
{
    QFETCH(unsigned, seed);
    QFETCH(int, schemes);
    std::mt19937 random(seed);
    int made = 0, infeasible = 0, unresolved = 0, widthsWithLength = 0;
    for (int trial = 0; trial < schemes; ++trial) {
        const Scheme s = randomScheme(random, trial % 3 == 2 ? 0.1 : 0.02);
        for (const DatumConstraint &d : s.datums)
            widthsWithLength += d.engagedLength > 0 ? 1 : 0;
        const DatumFitResult fit = datum_fit(s.points, s.datums);
        const testsupport::IndependentDatumFit independent(s.points, s.datums);
        // A grid over the whole turn and a finer one about the fit's turn.
        std::vector<double> angles;
        for (int k = 0; k < 180; ++k)
            angles.push_back(2 * Pi * k / 180);
        const double centre = fit.datums.empty() ? 0 : fit.transform.rotation;
        for (int k = -30; k <= 30; ++k)
            angles.push_back(centre + 0.01 * k / 30);
        const QString scheme = QStringLiteral("scheme %1").arg(trial);

        if (fit.status == DatumFitStatus::Infeasible) {
            ++infeasible;
            for (double theta : angles)
                QVERIFY2(!independent.allowed(theta, -1, 1e-12),
                         qPrintable(scheme + QStringLiteral(": infeasible, but the datums hold "
                                                            "at %1")
                                                 .arg(theta)));
            continue;
        }
        if (fit.status == DatumFitStatus::Unresolved) {
            ++unresolved; // no claim: the pattern's fit is an ERROR
            continue;
        }
        QCOMPARE(fit.status, DatumFitStatus::Ok);
        ++made;
        // Every datum within its mobility (to 1e-9, and the rounding of the move).
        for (std::size_t k = 0; k < s.datums.size(); ++k)
            QVERIFY2(fit.datums[k].offset / 2 <=
                         std::max(s.datums[k].r, 0.0) + DatumFitSlack + 1e-11,
                     qPrintable(scheme +
                                QStringLiteral(": datum %1 beyond its mobility by %2")
                                    .arg(k)
                                    .arg(fit.datums[k].offset / 2 - std::max(s.datums[k].r, 0.0))));
        QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
        // No turn of the grid lets every point come nearer than the fit's value less 1e-9.
        const double beaten = fit.worstRatio - 1e-9 - 1e-12 * fit.worstRatio;
        if (beaten > 0)
            for (double theta : angles)
                QVERIFY2(!independent.allowed(theta, beaten, 1e-12),
                         qPrintable(scheme +
                                    QStringLiteral(": %1 beaten at the turn %2 (%3)")
                                        .arg(fit.worstRatio, 0, 'g', 15)
                                        .arg(theta)
                                        .arg(independent.valueAt(theta).value_or(-1), 0, 'g', 15)));
    }
    // Every kind of outcome came up, and the search decides nearly every scheme.
    QVERIFY(made > schemes / 3);
    QVERIFY(infeasible > schemes / 5);
    QVERIFY(widthsWithLength > schemes / 5);
    QVERIFY2(unresolved <= schemes / 100, qPrintable(QString::number(unresolved)));
}

QTEST_GUILESS_MAIN(TestPatternDatumSearch)
#include "tst_pattern_datum_search.moc"
