// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/Row.h"

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QFontMetricsF;
class QPainter;

// The digital paper gauge: one pattern drawn into any rectangle of any paint device (the
// Pattern window's plot, an image, a printed report) by one routine.
//
// Two views side by side (one above the other in a tall rectangle):
//   - the pattern: the basic layout to scale, each feature's zone (a circle of diameter
//     Allowed around its basic point) and its measured centre, zones and deviations magnified
//     by one common factor that is printed ("deviations x500"); with a fit, the fitted centre
//     as a ring joined to the measured dot;
//   - the datum features of size, if any: each one's simulator, its mobility zone and its
//     measured centre before and after the datum shift, with the part of its mobility used;
//   - the zone overlay: every zone scaled to one unit circle and every measured centre plotted
//     in it as on paper gauging, so the worst feature is the one farthest out, and a fit pulls
//     the cloud inside.
// Green for PASS, red otherwise (the zone takes the row's final result, the measured dot its
// verdict before the fit, the fitted ring its verdict after it). X points right, Y up; a scale
// bar and the axes' directions are drawn. Lines are cosmetic, so the drawing is as sharp as the
// device allows at any size and device pixel ratio.
namespace holvane {

struct PlotFeature
{
    int row = -1;          // the sheet row, for selection
    QString id;            // the label
    QString details;       // the row's values, shown when the pointer rests on the feature
    bool located = false;  // the basic location was read
    double x = 0, y = 0;   // basic location
    bool measured = false; // not an error: the deviation and the zone are known
    double dx = 0, dy = 0;
    double allowed = 0; // the zone's diameter
    pattern::Verdict verdict = pattern::Verdict::Error;
    bool fitted = false; // with a fit, and the fit gave the row values
    double fitDx = 0, fitDy = 0;
    double fitAllowed = 0;
    pattern::Verdict fitVerdict = pattern::Verdict::Error;
    pattern::Verdict final = pattern::Verdict::Error; // the zone's colour
};

// A datum feature of size of the pattern (a datum row): its simulator at its basic location and
// its mobility zone (a circle of radius r for a hole or pin, a band of half-width r across a slot
// or tab), magnified as the zones are, its measured centre and, with the datum fit, that centre
// after the shift, with the part of its mobility the fit used.
struct PlotDatum
{
    int row = -1;
    QString name;       // the datum's letter
    bool width = false; // a slot or tab: a band across its normal (nx, ny)
    double nx = 0, ny = 1;
    double x = 0, y = 0;   // basic location of its simulator
    double r = 0;          // mobility radius (0 at RMB, or when it does not fit its simulator)
    double dx = 0, dy = 0; // measured - basic
    bool fitted = false;   // the datum fit moved it
    double fitDx = 0, fitDy = 0;
    std::optional<double> used; // the part of its mobility used after the shift, in per cent
    bool ok = true;             // not FAIL, SIZE or ERROR
};

struct PlotContent
{
    std::vector<PlotFeature> features;
    std::vector<PlotDatum> datums; // the pattern's datum features (not among features)
    bool fitted = false;           // a fit applies: fitted rings are drawn, the overlay uses them
    QString title;                 // the pattern's name, if it has one
    QString decimalPoint = QStringLiteral("."); // for the printed numbers
};

struct PlotMarks
{
    int selectedRow = -1;
    int hoveredRow = -1;
};

// Where everything goes in a rectangle: computed by the painter, and by the widget to find the
// feature under the pointer.
struct PlotLayout
{
    QRectF patternView, overlayView;
    // Pattern view: device point = origin + (x, -y) * scale; deviations times magnification.
    QPointF origin;
    double scale = 1;
    double magnification = 1;
    // Zone overlay: device point = overlayCentre + (rx, -ry) * unitRadius, rx and ry the
    // deviation over the zone's radius; ratios beyond overlayLimit are drawn at the edge.
    QPointF overlayCentre;
    double unitRadius = 1;
    double overlayLimit = 1.25;

    QPointF patternPoint(double x, double y) const
    {
        return origin + QPointF(x * scale, -y * scale);
    }
    QPointF magnified(const PlotFeature &f, double dx, double dy) const
    {
        return patternPoint(f.x + dx * magnification, f.y + dy * magnification);
    }
    // The overlay's point of a deviation in a zone of diameter allowed (clamped to the edge).
    QPointF overlayPoint(double dx, double dy, double allowed, bool *clamped = nullptr) const;
};

PlotLayout layout_pattern_plot(const PlotContent &content, const QRectF &rect, double fontHeight);

// Draws the plot into rect with the painter's font; paints the background white.
void paint_pattern_plot(QPainter &painter, const QRectF &rect, const PlotContent &content,
                        const PlotMarks &marks = {});

// The feature drawn nearest to point (its measured dot, its fitted ring or its overlay point,
// or inside its zone) within radius, as an index into content.features; -1 when none.
int feature_at(const PlotContent &content, const PlotLayout &layout, QPointF point, double radius);

// A label of the zone overlay where it is drawn.
struct PlotLabel
{
    QString text;
    QRectF rect;
    QColor colour;
    QLineF leader; // from the feature to a label that stands off; null beside the point
};

// The zone overlay's labels in the painter's font (metrics), placed by place_labels
// (LabelPlacement.h): the 100 % and 50 % rings' first, then the highlighted features', the worst
// one's and, for a pattern small enough to label, every other feature's from the farthest out
// in. None covers another, a mark or a ring, and all lie below the overlay's title; a label that
// fits nowhere is left out. Where the cloud leaves no room beside the highlighted or the worst
// feature, its label stands off with a leader line.
std::vector<PlotLabel> overlay_labels(const PlotContent &content, const PlotLayout &layout,
                                      const PlotMarks &marks, const QFontMetricsF &metrics);

// The factor printed as "deviations x..." for a magnification: "500", "0.5".
QString magnification_text(double magnification, const QString &decimalPoint);

} // namespace holvane
