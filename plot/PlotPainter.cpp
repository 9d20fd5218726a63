// SPDX-License-Identifier: MIT
#include "plot/PlotPainter.h"
#include "plot/PlotStyle.h"

#include "plot/LabelPlacement.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace holvane {

using pattern::Verdict;

namespace {

using namespace plot_style;

// The colour comes in by value, so the shared style constants passed here keep their own alpha.
QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// The largest of 1, 2 and 5 times a power of ten not above value (value > 0).
double niceFloor(double value)
{
    value *= 1 + 1e-12; // 8 / 0.08 is 100 here, not 99.99999999999999
    // For 0.37 the power is 0.1; 5 × 0.1 is above the value, 2 × 0.1 is not, so the answer is 0.2.
    // Steps are tried from the largest down, and the first that fits wins. The value must be above
    // zero for the logarithm, which is why the callers test for a positive, finite number first.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= value)
            return step * power;
    // Reached when rounding in log10 or pow leaves even one times the power slightly above the
    // value.
    return power;
}

// value with up to four significant digits and the given decimal point: "25", "0.005".
QString shortNumber(double value, const QString &decimalPoint)
{
    // The 'g' format drops trailing zeros but turns to an exponent far from 1: 20000 comes out as
    // "2e+04" and 0.00005 as "5e-05". The branch below rewrites those.
    QString text = QString::number(value, 'g', 4);
    if (text.contains(u'e')) {
        // Far from 1: plain notation with enough decimals.
        const int decimals = std::clamp(int(-std::floor(std::log10(std::abs(value)))) + 3, 0, 12);
        // 0.00005 has a floored logarithm of -5, so it gets 5 + 3 = 8 decimals, "0.00005000", and
        // is trimmed to "0.00005". 20000 is clamped to 0 decimals. The trimming loop runs only
        // while there is a point in the text, otherwise it would eat the zeros of "20000".
        text = QString::number(value, 'f', decimals);
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
    }
    // The decimal point is exchanged last, because the trimming above looks for a plain dot.
    return text.replace(u'.', decimalPoint);
}

// The smallest distance between two different basic points (0 when there are none).
double smallestSpacing(const PlotContent &content)
{
    std::vector<QPointF> points;
    for (const PlotFeature &f : content.features)
        if (f.located)
            points.emplace_back(f.x, f.y);
    // Sorting by x lets the inner loop stop early: once the gap in x alone reaches the best
    // distance, no later point can be closer. Points that share one x never trigger that stop
    // among themselves, so a single column of features compares every pair.
    std::sort(points.begin(), points.end(),
              [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const double gapX = points[j].x() - points[i].x();
            if (gapX >= best)
                break;
            // Coinciding points give 0 and are passed over. With x at 0, 10, 10 and 25 on one
            // level the answer is therefore 10, not 0.
            const double d = std::hypot(gapX, points[j].y() - points[i].y());
            if (d > 0 && d < best)
                best = d;
        }
    }
    return std::isfinite(best) ? best : 0;
}

double zoneRatio(double dx, double dy, double allowed)
{
    return allowed > 0 ? 2 * std::hypot(dx, dy) / allowed : 0;
}

// Leaves its own pen and an empty brush set on the painter, so whatever is drawn next has to
// choose its own pen.
void ring(QPainter &painter, QPointF centre, double r, const QColor &colour, double width)
{
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, r, r);
}

// Lines of one drawing style, gathered and drawn by one call.
struct Lines
{
    std::vector<QLineF> lines;

    void add(QPointF a, QPointF b) { lines.emplace_back(a, b); }
    // Sets the painter's pen and leaves it set; with no lines gathered the painter isn't touched
    // at all.
    void draw(QPainter &painter, const QPen &pen) const
    {
        if (lines.empty())
            return;
        painter.setPen(pen);
        painter.drawLines(lines.data(), int(lines.size()));
    }
};

// Circles: drawn as shapes, or, with many features on a raster device, stamped from small
// images rendered once per size and style. An antialiased ellipse costs QPainter some
// microseconds, an image stamp a tenth of one, and a plot of a thousand features draws four
// thousand circles on every edit. The stamps are rendered at the device's pixel ratio and
// placed on its pixel grid, so they are as sharp as the shapes (the centre moves by at most
// half a device pixel, the radius by an eighth).
class Circles
{
public:
    // Stamping needs a raster engine and a transform that at most translates, because draw()
    // places an image by adding the translation alone; under scaling or rotation it would land
    // wrongly. In all other cases circles are drawn as shapes. Device ratio and transform type are
    // read once here, so neither may change while the object is in use.
    Circles(QPainter &painter, bool stamps)
        : m_painter(painter)
        , m_stamps(stamps && painter.paintEngine() &&
                   painter.paintEngine()->type() == QPaintEngine::Raster &&
                   painter.transform().type() <= QTransform::TxTranslate)
        , m_ratio(painter.device() ? painter.device()->devicePixelRatioF() : 1.0)
    {}

