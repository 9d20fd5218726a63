// SPDX-License-Identifier: MIT
// The whole axis of a feature: the position at the ends of its length or of its projected
// zone, an angled hole's offsets in the frame square to its axis, slots and tabs located by a
// zone of a width, the bad axis cells, and the fits that move the pattern across its axis with
// both ends of every row, against an independent model written here.
#include "pattern/Columns.h"
#include "pattern/PatternFit.h"
#include "pattern/Row.h"
#include "pattern/RowWorking.h"
#include "support/Cells.h"
#include "support/IndependentFit.h"

#include <QtTest>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace holvane::pattern;

Q_DECLARE_METATYPE(holvane::pattern::Column)

namespace {

RowResult evaluate(const QStringList &pairs)
{
    const testsupport::Cells cells(pairs);
    return evaluate_row(cells.cells());
}

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// The model of the test: vectors written out, the measured axis met with each level's plane by
// solving the line's parameter, the frame by cross products (u = n x (a x n)).
struct V
{
    double x = 0, y = 0, z = 0;
};
V operator+(V a, V b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V operator-(V a, V b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V operator*(double k, V a)
{
    return {k * a.x, k * a.y, k * a.z};
}
double dotV(V a, V b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V crossV(V a, V b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V unitV(V a)
{
    return (1 / std::sqrt(dotV(a, a))) * a;
}

struct ModelFrame
{
    V n, u, v;
};

ModelFrame modelFrame(V n)
{
    const V a = std::fabs(n.x) >= std::cos(25 * testsupport::Pi / 180) ? V{0, 1, 0} : V{1, 0, 0};
    const V u = unitV(crossV(n, crossV(a, n)));
    return {n, u, crossV(n, u)};
}

// The offset of the measured axis (through M along m) from the basic one at level s.
V modelOffset(V B, V n, V M, V m, double s)
{
    // The plane (X - (B + s n)) . n = 0 meets M + t m where t = (B + s n - M) . n / (m . n).
    const V P = B + s * n;
    const double t = dotV(P - M, n) / dotV(m, n);
    const V E = M + t * m;
    const V d = E - P;
    return d - dotV(d, n) * n;
}

} // namespace

class TestPatternAxis : public QObject
{
    Q_OBJECT

private slots:
    void workedCases_data();
    void workedCases();
    void slotAtMmc();
    void badInput_data();
    void badInput();
    void resultColumns();
    void working();
    void randomPositions();
    void fitNeedsParallelAxes();
    void randomFits();
};

// The worked cases: the position, both ends and the offsets at the deciding end.
void TestPatternAxis::workedCases_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end"); // -1: no end
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<QString>("verdict");

    const QStringList tilted = {
        u"tolerance=0.15"_qs, u"x=0"_qs,  u"y=0"_qs, u"z=0"_qs, u"mx=0.03"_qs,
        u"my=0.04"_qs,        u"mz=0"_qs, u"i=0"_qs, u"j=0"_qs, u"k=1"_qs};
    // clang-format off
    QTest::newRow("tilted hole, length 20")
        << (tilted + QStringList{u"mi=0.002"_qs, u"mj=0"_qs, u"mk=1"_qs, u"length=20"_qs})
        << 0.161245 << 0.1 << 0.161245 << 0.07 << 0.04 << u"FAIL"_qs;
    QTest::newRow("tilted hole, one level (as a one-point reading)")
        << (tilted + QStringList{u"mi=0.002"_qs, u"mj=0"_qs, u"mk=1"_qs})
        << 0.1 << 0.1 << -1.0 << 0.03 << 0.04 << u"PASS"_qs;
    QTest::newRow("tilted the other way, length 20")
        << (tilted + QStringList{u"mi=-0.002"_qs, u"mj=0"_qs, u"mk=1"_qs, u"length=20"_qs})
        << 0.1 << 0.1 << 0.082462 << 0.03 << 0.04 << u"PASS"_qs;
    QTest::newRow("projected zone 15")
        << (tilted + QStringList{u"mi=-0.002"_qs, u"mj=0"_qs, u"mk=1"_qs, u"projection=15"_qs})
        << 0.144222 << 0.1 << 0.144222 << 0.06 << 0.04 << u"PASS"_qs;
    QTest::newRow("projection decides over length")
        << (tilted + QStringList{u"mi=-0.002"_qs, u"mk=1"_qs, u"length=20"_qs, u"projection=15"_qs})
        << 0.144222 << 0.1 << 0.144222 << 0.06 << 0.04 << u"PASS"_qs;
    QTest::newRow("angled hole at 30 degrees")
        << QStringList{u"tolerance=0.1"_qs, u"x=10"_qs, u"y=0"_qs, u"z=0"_qs, u"mx=10.05"_qs,
                       u"my=0.02"_qs, u"mz=0"_qs, u"i=0.5"_qs, u"j=0"_qs, u"k=0.8660254"_qs,
                       u"length=12"_qs}
        << 0.095394 << 0.095394 << 0.095394 << 0.043301 << 0.02 << u"PASS"_qs;
    QTest::newRow("straight hole: as in 2D")
        << QStringList{u"tolerance=0.1"_qs, u"x=10"_qs, u"y=20"_qs, u"mx=10.03"_qs, u"my=20.04"_qs,
                       u"length=5"_qs}
        << 0.1 << 0.1 << 0.1 << 0.03 << 0.04 << u"PASS"_qs;
    // clang-format on
}

void TestPatternAxis::workedCases()
{
    QFETCH(QStringList, cells);
    QFETCH(double, position);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(QString, verdict);
    const RowResult row = evaluate(cells);
    QVERIFY2(!row.error(), row.message.c_str());
    QVERIFY(row.axis.given);
    QCOMPARE_LE(std::fabs(row.position - position), 5e-7);
    QCOMPARE_LE(std::fabs(row.axis.positionStart - start), 5e-7);
    QCOMPARE(row.axis.positionEnd.has_value(), end >= 0);
    if (end >= 0)
        QCOMPARE_LE(std::fabs(*row.axis.positionEnd - end), 5e-7);
    QCOMPARE_LE(std::fabs(row.dx - dx), 5e-7);
    QCOMPARE_LE(std::fabs(row.dy - dy), 5e-7);
    QCOMPARE(QString::fromLatin1(verdict_text(row.verdict)), verdict);
}

// A slot at MMC: width limits 8.0 to 8.2, size 8.10, direction 90 degrees (its length along Y,
// so across it is X), tolerance 0.2, offset across it 0.12: position 0.24, bonus 0.10, allowed
// 0.30, PASS; a tab's bonus is the other way round, and along the slot nothing counts.
void TestPatternAxis::slotAtMmc()
{
    const QStringList slot = {u"feature=slot"_qs, u"modifier=MMC"_qs, u"tolerance=0.2"_qs,
                              u"size_max=8.2"_qs, u"size_min=8.0"_qs, u"size=8.10"_qs,
                              u"direction=90"_qs, u"x=50"_qs,         u"y=20"_qs,
                              u"mx=50.12"_qs,     u"my=20.5"_qs};
    const RowResult row = evaluate(slot);
    QVERIFY2(!row.error(), row.message.c_str());
    QCOMPARE_LE(std::fabs(row.position - 0.24), 1e-12);
    QCOMPARE_LE(std::fabs(row.bonus - 0.10), 1e-12);
    QCOMPARE_LE(std::fabs(row.allowed - 0.30), 1e-12);
    QCOMPARE(row.verdict, Verdict::Pass);

    const testsupport::Cells tabCells({u"feature=tab"_qs, u"size=8.05"_qs}, slot);
    const RowResult tab = evaluate_row(tabCells.cells());
    QCOMPARE_LE(std::fabs(tab.bonus - 0.15), 1e-12); // size_max - size
    const testsupport::Cells lmcCells({u"modifier=LMC"_qs}, slot);
    QCOMPARE_LE(std::fabs(evaluate_row(lmcCells.cells()).bonus - 0.10), 1e-12); // max - size
    const testsupport::Cells bigCells({u"size=8.5"_qs, u"size_max=8.6"_qs}, slot);
    QCOMPARE_LE(std::fabs(evaluate_row(bigCells.cells()).bonus - 0.5), 1e-12);
    const testsupport::Cells clampCells({u"size=8.3"_qs}, slot);
    QCOMPARE(evaluate_row(clampCells.cells()).verdict, Verdict::Size);

    // Every fit takes it as a band: a pattern of the slot and two holes that a move along the
    // slot cannot help, and across it can.
    const QStringList hole = {u"tolerance=0.1"_qs};
    const testsupport::Cells h1({u"x=0"_qs, u"y=0"_qs, u"mx=0.1"_qs, u"my=0.3"_qs}, hole);
    const testsupport::Cells h2({u"x=100"_qs, u"y=0"_qs, u"mx=100.1"_qs, u"my=-0.3"_qs}, hole);
    const testsupport::Cells s({u"mx=50.1"_qs, u"my=25"_qs}, slot);
    const RowResult r1 = evaluate_row(h1.cells()), r2 = evaluate_row(h2.cells()),
                    r3 = evaluate_row(s.cells());
    const std::vector<const RowResult *> rows{&r1, &r2, &r3};
    const PatternFit fit = fit_pattern(rows, FitMode::Translate, std::nullopt);
    QVERIFY(fit.result.ok);
    // Moved by -0.1 in X every one is centred across X; the holes keep their 0.3 in Y.
    QCOMPARE_LE(std::fabs(fit.result.transform.tx + 0.1), 1e-7);
    const FittedRow fs = fitted_row(r3, fit);
    QVERIFY(fs.valid);
    QCOMPARE_LE(fs.position, 1e-6);
    QCOMPARE_LE(std::fabs(fitted_row(r1, fit).position - 0.6), 1e-6);
}

void TestPatternAxis::badInput_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<Column>("column");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("zero direction")            << QStringList{u"i=0"_qs, u"j=0"_qs, u"k=0"_qs}    << Column::I << u"i: the direction (i, j, k) is zero"_qs;
    QTest::newRow("zero measured direction")   << QStringList{u"mi=0"_qs, u"mk=0.0"_qs}           << Column::Mi << u"mi: the direction (mi, mj, mk) is zero"_qs;
    QTest::newRow("direction not a number")    << QStringList{u"j=a"_qs}                          << Column::J << u"j: syntax error"_qs;
    QTest::newRow("measured not a number")     << QStringList{u"mk=1/0"_qs}                       << Column::Mk << u"mk: calculation error"_qs;
    QTest::newRow("z not a number")            << QStringList{u"z=?"_qs}                          << Column::Z << u"z: syntax error"_qs;
    QTest::newRow("negative length")           << QStringList{u"length=-1"_qs}                    << Column::Length << u"length: negative"_qs;
    QTest::newRow("length not a number")       << QStringList{u"length=deep"_qs}                  << Column::Length << u"length: syntax error"_qs;
    QTest::newRow("negative projection")       << QStringList{u"projection=-0.5"_qs}              << Column::Projection << u"projection: negative"_qs;
    QTest::newRow("projection not a number")   << QStringList{u"projection=."_qs}                 << Column::Projection << u"projection: a number without a digit"_qs;
    QTest::newRow("tilted beyond 60 degrees")  << QStringList{u"mi=1"_qs, u"mk=0.5"_qs}           << Column::Mi << u"mi: the measured axis is 63.43\u00b0 from its basic direction (i, j, k), more than the 60\u00b0 its position can be judged at"_qs;
    QTest::newRow("exactly 60 degrees")        << QStringList{u"mi=0.8660254037844386"_qs, u"mk=0.5"_qs} << Column::Mi << u"mi: the measured axis is 60.00\u00b0 from its basic direction (i, j, k), more than the 60\u00b0 its position can be judged at"_qs;
    QTest::newRow("measured against the basic") << QStringList{u"mk=-1"_qs}                       << Column::Mi << u"mi: the measured axis is 180.00\u00b0 from its basic direction (i, j, k), more than the 60\u00b0 its position can be judged at"_qs;
    QTest::newRow("slot without direction")    << QStringList{u"feature=slot"_qs}                 << Column::Direction << u"direction: empty, but a slot needs the direction of its length"_qs;
    QTest::newRow("tab direction bad")         << QStringList{u"feature=tab"_qs, u"direction=x"_qs} << Column::Direction << u"direction: syntax error"_qs;
    QTest::newRow("datum row with an axis")    << QStringList{u"datum=B"_qs, u"k=1"_qs}           << Column::K << u"k: a datum row is planar: its axis is the pattern's"_qs;
    // clang-format on
}

void TestPatternAxis::badInput()
{
    QFETCH(QStringList, cells);
    QFETCH(Column, column);
    QFETCH(QString, message);
    const QStringList base = {u"tolerance=0.1"_qs, u"x=10"_qs, u"y=20"_qs, u"mx=10.03"_qs,
                              u"my=20.04"_qs};
    const testsupport::Cells row(cells, base);
    const RowResult result = evaluate_row(row.cells());
    QCOMPARE(result.verdict, Verdict::Error);
    QCOMPARE(result.errorColumn, column);
    QCOMPARE(QString::fromStdString(result.message), message);
    // The same row without the bad cells is no error: nothing else changes.
    QVERIFY(!evaluate_row(testsupport::Cells(base).cells()).error());
}

void TestPatternAxis::resultColumns()
{
    const auto names = [](std::span<const ResultColumn> columns) {
        QStringList out;
        for (ResultColumn c : columns)
            out << QString::fromLatin1(result_column_name(c));
        return out.join(u',');
    };
    QCOMPARE(names(result_columns(false, false)),
             u"dx,dy,position,bonus,allowed,used,verdict,message"_qs);
    QCOMPARE(names(result_columns(true, false)),
             u"dx,dy,position,bonus,allowed,used,verdict,message,fit_dx,fit_dy,fit_position,"
             "fit_allowed,fit_used,fit_verdict"_qs);
    QCOMPARE(names(result_columns(false, true)),
             u"dx,dy,position,position_start,position_end,bonus,allowed,used,verdict,message"_qs);
    QCOMPARE(result_columns(true, true).size(), AllResultColumnCount);
    QCOMPARE(result_column_from_header(" Position_End "), ResultColumn::PositionEnd);
    // The axis columns come after every other input column; a row with blanks in them has none.
    for (const char *name : {"z", "mz", "i", "j", "k", "mi", "mj", "mk", "length", "projection"}) {
        const auto column = column_from_header(name);
        QVERIFY(column && axis_column(*column) && !column_required(*column));
    }
    QCOMPARE(column_name(static_cast<Column>(ColumnCount - 1)), std::string_view("projection"));
    QVERIFY(!has_axis_cells(testsupport::Cells({u"z= "_qs, u"tolerance=1"_qs}).cells()));
    QVERIFY(has_axis_cells(testsupport::Cells({u"length=0"_qs}).cells()));
}

// The working gives both ends and says which decides.
void TestPatternAxis::working()
{
    const QStringList base = {u"tolerance=0.15"_qs, u"x=0"_qs,       u"y=0"_qs, u"mx=0.03"_qs,
                              u"my=0.04"_qs,        u"mi=-0.002"_qs, u"mk=1"_qs};
    const auto lines = [&](const QStringList &more) {
        return row_working_lines(row_working(evaluate(base + more)), u".").join(u'\n');
    };
    const QString projected = lines({u"projection=15"_qs, u"length=20"_qs});
    QVERIFY2(projected.contains(u"the projected zone decides"_qs), qPrintable(projected));
    QVERIFY2(projected.contains(
                 u"Position at the face = 2 x sqrt(0.0300\u00b2 + 0.0400\u00b2) = 0.1000"_qs),
             qPrintable(projected));
    QVERIFY2(projected.contains(u"Position at the projected zone's top, 15.000 above the face"_qs),
             qPrintable(projected));
    QVERIFY2(projected.contains(
                 u"Position = the larger of the two ends = 0.1442, at 15.000 above the face"_qs),
             qPrintable(projected));
    const QString deep = lines({u"length=20"_qs});
    QVERIFY2(deep.contains(
                 u"at the end, 20.000 deep = 2 x sqrt((-0.0100)\u00b2 + 0.0400\u00b2) = 0.0825"_qs),
             qPrintable(deep));
    QVERIFY2(deep.contains(u"= 0.1000, at the face (the start decides)"_qs), qPrintable(deep));
    const QString one = lines({});
    QVERIFY2(one.contains(
                 u"The axis is tilted 0.11\u00b0 from its basic direction; no length is given"_qs),
             qPrintable(one));
}

// 3D positions against the model: random points, directions in every octant, lengths and
// projections; the library's ends against the model's largest offset over many levels (the
// offset is linear, so the ends are its extremes), and dx, dy in the model's frame.
void TestPatternAxis::randomPositions()
{
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> coordinate(-200, 200), offset(-0.2, 0.2), unit(-1, 1),
        tilt(-0.05, 0.05), depth(0, 40);
    int checked = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        V n{unit(random), unit(random), unit(random)};
        if (dotV(n, n) < 0.01)
            continue;
        if (trial % 7 == 0)
            n = V{(trial % 2) ? 1.0 : -1.0, 0, 0}; // along X: the frame takes Y
        n = unitV(n);
        const V B{coordinate(random), coordinate(random), coordinate(random)};
        const V M = B + V{offset(random), offset(random), offset(random)};
        const V m = unitV(n + V{tilt(random), tilt(random), tilt(random)});
        const int kind = trial % 4; // 0 one level, 1 length, 2 projection, 3 both
        const double length = depth(random), projection = depth(random);
        // Directions written at any length: the reading makes them unit.
        const double scale = 0.5 + 3 * std::fabs(unit(random));
        QStringList cells = {u"tolerance=0.3"_qs,
                             u"x="_qs + number(B.x),
                             u"y="_qs + number(B.y),
                             u"z="_qs + number(B.z),
                             u"mx="_qs + number(M.x),
                             u"my="_qs + number(M.y),
                             u"mz="_qs + number(M.z),
                             u"i="_qs + number(scale * n.x),
                             u"j="_qs + number(scale * n.y),
                             u"k="_qs + number(scale * n.z),
                             u"mi="_qs + number(m.x),
                             u"mj="_qs + number(m.y),
                             u"mk="_qs + number(m.z)};
        if (kind == 1 || kind == 3)
            cells << u"length="_qs + number(length);
        if (kind >= 2)
            cells << u"projection="_qs + number(projection);
        const RowResult row = evaluate(cells);
        QVERIFY2(!row.error(), row.message.c_str());

        const double end = kind == 0 ? 0 : kind == 1 ? length : -projection;
        double largest = -1, atLevel = 0;
        for (int k = 0; k <= 64; ++k) {
            const double s = end * k / 64;
            const double p =
                2 * std::sqrt(dotV(modelOffset(B, n, M, m, s), modelOffset(B, n, M, m, s)));
            if (p > largest + 1e-12) {
                largest = p;
                atLevel = s;
            }
        }
        const double start =
            2 * std::sqrt(dotV(modelOffset(B, n, M, m, 0), modelOffset(B, n, M, m, 0)));
        const double tol = 1e-9;
        QCOMPARE_LE(std::fabs(row.position - largest), tol);
        QCOMPARE_LE(std::fabs(row.axis.positionStart - start), tol);
        QCOMPARE(row.axis.positionEnd.has_value(), kind != 0);
        const ModelFrame f = modelFrame(n);
        const V e = modelOffset(B, n, M, m, atLevel);
        QCOMPARE_LE(std::fabs(row.dx - dotV(e, f.u)), tol);
        QCOMPARE_LE(std::fabs(row.dy - dotV(e, f.v)), tol);
        QCOMPARE(row.verdict, largest <= 0.3 ? Verdict::Pass : Verdict::Fail);
        const V middle = modelOffset(B, n, M, m, end / 2);
        QCOMPARE_LE(std::fabs(row.position_at(end / 2) - 2 * std::sqrt(dotV(middle, middle))), tol);
        ++checked;
    }
    QCOMPARE_GE(checked, 2500);
}

void TestPatternAxis::fitNeedsParallelAxes()
{
    const QStringList base = {u"tolerance=0.1"_qs, u"x=0"_qs,  u"y=0"_qs,
                              u"mx=0.01"_qs,       u"my=0"_qs, u"length=10"_qs};
    const RowResult a = evaluate(base + QStringList{u"k=1"_qs});
    const RowResult b = evaluate({u"tolerance=0.1"_qs, u"x=50"_qs, u"y=0"_qs, u"mx=50.01"_qs,
                                  u"my=0"_qs, u"i=1e-5"_qs, u"k=1"_qs});
    const RowResult c = evaluate({u"tolerance=0.1"_qs, u"x=50"_qs, u"y=0"_qs, u"mx=50.01"_qs,
                                  u"my=0"_qs, u"i=1e-7"_qs, u"k=-1"_qs});
    for (FitMode mode : {FitMode::Translate, FitMode::Rotate}) {
        const std::vector<const RowResult *> bad{&a, &b};
        const PatternFit fit = fit_pattern(bad, mode, std::nullopt);
        QVERIFY(!fit.result.ok);
        QCOMPARE(fit.failure(), std::string_view("fit: a fit needs parallel axes"));
        const FittedRow fitted = fitted_row(a, fit);
        QVERIFY(!fitted.valid);
        QCOMPARE(fitted.verdict, Verdict::Error);
        // Within 1e-6 rad, either sense, they are parallel.
        const std::vector<const RowResult *> good{&a, &c};
        QVERIFY(fit_pattern(good, mode, std::nullopt).result.ok);
    }
}

// The rotate and translate fits of patterns of rows with two ends (and a slot or tab among
// them) against the model: the rows' ends met with their levels' planes by the model, in the
// model's frame of the pattern's axis; at each turn of a grid (refined about its best) the
// least ratio that some move t allows, found by bisection over rho with discs and slabs
// (support/IndependentFit.h). The fit's value is no worse than the model's best, and the
// model's value at the fit's own turn is no better than the fit's: the fit's positions are
// those of the ends moved.
void TestPatternAxis::randomFits()
{
    std::mt19937_64 random(4711);
    std::uniform_real_distribution<double> unit(-1, 1), offset(-0.15, 0.15), tilt(-0.01, 0.01),
        depth(0, 30), spread(-80, 80);
    for (int trial = 0; trial < 60; ++trial) {
        const bool rotate = trial % 3 != 0;
        V n = unitV(V{unit(random), unit(random), 1.5 + unit(random)});
        if (trial % 5 == 0)
            n = V{0, 0, 1};
        if (trial % 5 == 1)
            n = unitV(V{1, 0.1 * unit(random), 0.1 * unit(random)}); // near X: the frame takes Y
        const ModelFrame f = modelFrame(n);
        const int count = 2 + trial % 7;
        std::vector<RowResult> rows;
        struct End
        {
            double bu, bv, mu, mv, allowed;
            bool band;
            double nu, nv;
        };
        std::vector<End> ends;
        struct ModelRow
        {
            V B, M, m;
            double level;
        };
        std::vector<ModelRow> model;
        for (int r = 0; r < count; ++r) {
            const V B = V{spread(random), spread(random), spread(random)};
            const V M = B + V{offset(random), offset(random), offset(random)};
            const V m = unitV(n + V{tilt(random), tilt(random), tilt(random)});
            const bool slot = r == 1 && trial % 4 == 0;
            const int kind = (trial + r) % 3; // 0 one level, 1 length, 2 projection
            const double level = kind == 0 ? 0 : kind == 1 ? depth(random) : -depth(random);
            const double tolerance = 0.1 + 0.1 * std::fabs(unit(random));
            const double direction = 180 * unit(random);
            QStringList cells = {u"tolerance="_qs + number(tolerance),
                                 u"x="_qs + number(B.x),
                                 u"y="_qs + number(B.y),
                                 u"z="_qs + number(B.z),
                                 u"mx="_qs + number(M.x),
                                 u"my="_qs + number(M.y),
                                 u"mz="_qs + number(M.z),
                                 u"i="_qs + number(n.x),
                                 u"j="_qs + number(n.y),
                                 u"k="_qs + number(n.z),
                                 u"mi="_qs + number(m.x),
                                 u"mj="_qs + number(m.y),
                                 u"mk="_qs + number(m.z)};
            if (kind == 1)
                cells << u"length="_qs + number(level);
            if (kind == 2)
                cells << u"projection="_qs + number(-level);
            if (slot)
                cells << u"feature=slot"_qs << u"direction="_qs + number(direction);
            rows.push_back(evaluate(cells));
            QVERIFY2(!rows.back().error(), rows.back().message.c_str());
            model.push_back({B, M, m, level});
            const double a = direction * testsupport::Pi / 180;
            for (double s : kind == 0 ? std::vector<double>{0} : std::vector<double>{0, level}) {
                const V b = B + s * n;
                const V e = modelOffset(B, n, M, m, s);
                ends.push_back({dotV(b, f.u), dotV(b, f.v), dotV(b + e, f.u), dotV(b + e, f.v),
                                tolerance, slot, -std::sin(a), std::cos(a)});
            }
        }
        // Every sixth pattern is fitted under a datum hole at MMB, planar: its x and y are in
        // the pattern's frame (u, v), and it may move 0.05 from its basic location.
        const bool datumFit = trial % 6 == 5;
        const double datumU = spread(random), datumV = spread(random);
        const double datumMu = datumU + offset(random) / 3, datumMv = datumV + offset(random) / 3;
        if (datumFit)
            rows.push_back(
                evaluate({u"datum=A"_qs, u"modifier=MMB"_qs, u"size_max=10.2"_qs, u"size_min=10"_qs,
                          u"size=10.1"_qs, u"x="_qs + number(datumU), u"y="_qs + number(datumV),
                          u"mx="_qs + number(datumMu), u"my="_qs + number(datumMv)}));
        std::vector<const RowResult *> pointers;
        for (const RowResult &r : rows)
            pointers.push_back(&r);
        const FitMode mode = datumFit ? FitMode::Datum
                             : rotate ? FitMode::Rotate
                                      : FitMode::Translate;
        const PatternFit fit = fit_pattern(pointers, mode, std::nullopt);
        QVERIFY2(fit.result.ok, fit.failure().data());
        // Each row's fitted position is the largest over its levels of the model's axis moved by
        // the fit's transform.
        const FitTransform &t = fit.result.transform;
        double fitWorst = 0;
        for (std::size_t r = 0; r < model.size(); ++r) {
            const FittedRow fitted = fitted_row(rows[r], fit);
            QVERIFY(fitted.valid);
            fitWorst = std::max(fitWorst, fitted.position / fitted.allowed);
            const ModelRow &mr = model[r];
            double largest = 0;
            for (int k = 0; k <= 16; ++k) {
                const double s = mr.level * k / 16;
                const V b = mr.B + s * n;
                const V e = b + modelOffset(mr.B, n, mr.M, mr.m, s);
                const testsupport::Pt p =
                    testsupport::turned({dotV(e, f.u), dotV(e, f.v)}, {t.cx, t.cy}, t.rotation);
                const double ou = p.x + t.tx - dotV(b, f.u), ov = p.y + t.ty - dotV(b, f.v);
                const double a = rows[r].direction * testsupport::Pi / 180;
                largest =
                    std::max(largest, is_width(rows[r].feature)
                                          ? 2 * std::fabs(-std::sin(a) * ou + std::cos(a) * ov)
                                          : 2 * std::hypot(ou, ov));
            }
            QCOMPARE_LE(std::fabs(fitted.position - largest), 1e-9);
        }
        QCOMPARE_LE(std::fabs(fitWorst - fit.result.worstRatio), 1e-9);

        // The model: at the turn theta (about the mean of the basic ends), the least rho.
        testsupport::Pt c;
        for (const End &e : ends) {
            c.x += e.bu / double(ends.size());
            c.y += e.bv / double(ends.size());
        }
        const auto allowedAt = [&](double theta, double rho) {
            std::vector<testsupport::Disc> discs;
            std::vector<testsupport::Slab> slabs;
            for (const End &e : ends) {
                const testsupport::Pt p = testsupport::turned({e.mu, e.mv}, c, theta);
                const double yx = e.bu - p.x, yy = e.bv - p.y, room = rho * e.allowed / 2;
                if (e.band) {
                    const double h = e.nu * yx + e.nv * yy;
                    slabs.push_back({e.nu, e.nv, h - room, h + room});
                } else {
                    discs.push_back({yx, yy, room});
                }
            }
            if (datumFit) {
                const testsupport::Pt p = testsupport::turned({datumMu, datumMv}, c, theta);
                discs.push_back({datumU - p.x, datumV - p.y, 0.05 + DatumFitSlack});
            }
            if (discs.empty())
                discs.push_back({0, 0, 1e4});
            return testsupport::have_common_point(discs, slabs, 1e-13);
        };
        const auto valueAt = [&](double theta) {
            double lo = 0, hi = 1;
            while (!allowedAt(theta, hi))
                hi *= 2;
            for (int i = 0; i < 60 && hi - lo > 1e-12 * hi; ++i) {
                const double mid = (lo + hi) / 2;
                (allowedAt(theta, mid) ? hi : lo) = mid;
            }
            return hi;
        };
        double best = valueAt(0);
        if (rotate || datumFit) {
            double at = 0;
            const int steps = 240;
            for (int k = 0; k < steps; ++k) {
                const double theta = -testsupport::Pi + 2 * testsupport::Pi * k / steps;
                const double v = valueAt(theta);
                if (v < best) {
                    best = v;
                    at = theta;
                }
            }
            double a = at - 2 * testsupport::Pi / steps, b = at + 2 * testsupport::Pi / steps;
            for (int i = 0; i < 60; ++i) {
                const double m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
                if (valueAt(m1) <= valueAt(m2))
                    b = m2;
                else
                    a = m1;
            }
            best = std::min(best, valueAt((a + b) / 2));
        }
        QVERIFY2(fit.result.worstRatio <= best + 1e-8,
                 qPrintable(u"trial %1: fit %2, model %3"_qs.arg(trial)
                                .arg(fit.result.worstRatio, 0, 'g', 12)
                                .arg(best, 0, 'g', 12)));
        const double atFitTurn = valueAt(fit.result.transform.rotation);
        QVERIFY2(fit.result.worstRatio >= atFitTurn - 1e-8,
                 qPrintable(u"trial %1: fit %2, model at its turn %3"_qs.arg(trial)
                                .arg(fit.result.worstRatio, 0, 'g', 12)
                                .arg(atFitTurn, 0, 'g', 12)));
    }
}

QTEST_APPLESS_MAIN(TestPatternAxis)
#include "tst_pattern_axis.moc"
