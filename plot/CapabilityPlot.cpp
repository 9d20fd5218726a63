// SPDX-License-Identifier: MIT
#include "plot/CapabilityPlot.h"
#include "plot/PlotStyle.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace holvane {

namespace {

using namespace plot_style;

// The individuals chart's lines and the mark of a point beyond its limits.
const QColor Limit(0xc0, 0x6a, 0x00);

// Samples farther out than this many zone radii are drawn at the scatter's edge.
constexpr double largestExtent = 6;

// QString::number writes the point as "." whatever the locale, so replacing that one character is
// enough; 12.5 with one decimal and a decimal point of "," gives "12,5". With no decimals there is
// nothing to replace.
QString number(double value, int decimals, const QString &decimalPoint)
{
    return QString::number(value, 'f', decimals).replace(u'.', decimalPoint);
}

// The axes of the 99.73 % ellipse: its half-lengths and the angle of the first, in radians.
struct Ellipse
{
    // The angle is measured from X towards Y with Y pointing up; the painting code flips Y only
    // when it turns a point into device coordinates.
    double a = 0, b = 0, angle = 0;
};

// The half-lengths come from the eigenvalues of the covariance matrix, half ± root, scaled by the
// squared radius r2 (about 11.83). With varX 0.04, varY 0.01 and covXY 0, half is 0.025 and root
// 0.015, so the eigenvalues are 0.04 and 0.01, giving a ≈ 0.69, b ≈ 0.34 and angle 0.
Ellipse ellipse_of(const CapabilityPlotNormal &n)
{
    const double half = (n.varX + n.varY) / 2;
    const double root = std::hypot((n.varX - n.varY) / 2, n.covXY);
    const double r2 = ellipse_9973_squared();
    // For fully correlated deviations the smaller eigenvalue is 0, and rounding can push it just
    // below; the max keeps sqrt from returning NaN.
    return {std::sqrt(std::max(0.0, (half + root) * r2)),
            std::sqrt(std::max(0.0, (half - root) * r2)),
            0.5 * std::atan2(2 * n.covXY, n.varX - n.varY)};
}

// The scatter's square and its scale: device point = centre + (ux, −uy)·unit.
struct ScatterLayout
{
    QRectF title, square;
    QPointF centre;
    // Device units per zone radius. Together with extent, the zone units from the centre to the
    // square's edge, it satisfies unit · extent = half the square's side.
    double unit = 1;
    double extent = 1;

    QPointF at(double ux, double uy) const
    {
        // Each axis is clamped by itself, so a far sample stays visible on the edge: with extent
        // 6, a deviation of (9, 2) is drawn at (6, 2).
        const double x = std::clamp(ux, -extent, extent), y = std::clamp(uy, -extent, extent);
        return centre + QPointF(x * unit, -y * unit);
    }
};

// What the scatter's lines are, below it.
QString scatter_legend(const CapabilityPlotContent &content)
{
    return content.normal ? tr("green circle: the zone; dashed: 99.73 % of the fitted "
                               "distribution; +: its mean")
                          : tr("green circle: the zone; deviations in zone units");
}

// The legend's rectangle at the bottom of rect: as many lines as its words need at that width,
// so that none of it is cut.
QRectF scatter_legend_rect(const CapabilityPlotContent &content, const QRectF &rect,
                           const QFontMetricsF &metrics)
{
    // At least 1 wide, so that word wrapping still has a valid width in a very narrow rect. The
    // very tall box given to boundingRect lets the text wrap to as many lines as it wants, and the
    // height used is then measured.
    const double width = std::max(1.0, rect.width() - 8);
    const double height = std::max(
        metrics.height(),
        metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, scatter_legend(content))
            .height());
    return {rect.left() + 4, rect.bottom() - height - 3, width, height};
}

