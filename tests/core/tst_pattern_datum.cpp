// SPDX-License-Identifier: MIT
// Datum features of size: a datum row's rules, the datum fit (the pattern moves only as its
// datum features allow) against the worked cases, known moves, impossible datum schemes and an
// independent search on random patterns, and the decision rule under measurement uncertainty.
#include "pattern/DatumFit.h"
#include "pattern/DatumRow.h"
#include "pattern/DecisionRule.h"
#include "pattern/PatternFit.h"

#include "support/Cells.h"
#include "support/IndependentFit.h"
#include "support/TurnedPoints.h"

#include <QElapsedTimer>

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace holvane::pattern;

Q_DECLARE_METATYPE(holvane::pattern::DecisionRule)
Q_DECLARE_METATYPE(holvane::pattern::Decision)

namespace {

using testsupport::Pi;
using testsupport::Pt;
using testsupport::turned;

// The four holes of the worked cases, at (+-20, +-20).
const std::vector<Pt> Square{{20, 20}, {20, -20}, {-20, 20}, {-20, -20}};

DatumConstraint cylinder(double x, double y, double r, double mx, double my)
{
    return {DatumKind::Cylinder, x, y, mx, my, r, 0, 1};
}

// A slot or tab whose length runs at the given angle (degrees).
DatumConstraint width(double x, double y, double degrees, double r, double mx, double my)
{
    const double a = degrees * Pi / 180;
    return {DatumKind::Width, x, y, mx, my, r, -std::sin(a), std::cos(a)};
}

double positionAfter(const FitTransform &t, const FitPoint &p)
{
    double px = 0, py = 0;
    t.apply(p.mx, p.my, px, py);
    return 2 * std::hypot(px - p.bx, py - p.by);
}

// The datums' constraints hold for a transform, to within their slack.
bool datumsHold(const FitTransform &t, const std::vector<DatumConstraint> &datums)
{
    for (const DatumConstraint &d : datums) {
        double px = 0, py = 0;
        t.apply(d.mx, d.my, px, py);
        const double ex = px - d.bx, ey = py - d.by;
        const double offset =
            d.kind == DatumKind::Cylinder ? std::hypot(ex, ey) : std::fabs(d.nx * ex + d.ny * ey);
        if (offset > std::max(d.r, 0.0) + 2 * DatumFitSlack)
            return false;
    }
    return true;
}

// Golden-section search of a convex function on [lo, hi]; infinite values are allowed.
double golden(double lo, double hi, const std::function<double(double)> &f, int steps = 70)
{
    const double r = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi;
    double c = b - r * (b - a), d = a + r * (b - a);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < steps && b - a > 1e-16 * (1 + std::fabs(a) + std::fabs(b)); ++i) {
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
    return std::min({fc, fd, f(lo), f(hi)});
}

// An independent solution of the problem at one angle, from the definition: for each tx the
// datums leave an interval of ty (discs give chords, slabs strips), the worst ratio minimised
// over it is convex in tx over the interval of tx where it is not empty; nested golden
// sections find the minimum. The datums' mobility has the fit's slack. None when no tx is
// found at which the datums leave a ty (the scan may miss a very narrow one).
std::optional<double> innerIndependently(const std::vector<FitPoint> &points,
                                         const std::vector<DatumConstraint> &datums, double theta)
{
    Pt c;
    for (const FitPoint &p : points) {
        c.x += p.bx / static_cast<double>(points.size());
        c.y += p.by / static_cast<double>(points.size());
    }
    // Where t must put each point (ratio 0) and each datum (on its basic location).
    std::vector<Pt> target;
    std::vector<double> weight;
    double lo = 1e300, hi = -1e300;
    for (const FitPoint &p : points) {
        const Pt m = turned({p.mx, p.my}, c, theta);
        target.push_back({p.bx - m.x, p.by - m.y});
        weight.push_back(2 / p.allowed);
    }
    struct Place
    {
        Pt y;
        double r = 0;
        const DatumConstraint *d = nullptr;
    };
    std::vector<Place> places;
    for (const DatumConstraint &d : datums) {
        const Pt m = turned({d.mx, d.my}, c, theta);
        places.push_back({{d.bx - m.x, d.by - m.y}, std::max(d.r, 0.0) + DatumFitSlack, &d});
    }
    for (const Pt &t : target)
        lo = std::min({lo, t.x, t.y}), hi = std::max({hi, t.x, t.y});
    for (const Place &p : places)
        lo = std::min({lo, p.y.x, p.y.y}), hi = std::max({hi, p.y.x, p.y.y});
    lo -= 2;
    hi += 2;
    const auto tyRange = [&](double tx, double &a, double &b) {
        a = lo;
        b = hi;
        for (const Place &p : places) {
            const double ex = tx - p.y.x;
            if (p.d->kind == DatumKind::Cylinder) {
                if (std::fabs(ex) > p.r)
                    return false;
                const double h = std::sqrt(p.r * p.r - ex * ex);
                a = std::max(a, p.y.y - h);
                b = std::min(b, p.y.y + h);
            } else if (std::fabs(p.d->ny) < 1e-15) {
                if (std::fabs(p.d->nx * ex) > p.r)
                    return false;
            } else {
                const double u = p.y.y + (-p.r - p.d->nx * ex) / p.d->ny;
                const double v = p.y.y + (p.r - p.d->nx * ex) / p.d->ny;
                a = std::max(a, std::min(u, v));
                b = std::min(b, std::max(u, v));
            }
        }
        return a <= b;
    };
    const auto f = [&](double tx, double ty) {
        double worst = 0;
        for (std::size_t i = 0; i < target.size(); ++i)
            worst = std::max(worst, weight[i] * std::hypot(tx - target[i].x, ty - target[i].y));
        return worst;
    };
    // A tx the datums allow, then the ends of the interval of such tx.
    constexpr int Scan = 4000;
    double start = 0;
    bool found = false;
    for (int k = 0; k <= Scan && !found; ++k) {
        double a = 0, b = 0;
        start = lo + (hi - lo) * k / Scan;
        found = tyRange(start, a, b);
    }
    if (!found)
        return std::nullopt;
    const auto edge = [&](double inside, double outside) {
        double a = 0, b = 0;
        if (tyRange(outside, a, b))
            return outside;
        for (int i = 0; i < 100; ++i) {
            const double mid = (inside + outside) / 2;
            (tyRange(mid, a, b) ? inside : outside) = mid;
        }
        return inside;
    };
    const double left = edge(start, lo), right = edge(start, hi);
    return golden(left, right, [&](double tx) {
        double a = 0, b = 0;
        if (!tyRange(tx, a, b))
            return 1e300;
        return golden(a, b, [&](double ty) { return f(tx, ty); });
    });
}

// A random pattern moved and turned a little as a whole, each point scattered, and one to
// three datum features moved with it (and scattered by datumScatter).
void randomScheme(std::mt19937 &random, std::vector<FitPoint> &points,
                  std::vector<DatumConstraint> &datums, double datumScatter)
{
    std::uniform_real_distribution<double> spread(-50, 50), unit(-1, 1), zone(0.1, 0.4),
        mobility(0, 0.08), angle(0, 180);
    const double theta = unit(random) * 0.003;
    const Pt shift{unit(random) * 0.1, unit(random) * 0.1};
    const auto move = [&](Pt b, double noise) {
        const Pt m = turned(b, {0, 0}, theta);
        return Pt{m.x + shift.x + unit(random) * noise, m.y + shift.y + unit(random) * noise};
    };
    points.clear();
    datums.clear();
    const int count = 3 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
        const Pt b{spread(random), spread(random)};
        const Pt m = move(b, 0.05);
        points.push_back({b.x, b.y, m.x, m.y, zone(random)});
    }
    const int datumCount = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < datumCount; ++k) {
        const Pt b{spread(random), spread(random)};
        const Pt m = move(b, datumScatter);
        const double r = random() % 5 == 0 ? 0 : mobility(random);
        if (random() % 2 == 0)
            datums.push_back(cylinder(b.x, b.y, r, m.x, m.y));
        else
            datums.push_back(width(b.x, b.y, angle(random), r, m.x, m.y));
    }
}

} // namespace

