// SPDX-License-Identifier: MIT
// The working of one pattern row, as the Pattern window shows it: the steps read from the row's
// own results (deviations, position, which bonus rule, the clamp, the size check, allowed, the
// verdict with the 1e-9 allowance only where it decides), and with a fit the transform, the
// fitted point and the final result of a composite row.
#include "pattern/Columns.h"
#include "pattern/PatternFit.h"
#include "pattern/Row.h"
#include "pattern/RowWorking.h"
#include "support/Cells.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>
#include <string>
#include <vector>

using namespace holvane::pattern;
using namespace Qt::StringLiterals;

using testsupport::Cells;

class tst_PatternWorking : public QObject
{
    Q_OBJECT

private slots:
    void oneRow_data();
    void oneRow();
    void fittedCompositeRow();
    void decimalPointAndData();
    void guardedRule_data();
    void guardedRule();
    void comparisonFollowsTheRule();
};

// clang-format off
void tst_PatternWorking::oneRow_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QStringList>("working");

    QTest::newRow("RFS: no bonus, out of the zone")
        << QStringList{u"tolerance=0.05"_s, u"x=10"_s, u"y=20"_s, u"mx=10.03"_s, u"my=20.04"_s}
        << QStringList{
               u"Deviation X = measured - basic = 10.0300 - 10.0000 = 0.0300"_s,
               u"Deviation Y = measured - basic = 20.0400 - 20.0000 = 0.0400"_s,
               u"Position = 2 x sqrt(0.0300² + 0.0400²) = 0.1000"_s,
               u"Bonus = 0 (RFS: regardless of feature size)"_s,
               u"Allowed = tolerance + bonus = 0.0500 + 0.0000 = 0.0500"_s,
               u"0.1000 > 0.0500: FAIL (200.0 % of the zone)"_s};
    QTest::newRow("hole at MMC: the size above its minimum")
        << QStringList{u"feature=hole"_s, u"modifier=MMC"_s, u"tolerance=0.1"_s,
                       u"size_max=10.1"_s, u"size_min=10"_s, u"size=10.012"_s, u"x=50"_s,
                       u"y=0"_s, u"mx=50.014"_s, u"my=0.0085"_s}
        << QStringList{
               u"Deviation X = measured - basic = 50.0140 - 50.0000 = 0.0140"_s,
               u"Deviation Y = measured - basic = 0.0085 - 0.0000 = 0.0085"_s,
               u"Position = 2 x sqrt(0.0140² + 0.0085²) = 0.0328"_s,
               u"Bonus (hole at MMC) = size - min = 10.0120 - 10.0000 = 0.0120"_s,
               u"Size 10.0120 within its limits 10.0000 to 10.1000"_s,
               u"Allowed = tolerance + bonus = 0.1000 + 0.0120 = 0.1120"_s,
               u"0.0328 ≤ 0.1120: PASS (29.2 % of the zone)"_s};
    QTest::newRow("hole at LMC: the size below its maximum")
        << QStringList{u"modifier=L"_s, u"tolerance=0.1"_s, u"size_max=10.1"_s,
                       u"size_min=10"_s, u"size=10.07"_s, u"x=0"_s, u"y=0"_s, u"mx=-0.03"_s,
                       u"my=-0.04"_s}
        << QStringList{
               u"Deviation X = measured - basic = -0.0300 - 0.0000 = -0.0300"_s,
               u"Deviation Y = measured - basic = -0.0400 - 0.0000 = -0.0400"_s,
               u"Position = 2 x sqrt((-0.0300)² + (-0.0400)²) = 0.1000"_s,
               u"Bonus (hole at LMC) = max - size = 10.1000 - 10.0700 = 0.0300"_s,
               u"Size 10.0700 within its limits 10.0000 to 10.1000"_s,
               u"Allowed = tolerance + bonus = 0.1000 + 0.0300 = 0.1300"_s,
               u"0.1000 ≤ 0.1300: PASS (76.9 % of the zone)"_s};
    // A pin under its minimum: its departure from MMC is more than the size tolerance allows;
    // the bonus is clamped and the pin is rejected for its size, whatever its position.
    QTest::newRow("pin at MMC out of size: the clamp bites")
        << QStringList{u"feature=pin"_s, u"modifier=MMC"_s, u"tolerance=0.1"_s,
                       u"size_max=10"_s, u"size_min=9.9"_s, u"size=9.85"_s, u"x=0"_s, u"y=0"_s,
                       u"mx=0"_s, u"my=0.01"_s}
        << QStringList{
               u"Deviation X = measured - basic = 0.0000 - 0.0000 = 0.0000"_s,
               u"Deviation Y = measured - basic = 0.0100 - 0.0000 = 0.0100"_s,
               u"Position = 2 x sqrt(0.0000² + 0.0100²) = 0.0200"_s,
               u"Bonus (pin at MMC) = max - size = 10.0000 - 9.8500 = 0.1500"_s,
               u"Bonus clamped to 0 ... 0.1000 (the size tolerance, max - min): 0.1500 becomes "
               "0.1000"_s,
               u"Size 9.8500 outside its limits 9.9000 to 10.0000: SIZE, the feature is "
               "rejected whatever its position"_s,
               u"Allowed = tolerance + bonus = 0.1000 + 0.1000 = 0.2000"_s};
    // 2 x 0.05000000025 is 2e-10 beyond the zone: only the allowance for rounding passes it.
    QTest::newRow("the allowance decides")
        << QStringList{u"tolerance=0.1"_s, u"x=0"_s, u"y=0"_s, u"mx=0.05000000025"_s,
                       u"my=0"_s}
        << QStringList{
               u"Deviation X = measured - basic = 0.0500 - 0.0000 = 0.0500"_s,
               u"Deviation Y = measured - basic = 0.0000 - 0.0000 = 0.0000"_s,
               u"Position = 2 x sqrt(0.0500² + 0.0000²) = 0.1000"_s,
               u"Bonus = 0 (RFS: regardless of feature size)"_s,
               u"Allowed = tolerance + bonus = 0.1000 + 0.0000 = 0.1000"_s,
               u"0.1000 ≤ 0.1000: PASS (100.0 % of the zone) (within the 1e-9 allowance for "
               "rounding)"_s};
    QTest::newRow("error: the message alone")
        << QStringList{u"x=0"_s, u"y=0"_s, u"mx=0"_s, u"my=0"_s}
        << QStringList{u"ERROR: tolerance: empty, but a value is required"_s};
}
// clang-format on