// Painting, point lookup and hit testing all take their geometry from here, so they agree only
// when given the same content, rect and font metrics. The legend is measured first because its
// wrapped height decides how much room the square gets.
ScatterLayout scatter_layout(const CapabilityPlotContent &content, const QRectF &rect,
                             const QFontMetricsF &metrics)
{
    const double fontHeight = metrics.height();
    const double legend = scatter_legend_rect(content, rect, metrics).height();
    ScatterLayout l;
    l.title = QRectF(rect.left(), rect.top() + 2, rect.width(), fontHeight);
    const QRectF body = rect.adjusted(6, fontHeight + 6, -6, -(legend + 6));
    // A body too small for the title and legend can have a negative size; the minimum of 1 keeps
    // the scale positive.
    const double side = std::max(1.0, std::min(body.width(), body.height()));
    l.square = QRectF(body.center().x() - side / 2, body.center().y() - side / 2, side, side);
    l.centre = l.square.center();
    // The zone's circle has radius 1, so 1.15 leaves a margin around it even when all deviations
    // are small.
    double extent = 1.15;
    // Samples outside the statistics are not drawn, so they must not stretch the scale either. A
    // largest deviation of 2 gives an extent of 2.1; in a square of side 210 the unit is then 105
    // / 2.1 = 50.
    for (const CapabilityPlotSample &s : content.samples)
        if (s.takesPart)
            extent = std::max({extent, std::abs(s.ux) * 1.05, std::abs(s.uy) * 1.05});
    if (content.normal) {
        const CapabilityPlotNormal &n = content.normal.value();
        const double r2 = ellipse_9973_squared();
        // However the ellipse is turned, its reach along X is sqrt(varX · r2) and along Y
        // sqrt(varY · r2), so the covariance and the angle are not needed to fit it in.
        extent = std::max({extent, (std::abs(n.meanX) + std::sqrt(n.varX * r2)) * 1.05,
                           (std::abs(n.meanY) + std::sqrt(n.varY * r2)) * 1.05});
    }
    // One extreme sample would otherwise shrink the zone to a speck. Past this limit, at() moves
    // samples to the edge.
    l.extent = std::min(extent, largestExtent);
    l.unit = side / 2 / l.extent;
    return l;
}

// The run chart's plot area and scales.
struct RunLayout
{
    QRectF title, area;
    double top = 110; // the Used % at the area's top
    std::size_t count = 0;

    QPointF at(std::size_t index, double used) const
    {
        // A single sample sits in the middle, which also avoids dividing by count − 1 = 0. With
        // five samples, index 1 lies a quarter of the way across.
        const double x = count <= 1
                             ? area.center().x()
                             : area.left() + area.width() * double(index) / double(count - 1);
        // Device Y grows downwards, hence the subtraction from the bottom. Values above top are
        // drawn on the top edge rather than outside the area.
        const double y = area.bottom() - area.height() * std::clamp(used, 0.0, top) / top;
        return {x, y};
    }
};

} // namespace

// For the values 40, 60, 50 the centre is 50 and the moving ranges are 20 and 10, with mean 15;
// the spread is 2.66 · 15 = 39.9 and the limits are 10.1 and 89.9.
std::optional<IndividualsLimits> individuals_limits(const CapabilityPlotContent &content)
{
    double sum = 0, ranges = 0;
    int count = 0;
    std::optional<double> previous;
    for (const CapabilityPlotSample &s : content.samples) {
        // A skipped sample leaves previous untouched, so the next range is taken between the two
        // values on either side of the gap. The number of ranges is therefore always count − 1.
        if (!s.used || !std::isfinite(*s.used))
            continue;
        sum += *s.used;
        if (previous)
            ranges += std::abs(*s.used - *previous);
        previous = s.used;
        ++count;
    }
    // With fewer than two values there is no moving range, and the division by count − 1 below
    // would have a zero or negative divisor.
    if (count < 2)
        return std::nullopt;
    const double centre = sum / count, spread = 2.66 * ranges / (count - 1);
    return IndividualsLimits{centre, centre - spread, centre + spread};
}