class TestPatternDatum : public QObject
{
    Q_OBJECT

private slots:
    void datumRow_data();
    void datumRow();
    void datumRowFailMessage();
    void shiftIsNotBonus();
    void holeAndSlot();
    void scaleIsNotAMove();
    void tertiaryLimitsTheTurn();
    void knownMoves_data();
    void knownMoves();
    void impossibleSchemes_data();
    void impossibleSchemes();
    void degenerate();
    void randomSchemes();
    void threeOrMoreDatums();
    void engagedLength_data();
    void engagedLength();
    void datumRowFaults_data();
    void datumRowFaults();
    void manyDatumRows();
    void decisionRule_data();
    void decisionRule();
    void uncertaintyCell_data();
    void uncertaintyCell();
};

void TestPatternDatum::datumRow_data()
{
    // The cells in the table's order: datum, feature, modifier, size_max, size_min, size,
    // boundary, x, y, mx, my, direction (and engaged_length, mdirection where given).
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("allowed");
    QTest::addColumn<QString>("errorColumn");

    const auto row = [](const char *name, std::initializer_list<const char *> texts,
                        const char *verdict, double r, double position, double allowed,
                        const char *column = "") {
        QStringList cells;
        for (const char *text : texts)
            cells.append(QString::fromUtf8(text));
        QTest::newRow(name) << cells << QString::fromLatin1(verdict) << r << position << allowed
                            << QString::fromLatin1(column);
    };
    // clang-format off
    row("hole at MMB from its limits", {"B", "hole", "MMB", "20.0", "19.6", "19.9", "", "0", "0", "0.03", "0.04", ""}, "DATUM", 0.15, 0.1, 0.3);
    row("pin at MMB: the largest pin", {"B", "PIN", "m", "10.0", "9.8", "9.9", "", "5", "5", "5", "5", ""}, "DATUM", 0.05, 0, 0.1);
    row("hole at LMB: the largest hole", {"B", "Hole", "lmb", "20.0", "19.6", "19.7", "", "0", "0", "0", "0", ""}, "DATUM", 0.15, 0, 0.3);
    row("tab at LMB: the narrowest tab", {"C", "tab", "LMC", "8.2", "8.0", "8.1", "", "50", "0", "50", "0", "0"}, "DATUM", 0.05, 0, 0.1);
    row("slot across Y: only dy counts", {"C", "slot", "MMC", "8.2", "8.0", "8.1", "", "50", "0", "50.02", "0.03", "0"}, "DATUM", 0.05, 0.06, 0.1);
    row("slot across X: only dx counts", {"C", "Slot", "M", "8.2", "8.0", "8.1", "", "0", "50", "0.02", "50.03", "90"}, "DATUM", 0.05, 0.04, 0.1);
    row("boundary: the virtual condition", {"B", "hole", "MMB", "20.0", "19.6", "19.9", "19.5", "0", "0", "0", "0", ""}, "DATUM", 0.2, 0, 0.4);
    row("boundary without limits", {"B", "pin", "MMB", "", "", "9.9", "10.1", "0", "0", "0", "0", ""}, "DATUM", 0.1, 0, 0.2);
    row("plus/minus limits", {"B", "hole", "MMB", "20+0-.4", "", "19.9", "", "0", "0", "0", "0", ""}, "DATUM", 0.15, 0, 0.3);
    row("RMB: no mobility", {"B", "hole", "", "20.0", "19.6", "19.9", "", "0", "0", "0.03", "0.04", ""}, "DATUM", 0, 0.1, 0);
    row("RMB without any size", {"B", "hole", "RFS", "", "", "", "", "0", "0", "0", "0", ""}, "DATUM", 0, 0, 0);
    row("S is RMB", {"B", "pin", "s", "", "", "", "", "0", "0", "0", "0", ""}, "DATUM", 0, 0, 0);
    row("does not fit its simulator", {"B", "hole", "MMB", "20.0", "19.6", "19.9", "19.95", "0", "0", "0", "0", ""}, "FAIL", -0.025, 0, 0);
    row("size out of its limits", {"B", "hole", "MMB", "20.0", "19.6", "20.1", "", "0", "0", "0", "0", ""}, "SIZE", 0.25, 0, 0.5);
    row("unknown feature", {"B", "cone", "MMB", "20.0", "19.6", "19.9", "", "0", "0", "0", "0", ""}, "ERROR", 0, 0, 0, "feature");
    row("unknown modifier", {"B", "hole", "MMX", "20.0", "19.6", "19.9", "", "0", "0", "0", "0", ""}, "ERROR", 0, 0, 0, "modifier");
    row("slot without direction", {"C", "slot", "MMB", "8.2", "8.0", "8.1", "", "50", "0", "50", "0", ""}, "ERROR", 0, 0, 0, "direction");
    row("direction unreadable", {"C", "tab", "MMB", "8.2", "8.0", "8.1", "", "50", "0", "50", "0", "east"}, "ERROR", 0, 0, 0, "direction");
    row("negative boundary", {"B", "hole", "MMB", "20.0", "19.6", "19.9", "-1", "0", "0", "0", "0", ""}, "ERROR", 0, 0, 0, "boundary");
    row("MMB without size", {"B", "hole", "MMB", "20.0", "19.6", "", "", "0", "0", "0", "0", ""}, "ERROR", 0, 0, 0, "size");
    row("MMB without boundary or minimum", {"B", "hole", "MMB", "20.0", "", "19.9", "", "0", "0", "0", "0", ""}, "ERROR", 0, 0, 0, "size_min");
    row("minimum above maximum", {"B", "hole", "MMB", "19.6", "20.0", "19.9", "", "0", "0", "0", "0", ""}, "ERROR", 0, 0, 0, "size_min");
    row("no basic x", {"B", "hole", "", "", "", "", "", "", "0", "0", "0", ""}, "ERROR", 0, 0, 0, "x");
    row("measured y unreadable", {"B", "hole", "", "", "", "", "", "0", "0", "0", "1/0", ""}, "ERROR", 0, 0, 0, "my");
    // A width's engaged length and measured direction: its ends count in its position.
    row("slot with engaged length, measured turned", {"C", "slot", "MMB", "8.2", "8.0", "8.1", "", "50", "0", "50", "0.01", "0", "40", "0.01"}, "DATUM", 0.05, 0.02 + 40 * std::sin(0.01 * Pi / 180), 0.1);
    row("measured direction the other way along", {"C", "tab", "LMB", "8.2", "8.0", "8.1", "", "50", "0", "50", "0", "90", "10", "269.99"}, "DATUM", 0.05, 10 * std::sin(0.01 * Pi / 180), 0.1);
    row("engaged length without measured direction", {"C", "slot", "MMB", "8.2", "8.0", "8.1", "", "50", "0", "50", "0.01", "0", "40", ""}, "DATUM", 0.05, 0.02, 0.1);
    row("engaged length on a hole", {"B", "hole", "MMB", "20.0", "19.6", "19.9", "", "0", "0", "0", "0", "", "10", ""}, "ERROR", 0, 0, 0, "engaged_length");
    row("negative engaged length", {"C", "slot", "MMB", "8.2", "8.0", "8.1", "", "50", "0", "50", "0", "0", "-1", ""}, "ERROR", 0, 0, 0, "engaged_length");
    row("measured direction unreadable", {"C", "slot", "MMB", "8.2", "8.0", "8.1", "", "50", "0", "50", "0", "0", "10", "north"}, "ERROR", 0, 0, 0, "mdirection");
    // clang-format on
}