void tst_PatternWorking::oneRow()
{
    QFETCH(QStringList, row);
    QFETCH(QStringList, working);
    const RowResult result = evaluate_row(Cells(row).cells());
    QCOMPARE(row_working_lines(row_working(result), u"."), working);
}

// A composite frame's row: its own fit tolerance is the lower segment. It fails the upper one
// where measured and passes the lower one after the fit, so its result is FAIL.
void tst_PatternWorking::fittedCompositeRow()
{
    const RowResult a = evaluate_row(Cells({u"tolerance=0.015"_s, u"fit_tolerance=0.005"_s,
                                            u"x=0"_s, u"y=0"_s, u"mx=0.01"_s, u"my=0"_s})
                                         .cells());
    const RowResult b = evaluate_row(
        Cells({u"tolerance=0.1"_s, u"x=10"_s, u"y=0"_s, u"mx=10.01"_s, u"my=0"_s}).cells());
    const std::vector<const RowResult *> rows{&a, &b};
    const PatternFit fit = fit_pattern(rows, FitMode::Translate, std::nullopt);
    const FittedRow fitted = fitted_row(a, fit);
    const RowSteps steps = row_working(a, &fit, &fitted);
    const QStringList lines = row_working_lines(steps, u".");
    QCOMPARE(lines.mid(0, 6),
             (QStringList{u"Deviation X = measured - basic = 0.0100 - 0.0000 = 0.0100"_s,
                          u"Deviation Y = measured - basic = 0.0000 - 0.0000 = 0.0000"_s,
                          u"Position = 2 x sqrt(0.0100² + 0.0000²) = 0.0200"_s,
                          u"Bonus = 0 (RFS: regardless of feature size)"_s,
                          u"Allowed = tolerance + bonus = 0.0150 + 0.0000 = 0.0150"_s,
                          u"0.0200 > 0.0150: FAIL (133.3 % of the zone)"_s}));
    QCOMPARE(lines.mid(6, 2),
             (QStringList{u"Fit: the measured points turned by 0.0000° counter-clockwise about "
                          "c = (5.0000, 0.0000), then moved by t = (-0.0100, 0.0000)"_s,
                          u"Fitted point: (0.0100, 0.0000) becomes (0.0000, 0.0000)"_s}));
    QCOMPARE(lines.mid(8),
             (QStringList{u"Fit deviation X = fitted - basic = 0.0000 - 0.0000 = 0.0000"_s,
                          u"Fit deviation Y = fitted - basic = 0.0000 - 0.0000 = 0.0000"_s,
                          u"Fit position = 2 x sqrt(0.0000² + 0.0000²) = 0.0000"_s,
                          u"Fit allowed = fit tolerance + bonus = 0.0050 + 0.0000 = 0.0050 (the "
                          "lower segment)"_s,
                          u"Fit: 0.0000 ≤ 0.0050: PASS (0.0 % of the zone)"_s,
                          u"Result: FAIL (its own fit tolerance: both segments must pass)"_s}));
    // The steps carry the row's own values, unrounded, and the verdict final_verdict gives.
    QCOMPARE(steps.last().verdict, final_verdict(a, &fitted));
    QCOMPARE(steps[2].value, a.position);
    QCOMPARE(steps[12].value, fitted.position);
}