    // A circle filled with fill (if not transparent) and outlined with pen (if not NoPen).
    void draw(QPointF centre, double r, const QColor &fill, const QPen &pen)
    {
        // Written as a negated comparison so that a NaN radius is turned away along with zero and
        // negative ones.
        if (!(r > 0) || !std::isfinite(r))
            return;
        if (!m_stamps) {
            m_painter.setPen(pen);
            m_painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
            m_painter.drawEllipse(centre, r, r);
            return;
        }
        const double device = r * m_ratio;
        // The radius is rounded to quarters of a device pixel so that nearly equal circles share
        // one stamp. A radius of 3.1 at a pixel ratio of 2 is 6.2 device pixels, 25 quarters, and
        // is rendered at 6.25.
        const int quarters = int(std::lround(device * 4));
        // No pen counts as colour 0, and the width is held in hundredths, so the key is made of
        // whole numbers and compares exactly.
        const Key key{quarters, fill.rgba(), pen.style() == Qt::NoPen ? 0u : pen.color().rgba(),
                      int(std::lround(pen.widthF() * 100))};
        auto found = m_cache.find(key);
        if (found == m_cache.end())
            found = m_cache.emplace(key, stamp(quarters / 4.0, fill, pen)).first;
        const QImage &image = found->second;
        // The centre goes to device pixels, is rounded there, and the corner is then taken back to
        // the painter's own coordinates. With ratio 2, a translation of 5 and a centre at 10.3,
        // the device position is 30.6, rounded to 31; a stamp 22 pixels wide starts at 20, which
        // is 20 / 2 - 5 = 5 for the painter.
        const QPointF onDevice = (centre + m_painter.transform().map(QPointF())) * m_ratio;
        const QPointF corner(std::round(onDevice.x()) - image.width() / 2,
                             std::round(onDevice.y()) - image.height() / 2);
        m_painter.drawImage(corner / m_ratio - m_painter.transform().map(QPointF()), image);
    }

private:
    using Key = std::tuple<int, QRgb, QRgb, int>;

    QImage stamp(double deviceRadius, const QColor &fill, const QPen &pen) const
    {
        const double width = pen.style() == Qt::NoPen ? 0 : pen.widthF() * m_ratio;
        // The side is always even, so half of it is a whole number and the circle's centre falls
        // on a pixel boundary. The full pen width plus two pixels on each side leave room for the
        // outer half of the outline and its soft edge: radius 6.25 and width 2.4 give 2 × 9 + 4 =
        // 22.
        const int side = 2 * int(std::ceil(deviceRadius + width)) + 4;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPen scaled = pen;
        // The image is painted in plain device pixels, so the pen width has to be multiplied by
        // the ratio just as the radius was.
        scaled.setWidthF(width);
        painter.setPen(pen.style() == Qt::NoPen ? QPen(Qt::NoPen) : scaled);
        painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QPointF(side / 2.0, side / 2.0), deviceRadius, deviceRadius);
        painter.end();
        // Set only after painting. Set earlier, it would scale the painter's coordinates and the
        // circle would be enlarged twice; set here, it makes drawImage show the stamp at its
        // logical size.
        image.setDevicePixelRatio(m_ratio);
        return image;
    }

    // Held by reference: the painter must stay active for as long as this object is used.
    QPainter &m_painter;
    bool m_stamps;
    qreal m_ratio;
    // Lives as long as the object, and each view creates its own, so stamps are shared within one
    // view of one painting and then dropped.
    std::map<Key, QImage> m_cache;
};

// Stamps pay from this many features on.
constexpr std::size_t StampFeatures = 100;
// Up to this many features, each is labelled with its ID in the pattern view.
constexpr std::size_t LabelledFeatures = 60;

// Index 0 for PASS, 1 otherwise.
int colourIndex(Verdict verdict)
{
    return verdict == Verdict::Pass ? 0 : 1;
}

// Indexed by colourIndex(), so the pass colour has to stay first.
const QColor VerdictColours[2] = {PassColour, FailColour};

// An arrow from a to b with a small head.
void arrow(QPainter &painter, QPointF a, QPointF b, double head)
{
    painter.drawLine(a, b);
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // A zero length has no direction: the division below would fail, so the arrow ends without a
    // head.
    if (length <= 0)
        return;
    const QPointF u = d / length, n(-u.y(), u.x());
    QPainterPath tip;
    tip.moveTo(b);
    // The head is an isosceles triangle with its tip at b; a head of 10 has its base 10 back along
    // the shaft and 4.5 to either side of it.
    tip.lineTo(b - u * head + n * head * 0.45);
    tip.lineTo(b - u * head - n * head * 0.45);
    tip.closeSubpath();
    // The head takes its colour from the current pen, so callers set the pen before calling.
    painter.fillPath(tip, painter.pen().color());
}

// Sizes of text and marks in the painter's units. The painting code and overlay_labels() both get
// them from metricsFor(), which keeps the space reserved for a mark equal to the space it is drawn
// in.
struct Metrics
{
    double line = 12; // a line of text
    double dotRadius = 3;
    double ringRadius = 4.5;
};

// The feature farthest out in its zone (after the fit where there is one), -1 when none.
int worstFeature(const PlotContent &content)
{
    int worst = -1;
    // Starts below zero so that a feature exactly on its centre, with ratio 0, can still be
    // chosen. The strict comparison keeps the first of equals. The answer is an index into the
    // features, not a sheet row.
    double worstRatio = -1;
    for (std::size_t i = 0; i < content.features.size(); ++i) {
        const PlotFeature &f = content.features[i];
        const bool useFit = content.fitted && f.fitted;
        if (!f.measured || (useFit ? f.fitAllowed : f.allowed) <= 0)
            continue;
        const double ratio =
            useFit ? zoneRatio(f.fitDx, f.fitDy, f.fitAllowed) : zoneRatio(f.dx, f.dy, f.allowed);
        if (ratio > worstRatio) {
            worstRatio = ratio;
            worst = int(i);
        }
    }

    return worst;
}

// Marks grow with the font but the dot never falls below 2.5: a line of 15 gives a dot of 3.6 and
// a ring of 5.76, a line of 10 gives 2.5 and 4.
Metrics metricsFor(double line)
{
    Metrics m;
    m.line = line;
    m.dotRadius = std::max(2.5, m.line * 0.24);
    m.ringRadius = m.dotRadius * 1.6;
    return m;
}

