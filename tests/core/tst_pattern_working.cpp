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

QTEST_GUILESS_MAIN(tst_PatternWorking)
#include "tst_pattern_working.moc"
