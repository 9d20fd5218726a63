// SPDX-License-Identifier: MIT
// Where the plot's labels go: never over one another, a mark or a ring of the zone overlay.
#include "plot/CapabilityPlot.h"
#include "plot/LabelPlacement.h"
#include "plot/PlotPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;
using namespace holvane;

class tst_PlotLabels : public QObject
{
    Q_OBJECT

private slots:
    void crossesRing_data();
    void crossesRing();
    void crowdedLabelsNeverOverlap_data();
    void crowdedLabelsNeverOverlap();
    void roomyLabelsAllPlaced();
    void labelThatFitsNowhereIsLeftOut();
    void overlayLabels_data();
    void overlayLabels();
    void capabilityLegendIsWhole_data();
    void capabilityLegendIsWhole();
    void runChartLastLabelIsElided();
};

namespace {

// A paint device that keeps the texts drawn on it, each with where it starts and how wide it
// is, instead of drawing them.
class TextRecorder final : public QPaintDevice
{
public:
    struct Text
    {
        QPointF at;
        qreal width = 0;
        QString text;
    };

    explicit TextRecorder(QSize size)
        : m_size(size)
    {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Text> &texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine
    {
    public:
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            texts.append({at, item.width(), item.text()});
        }
        Type type() const override { return QPaintEngine::User; }

        QList<Text> texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// No two rectangles share any area.
bool disjoint(const std::vector<QRectF> &rects, QString *why)
{
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j])) {
                *why = u"labels %1 and %2 overlap"_s.arg(i).arg(j);
                return false;
            }
    return true;
}

} // namespace

void tst_PlotLabels::crossesRing_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("crosses");
    // A ring of radius 100 about (0, 0), its line 1 to either side.
    QTest::newRow("well inside") << QRectF(-20, -10, 40, 20) << false;
    // Corners from (50, -60) to (65, -50): the farthest, (65, -60), is 88.5 from the centre.
    QTest::newRow("inside, towards the line") << QRectF(50, -60, 15, 10) << false;
    // Nearest corner (60, -70) at 92.2, farthest (70, -75) at 102.6: the line runs through.
    QTest::newRow("a corner reaches across the line") << QRectF(60, -75, 10, 5) << true;
    QTest::newRow("straddles the line on the right") << QRectF(95, -5, 10, 10) << true;
    // Nearest corner (72, -78) at 106.1.
    QTest::newRow("outside up and to the right") << QRectF(72, -90, 30, 12) << false;
    QTest::newRow("covers the whole circle") << QRectF(-150, -150, 300, 300) << true;
    // Nearest corner (70, -70) at 98.99, on the line's width.
    QTest::newRow("outside, nearest corner on the line") << QRectF(70, -80, 20, 10) << true;
    QTest::newRow("far away") << QRectF(300, 300, 10, 10) << false;
}

void tst_PlotLabels::crossesRing()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, crosses);
    QCOMPARE(crosses_ring(rect, LabelRing{QPointF(0, 0), 100, 1}), crosses);
}

void tst_PlotLabels::crowdedLabelsNeverOverlap_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("sparse: 10 points") << 10 << 7u;
    QTest::newRow("some: 40 points") << 40 << 9u;
    QTest::newRow("crowded: 120 points") << 120 << 11u;
    QTest::newRow("packed: 600 points") << 600 << 13u;
}

void tst_PlotLabels::crowdedLabelsNeverOverlap()
{
    QFETCH(int, points);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QRectF bounds(0, 0, 400, 300);
    const QPointF centre(200, 160);
    LabelObstacles obstacles;
    obstacles.bounds = bounds;
    obstacles.rings = {{centre, 40, 1}, {centre, 80, 1.2}, {centre, 110, 1}};
    std::vector<std::vector<QRectF>> candidates;
    // The rings' own labels first, then a label of 2 to 6 characters beside each point.
    candidates.push_back(label_candidates_along_ring(obstacles.rings[1], QSizeF(34, 13), 2));
    candidates.push_back(label_candidates_along_ring(obstacles.rings[0], QSizeF(28, 13), 2));
    for (int i = 0; i < points; ++i) {
        // Points gathered near the centre, as a fitted pattern's are.
        const double r = 90 * std::sqrt(random.generateDouble()) * random.generateDouble();
        const double a = 2 * std::numbers::pi * random.generateDouble();
        const QPointF p = centre + QPointF(r * std::cos(a), r * std::sin(a));
        obstacles.boxes.emplace_back(p.x() - 3, p.y() - 3, 6, 6);
        candidates.push_back(label_candidates_around(p, QSizeF(7.0 * random.bounded(2, 7), 13), 5));
    }
    const std::vector<QRectF> placed = place_labels(candidates, obstacles);
    QCOMPARE(placed.size(), candidates.size());

    std::vector<QRectF> shown;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].isNull())
            continue;
        shown.push_back(placed[i]);
        // One of its own candidates, inside the bounds, clear of every mark and ring.
        QVERIFY(std::find(candidates[i].begin(), candidates[i].end(), placed[i]) !=
                candidates[i].end());
        QVERIFY(bounds.contains(placed[i]));
        for (const QRectF &mark : obstacles.boxes)
            QVERIFY2(!mark.intersects(placed[i]), qPrintable(u"label %1 covers a mark"_s.arg(i)));
        for (const LabelRing &ring : obstacles.rings)
            QVERIFY2(!crosses_ring(placed[i], ring),
                     qPrintable(u"label %1 crosses a ring"_s.arg(i)));
    }
    QString why;
    QVERIFY2(disjoint(shown, &why), qPrintable(why));
    // Until the points leave no room, both ring labels find a place, and so do some points'.
    if (points <= 120) {
        QVERIFY(!placed[0].isNull() && !placed[1].isNull());
        QVERIFY(shown.size() >= std::min<std::size_t>(std::size_t(points) / 2, 8));
    }
}