void drawAxesKey(QPainter &painter, QPointF corner, const Metrics &m)
{
    // X to the right, Y up, from a corner point.
    const double length = m.line * 2.2;
    painter.setPen(QPen(Ink, 1.2));
    arrow(painter, corner, corner + QPointF(length, 0), m.line * 0.5);
    arrow(painter, corner, corner - QPointF(0, length), m.line * 0.5);
    painter.setPen(Ink);
    painter.drawText(QRectF(corner.x() + length + 2, corner.y() - m.line / 2, m.line * 2, m.line),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("X"));
    painter.drawText(
        QRectF(corner.x() - m.line, corner.y() - length - m.line - 1, m.line * 2, m.line),
        Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Y"));
}

// A diamond of half-diagonal r at centre, filled or not.
void diamond(QPainter &painter, QPointF centre, double r, bool filled, const QColor &colour)
{
    const QPointF points[4] = {centre + QPointF(0, -r), centre + QPointF(r, 0),
                               centre + QPointF(0, r), centre + QPointF(-r, 0)};
    painter.setPen(QPen(colour, 1.4));
    painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
    painter.drawPolygon(points, 4);
    // The brush is cleared so that a line shape drawn next isn't filled by accident.
    painter.setBrush(Qt::NoBrush);
}

// The datum features: each one's mobility zone about its simulator's basic location (a circle,
// or a band across a slot or tab), its measured centre (an open diamond) and its centre after
// the datum shift (a filled one), joined by a line, and its letter with the part of its mobility
// used.
void drawDatums(QPainter &painter, const PlotContent &content, const PlotLayout &layout,
                const Metrics &m)
{
    const double k = layout.magnification;
    for (const PlotDatum &d : content.datums) {
        const QColor colour = d.ok ? DatumColour : FailColour;
        const QPointF centre = layout.patternPoint(d.x, d.y);
        // The datum's value is used as a radius as it stands, unlike a feature's allowance, which
        // is halved. A negative one is drawn as zero.
        const double r = std::max(0.0, d.r) * k * layout.scale;
        painter.setBrush(withAlpha(colour, 28));
        painter.setPen(QPen(colour, 1.2, Qt::DashLine));
        if (d.width) {
            // The band: its two edges along the length (y flips on the device).
            const QPointF across(d.nx, -d.ny);
            const QPointF along(-across.y(), across.x());
            // The length drawn follows the view, not the datum: at least 1.6 lines of text to
            // either side, so the band stays visible even when its half width is zero.
            const double half = std::max(r * 2.5, m.line * 1.6);
            QPolygonF band;
            band << centre + across * r + along * half << centre + across * r - along * half
                 << centre - across * r - along * half << centre - across * r + along * half;
            // The fill is drawn without an outline, then only the long edges are stroked. Corners
            // 0 and 1 lie on one edge, 2 and 3 on the other; this depends on the order in which
            // they were added to the polygon. The short ends stay open.
            painter.setPen(Qt::NoPen);
            painter.drawPolygon(band);
            painter.setPen(QPen(colour, 1.2, Qt::DashLine));
            painter.drawLine(band[0], band[1]);
            painter.drawLine(band[2], band[3]);
            painter.setPen(QPen(colour, 1));
            painter.drawLine(centre + along * half, centre - along * half); // the centre plane
        } else {
            painter.drawEllipse(centre, r, r);
        }
        painter.setBrush(Qt::NoBrush);
        // The simulator's centre.
        const double c = m.dotRadius * 1.1;
        painter.setPen(QPen(colour, 1));
        painter.drawLine(centre - QPointF(c, c), centre + QPointF(c, c));
        painter.drawLine(centre - QPointF(c, -c), centre + QPointF(c, -c));

        const QPointF measured = layout.patternPoint(d.x + d.dx * k, d.y + d.dy * k);
        // Without a fit the measured centre is the final one and gets the filled diamond itself.
        // With a fit it is open, and the filled diamond marks the shifted centre.
        diamond(painter, measured, m.dotRadius * 1.3, !d.fitted, colour);
        if (d.fitted) {
            const QPointF after = layout.patternPoint(d.x + d.fitDx * k, d.y + d.fitDy * k);
            painter.setPen(QPen(colour, 1, Qt::DotLine));
            painter.drawLine(measured, after);
            diamond(painter, after, m.dotRadius * 1.3, true, colour);
        }

        QString label = tr("datum %1").arg(d.name);
        // The percentage is shown only when a fit has supplied one; a fitted datum with neither a
        // percentage nor a zero radius keeps just its name.
        if (d.fitted && d.used)
            label += tr(": %1 % of its mobility used").arg(QString::number(*d.used, 'f', 0));
        else if (d.fitted && d.r <= 0)
            label += tr(": no mobility");
        // Below the datum, kept inside the pattern view.
        painter.setPen(colour);
        const double offset = std::max(r, m.ringRadius) + 3;
        const double width =
            QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(label) + 2;
        const QRectF view = layout.patternView;
        // std::clamp needs its lower limit not to exceed the upper one. A label wider than the
        // view would break that, so the upper limit is raised to the left edge: with a view from 0
        // to 100 and a width of 120 it is max(0, -20) = 0, and the label starts at the left.
        const double left = std::clamp(centre.x() - width / 2, view.left(),
                                       std::max(view.left(), view.right() - width));
        painter.drawText(QRectF(left, centre.y() + offset, width, m.line),
                         Qt::AlignLeft | Qt::AlignTop, label);
    }
}

// Paints in layers: zones, then the gathered lines, then rings and dots, then highlights and
// names, and last the datums, the axes and the scale bar. Each layer is a separate pass over the
// features, because in a single pass the zone of a later feature would cover the marks of an
// earlier one.
void drawPatternView(QPainter &painter, const PlotContent &content, const PlotLayout &layout,
                     const PlotMarks &marks, const Metrics &m)
{
    const QRectF view = layout.patternView;
    painter.setPen(Ink);
    const QString title =
        content.title.isEmpty() ? tr("Pattern") : tr("Pattern %1").arg(content.title);
    const QRectF titleRect(view.left(), view.top(), view.width(), m.line * 1.4);
    QFont bold = painter.font();
    bold.setBold(true);
    // The bold font is confined to the title by save and restore; the text at the right of the
    // same line and everything after it use the regular font that the sizes were measured with.
    painter.save();
    painter.setFont(bold);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.restore();
    painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter,
                     tr("zones and deviations x%1")
                         .arg(magnification_text(layout.magnification, content.decimalPoint)));

    const bool labels = content.features.size() <= LabelledFeatures;
    const double k = layout.magnification;
    Circles circles(painter, content.features.size() >= StampFeatures);
    Lines crosses, errors, moves;
    // Zones first, so that every mark stays visible above them.
    for (const PlotFeature &f : content.features) {
        if (!f.located)
            continue;
        const QPointF centre = layout.patternPoint(f.x, f.y);
        const double c = m.dotRadius * 1.1;
        if (!f.measured) {
            // An error row: a red cross where it should be.
            errors.add(centre + QPointF(-c, -c), centre + QPointF(c, c));
            errors.add(centre + QPointF(-c, c), centre + QPointF(c, -c));
            continue;
        }
        // Three verdicts are shown at once: the zone has the colour of the final one, the dot that
        // of the measured position, and the ring that of the fitted position.
        const QColor &colour = VerdictColours[colourIndex(f.final)];
        // Zone radius and deviation are enlarged by the same factor, so a dot lies in its circle
        // just as the real point lies in its zone. With 0.2 allowed, a magnification of 50 and a
        // scale of 4, the radius is 0.1 × 50 × 4 = 20, and a deviation of 0.05 is drawn 10 from
        // the centre.
        circles.draw(centre, f.allowed / 2 * k * layout.scale, withAlpha(colour, 38),
                     QPen(colour, 1.2));
        if (content.fitted && f.fitted && f.fitAllowed != f.allowed) // a composite lower segment
            circles.draw(centre, f.fitAllowed / 2 * k * layout.scale, Qt::transparent,
                         QPen(colour, 1, Qt::DashLine));
        crosses.add(centre - QPointF(c, 0), centre + QPointF(c, 0));
        crosses.add(centre - QPointF(0, c), centre + QPointF(0, c));
        if (content.fitted && f.fitted)
            moves.add(layout.magnified(f, f.dx, f.dy), layout.magnified(f, f.fitDx, f.fitDy));
    }
    crosses.draw(painter, QPen(Faint, 1));
    errors.draw(painter, QPen(FailColour, 1.6));
    moves.draw(painter, QPen(Faint, 1));
    for (const PlotFeature &f : content.features) {
        if (!f.located || !f.measured)
            continue;
        if (content.fitted && f.fitted)
            circles.draw(layout.magnified(f, f.fitDx, f.fitDy), m.ringRadius, Qt::transparent,
                         QPen(VerdictColours[colourIndex(f.fitVerdict)], 1.6));
        circles.draw(layout.magnified(f, f.dx, f.dy), m.dotRadius,
                     VerdictColours[colourIndex(f.verdict)], Qt::NoPen);
    }

    for (const PlotFeature &f : content.features) {
        const bool selected = f.row == marks.selectedRow;
        const bool hovered = f.row == marks.hoveredRow;
        if (!f.located || !(labels || selected || hovered))
            continue;
        const QPointF centre = layout.patternPoint(f.x, f.y);
        if (selected || hovered) {
            // The highlight goes 3 outside the zone circle, or outside the mark's ring where the
            // zone is smaller or there is no measurement.
            const double r =
                std::max(f.measured ? f.allowed / 2 * k * layout.scale : 0.0, m.ringRadius) + 3;
            ring(painter, centre, r, HighlightColour, selected ? 2.4 : 1.4);
        }
        if (!f.id.isEmpty()) {
            const double r = f.measured ? f.allowed / 2 * k * layout.scale : m.dotRadius;
            // The factor is slightly above the cosine of 45° (0.707), so the label's lower left
            // corner sits just outside the zone circle. A radius of 20 gives an offset of 16.4 in
            // both directions, about 23 from the centre.
            const double offset = r * 0.72 + 2;
            QRectF box(centre.x() + offset, centre.y() - offset - m.line, m.line * 8, m.line);
            painter.setPen(selected ? HighlightColour : Ink);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom, f.id);
        }
    }

    drawDatums(painter, content, layout, m);

    // Axes' directions at the lower left, the scale bar at the lower right.
    drawAxesKey(painter, QPointF(view.left() + m.line * 0.6, view.bottom() - m.line * 0.9), m);
    // The bar may take up to 22 % of the view's width, expressed here in drawing units and rounded
    // down to a round number: a view 500 wide at scale 4 allows 27.5, so the bar stands for 20 and
    // is 80 long.
    const double target = view.width() * 0.22 / layout.scale;
    if (target > 0 && std::isfinite(target)) {
        const double length = niceFloor(target);
        const double px = length * layout.scale;
        const double right = view.right() - m.line * 0.5;
        const double y = view.bottom() - m.line * 1.25;
        painter.setPen(QPen(Ink, 1.4));
        painter.drawLine(QPointF(right - px, y), QPointF(right, y));
        painter.drawLine(QPointF(right - px, y - 4), QPointF(right - px, y + 4));
        painter.drawLine(QPointF(right, y - 4), QPointF(right, y + 4));
        painter.setPen(Ink);
        const QRectF above(right - px - m.line * 6, y - m.line - 4, px + m.line * 6, m.line);
        painter.drawText(above, Qt::AlignRight | Qt::AlignBottom,
                         shortNumber(length, content.decimalPoint));
        // The same bar measures deviations too, but these are enlarged, so its length is divided
        // by the magnification: 20 at a magnification of 50 reads as 0.4. The rectangle reaches
        // far to the left of the bar because the text is right-aligned and often longer than it.
        const QRectF below(right - px - m.line * 12, y + 3, px + m.line * 12, m.line);
        painter.drawText(
            below, Qt::AlignRight | Qt::AlignTop,
            tr("deviation %1")
                .arg(shortNumber(length / layout.magnification, content.decimalPoint)));
    }
}