void TestPatternDatum::datumRow()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, verdict);
    QFETCH(double, r);
    QFETCH(double, position);
    QFETCH(double, allowed);
    QFETCH(QString, errorColumn);
    std::vector<std::string> text;
    for (const QString &cell : cells)
        text.push_back(cell.toStdString());
    text.resize(14); // engaged_length and mdirection are optional in the table
    const DatumCells in{text[0], text[1], text[2], text[3],  text[4],  text[5],  text[6],
                        text[7], text[8], text[9], text[10], text[11], text[12], text[13]};
    QVERIFY(is_datum_row(in.datum));
    const DatumRow row = evaluate_datum_row(in);
    QCOMPARE(QString::fromLatin1(datum_verdict_text(row.verdict)), verdict);
    if (row.error()) {
        QCOMPARE(QString::fromStdString(row.errorColumn), errorColumn);
        QVERIFY2(row.message.starts_with(errorColumn.toStdString() + ": "), row.message.c_str());
        return;
    }
    QVERIFY(std::fabs(row.r - r) < 1e-12);
    QVERIFY2(std::fabs(row.position - position) < 1e-12, qPrintable(QString::number(row.position)));
    QVERIFY(std::fabs(row.allowed - allowed) < 1e-12);
    if (allowed > 0)
        QVERIFY(std::fabs(*row.used - 100 * position / allowed) < 1e-9);
    else
        QVERIFY(!row.used);
    // The fit counts a datum that does not fit its simulator or is out of size with r = 0.
    const double mobility = verdict == u"DATUM"_qs ? std::max(r, 0.0) : 0.0;
    QCOMPARE(row.fit_mobility(), mobility);
    const DatumConstraint constraint = datum_constraint(row);
    QCOMPARE(constraint.r, mobility);
    QCOMPARE(constraint.kind, is_width(row.feature) ? DatumKind::Width : DatumKind::Cylinder);
    QCOMPARE(constraint.mx, row.mx);
    QVERIFY(std::fabs(std::hypot(constraint.nx, constraint.ny) - 1) < 1e-15);
}

void TestPatternDatum::datumRowFailMessage()
{
    // A datum hole of 19.9 whose simulator is 19.95: the part would not go on the gauge, and
    // the message says by how much.
    const DatumCells in{"B", "hole", "MMB", "20.0", "19.6", "19.9", "19.95",
                        "0", "0",    "0",   "0",    "",     "",     ""};
    const DatumRow row = evaluate_datum_row(in);
    QCOMPARE(row.verdict, DatumVerdict::Fail);
    QVERIFY2(row.message.find("0.0500") != std::string::npos, row.message.c_str());
    QVERIFY(!is_datum_row("  "));
}