void tst_PlotLabels::roomyLabelsAllPlaced()
{
    // Points 60 apart with labels of 40 x 13: every one has its first choice, to the right.
    LabelObstacles obstacles;
    obstacles.bounds = QRectF(0, 0, 400, 300);
    std::vector<std::vector<QRectF>> candidates;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            const QPointF p(20 + 60 * i, 30 + 60 * j);
            obstacles.boxes.emplace_back(p.x() - 3, p.y() - 3, 6, 6);
            candidates.push_back(label_candidates_around(p, QSizeF(40, 13), 5));
        }
    const std::vector<QRectF> placed = place_labels(candidates, obstacles);
    for (std::size_t i = 0; i < placed.size(); ++i)
        QCOMPARE(placed[i], candidates[i].front());
}

void tst_PlotLabels::labelThatFitsNowhereIsLeftOut()
{
    // A point walled in by marks on every side: its label is left out, the next one placed.
    LabelObstacles obstacles;
    obstacles.bounds = QRectF(0, 0, 200, 200);
    obstacles.boxes = {QRectF(0, 0, 200, 95), QRectF(0, 105, 200, 95), QRectF(0, 95, 95, 10),
                       QRectF(105, 95, 95, 10)};
    const std::vector<QRectF> placed =
        place_labels({label_candidates_around(QPointF(100, 100), QSizeF(20, 12), 3),
                      {QRectF(150, 96, 4, 4), QRectF(96, 96, 8, 8)}},
                     obstacles, 0);
    QVERIFY(placed[0].isNull());
    QCOMPARE(placed[1], QRectF(96, 96, 8, 8));
}

void tst_PlotLabels::overlayLabels_data()
{
    QTest::addColumn<int>("features");
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("bolt circle in a small window") << 6 << false << QSizeF(520, 220);
    QTest::newRow("forty features, fitted, report size") << 40 << true << QSizeF(700, 350);
    QTest::newRow("forty features in a tiny plot") << 40 << false << QSizeF(300, 140);
    QTest::newRow("sixty features, fitted, wide") << 60 << true << QSizeF(1200, 420);
}

void tst_PlotLabels::overlayLabels()
{
    QFETCH(int, features);
    QFETCH(bool, fitted);
    QFETCH(QSizeF, size);
    // Features on a circle, measured off in one direction (a crowd at one side of the overlay),
    // fitted ones gathered about the centre.
    PlotContent content;
    content.fitted = fitted;
    QRandomGenerator random(42);
    for (int i = 0; i < features; ++i) {
        PlotFeature f;
        f.row = i;
        f.id = u"H%1"_s.arg(i + 1);
        f.located = f.measured = true;
        const double a = 2 * std::numbers::pi * i / features;
        f.x = 50 * std::cos(a);
        f.y = 50 * std::sin(a);
        f.allowed = 0.1;
        f.dx = 0.03 + 0.01 * random.generateDouble();
        f.dy = 0.02 + 0.01 * random.generateDouble();
        f.verdict = f.final = pattern::Verdict::Pass;
        if (fitted) {
            f.fitted = true;
            f.fitAllowed = 0.1;
            f.fitDx = 0.01 * (random.generateDouble() - 0.5);
            f.fitDy = 0.01 * (random.generateDouble() - 0.5);
            f.fitVerdict = pattern::Verdict::Pass;
        }
        content.features.push_back(f);
    }
    QFont font(u"Liberation Sans"_s);
    font.setPixelSize(12);
    QImage image(size.toSize(), QImage::Format_RGB32);
    const QFontMetricsF metrics(font, &image);
    const QRectF rect(QPointF(0, 0), size);
    const PlotLayout layout = layout_pattern_plot(content, rect, metrics.height());
    const PlotMarks marks{3, -1};
    const std::vector<PlotLabel> labels = overlay_labels(content, layout, marks, metrics);

    std::vector<QRectF> rects;
    bool full = false, half = false;
    const QPointF c = layout.overlayCentre;
    const double unit = layout.unitRadius;
    const LabelRing rings[] = {
        {c, unit * 0.5, 1}, {c, unit, 1.2}, {c, unit * layout.overlayLimit, 1}};
    for (const PlotLabel &label : labels) {
        rects.push_back(label.rect);
        full = full || label.text == u"100 %"_s;
        half = half || label.text == u"50 %"_s;
        QVERIFY2(layout.overlayView.contains(label.rect), qPrintable(label.text));
        for (const LabelRing &ring : rings)
            QVERIFY2(!crosses_ring(label.rect, ring), qPrintable(label.text));
    }
    // No label covers another, the 100 % and 50 % labels included.
    QString why;
    QVERIFY2(disjoint(rects, &why), qPrintable(why));
    // In a plot of a useful size the rings' labels and the selected feature's are there (the
    // latter with a leader where the cloud is dense); in a tiny one they may be left out.
    if (size.width() >= 500) {
        QVERIFY(full && half);
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](const PlotLabel &l) { return l.text == u"H4"_s; }));
    }
}