// Every zone is scaled to the same unit circle, so features with different allowances can be
// compared directly. The paper comes first, then the lines from measured to fitted points, the
// marks, the labels and the highlights on top.
void drawOverlayView(QPainter &painter, const PlotContent &content, const PlotLayout &layout,
                     const PlotMarks &marks, const Metrics &m)
{
    const QRectF view = layout.overlayView;
    const QRectF titleRect(view.left(), view.top(), view.width(), m.line * 1.4);
    QFont bold = painter.font();
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    painter.setPen(Ink);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, tr("Zone overlay"));
    painter.restore();
    painter.setPen(Ink);
    painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter,
                     content.fitted ? tr("every zone as one circle, after the fit")
                                    : tr("every zone as one circle"));

    const QPointF c = layout.overlayCentre;
    const double unit = layout.unitRadius;
    const double edge = unit * layout.overlayLimit;
    // The paper: cross hairs, the half-zone ring and the zone.
    painter.setPen(QPen(Grid, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(c - QPointF(edge, 0), c + QPointF(edge, 0));
    painter.drawLine(c - QPointF(0, edge), c + QPointF(0, edge));
    painter.setPen(QPen(Grid, 1, Qt::DashLine));
    painter.drawEllipse(c, unit * 0.5, unit * 0.5);
    painter.setPen(QPen(Faint, 1, Qt::DotLine));
    painter.drawEllipse(c, edge, edge);
    painter.setPen(QPen(Ink, 1.4));
    painter.setBrush(withAlpha(PassColour, 22));
    painter.drawEllipse(c, unit, unit);
    Circles circles(painter, content.features.size() >= StampFeatures);
    Lines moves;
    for (const PlotFeature &f : content.features)
        if (f.measured && f.allowed > 0 && content.fitted && f.fitted && f.fitAllowed > 0)
            moves.add(layout.overlayPoint(f.dx, f.dy, f.allowed),
                      layout.overlayPoint(f.fitDx, f.fitDy, f.fitAllowed));
    moves.draw(painter, QPen(withAlpha(Faint, 170), 1));
    for (const PlotFeature &f : content.features) {
        if (!f.measured || f.allowed <= 0)
            continue;
        bool clamped = false;
        const QPointF measured = layout.overlayPoint(f.dx, f.dy, f.allowed, &clamped);
        const QColor &colour = VerdictColours[colourIndex(f.verdict)];
        if (content.fitted && f.fitted && f.fitAllowed > 0) {
            // Where there is a fit the measured dot is smaller and paler, so that the ring at the
            // fitted position stands out.
            circles.draw(measured, m.dotRadius * 0.8, withAlpha(colour, 150), Qt::NoPen);
            circles.draw(layout.overlayPoint(f.fitDx, f.fitDy, f.fitAllowed), m.ringRadius,
                         Qt::transparent, QPen(VerdictColours[colourIndex(f.fitVerdict)], 1.6));
        } else {
            circles.draw(measured, m.dotRadius, colour, Qt::NoPen);
        }
        if (clamped) // off the paper: a ring on its edge says the point lies farther out
            circles.draw(measured, m.dotRadius + 2, Qt::transparent, QPen(colour, 1));
    }

    for (const PlotLabel &label :
         overlay_labels(content, layout, marks, QFontMetricsF(painter.font(), painter.device()))) {
        painter.setPen(label.colour);
        painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                         label.text);
    }
    // The highlighted features' rings.
    for (const PlotFeature &f : content.features) {
        const bool highlighted = f.row == marks.selectedRow || f.row == marks.hoveredRow;
        if (!highlighted || !f.measured || f.allowed <= 0)
            continue;
        // The highlight goes around the position that counts, the fitted one where it can be
        // scaled and the measured one otherwise; overlay_labels() makes the same choice when it
        // reserves the space.
        const QPointF shown = content.fitted && f.fitted && f.fitAllowed > 0
                                  ? layout.overlayPoint(f.fitDx, f.fitDy, f.fitAllowed)
                                  : layout.overlayPoint(f.dx, f.dy, f.allowed);
        ring(painter, shown, m.ringRadius + 3, HighlightColour,
             f.row == marks.selectedRow ? 2.4 : 1.4);
    }
}

} // namespace