void TestPatternDatum::shiftIsNotBonus()
{
    // Datum B at MMB with r = 0.15; one hole 0.5 off radially, allowed 0.6. Turning about B
    // does not help it and B lets it move 0.15: it ends 0.35 off, position 0.7, and still
    // fails. Adding B's mobility as bonus instead would have passed it.
    const std::vector<FitPoint> points{{30, 0, 30.5, 0, 0.6}};
    const std::vector<DatumConstraint> datums{cylinder(0, 0, 0.15, 0, 0)};
    const DatumFitResult fit = datum_fit(points, datums);
    QVERIFY(fit.ok());
    QVERIFY2(std::fabs(positionAfter(fit.transform, points[0]) - 0.7) < 1e-8,
             qPrintable(QString::number(positionAfter(fit.transform, points[0]), 'g', 12)));
    QVERIFY(fit.worstRatio > 1);
    QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
    QCOMPARE(fit.worstPoint, 0);
    QVERIFY(fit.datums[0].binding);
    QVERIFY(std::fabs(*fit.datums[0].used - 100) < 1e-5);
}

void TestPatternDatum::holeAndSlot()
{
    const std::vector<FitPoint> points{{20, 20, 20.10, 20.16, 0.3},
                                       {20, -20, 20.12, -19.86, 0.3},
                                       {-20, 20, -19.90, 20.15, 0.3},
                                       {-20, -20, -19.88, -19.84, 0.3}};
    for (const FitPoint &p : points)
        QVERIFY(2 * std::hypot(p.mx - p.bx, p.my - p.by) > p.allowed); // each fails as measured
    const std::vector<DatumConstraint> datums{cylinder(0, 0, 0.08, 0, 0),
                                              width(50, 0, 0, 0.05, 50, 0)};
    const DatumFitResult fit = datum_fit(points, datums);
    QVERIFY(fit.ok());
    QVERIFY2(std::fabs(fit.worstRatio - 0.78994) < 5e-6,
             qPrintable(QString::number(fit.worstRatio, 'g', 12)));
    QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
    QVERIFY(std::fabs(fit.transform.rotation - 0.000500) < 1e-6);
    QVERIFY(std::fabs(fit.transform.tx + 0.05236) < 5e-6);
    QVERIFY(std::fabs(fit.transform.ty + 0.06048) < 5e-6);
    QVERIFY(fit.datums[0].binding);
    QVERIFY(std::fabs(*fit.datums[0].used - 100) < 1e-5);
    QVERIFY(!fit.datums[1].binding);
    // C's share depends on which of the optimal moves is taken; this one uses 71 %.
    QVERIFY(*fit.datums[1].used > 70 && *fit.datums[1].used < 72);
    QVERIFY(datumsHold(fit.transform, datums));
    for (const FitPoint &p : points)
        QVERIFY(positionAfter(fit.transform, p) < p.allowed);

    // Without the turn the best is 0.8276.
    const DatumFitResult moved = datum_fit(points, datums, false);
    QVERIFY(moved.ok());
    QCOMPARE(moved.transform.rotation, 0.0);
    QVERIFY2(std::fabs(moved.worstRatio - 0.8276) < 5e-5,
             qPrintable(QString::number(moved.worstRatio, 'g', 12)));
    QVERIFY(moved.worstRatio - moved.lowerBound <= 1e-9);
}

void TestPatternDatum::scaleIsNotAMove()
{
    // The four holes 0.14 farther out in X and Y: position 0.396 each, and no rigid move
    // brings the largest below that, whatever the datums allow.
    std::vector<FitPoint> points;
    for (const Pt &b : Square)
        points.push_back({b.x, b.y, b.x * 20.14 / 20, b.y * 20.14 / 20, 0.3});
    const double asMeasured = 2 * std::hypot(0.14, 0.14) / 0.3;
    const std::vector<std::vector<DatumConstraint>> schemes{
        {cylinder(0, 0, 0.08, 0, 0), width(50, 0, 0, 0.05, 50, 0)},
        {cylinder(0, 0, 0.08, 0, 0)},
        {width(50, 0, 0, 0.05, 50, 0)},
        {cylinder(0, 0, 0, 0, 0), cylinder(50, 0, 0, 50, 0)}};
    for (const std::vector<DatumConstraint> &datums : schemes) {
        const DatumFitResult fit = datum_fit(points, datums);
        QVERIFY(fit.ok());
        QVERIFY2(std::fabs(fit.worstRatio - asMeasured) < 1e-9,
                 qPrintable(QString::number(fit.worstRatio, 'g', 12)));
        QVERIFY(fit.lowerBound >= asMeasured - 1e-9);
    }
}

void TestPatternDatum::tertiaryLimitsTheTurn()
{
    // Holes of 0.15 measured turned by 0.004 rad about B (RMB); the slot C at (50, 0) lets the
    // pattern turn back by asin(0.05 / 50) = 0.001 rad at most.
    std::vector<FitPoint> points;
    for (const Pt &b : Square) {
        const Pt m = turned(b, {0, 0}, 0.004);
        points.push_back({b.x, b.y, m.x, m.y, 0.15});
    }
    const std::vector<DatumConstraint> datums{cylinder(0, 0, 0, 0, 0),
                                              width(50, 0, 0, 0.05, 50, 0)};
    const DatumFitResult fit = datum_fit(points, datums);
    QVERIFY(fit.ok());
    QVERIFY(std::fabs(fit.transform.rotation + std::asin(0.05 / 50)) < 1e-9);
    const double expected = 2 * 20 * std::sqrt(2.0) * 2 * std::sin((0.004 - 0.001) / 2);
    QVERIFY(std::fabs(expected - 0.169706) < 1e-6);
    for (const FitPoint &p : points)
        QVERIFY2(std::fabs(positionAfter(fit.transform, p) - expected) < 1e-7,
                 qPrintable(QString::number(positionAfter(fit.transform, p), 'g', 12)));
    QVERIFY(fit.worstRatio > 1);
    QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
    QVERIFY(fit.datums[1].binding);

    // Without the slot the turn is free and every hole comes back to 0.
    const DatumFitResult free = datum_fit(points, std::span(datums).first(1));
    QVERIFY(free.ok());
    QVERIFY2(free.worstRatio < 1e-8, qPrintable(QString::number(free.worstRatio)));
    QVERIFY(std::fabs(free.transform.rotation + 0.004) < 1e-9);
}