// The scatter's legend says all it has to say, on as many lines as the width needs, within
// the plot: in the window's narrow view and in the report.
void tst_PlotLabels::capabilityLegendIsWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("the window's view") << 220;
    QTest::newRow("narrow") << 150;
    QTest::newRow("wide") << 700;
}

void tst_PlotLabels::capabilityLegendIsWhole()
{
    QFETCH(int, width);
    CapabilityPlotContent content;
    content.title = u"Pattern A|B|C, 7"_s;
    content.normal = CapabilityPlotNormal{0.1, -0.2, 0.04, 0.05, 0.01};
    for (int i = 0; i < 5; ++i)
        content.samples.push_back({i, u"SN%1"_s.arg(i), true, 0.1 * i, -0.1 * i, 20.0 * i});
    const QRectF rect(0, 0, width, 300);
    TextRecorder device(rect.size().toSize());
    {
        QPainter painter(&device);
        painter.setFont(QFont(u"Liberation Sans"_s, 8));
        paint_capability_scatter(painter, rect, content);
    }
    QStringList drawn;
    for (const TextRecorder::Text &t : device.texts()) {
        QVERIFY2(!t.text.contains(u"\u2026"_s), qPrintable(t.text));
        QVERIFY2(t.at.x() >= rect.left() && t.at.x() + t.width <= rect.right() + 0.5,
                 qPrintable(u"%1 at %2, %3 wide"_s.arg(t.text).arg(t.at.x()).arg(t.width)));
        drawn << t.text.trimmed();
    }
    const QString all = drawn.join(u' ');
    QVERIFY2(all.contains(u"green circle: the zone; dashed: 99.73 % of the fitted distribution; "
                          "+: its mean"_s),
             qPrintable(all));
}

// A long serial under the last sample is cut short with "…" within the chart, never cut off.
void tst_PlotLabels::runChartLastLabelIsElided()
{
    CapabilityPlotContent content;
    const QString longSerial = u"LOT-2024-05-17-SHIFT-B-MACHINE-7-PART-000123456789"_s;
    for (int i = 0; i < 4; ++i)
        content.samples.push_back(
            {i, i == 3 ? longSerial : u"S%1"_s.arg(i), true, 0, 0, 30.0 + 10 * i});
    const QRectF rect(0, 0, 300, 200);
    TextRecorder device(rect.size().toSize());
    {
        QPainter painter(&device);
        painter.setFont(QFont(u"Liberation Sans"_s, 8));
        paint_capability_run_chart(painter, rect, content);
    }
    const TextRecorder::Text *last = nullptr;
    for (const TextRecorder::Text &t : device.texts())
        if (longSerial.startsWith(t.text.chopped(t.text.endsWith(u"\u2026"_s) ? 1 : 0)) &&
            t.text.startsWith(u"LOT"_s))
            last = &t;
    QVERIFY2(last, "the last part's label is not drawn");
    QVERIFY2(last->text.endsWith(u"\u2026"_s), qPrintable(last->text));
    QVERIFY2(last->at.x() + last->width <= rect.right() + 0.5,
             qPrintable(u"%1 ends at %2"_s.arg(last->text).arg(last->at.x() + last->width)));
    QVERIFY(last->at.x() >= rect.left());
}

QTEST_MAIN(tst_PlotLabels)
#include "tst_plot_labels.moc"