// Scales a deviation by its own allowance and pulls a point beyond the limit back to the edge
// along its direction. With a limit of 1.5, a deviation of 0.2 in x with 0.2 allowed has ratio 2
// and is drawn at 1.5. Without a positive allowance the answer is the centre. The flag is
// optional, and y is negated because it grows downwards on the device.
QPointF PlotLayout::overlayPoint(double dx, double dy, double allowed, bool *clamped) const
{
    double rx = allowed > 0 ? 2 * dx / allowed : 0;
    double ry = allowed > 0 ? 2 * dy / allowed : 0;
    const double ratio = std::hypot(rx, ry);
    const bool beyond = ratio > overlayLimit;
    if (beyond) {
        rx *= overlayLimit / ratio;
        ry *= overlayLimit / ratio;
    }
    if (clamped)
        *clamped = beyond;
    return overlayCentre + QPointF(rx * unitRadius, -ry * unitRadius);
}

QString magnification_text(double magnification, const QString &decimalPoint)
{
    return shortNumber(magnification, decimalPoint);
}

// Splits the rectangle into the two views and works out the scales for both. Because feature_at()
// finds marks through a layout, it needs one made from the same content, rectangle and font height
// as the painting on screen.
PlotLayout layout_pattern_plot(const PlotContent &content, const QRectF &rect, double fontHeight)
{
    PlotLayout layout;
    const double gap = fontHeight * 1.5;
    const double pad = fontHeight * 0.6;
    const QRectF inner = rect.adjusted(pad, pad, -pad, -pad);
    // The views stand side by side in a wide rectangle and one above the other in a tall one; the
    // pattern gets 56 % of the space. An inner width of 1000 with a gap of 30 gives 970 × 0.56 =
    // 543.2 for the pattern and 426.8 for the overlay.
    if (inner.width() >= inner.height()) {
        const double w = (inner.width() - gap) * 0.56;
        layout.patternView = QRectF(inner.left(), inner.top(), w, inner.height());
        layout.overlayView =
            QRectF(inner.left() + w + gap, inner.top(), inner.width() - w - gap, inner.height());
    } else {
        const double h = (inner.height() - gap) * 0.56;
        layout.patternView = QRectF(inner.left(), inner.top(), inner.width(), h);
        layout.overlayView =
            QRectF(inner.left(), inner.top() + h + gap, inner.width(), inner.height() - h - gap);
    }

    // ---- The pattern view ----
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = -minX;
    double reach = 0; // the largest zone radius or deviation, unmagnified
    double worstRatio = 0;
    for (const PlotFeature &f : content.features) {
        if (!f.located)
            continue;
        minX = std::min(minX, f.x);
        maxX = std::max(maxX, f.x);
        minY = std::min(minY, f.y);
        maxY = std::max(maxY, f.y);
        if (!f.measured)
            continue;
        reach = std::max({reach, f.allowed / 2, std::hypot(f.dx, f.dy)});
        worstRatio = std::max(worstRatio, zoneRatio(f.dx, f.dy, f.allowed));
        if (content.fitted && f.fitted) {
            reach = std::max({reach, f.fitAllowed / 2, std::hypot(f.fitDx, f.fitDy)});
            worstRatio = std::max(worstRatio, zoneRatio(f.fitDx, f.fitDy, f.fitAllowed));
        }
    }
    for (const PlotDatum &d : content.datums) {
        minX = std::min(minX, d.x);
        maxX = std::max(maxX, d.x);
        minY = std::min(minY, d.y);
        maxY = std::max(maxY, d.y);
        reach = std::max({reach, d.r, std::hypot(d.dx, d.dy)});
        if (d.fitted)
            reach = std::max(reach, std::hypot(d.fitDx, d.fitDy));
    }
    // Still infinite when there was neither a located feature nor a datum; an extent of zero
    // around the origin then keeps the arithmetic below finite.
    if (!std::isfinite(minX)) {
        minX = maxX = minY = maxY = 0;
    }
    const double extent = std::max(maxX - minX, maxY - minY);
    // The magnified zones take about four tenths of the spacing of the features, within limits
    // set by the size of the whole pattern, and the factor is a round number.
    double target = 1;
    if (extent > 0) {
        const double spacing = smallestSpacing(content);
        // With a spacing of 20 in an extent of 100, the target is 8, inside the limits of 3 and
        // 14. If the largest reach is 0.1, the raw factor is 80 and the magnification becomes 50.
        // A spacing of 0, when no two points differ, falls to the lower limit.
        target = std::clamp(0.4 * spacing, 0.03 * extent, 0.14 * extent);
    }
    layout.magnification = 1;
    if (reach > 0 && std::isfinite(reach)) {
        const double raw = target / reach;
        if (raw > 0 && std::isfinite(raw))
            layout.magnification = niceFloor(raw);
    }
    // Leaves room for the largest magnified zone or deviation plus 8 %, so marks at the rim stay
    // in the view. The fallbacks keep the margin above zero, and with it the width and height that
    // the scale is divided by, even for a single point.
    const double margin =
        reach > 0 ? reach * layout.magnification * 1.08 : (extent > 0 ? extent * 0.05 : 1);
    const double width = maxX - minX + 2 * margin, height = maxY - minY + 2 * margin;
    // Room for the title above, for the scale bar and the axes below, and on the right for the
    // labels of the rightmost features (up and to the right of each; about half a line height a
    // character).
    qsizetype longestId = 0;
    if (content.features.size() <= LabelledFeatures)
        for (const PlotFeature &f : content.features)
            longestId = std::max(longestId, f.id.size());
    // Capped at 15 % of the view, so that long names can't squeeze the drawing itself.
    const double labelRoom =
        std::min(double(longestId) * 0.55 * fontHeight, layout.patternView.width() * 0.15);
    const QRectF drawing = layout.patternView.adjusted(
        fontHeight * 0.4, fontHeight * 2.0, -fontHeight * 0.4 - labelRoom, -fontHeight * 3.6);
    // The smaller of the two ratios keeps the proportions and fits both directions. In a rectangle
    // too small for its margins the ratio can be zero or negative; the tiny lower limit keeps the
    // scale positive, since the scale bar divides by it.
    layout.scale = std::max(1e-300, std::min(drawing.width() / width, drawing.height() / height));
    const QPointF middle((minX + maxX) / 2, (minY + maxY) / 2);
    // The device position of the drawing's zero point, chosen so that the middle of the pattern
    // falls on the middle of the free area; the sign of y is turned for the device.
    layout.origin =
        drawing.center() - QPointF(middle.x() * layout.scale, -middle.y() * layout.scale);

    // ---- The zone overlay ----
    const QRectF paper = layout.overlayView.adjusted(0, fontHeight * 2.0, 0, -fontHeight * 0.6);
    // The paper reaches 10 % beyond the worst ratio, within limits: 1.5 gives 1.65, while anything
    // small still shows 1.25 so that the zone's line isn't the edge. Beyond 3 a single stray point
    // would shrink the zone too much, so overlayPoint() holds such points at the edge.
    layout.overlayLimit = std::clamp(worstRatio * 1.1, 1.25, 3.0);
    const double side = std::max(1.0, std::min(paper.width(), paper.height()));
    layout.unitRadius = side / 2 / layout.overlayLimit;
    layout.overlayCentre = paper.center();
    return layout;
}