void TestPatternDatum::knownMoves_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<double>("theta");
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("ty");

    // The part (its holes and its datum features) measured moved and turned as one body:
    // the fit brings it back, datums at RMB included. Schemes: 0 hole B and slot C, 1 hole B
    // alone, 2 two holes B and C, 3 slot and tab across each other, 4 a tab alone.
    // clang-format off
    QTest::newRow("hole and slot, moved")          << 0 << 0.0    << 0.3  << -0.2;
    QTest::newRow("hole and slot, turned")         << 0 << 0.002  << 0.05 << 0.01;
    QTest::newRow("hole alone, turned a lot")      << 1 << 0.3    << -1.0 << 2.0;
    QTest::newRow("two holes, turned")             << 2 << -0.01  << 0.1  << 0.1;
    QTest::newRow("slot and tab, turned")          << 3 << 0.004  << -0.2 << 0.3;
    QTest::newRow("a tab alone, turned half round") << 4 << 3.0   << 5.0  << -3.0;
    // clang-format on
}

void TestPatternDatum::knownMoves()
{
    QFETCH(int, scheme);
    QFETCH(double, theta);
    QFETCH(double, tx);
    QFETCH(double, ty);
    const Pt about{7, -3};
    const auto moved = [&](Pt b) {
        const Pt m = turned(b, about, theta);
        return Pt{m.x + tx, m.y + ty};
    };
    std::vector<FitPoint> points;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            const Pt b{15.0 + 30 * j, -10.0 + 25 * i};
            const Pt m = moved(b);
            points.push_back({b.x, b.y, m.x, m.y, 0.1});
        }
    std::vector<DatumConstraint> datums;
    const Pt b0{0, 0}, c0{140, 0}, d0{0, 60};
    const Pt mb = moved(b0), mc = moved(c0), md = moved(d0);
    switch (scheme) {
    case 0:
        datums = {cylinder(0, 0, 0, mb.x, mb.y), width(140, 0, 0, 0, mc.x, mc.y)};
        break;
    case 1:
        datums = {cylinder(0, 0, 0.01, mb.x, mb.y)};
        break;
    case 2:
        datums = {cylinder(0, 0, 0, mb.x, mb.y), cylinder(140, 0, 0, mc.x, mc.y)};
        break;
    case 3:
        datums = {width(140, 0, 0, 0, mc.x, mc.y), width(0, 60, 90, 0.02, md.x, md.y)};
        break;
    default:
        datums = {width(0, 60, 30, 0, md.x, md.y)};
        break;
    }
    const DatumFitResult fit = datum_fit(points, datums);
    QVERIFY(fit.ok());
    QVERIFY2(fit.worstRatio < 1e-7, qPrintable(QString::number(fit.worstRatio)));
    QVERIFY(fit.lowerBound <= fit.worstRatio);
    QVERIFY2(std::fabs(std::remainder(fit.transform.rotation + theta, 2 * Pi)) < 1e-9,
             qPrintable(QString::number(fit.transform.rotation)));
    QVERIFY(datumsHold(fit.transform, datums));
    for (const DatumAfterFit &d : fit.datums)
        QVERIFY(d.offset < 1e-7);
}

void TestPatternDatum::impossibleSchemes_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("possible");

    // clang-format off
    QTest::newRow("two holes at RMB, 0.01 too far apart")    << 0 << false;
    QTest::newRow("the same with 0.004 of mobility each")     << 1 << false;
    QTest::newRow("the same with 0.006 each: it fits")        << 2 << true;
    QTest::newRow("two holes at RMB exactly as far apart")    << 3 << true;
    QTest::newRow("parallel slot and tab 0.02 too near")      << 4 << false;
    QTest::newRow("parallel slot and tab 0.02 too far: turned") << 6 << true;
    QTest::newRow("hole and slot beyond reach")               << 5 << false;
    QTest::newRow("hole and slot reached by turning")         << 7 << true;
    // clang-format on
}

void TestPatternDatum::impossibleSchemes()
{
    QFETCH(int, scheme);
    QFETCH(bool, possible);
    std::vector<FitPoint> points;
    for (const Pt &b : Square)
        points.push_back({b.x, b.y, b.x + 0.01, b.y, 0.1});
    std::vector<DatumConstraint> datums;
    switch (scheme) {
    case 0:
        datums = {cylinder(0, 0, 0, 0, 0), cylinder(50, 0, 0, 50.01, 0)};
        break;
    case 1:
        datums = {cylinder(0, 0, 0.004, 0, 0), cylinder(50, 0, 0.004, 50.01, 0)};
        break;
    case 2:
        datums = {cylinder(0, 0, 0.006, 0, 0), cylinder(50, 0, 0.006, 50.01, 0)};
        break;
    case 3:
        datums = {cylinder(0, 0, 0, 0.3, 0.1), cylinder(50, 0, 0, 50.3, 0.1)};
        break;
    case 4:
        // The centres' distance across the planes only shrinks when the pattern turns.
        datums = {width(0, 0, 0, 0.005, 0, 0), width(0, 30, 180, 0.005, 0, 29.98)};
        break;
    case 5:
        datums = {cylinder(0, 0, 0.01, 0, 0), width(0, 30, 0, 0.01, 0, 29.95)};
        break;
    case 6:
        datums = {width(0, 0, 0, 0.005, 0, 0), width(0, 30, 180, 0.005, 0, 30.02)};
        break;
    default:
        datums = {cylinder(0, 0, 0.01, 0, 0), width(0, 30, 0, 0.01, 0, 30.05)};
        break;
    }
    const DatumFitResult fit = datum_fit(points, datums);
    QCOMPARE(fit.ok(), possible);
    if (!possible) {
        QCOMPARE(fit.status, DatumFitStatus::Infeasible);
        QVERIFY(!datum_fit_status_text(fit.status).empty());
        QVERIFY(fit.datums.empty());
        QCOMPARE(fit.transform.tx, 0.0);
        QCOMPARE(datum_fit(points, datums, false).status, DatumFitStatus::Infeasible);
        return;
    }
    QVERIFY(datumsHold(fit.transform, datums));
    QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
}