namespace {

RunLayout run_layout(const CapabilityPlotContent &content, const QRectF &rect, double fontHeight,
                     double labelWidth)
{
    RunLayout l;
    l.title = QRectF(rect.left(), rect.top() + 2, rect.width(), fontHeight);
    // The left margin holds the scale's labels; the bottom one holds two lines of text, the part
    // labels and the legend under them.
    l.area =
        rect.adjusted(labelWidth + 10, fontHeight * 1.5 + 6, -fontHeight, -(fontHeight * 2 + 8));
    // In a tiny rect the margins exceed the space, and a negative width or height would mirror the
    // chart.
    if (l.area.width() < 1)
        l.area.setWidth(1);
    if (l.area.height() < 1)
        l.area.setHeight(1);
    // Starting at 110 keeps the 100 % line inside the area even when all values are low. A highest
    // value of 180 raises the top to 189 if the upper limit does not need more.
    double top = 110;
    for (const CapabilityPlotSample &s : content.samples)
        if (s.used && std::isfinite(*s.used))
            top = std::max(top, *s.used * 1.05);
    if (const std::optional<IndividualsLimits> limits = individuals_limits(content))
        top = std::max(top, limits->upper * 1.05);
    // The cap keeps one huge value from flattening the rest, and keeps the scale's labels within
    // the width that label_width reserves for "1000 %".
    l.top = std::min(top, 1000.0);
    // Samples without a value are counted too: they keep their place along X, so an index into
    // content.samples can be passed straight to at().
    l.count = content.samples.size();
    return l;
}

double label_width(const QFontMetricsF &metrics)
{
    return metrics.horizontalAdvance(QStringLiteral("1000 %"));
}

// A title wider than the rectangle is shortened with an ellipsis at its end.
void draw_title(QPainter &painter, const QRectF &rect, const QString &title)
{
    painter.setPen(Ink);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetricsF(painter.font()).elidedText(title, Qt::ElideRight, rect.width()));
}

// Changes the painter's pen and brush without restoring them, as highlight does; code that draws
// afterwards has to set its own.
void dot(QPainter &painter, QPointF centre, double r, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, r, r);
}