// Numbers take the locale's decimal point; a step's operands are the row's unrounded values.
void tst_PatternWorking::decimalPointAndData()
{
    const RowResult row = evaluate_row(
        Cells({u"tolerance=0.1"_s, u"x=1"_s, u"y=2"_s, u"mx=1.00004"_s, u"my=2"_s}).cells());
    const RowSteps steps = row_working(row);
    QCOMPARE(steps[0].kind, RowStepKind::Deviation);
    QCOMPARE(steps[0].operands, (QList<double>{1.00004, 1.0}));
    QCOMPARE(steps[0].value, row.dx);
    QCOMPARE(row_step_text(steps[0], u","),
             u"Deviation X = measured - basic = 1,0000 - 1,0000 = 0,0000"_s);
}

// Under the guarded rule the comparison shows the sums it is decided by: H3 of a sheet with
// U = 0.04 is UNDECIDED, and its working says so, never FAIL.
void tst_PatternWorking::guardedRule_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<double>("uncertainty");
    QTest::addColumn<QString>("comparison");

    const QStringList base{u"tolerance=0.21"_s, u"x=20"_s, u"y=0"_s};
    QTest::newRow("undecided") << QStringList(base) + QStringList{u"mx=20.08"_s, u"my=0.05"_s}
                               << 0.04
                               << u"0.1887 + U 0.0400 = 0.2287 > 0.2100, but 0.1887 - U 0.0400 = "
                                  "0.1487 ≤ 0.2100: UNDECIDED, the measurement cannot tell "
                                  "(guarded acceptance) (89.8 % of the zone)"_s;
    QTest::newRow("pass") << QStringList(base) + QStringList{u"mx=20.01"_s, u"my=0.02"_s} << 0.04
                          << u"0.0447 + U 0.0400 = 0.0847 ≤ 0.2100: PASS (guarded acceptance) "
                             "(21.3 % of the zone)"_s;
    QTest::newRow("fail") << QStringList(base) + QStringList{u"mx=20.12"_s, u"my=0.1"_s} << 0.04
                          << u"0.3124 - U 0.0400 = 0.2724 > 0.2100: FAIL (guarded acceptance) "
                             "(148.8 % of the zone)"_s;
    // The row's own uncertainty cell is its U.
    QTest::newRow("own uncertainty")
        << QStringList(base) + QStringList{u"mx=20.08"_s, u"my=0.05"_s, u"uncertainty=0.01"_s}
        << 0.04
        << u"0.1887 + U 0.0100 = 0.1987 ≤ 0.2100: PASS (guarded acceptance) (89.8 % of the "
           "zone)"_s;
}