void paint_pattern_plot(QPainter &painter, const QRectF &rect, const PlotContent &content,
                        const PlotMarks &marks)
{
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, Paper);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Measured for the painter's device, so text and marks keep their proportions on a device with
    // another resolution.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const Metrics m = metricsFor(metrics.height());
    const PlotLayout layout = layout_pattern_plot(content, rect, m.line);

    if (content.features.empty() && content.datums.empty()) {
        painter.setPen(Faint);
        painter.drawText(rect, Qt::AlignCenter,
                         tr("Type or paste features into the sheet to see them here."));
        // The early exit has to undo the save above as well, or the caller would keep this
        // function's clip and pen.
        painter.restore();
        return;
    }
    drawPatternView(painter, content, layout, marks, m);
    // A thin rule between the views.
    painter.setPen(QPen(Grid, 1));
    if (layout.overlayView.left() > layout.patternView.right()) {
        const double x = (layout.patternView.right() + layout.overlayView.left()) / 2;
        painter.drawLine(QPointF(x, rect.top() + m.line), QPointF(x, rect.bottom() - m.line));
    } else {
        const double y = (layout.patternView.bottom() + layout.overlayView.top()) / 2;
        painter.drawLine(QPointF(rect.left() + m.line, y), QPointF(rect.right() - m.line, y));
    }
    drawOverlayView(painter, content, layout, marks, m);
    painter.restore();
}