void TestPatternDatum::degenerate()
{
    const std::vector<FitPoint> points{{10, 0, 10.01, 0, 0.1}};
    const std::vector<DatumConstraint> one{cylinder(0, 0, 0.1, 0, 0)};
    QCOMPARE(datum_fit(points, {}).status, DatumFitStatus::NoDatum);
    QCOMPARE(datum_fit(std::vector<FitPoint>{{0, 0, 1, 1, 0}}, one).status,
             DatumFitStatus::NoPoint);
    QCOMPARE(datum_fit(std::vector<FitPoint>{{1e120, 0, 1e120, 0, 0.1}}, one).status,
             DatumFitStatus::OutOfRange);
    QCOMPARE(
        datum_fit(points, std::vector<DatumConstraint>{cylinder(1e120, 0, 0, 1e120, 0)}).status,
        DatumFitStatus::OutOfRange);
    // A negative mobility counts as 0: the datum holds the pattern where it is.
    const DatumFitResult held =
        datum_fit(points, std::vector<DatumConstraint>{cylinder(0, 0, -0.2, 0, 0)});
    QVERIFY(held.ok());
    QVERIFY(std::fabs(held.worstRatio - 0.2) < 1e-7);
    QVERIFY(!held.datums[0].used);
}

void TestPatternDatum::randomSchemes()
{
    std::mt19937 random(19);
    int feasible = 0, infeasible = 0;
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<FitPoint> points;
        std::vector<DatumConstraint> datums;
        // Every third scheme has its datums scattered more: some of them cannot all hold.
        randomScheme(random, points, datums, trial % 3 == 2 ? 0.1 : 0.02);
        const DatumFitResult fit = datum_fit(points, datums);
        QVERIFY(fit.status == DatumFitStatus::Ok || fit.status == DatumFitStatus::Infeasible);

        // The independent search: a grid over the whole turn and a finer one about the fit's
        // angle (or about 0 when there is none), each angle solved from the definition.
        const double centre = fit.ok() ? fit.transform.rotation : 0;
        std::vector<double> angles;
        for (int k = 0; k < 360; ++k)
            angles.push_back(2 * Pi * k / 360);
        for (int k = -150; k <= 150; ++k)
            angles.push_back(centre + 0.01 * k / 150);
        double lowest = 1e300;
        for (double theta : angles)
            if (const std::optional<double> v = innerIndependently(points, datums, theta))
                lowest = std::min(lowest, *v);
        if (!fit.ok()) {
            ++infeasible;
            QVERIFY2(
                lowest == 1e300,
                qPrintable(QStringLiteral("trial %1: infeasible, but %2").arg(trial).arg(lowest)));
            continue;
        }
        ++feasible;
        QVERIFY2(fit.worstRatio <= lowest + 1e-9,
                 qPrintable(QStringLiteral("trial %1: %2 against %3")
                                .arg(trial)
                                .arg(fit.worstRatio, 0, 'g', 15)
                                .arg(lowest, 0, 'g', 15)));
        QVERIFY2(fit.worstRatio - fit.lowerBound <= 1e-9,
                 qPrintable(QStringLiteral("trial %1: %2, bound %3, %4 evaluations")
                                .arg(trial)
                                .arg(fit.worstRatio, 0, 'g', 15)
                                .arg(fit.lowerBound, 0, 'g', 15)
                                .arg(fit.evaluations)));
        QVERIFY(datumsHold(fit.transform, datums));
        // At its own angle, the fit's move is the best one.
        const std::optional<double> own =
            innerIndependently(points, datums, fit.transform.rotation);
        if (own)
            QVERIFY2(fit.worstRatio <= *own + 1e-9,
                     qPrintable(QStringLiteral("trial %1: %2 against %3 at its angle")
                                    .arg(trial)
                                    .arg(fit.worstRatio, 0, 'g', 15)
                                    .arg(*own, 0, 'g', 15)));
        // Not turning is never better.
        const DatumFitResult moved = datum_fit(points, datums, false);
        if (moved.ok())
            QVERIFY(fit.worstRatio <= moved.worstRatio + 1e-9);
    }
    // Both kinds of scheme came up.
    QVERIFY(feasible > 10);
    QVERIFY(infeasible > 2);
}

// The cells of a datum row in the table's order, as evaluate_datum_row reads them.
DatumRow datumRowOf(std::initializer_list<const char *> texts)
{
    std::vector<std::string> t(texts.begin(), texts.end());
    t.resize(14);
    return evaluate_datum_row(
        {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12], t[13]});
}

void TestPatternDatum::threeOrMoreDatums()
{
    // Three slots at MMB and LMB and one hole that fails as measured (135.0 %). The search left
    // the slots 30 to 200 times beyond their mobility and passed the hole at 0.0 % after a turn
    // of degrees; every datum must stay within its mobility, and the value is the least one
    // the independent search finds over the whole turn.
    // clang-format off
    const std::vector<DatumRow> rows{
        datumRowOf({"D0", "slot", "LMB", "10.2", "10.0", "10.1744", "", "27.6614", "-27.0549", "27.6868", "-27.0522", "170.58"}),
        datumRowOf({"D1", "slot", "MMB", "10.2", "10.0", "10.0132", "", "5.7677", "3.3448", "5.7262", "3.3117", "179.44"}),
        datumRowOf({"D2", "slot", "LMB", "10.2", "10.0", "10.1163", "", "-6.5391", "1.1901", "-6.5032", "1.1986", "4.25"})};
    // clang-format on
    std::vector<DatumConstraint> datums;
    for (const DatumRow &row : rows) {
        QCOMPARE(row.verdict, DatumVerdict::Datum);
        datums.push_back(datum_constraint(row));
    }
    const std::vector<FitPoint> points{{24.1325, -9.7982, 23.9973, -9.8429, 0.211}};
    QVERIFY(2 * std::hypot(0.1352, 0.0447) / 0.211 > 1.349);
    const DatumFitResult fit = datum_fit(points, datums);
    QVERIFY(fit.ok());
    for (std::size_t k = 0; k < datums.size(); ++k)
        QVERIFY2(fit.datums[k].offset / 2 <= datums[k].r + DatumFitSlack + 1e-11,
                 qPrintable(QStringLiteral("D%1 uses %2 %").arg(k).arg(*fit.datums[k].used)));
    const testsupport::IndependentDatumFit independent(points, datums);
    const std::optional<double> best = independent.bestOver(-Pi, Pi, 3600);
    QVERIFY(best);
    QVERIFY2(std::fabs(fit.worstRatio - *best) <= 1e-9,
             qPrintable(QStringLiteral("%1 against %2")
                            .arg(fit.worstRatio, 0, 'g', 12)
                            .arg(*best, 0, 'g', 12)));
    QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
}

