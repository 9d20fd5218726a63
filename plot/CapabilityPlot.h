// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QFontMetricsF;
class QPainter;

// The two pictures of one characteristic's capability over many parts, drawn with QPainter into
// any rectangle of any device (the Pattern window's Capability view and a report):
//   - the scatter: every sample's final deviation in units of its own zone, so the zone of every
//     part is the unit circle, with the mean and the 99.73 % ellipse of the fitted bivariate
//     normal distribution (the one the parts per million outside are computed from);
//   - the run chart: each sample's Used % in sheet order, with the 100 % line, and the centre
//     line and natural process limits of an individuals chart, the points beyond them marked.
// Green within the zone, red outside; X points right, Y up.
namespace holvane {

struct CapabilityPlotSample
{
    int row = -1;               // the sheet row, for selection
    QString label;              // the part (its serial)
    bool takesPart = false;     // in the statistics: the scatter shows it
    double ux = 0, uy = 0;      // the deviation in zone units
    std::optional<double> used; // the run chart shows it
    bool out = false;           // FAIL, SIZE or UNDECIDED
};

// The fitted distribution in zone units: its mean and covariance.
struct CapabilityPlotNormal
{
    double meanX = 0, meanY = 0;
    double varX = 0, varY = 0, covXY = 0;
};

struct CapabilityPlotContent
{
    QString title;                              // the characteristic's name
    std::vector<CapabilityPlotSample> samples;  // in sheet order
    std::optional<CapabilityPlotNormal> normal; // none when the statistics cannot be given
    QString decimalPoint = QStringLiteral(".");
};

// The individuals chart of the Used % values in sheet order (the samples without one left out):
// the centre line at their mean and the natural process limits mean ± 2.66·MR̄, MR̄ the mean of
// the moving ranges |u(i) − u(i−1)| (2.66 = 3/d2, d2 = 1.128 for ranges of two). None with fewer
// than two values.
struct IndividualsLimits
{
    double centre = 0, lower = 0, upper = 0;
    bool beyond(double used) const { return used > upper || used < lower; }
};
std::optional<IndividualsLimits> individuals_limits(const CapabilityPlotContent &content);

// The squared radius, in standard deviations, of the ellipse that holds 99.73 % of a bivariate
// normal distribution: −2 ln(0.0027).
double ellipse_9973_squared();

// Draws the scatter or the run chart into rect with the painter's font; paints the background
// white. The selected row's sample is ringed.
void paint_capability_scatter(QPainter &painter, const QRectF &rect,
                              const CapabilityPlotContent &content, int selectedRow = -1);
void paint_capability_run_chart(QPainter &painter, const QRectF &rect,
                                const CapabilityPlotContent &content, int selectedRow = -1);

// Where a sample is drawn (the scatter's point, or the run chart's); none when it is not drawn.
std::optional<QPointF> capability_scatter_point(const CapabilityPlotContent &content,
                                                const QRectF &rect, const QFontMetricsF &metrics,
                                                std::size_t sample);
std::optional<QPointF> capability_run_point(const CapabilityPlotContent &content,
                                            const QRectF &rect, const QFontMetricsF &metrics,
                                            std::size_t sample);

// The sample drawn nearest to point within radius, as an index into content.samples; -1 when
// none.
int capability_scatter_sample_at(const CapabilityPlotContent &content, const QRectF &rect,
                                 const QFontMetricsF &metrics, QPointF point, double radius);
int capability_run_sample_at(const CapabilityPlotContent &content, const QRectF &rect,
                             const QFontMetricsF &metrics, QPointF point, double radius);

} // namespace holvane