// Gathers the rings and every mark as obstacles first and only then places the labels, so a label
// avoids the marks of all features, including those that get no label. The order of the list is
// the priority: ring labels, highlighted features, the worst one, then the others from the
// farthest out inwards.
std::vector<PlotLabel> overlay_labels(const PlotContent &content, const PlotLayout &layout,
                                      const PlotMarks &marks, const QFontMetricsF &metrics)
{
    const Metrics m = metricsFor(metrics.height());
    const QRectF view = layout.overlayView;
    const QRectF titleRect(view.left(), view.top(), view.width(), m.line * 1.4);
    const QPointF c = layout.overlayCentre;
    const double unit = layout.unitRadius;
    const double edge = unit * layout.overlayLimit;
    const int worst = worstFeature(content);
    const auto sizeOf = [&metrics, &m](const QString &text) {
        return QSizeF(metrics.horizontalAdvance(text) + 1, m.line);
    };
    LabelObstacles obstacles;
    obstacles.bounds = view.adjusted(0, titleRect.height(), 0, 0);
    const LabelRing half{c, unit * 0.5, 1}, zone{c, unit, 1.2}, paper{c, edge, 1};
    obstacles.rings = {half, zone, paper};
    struct Labelled
    {
        QString text;
        QColor colour;
        std::vector<QRectF> candidates;
        QPointF anchor{};     // a feature's point
        double clearance = 0; // the distance its label keeps from it, without a leader
    };
    std::vector<Labelled> labels;
    const QString full = QStringLiteral("100 %"), halfText = QStringLiteral("50 %");
    // The ring labels have no anchor and a clearance of 0, which is what later keeps them from
    // getting a leader.
    labels.push_back({full, Ink, label_candidates_along_ring(zone, sizeOf(full), 2)});
    labels.push_back({halfText, Faint, label_candidates_along_ring(half, sizeOf(halfText), 2)});

    // Every mark of the overlay, and the order in which its features are labelled.
    struct Turn
    {
        int rank; // 2 highlighted, 1 the worst, 0 the others
        double ratio;
        std::size_t index;
    };
    std::vector<Turn> order;
    for (std::size_t i = 0; i < content.features.size(); ++i) {
        const PlotFeature &f = content.features[i];
        if (!f.measured || f.allowed <= 0)
            continue;
        const bool highlighted = f.row == marks.selectedRow || f.row == marks.hoveredRow;
        const bool useFit = content.fitted && f.fitted && f.fitAllowed > 0;
        bool clamped = false;
        const QPointF measured = layout.overlayPoint(f.dx, f.dy, f.allowed, &clamped);
        const auto mark = [&obstacles](QPointF at, double r) {
            obstacles.boxes.emplace_back(at.x() - r, at.y() - r, 2 * r, 2 * r);
        };
        // The reserved radii follow from the drawing: the extra ring of a clamped point lies 2
        // outside the dot with a pen of 1, so it ends at 2.5. The fitted ring's pen of 1.6 adds
        // 0.8, and the highlight, 3 outside with a pen of up to 2.4, ends at 4.2. Change these
        // together with drawOverlayView().
        mark(measured, clamped ? m.dotRadius + 2.5 : m.dotRadius);
        const QPointF shown =
            useFit ? layout.overlayPoint(f.fitDx, f.fitDy, f.fitAllowed) : measured;
        if (useFit)
            mark(shown, m.ringRadius + 0.8);
        if (highlighted)
            mark(shown, m.ringRadius + 4.2);
        // Checked only after the marks are recorded: a feature without a name still blocks the
        // space it is drawn in.
        if (f.id.isEmpty())
            continue;
        const double ratio =
            useFit ? zoneRatio(f.fitDx, f.fitDy, f.fitAllowed) : zoneRatio(f.dx, f.dy, f.allowed);
        const int rank = highlighted ? 2 : int(i) == worst ? 1 : 0;
        if (rank > 0 || content.features.size() <= LabelledFeatures)
            order.push_back({rank, ratio, i});
    }
    // Higher rank first, then higher ratio; the stable sort leaves equal features in their
    // original order, so their labels don't change places between paintings.
    std::stable_sort(order.begin(), order.end(), [](const Turn &a, const Turn &b) {
        return std::tie(a.rank, a.ratio) > std::tie(b.rank, b.ratio);
    });
    for (const Turn &turn : order) {
        const std::size_t i = turn.index;
        const PlotFeature &f = content.features[i];
        const bool highlighted = f.row == marks.selectedRow || f.row == marks.hoveredRow;
        const bool useFit = content.fitted && f.fitted && f.fitAllowed > 0;
        const QPointF shown = useFit ? layout.overlayPoint(f.fitDx, f.fitDy, f.fitAllowed)
                                     : layout.overlayPoint(f.dx, f.dy, f.allowed);
        // The radius of the outermost mark by kind, plus 2. place_labels() widens each box by a
        // gap of 1, so a label right beside the mark still stays clear of the mark's own obstacle
        // box.
        const double clearance = (highlighted ? m.ringRadius + 4.2
                                  : useFit    ? m.ringRadius + 0.8
                                              : m.dotRadius) +
                                 2;
        std::vector<QRectF> candidates = label_candidates_around(shown, sizeOf(f.id), clearance);
        if (turn.rank > 0) {
            // The highlighted and the worst feature's label may also stand off, with a leader
            // line, where the cloud leaves no room beside the point.
            for (const double away : {1.5, 3.0, 5.0}) {
                // With a line of 15 these stand 22.5, 45 and 75 farther out. They are appended
                // after the near ones, so a label moves away only when no place beside the point
                // is free.
                const std::vector<QRectF> farther =
                    label_candidates_around(shown, sizeOf(f.id), clearance + away * m.line);
                candidates.insert(candidates.end(), farther.begin(), farther.end());
            }
        }
        labels.push_back(
            {f.id, highlighted ? HighlightColour : Ink, std::move(candidates), shown, clearance});
    }

    // Built in the order of the labels, so that the rectangles answered can be matched to them by
    // index.
    std::vector<std::vector<QRectF>> candidates;
    candidates.reserve(labels.size());
    for (const Labelled &label : labels)
        candidates.push_back(label.candidates);
    const std::vector<QRectF> placed = place_labels(candidates, obstacles);
    std::vector<PlotLabel> out;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (placed[i].isNull())
            continue;
        PlotLabel label{labels[i].text, placed[i], labels[i].colour, {}};
        // The label's nearest point to its feature, and the leader to it when it stands off.
        const QPointF a = labels[i].anchor;
        const QPointF near(std::clamp(a.x(), placed[i].left(), placed[i].right()),
                           std::clamp(a.y(), placed[i].top(), placed[i].bottom()));
        const QPointF d = near - a;
        const double distance = std::hypot(d.x(), d.y());
        // With a clearance of 8 and a line of 15 the leader starts to apply beyond 23: a box
        // beside the point is about 8 away and gets none, one standing off at 30.5 gets it. It
        // runs from 6 off the point to the label's nearest point. The comparison also guarantees
        // that the distance divided by isn't zero.
        if (labels[i].clearance > 0 && distance > labels[i].clearance + m.line)
            label.leader = QLineF(a + d * ((labels[i].clearance - 2) / distance), near);
        out.push_back(label);
    }
    return out;
}