void TestPatternDatum::engagedLength_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("rotation");

    // The README's four holes with hole B and slot C: without an engaged length C lets the
    // pattern turn by 0.0005 rad (0.78994); 20 mm of it allow that turn still, 100 mm only
    // 0.00038 rad (0.80917), 200 mm none (the value without a turn, 0.82763). The values are the
    // independent search's, to 1e-9.
    // clang-format off
    QTest::newRow("none")   << 0.0   << 0.789940164 << 0.000499892;
    QTest::newRow("20 mm")  << 20.0  << 0.789940164 << 0.000499892;
    QTest::newRow("100 mm") << 100.0 << 0.809170316 << 0.000380110;
    QTest::newRow("200 mm") << 200.0 << 0.827633964 << 0.0;
    // clang-format on
}

void TestPatternDatum::engagedLength()
{
    QFETCH(double, length);
    QFETCH(double, ratio);
    QFETCH(double, rotation);
    const std::vector<FitPoint> points{{20, 20, 20.10, 20.16, 0.3},
                                       {20, -20, 20.12, -19.86, 0.3},
                                       {-20, 20, -19.90, 20.15, 0.3},
                                       {-20, -20, -19.88, -19.84, 0.3}};
    DatumConstraint slot = width(50, 0, 0, 0.05, 50, 0);
    slot.engagedLength = length;
    const std::vector<DatumConstraint> datums{cylinder(0, 0, 0.08, 0, 0), slot};
    const DatumFitResult fit = datum_fit(points, datums);
    QVERIFY(fit.ok());
    const testsupport::IndependentDatumFit independent(points, datums);
    double where = 0;
    const std::optional<double> best = independent.bestOver(-0.002, 0.002, 400, &where);
    QVERIFY(best);
    QVERIFY2(std::fabs(*best - ratio) < 1e-9, qPrintable(QString::number(*best, 'g', 12)));
    QVERIFY2(std::fabs(fit.worstRatio - ratio) < 1e-9,
             qPrintable(QString::number(fit.worstRatio, 'g', 12)));
    QVERIFY2(std::fabs(fit.transform.rotation - rotation) < 1e-8,
             qPrintable(QString::number(fit.transform.rotation, 'g', 12)));
    QVERIFY(std::fabs(where - rotation) < 1e-6);
    // Both ends of C's engaged centre line within its mobility.
    QVERIFY(fit.datums[1].offset / 2 <= 0.05 + DatumFitSlack + 1e-11);
    QVERIFY(fit.worstRatio - fit.lowerBound <= 1e-9);
}

void TestPatternDatum::datumRowFaults_data()
{
    QTest::addColumn<QStringList>("rows"); // one row's column=text pairs, separated by ';'
    QTest::addColumn<QString>("message");  // empty: the fit is made

    const QString hole = u"feature=hole;tolerance=0.3;x=20;y=20;mx=20.1;my=20.1"_qs;
    const auto rows = [&](std::initializer_list<QString> list) {
        QStringList out(list);
        out.append(hole);
        return out;
    };
    const QString b = u"datum=B;feature=hole;modifier=MMB;size_max=10.2;size_min=10;size=10.1;"
                      "x=0;y=0;mx=0;my=0"_qs;
    const QString c = u"datum=C;feature=slot;modifier=MMB;size_max=8.2;size_min=8;size=8.1;"
                      "x=50;y=0;mx=50;my=0;direction=0"_qs;
    // clang-format off
    QTest::newRow("hole and slot")              << rows({b, c}) << QString();
    QTest::newRow("B twice")                    << rows({b, c, QString(b).replace(u"x=0"_qs, u"x=-50"_qs)})
                                                << u"datum fit: datum B is given on rows 3 and 7"_qs;
    QTest::newRow("the datum rows in error")    << rows({QString(b).replace(u"size=10.1"_qs, u"size=?"_qs), QString(c).replace(u"direction=0"_qs, u"direction="_qs)})
                                                << u"datum fit: the datum rows B, C are in error: size: syntax error"_qs;
    QTest::newRow("one datum row in error")     << rows({b, QString(c).replace(u"size=8.1"_qs, u"size=?"_qs)})
                                                << u"datum fit: the datum row C is in error: size: syntax error"_qs;
    QTest::newRow("a slot alone")               << rows({c})
                                                << u"datum fit: slot C alone leaves the turn free: give its engaged_length or a second datum feature"_qs;
    QTest::newRow("a tab alone")                << rows({QString(c).replace(u"slot"_qs, u"tab"_qs)})
                                                << u"datum fit: tab C alone leaves the turn free: give its engaged_length or a second datum feature"_qs;
    QTest::newRow("a slot with its engaged length") << rows({c + u";engaged_length=30"_qs}) << QString();
    QTest::newRow("a hole alone: the turn is free") << rows({b}) << QString();
    QTest::newRow("hole and slot at one place") << rows({b, QString(c).replace(u"x=50"_qs, u"x=0"_qs).replace(u"mx=50"_qs, u"mx=0"_qs)})
                                                << u"datum fit: slot C alone leaves the turn free: give its engaged_length or a second datum feature"_qs;
    QTest::newRow("two slots apart")            << rows({c, QString(c).replace(u"datum=C"_qs, u"datum=D"_qs).replace(u"x=50"_qs, u"x=-50"_qs).replace(u"direction=0"_qs, u"direction=90"_qs).replace(u"mx=50"_qs, u"mx=-50"_qs)})
                                                << QString();
    // clang-format on
}

void TestPatternDatum::datumRowFaults()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    std::vector<RowResult> results;
    for (const QString &row : rows)
        results.push_back(evaluate_row(testsupport::Cells(row.split(u';')).cells()));
    std::vector<const RowResult *> members;
    for (const RowResult &row : results)
        members.push_back(&row);
    // The rows' numbers in the file: every other one.
    std::vector<std::int64_t> numbers;
    for (std::size_t i = 0; i < members.size(); ++i)
        numbers.push_back(static_cast<std::int64_t>(2 * i + 3));
    const PatternFit fit = fit_pattern(members, FitMode::Datum, std::nullopt, numbers);
    QCOMPARE(QString::fromStdString(std::string(fit.failure())), message);
    QCOMPARE(fit.result.ok, message.isEmpty());
    for (const RowResult &row : results) {
        const FittedRow fitted = fitted_row(row, fit);
        if (!message.isEmpty()) {
            // Every row, the datum rows too, is ERROR after the fit, with the reason.
            QCOMPARE(final_verdict(row, &fitted), Verdict::Error);
            if (!row.error())
                QCOMPARE(QString::fromStdString(fitted.message), message);
        } else if (row.is_datum()) {
            QVERIFY(fitted.position <= fitted.allowed + 2 * DatumFitSlack);
        }
    }
}