void highlight(QPainter &painter, QPointF centre, double r)
{
    painter.setPen(QPen(HighlightColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, r, r);
}

// The points run parallel to the samples, with an empty entry for each one not drawn, so the
// result is directly a sample index.
int nearest(const std::vector<std::optional<QPointF>> &points, QPointF point, double radius)
{
    int best = -1;
    // Starting from the radius makes it the cut-off: a point exactly at that distance still
    // counts, one farther away does not.
    double bestDistance = radius;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!points[i])
            continue;
        const double d = std::hypot(points[i]->x() - point.x(), points[i]->y() - point.y());
        // On a tie the later sample wins, which is also the one painted on top.
        if (d <= bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

double ellipse_9973_squared()
{
    // For two independent standard normal deviations, the probability of lying within radius r is
    // 1 − exp(−r²/2). Solving for 0.9973 gives r² ≈ 11.83, a radius of about 3.44 rather than the
    // 3 of the one-dimensional case.
    return -2 * std::log(1 - 0.9973);
}

void paint_capability_scatter(QPainter &painter, const QRectF &rect,
                              const CapabilityPlotContent &content, int selectedRow)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, Paper);
    painter.setClipRect(rect);
    const QFontMetricsF metrics(painter.font());
    // The layout uses the painter's current font, so callers that look up points need the metrics
    // of that same font.
    const ScatterLayout l = scatter_layout(content, rect, metrics);
    draw_title(painter, l.title, content.title);

    // The axes through the zone's centre, and the zone: the unit circle.
    painter.setPen(QPen(Grid, 0));
    painter.drawLine(QPointF(l.square.left(), l.centre.y()),
                     QPointF(l.square.right(), l.centre.y()));
    painter.drawLine(QPointF(l.centre.x(), l.square.top()),
                     QPointF(l.centre.x(), l.square.bottom()));
    // Nearly transparent, because the fill is painted over the axes and they should show through.
    QColor zoneFill = PassColour;
    zoneFill.setAlpha(22);
    painter.setBrush(zoneFill);
    painter.setPen(QPen(PassColour, 1.4));
    painter.drawEllipse(l.centre, l.unit, l.unit);
    painter.setPen(QPen(Faint, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A dotted guide circle at half the zone's radius.
    painter.drawEllipse(l.centre, l.unit / 2, l.unit / 2);

    // The samples, then the fitted distribution over them.
    const double r = std::max(2.0, metrics.height() * 0.2);
    // Remembered here and ringed after everything else, so that neither later dots nor the ellipse
    // cover the ring.
    std::optional<QPointF> selected;
    for (const CapabilityPlotSample &s : content.samples) {
        if (!s.takesPart)
            continue;
        const QPointF p = l.at(s.ux, s.uy);
        // The colour follows the sample's verdict, not its position: a dot inside the circle is
        // red when its out flag is set.
        dot(painter, p, r, s.out ? FailColour : PassColour);
        if (s.row == selectedRow)
            selected = p;
    }
    if (content.normal) {
        const CapabilityPlotNormal &n = content.normal.value();
        const Ellipse e = ellipse_of(n);
        QPainterPath path;
        constexpr int steps = 120;
        // Running to i = steps inclusive repeats the starting point and so closes the curve.
        for (int i = 0; i <= steps; ++i) {
            const double t = 2 * std::numbers::pi * i / steps;
            const double x = e.a * std::cos(t), y = e.b * std::sin(t);
            // The point on the axis-aligned ellipse is turned by the angle, then moved to the
            // mean.
            const double ux = n.meanX + x * std::cos(e.angle) - y * std::sin(e.angle);
            const double uy = n.meanY + x * std::sin(e.angle) + y * std::cos(e.angle);
            // Computed without at(), whose clamping would bend the curve along the square's edge;
            // parts beyond rect are cut by the clip instead.
            const QPointF p = l.centre + QPointF(ux * l.unit, -uy * l.unit);
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        painter.setPen(QPen(DatumColour, 1.4, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        // The mean does go through at(), so its cross stays in view even when it lies beyond the
        // extent.
        const QPointF mean = l.at(n.meanX, n.meanY);
        const double arm = r * 2.2;
        painter.setPen(QPen(DatumColour, 2));
        painter.drawLine(mean - QPointF(arm, 0), mean + QPointF(arm, 0));
        painter.drawLine(mean - QPointF(0, arm), mean + QPointF(0, arm));
    }
    if (selected)
        highlight(painter, *selected, r + 3);

    // What the lines are, whole, on as many lines as they need.
    painter.setPen(Faint);
    painter.drawText(scatter_legend_rect(content, rect, metrics),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, scatter_legend(content));
    painter.setPen(Ink);
    const QString axes = QStringLiteral("X \u2192  Y \u2191");
    painter.drawText(QRectF(l.square.left(), l.square.top(), l.square.width(), metrics.height()),
                     Qt::AlignRight | Qt::AlignTop, axes);
    painter.restore();
}

void paint_capability_run_chart(QPainter &painter, const QRectF &rect,
                                const CapabilityPlotContent &content, int selectedRow)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, Paper);
    painter.setClipRect(rect);
    const QFontMetricsF metrics(painter.font());
    const RunLayout l = run_layout(content, rect, metrics.height(), label_width(metrics));
    draw_title(painter, l.title, content.title);

    // The scale of Used %, the 100 % line.
    painter.setPen(QPen(Grid, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(l.area);
    // Keeps the number of scale lines between 5 and 11: a top of 110 gives 0 to 100 by 25, a top
    // of 189 gives 0 to 175, and the largest top, 1000, gives 0 to 1000 by 100.
    const double step = l.top > 400 ? 100 : l.top > 200 ? 50 : 25;
    for (double v = 0; v <= l.top; v += step) {
        const double y = l.at(0, v).y();
        painter.setPen(QPen(Grid, 0));
        painter.drawLine(QPointF(l.area.left(), y), QPointF(l.area.right(), y));
        painter.setPen(Faint);
        painter.drawText(QRectF(rect.left(), y - metrics.height() / 2,
                                l.area.left() - rect.left() - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         number(v, 0, content.decimalPoint) + QStringLiteral(" %"));
    }
    const double hundred = l.at(0, 100).y();
    painter.setPen(QPen(FailColour, 1.4, Qt::DashLine));
    painter.drawLine(QPointF(l.area.left(), hundred), QPointF(l.area.right(), hundred));
    // The individuals chart's centre line and natural process limits (a lower one below 0 is
    // not drawn: Used % is never below 0).
    const std::optional<IndividualsLimits> limits = individuals_limits(content);
    if (limits) {
        const auto across = [&](double used, const QPen &pen) {
            // Without this test at() would clamp a negative limit to 0 and draw it on the bottom
            // line, as if the limit were 0.
            if (used < 0)
                return;
            const double y = l.at(0, used).y();
            painter.setPen(pen);
            painter.drawLine(QPointF(l.area.left(), y), QPointF(l.area.right(), y));
        };
        across(limits->centre, QPen(Limit, 1.2));
        across(limits->upper, QPen(Limit, 1.2, Qt::DotLine));
        across(limits->lower, QPen(Limit, 1.2, Qt::DotLine));
    }

    // The samples joined in sheet order.
    const double r = std::max(2.0, metrics.height() * 0.2);
    QPainterPath path;
    bool started = false;
    for (std::size_t i = 0; i < content.samples.size(); ++i) {
        const CapabilityPlotSample &s = content.samples[i];
        // A missing value breaks the line: with values at samples 0, 1 and 3, only 0 and 1 are
        // joined and 3 stands alone. The moving ranges of individuals_limits do span such a gap.
        if (!s.used || !std::isfinite(*s.used)) {
            started = false;
            continue;
        }
        const QPointF p = l.at(i, *s.used);
        if (started)
            path.lineTo(p);
        else
            path.moveTo(p);
        started = true;
    }
    painter.setPen(QPen(Faint, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // The dots need a pass of their own after the path, so that the joining line does not run over
    // them.
    std::optional<QPointF> selected;
    for (std::size_t i = 0; i < content.samples.size(); ++i) {
        const CapabilityPlotSample &s = content.samples[i];
        if (!s.used || !std::isfinite(*s.used))
            continue;
        const QPointF p = l.at(i, *s.used);
        dot(painter, p, r, s.out ? FailColour : PassColour);
        // Independent of the dot's colour: a passing part gets the diamond too when its value
        // falls outside the process limits.
        if (limits && limits->beyond(*s.used)) { // a signal: a diamond around the point
            painter.setPen(QPen(Limit, 1.6));
            painter.setBrush(Qt::NoBrush);
            const double d = r + 3;
            painter.drawPolygon(QPolygonF(
                {p + QPointF(0, -d), p + QPointF(d, 0), p + QPointF(0, d), p + QPointF(-d, 0)}));
        }
        if (s.row == selectedRow)
            selected = p;
    }
    if (selected)
        highlight(painter, *selected, r + 3);

    // The parts along the bottom: the first, the last and as many between as fit.
    painter.setPen(Ink);
    const std::size_t n = content.samples.size();
    // The right end of the last label drawn; the start value lies far left of any chart, so the
    // first label is not held back by it.
    double right = -1e9;
    for (std::size_t i = 0; i < n; ++i) {
        const QString &label = content.samples[i].label;
        if (label.isEmpty())
            continue;
        const double x = l.at(i, 0).x();
        const bool last = i + 1 == n;
        // The last label ends at the chart's right edge at the latest: a long one is cut
        // short with "…" there, never cut off.
        QString shown = label;
        // The 8 extra units leave a gap of 4 on each side of the text, so neighbouring labels do
        // not touch.
        double width = metrics.horizontalAdvance(label) + 8;
        QRectF box(x - width / 2, l.area.bottom() + 3, width, metrics.height());
        if (last && box.right() > rect.right()) {
            box.setRight(rect.right());
            // The shortened label may begin neither inside the previous label nor left of the
            // chart.
            box.setLeft(std::max({box.left(), right, rect.left()}));
            shown = metrics.elidedText(label, Qt::ElideRight, std::max(0.0, box.width() - 8));
            if (shown.isEmpty())
                continue;
            width = metrics.horizontalAdvance(shown) + 8;
            // The shortened text is usually narrower than the space allowed, so the box is fitted
            // to it again and stays flush with the right edge.
            box.setLeft(box.right() - width);
        }
        // Labels are taken from left to right, and one that would start before the previous one
        // ends is left out. Labels other than the last are also dropped, not shortened, when they
        // pass the right edge.
        if (box.left() < right || (!last && box.right() > rect.right()))
            continue;
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
        right = box.right();
    }
    painter.setPen(Faint);
    painter.drawText(QRectF(l.area.left(), rect.bottom() - metrics.height() - 2, l.area.width(),
                            metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     limits ? tr("Used % by part; dashed: 100 %; orange: centre line and natural "
                                 "process limits, \u25c7 beyond")
                            : tr("Used % by part, in sheet order; dashed: 100 %"));
    painter.restore();
}

std::optional<QPointF> capability_scatter_point(const CapabilityPlotContent &content,
                                                const QRectF &rect, const QFontMetricsF &metrics,
                                                std::size_t sample)
{
    // The index is checked first, so an index past the end gives no point instead of reading
    // outside the vector.
    if (sample >= content.samples.size() || !content.samples[sample].takesPart)
        return std::nullopt;
    const CapabilityPlotSample &s = content.samples[sample];
    // Works out the whole layout, which goes through all samples, on each call;
    // capability_scatter_sample_at builds it once for all its points.
    return scatter_layout(content, rect, metrics).at(s.ux, s.uy);
}

std::optional<QPointF> capability_run_point(const CapabilityPlotContent &content,
                                            const QRectF &rect, const QFontMetricsF &metrics,
                                            std::size_t sample)
{
    if (sample >= content.samples.size())
        return std::nullopt;
    const CapabilityPlotSample &s = content.samples[sample];
    if (!s.used || !std::isfinite(*s.used))
        return std::nullopt;
    // Gives the position as drawn, so a value above the scale's top is reported on the top edge.
    return run_layout(content, rect, metrics.height(), label_width(metrics)).at(sample, *s.used);
}

int capability_scatter_sample_at(const CapabilityPlotContent &content, const QRectF &rect,
                                 const QFontMetricsF &metrics, QPointF point, double radius)
{
    // Entries start empty and stay so for samples that are not drawn, which nearest then passes
    // over.
    std::vector<std::optional<QPointF>> points(content.samples.size());
    const ScatterLayout l = scatter_layout(content, rect, metrics);
    for (std::size_t i = 0; i < points.size(); ++i)
        if (content.samples[i].takesPart)
            points[i] = l.at(content.samples[i].ux, content.samples[i].uy);
    return nearest(points, point, radius);
}

int capability_run_sample_at(const CapabilityPlotContent &content, const QRectF &rect,
                             const QFontMetricsF &metrics, QPointF point, double radius)
{
    std::vector<std::optional<QPointF>> points(content.samples.size());
    const RunLayout l = run_layout(content, rect, metrics.height(), label_width(metrics));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const CapabilityPlotSample &s = content.samples[i];
        // The same condition as in painting, so that only visible dots can be hit.
        if (s.used && std::isfinite(*s.used))
            points[i] = l.at(i, *s.used);
    }
    return nearest(points, point, radius);
}

} // namespace holvane