// Looks for the nearest mark in both views first and falls back to the zones only if none is
// within the radius, so a small dot can be picked inside a large zone. The answer is an index into
// the features, or -1.
int feature_at(const PlotContent &content, const PlotLayout &layout, QPointF point, double radius)
{
    int best = -1;
    double bestDistance = radius;
    const auto consider = [&](int index, QPointF at) {
        const double d = std::hypot(at.x() - point.x(), at.y() - point.y());
        // A mark exactly at the radius still counts, and of equally near ones the later feature
        // wins, which is also the one drawn on top.
        if (d <= bestDistance) {
            bestDistance = d;
            best = index;
        }
    };
    for (std::size_t i = 0; i < content.features.size(); ++i) {
        const PlotFeature &f = content.features[i];
        if (!f.located)
            continue;
        const QPointF centre = layout.patternPoint(f.x, f.y);
        consider(int(i), centre);
        if (!f.measured)
            continue;
        consider(int(i), layout.magnified(f, f.dx, f.dy));
        // A point beyond the overlay's limit is found at the edge, where it is drawn, since
        // overlayPoint() clamps it in the same way here.
        if (f.allowed > 0)
            consider(int(i), layout.overlayPoint(f.dx, f.dy, f.allowed));
        if (content.fitted && f.fitted) {
            consider(int(i), layout.magnified(f, f.fitDx, f.fitDy));
            if (f.fitAllowed > 0)
                consider(int(i), layout.overlayPoint(f.fitDx, f.fitDy, f.fitAllowed));
        }
    }
    if (best >= 0)
        return best;
    // Inside a zone of the pattern view: the zone whose centre is nearest.
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < content.features.size(); ++i) {
        const PlotFeature &f = content.features[i];
        if (!f.located || !f.measured)
            continue;
        const QPointF centre = layout.patternPoint(f.x, f.y);
        const double d = std::hypot(centre.x() - point.x(), centre.y() - point.y());
        // The same radius as the circle drawn in the pattern view. Where zones overlap, the
        // nearest centre decides, and the first of equals is kept.
        if (d <= f.allowed / 2 * layout.magnification * layout.scale && d < nearest) {
            nearest = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace holvane