void tst_PatternWorking::guardedRule()
{
    QFETCH(QStringList, row);
    QFETCH(double, uncertainty);
    QFETCH(QString, comparison);
    RowOptions options;
    options.rule = DecisionRule::Guarded;
    options.uncertainty = uncertainty;
    const RowResult result = evaluate_row(Cells(row).cells(), options);
    QCOMPARE(row_working_lines(row_working(result), u".").last(), comparison);
}

// Over random rows, rules and uncertainties, as measured and after a fit: the comparison the
// working ends with names the verdict the row was given, and that verdict is the one an
// independent reading of the rule gives (PASS only when position + U ≤ allowed, FAIL only when
// position - U > allowed, else UNDECIDED; U counts only under the guarded rule).
void tst_PatternWorking::comparisonFollowsTheRule()
{
    QRandomGenerator random(27);
    const auto expected = [](double position, double allowed, double u) {
        if (position + u <= allowed + 1e-9)
            return u"PASS"_s;
        if (position - u > allowed + 1e-9)
            return u"FAIL"_s;
        return u"UNDECIDED"_s;
    };
    const auto word = [](const QString &line) {
        for (const QString &w : {u"UNDECIDED"_s, u"PASS"_s, u"FAIL"_s})
            if (line.contains(u": "_s + w))
                return w;
        return QString();
    };
    for (int i = 0; i < 3000; ++i) {
        const bool guarded = random.bounded(4) != 0;
        const double tolerance = 0.01 + random.generateDouble() * 0.3;
        const double u = random.bounded(3) == 0 ? 0 : random.generateDouble() * 0.1;
        const double size = random.generateDouble() * 0.25;
        RowOptions options;
        options.rule = guarded ? DecisionRule::Guarded : DecisionRule::Simple;
        options.uncertainty = u;
        const auto cell = [](double v) {
            return QString::number(v, 'g', 17);
        };
        const RowResult a =
            evaluate_row(Cells({u"tolerance="_s + cell(tolerance), u"x=0"_s, u"y=0"_s,
                                u"mx="_s + cell(size * (random.generateDouble() - 0.5)),
                                u"my="_s + cell(size * (random.generateDouble() - 0.5))})
                             .cells(),
                         options);
        const RowResult b =
            evaluate_row(Cells({u"tolerance="_s + cell(tolerance), u"x=10"_s, u"y=0"_s,
                                u"mx="_s + cell(10 + size * (random.generateDouble() - 0.5)),
                                u"my="_s + cell(size * (random.generateDouble() - 0.5))})
                             .cells(),
                         options);
        const double used = guarded ? u : 0;
        const QStringList measured = row_working_lines(row_working(a), u".");
        const QString why = measured.join(u'\n');
        QCOMPARE(word(measured.last()), expected(a.position, a.allowed, used));
        QCOMPARE(word(measured.last()), QString::fromLatin1(verdict_text(a.verdict)));
        QVERIFY2(measured.last().contains(u" + U "_s) ==
                     (guarded && word(measured.last()) != u"FAIL"),
                 qPrintable(why));

        const std::vector<const RowResult *> rows{&a, &b};
        const PatternFit fit = fit_pattern(rows, FitMode::Translate, std::nullopt);
        const FittedRow fitted = fitted_row(a, fit);
        const QStringList after = row_working_lines(row_working(a, &fit, &fitted), u".");
        const QString fitLine = after[after.size() - 2];
        QVERIFY2(fitLine.startsWith(u"Fit: "_s), qPrintable(after.join(u'\n')));
        QCOMPARE(word(fitLine), expected(fitted.position, fitted.allowed, used));
        QCOMPARE(word(fitLine), QString::fromLatin1(verdict_text(fitted.verdict)));
    }
}

QTEST_GUILESS_MAIN(tst_PatternWorking)
#include "tst_pattern_working.moc"
