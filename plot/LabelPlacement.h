// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

// Where the labels of a plot go, so that no label covers another, a mark or a ring: a plain
// function of rectangles and circles, drawn by the plot painter and tested on its own.
namespace holvane {

// A circle drawn as a line (a ring of the zone overlay), halfWidth to either side of its radius.
struct LabelRing
{
    QPointF centre;
    double radius = 0;
    double halfWidth = 1;
};

struct LabelObstacles
{
    QRectF bounds;                // every label lies wholly inside
    std::vector<QRectF> boxes;    // marks and texts already drawn, which no label may cover
    std::vector<LabelRing> rings; // lines no label may cross
};

// True when any point of rect lies on the ring's line (within its half width).
bool crosses_ring(const QRectF &rect, const LabelRing &ring);

// A label of size next to a mark at point, clearance away from the point (the mark's radius and
// a gap), in the order they are tried: to the right above the point's level, right, left above,
// left, above, below, right below, left below.
std::vector<QRectF> label_candidates_around(QPointF point, QSizeF size, double clearance);

// A ring's own label (e.g. "100 %") beside the ring, clearance away from its line: just outside
// it, then just inside it, at 45° up and to the right first, then at other angles.
std::vector<QRectF> label_candidates_along_ring(const LabelRing &ring, QSizeF size,
                                                double clearance);

// Places labels greedily in the order given (the most important first): each takes the first of
// its candidates that lies inside the bounds, keeps gap away from every obstacle box and every
// label placed before it, and crosses no ring. Answers one rectangle per label, a null
// rectangle for a label that fits nowhere (it is left out).
std::vector<QRectF> place_labels(const std::vector<std::vector<QRectF>> &candidates,
                                 const LabelObstacles &obstacles, double gap = 1);

} // namespace holvane
