// SPDX-License-Identifier: MIT
#include "plot/LabelPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace holvane {

bool crosses_ring(const QRectF &rect, const LabelRing &ring)
{
    // The rectangle meets the line when the ring's radius lies between the nearest and the
    // farthest distance of the rectangle from the centre (widened by the line's half width).
    const QPointF c = ring.centre;
    const double nx = std::clamp(c.x(), rect.left(), rect.right()) - c.x();
    const double ny = std::clamp(c.y(), rect.top(), rect.bottom()) - c.y();
    const double nearest = std::hypot(nx, ny);
    const double fx = std::max(std::abs(rect.left() - c.x()), std::abs(rect.right() - c.x()));
    const double fy = std::max(std::abs(rect.top() - c.y()), std::abs(rect.bottom() - c.y()));
    const double farthest = std::hypot(fx, fy);
    return nearest <= ring.radius + ring.halfWidth && farthest >= ring.radius - ring.halfWidth;
}

std::vector<QRectF> label_candidates_around(QPointF point, QSizeF size, double clearance)
{
    const double w = size.width(), h = size.height();
    const double x = point.x(), y = point.y(), d = clearance;
    const double right = x + d, left = x - d - w;
    return {
        QRectF(right, y - h - 1, w, h),     // right, above the point's level
        QRectF(right, y - h / 2, w, h),     // right
        QRectF(left, y - h - 1, w, h),      // left, above
        QRectF(left, y - h / 2, w, h),      // left
        QRectF(x - w / 2, y - d - h, w, h), // above
        QRectF(x - w / 2, y + d, w, h),     // below
        QRectF(right, y + 1, w, h),         // right, below the point's level
        QRectF(left, y + 1, w, h),          // left, below
    };
}

std::vector<QRectF> label_candidates_along_ring(const LabelRing &ring, QSizeF size,
                                                double clearance)
{
    const double w = size.width(), h = size.height();
    std::vector<QRectF> outside, inside;
    // Angles counter-clockwise from the right, Y up as on the drawing.
    for (const double degrees : {45.0, 135.0, 315.0, 225.0, 60.0, 30.0, 120.0, 150.0, 300.0, 330.0,
                                 240.0, 210.0, 90.0, 270.0, 0.0, 180.0}) {
        const double a = degrees * std::numbers::pi / 180;
        const double cx = std::cos(a), sy = -std::sin(a); // screen direction
        const bool toRight = cx >= -1e-9, upward = sy <= 1e-9;
        const auto cornerBox = [&](double radius, bool away) {
            // The corner of the box nearest the line sits at radius along the direction; the
            // box extends away from the centre (outside) or towards it (inside).
            const QPointF corner = ring.centre + QPointF(cx, sy) * radius;
            const bool extendRight = away ? toRight : !toRight;
            const bool extendUp = away ? upward : !upward;
            return QRectF(extendRight ? corner.x() : corner.x() - w,
                          extendUp ? corner.y() - h : corner.y(), w, h);
        };
        outside.push_back(cornerBox(ring.radius + ring.halfWidth + clearance, true));
        inside.push_back(cornerBox(ring.radius - ring.halfWidth - clearance, false));
    }
    outside.insert(outside.end(), inside.begin(), inside.end());
    return outside;
}

std::vector<QRectF> place_labels(const std::vector<std::vector<QRectF>> &candidates,
                                 const LabelObstacles &obstacles, double gap)
{
    std::vector<QRectF> taken = obstacles.boxes;
    std::vector<QRectF> placed(candidates.size());
    const auto fits = [&](const QRectF &box) {
        if (!box.isValid() || !obstacles.bounds.contains(box))
            return false;
        const QRectF widened = box.adjusted(-gap, -gap, gap, gap);
        return std::none_of(taken.begin(), taken.end(),
                            [&widened](const QRectF &r) { return r.intersects(widened); }) &&
               std::none_of(obstacles.rings.begin(), obstacles.rings.end(),
                            [&widened](const LabelRing &r) { return crosses_ring(widened, r); });
    };
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto found = std::find_if(candidates[i].begin(), candidates[i].end(), fits);
        if (found == candidates[i].end())
            continue;
        placed[i] = *found;
        taken.push_back(*found);
    }
    return placed;
}

} // namespace holvane