void TestPatternDatum::manyDatumRows()
{
    // 5,000 datum rows in one pattern: the datum fit says at once that it takes at most
    // MostDatumFeatures; as many as it takes are fitted.
    for (const std::size_t count : {std::size_t(5000), MostDatumFeatures}) {
        std::vector<RowResult> results;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = "D" + std::to_string(i);
            const double a = 2 * Pi * static_cast<double>(i) / static_cast<double>(count);
            const QString x = QString::number(40 * std::cos(a), 'g', 17);
            const QString y = QString::number(40 * std::sin(a), 'g', 17);
            results.push_back(evaluate_row(
                testsupport::Cells({u"datum="_qs + QString::fromStdString(name), u"feature=hole"_qs,
                                    u"modifier=MMB"_qs, u"size_max=5.2"_qs, u"size_min=5"_qs,
                                    u"size=5.1"_qs, u"x="_qs + x, u"y="_qs + y, u"mx="_qs + x,
                                    u"my="_qs + y})
                    .cells()));
        }
        results.push_back(evaluate_row(testsupport::Cells({u"tolerance=0.3"_qs, u"x=1"_qs,
                                                           u"y=1"_qs, u"mx=1.1"_qs, u"my=1"_qs})
                                           .cells()));
        std::vector<const RowResult *> members;
        for (const RowResult &row : results)
            members.push_back(&row);
        QElapsedTimer timer;
        timer.start();
        const PatternFit fit = fit_pattern(members, FitMode::Datum, std::nullopt);
        const qint64 elapsed = timer.elapsed();
        if (count > MostDatumFeatures) {
            QCOMPARE(fit.datumStatus, DatumFitStatus::TooManyDatums);
            QCOMPARE(QString::fromStdString(std::string(fit.failure())),
                     u"datum fit: 5000 datum features in one pattern, more than the 32 the datum "
                     "fit takes"_qs);
            QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        } else {
            QVERIFY(fit.result.ok);
            QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
        }
    }
}

void TestPatternDatum::decisionRule_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<DecisionRule>("rule");
    QTest::addColumn<Decision>("decision");

    // Tolerance 0.20 RFS, U = 0.02.
    // clang-format off
    QTest::newRow("guarded 0.17")   << 0.17 << DecisionRule::Guarded << Decision::Pass;
    QTest::newRow("guarded 0.18")   << 0.18 << DecisionRule::Guarded << Decision::Pass; // 0.18 + 0.02 = 0.20 exactly
    QTest::newRow("guarded 0.19")   << 0.19 << DecisionRule::Guarded << Decision::Undecided;
    QTest::newRow("guarded 0.21")   << 0.21 << DecisionRule::Guarded << Decision::Undecided;
    QTest::newRow("guarded 0.22")   << 0.22 << DecisionRule::Guarded << Decision::Undecided; // 0.22 - 0.02 is not above 0.20
    QTest::newRow("guarded 0.23")   << 0.23 << DecisionRule::Guarded << Decision::Fail;
    QTest::newRow("simple 0.17")    << 0.17 << DecisionRule::Simple  << Decision::Pass;
    QTest::newRow("simple 0.19")    << 0.19 << DecisionRule::Simple  << Decision::Pass;
    QTest::newRow("simple 0.20")    << 0.20 << DecisionRule::Simple  << Decision::Pass;
    QTest::newRow("simple 0.21")    << 0.21 << DecisionRule::Simple  << Decision::Fail;
    QTest::newRow("simple 0.23")    << 0.23 << DecisionRule::Simple  << Decision::Fail;
    QTest::newRow("not finite")     << qInf() << DecisionRule::Guarded << Decision::Fail;
    // clang-format on
}

void TestPatternDatum::decisionRule()
{
    QFETCH(double, position);
    QFETCH(DecisionRule, rule);
    QFETCH(Decision, decision);
    QCOMPARE(decide(position, 0.20, 0.02, rule), decision);
    // Without uncertainty both rules are the simple one.
    QCOMPARE(decide(position, 0.20, 0, DecisionRule::Guarded),
             decide(position, 0.20, 0.02, DecisionRule::Simple));
    QCOMPARE(decision_rule_from_text(" Guarded"), std::optional(DecisionRule::Guarded));
    QCOMPARE(decision_rule_from_text("SIMPLE"), std::optional(DecisionRule::Simple));
    QCOMPARE(decision_rule_from_text("strict"), std::nullopt);
    QCOMPARE(QString::fromLatin1(decision_text(Decision::Undecided)), u"UNDECIDED"_qs);
}

void TestPatternDatum::uncertaintyCell_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("error");

    // The option's value is 0.01.
    // clang-format off
    QTest::newRow("empty: the option")  << ""      << true  << 0.01  << "";
    QTest::newRow("its own")            << "0.002" << true  << 0.002 << "";
    QTest::newRow("zero")               << "0"     << true  << 0.0   << "";
    QTest::newRow("an expression")      << "4/1000" << true << 0.004 << "";
    QTest::newRow("decimal comma")      << "0,003" << true  << 0.003 << "";
    QTest::newRow("negative")           << "-0.01" << false << 0.0   << "uncertainty: negative";
    QTest::newRow("not a number")       << "abc"   << false << 0.0   << "uncertainty: syntax error";
    // clang-format on
}

void TestPatternDatum::uncertaintyCell()
{
    QFETCH(QString, cell);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QFETCH(QString, error);
    const std::string text = cell.toStdString();
    const UncertaintyCell u = read_uncertainty(text, true, 0.01);
    QCOMPARE(u.ok, ok);
    QVERIFY(std::fabs(u.value - value) < 1e-15);
    QCOMPARE(QString::fromStdString(u.error), error);
}

QTEST_GUILESS_MAIN(TestPatternDatum)
#include "tst_pattern_datum.moc"
