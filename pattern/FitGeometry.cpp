// SPDX-License-Identifier: MIT
#include "pattern/FitGeometry.h"

#include <algorithm>
#include <cmath>

namespace holvane::pattern {

PlanePoints equal_distance_centres(const WeightedPoint &a, const WeightedPoint &b,
                                   const WeightedPoint &c)
{
    // The centre from which the three weighted distances are equal (|t - x_i| = r / w_i).
    // Relative to a, p = t - a solves p.y_i = (|y_i|^2 - (rho_i - rho_a) s) / 2 for i = b, c,
    // with rho = 1 / w^2 and s = r^2, so p = p0 + s p1, and |p|^2 = rho_a s is a quadratic in s.
    PlanePoints out;
    const double y2x = b.x - a.x, y2y = b.y - a.y, y3x = c.x - a.x, y3y = c.y - a.y;
    const double det = y2x * y3y - y2y * y3x;
    const double l2 = std::hypot(y2x, y2y), l3 = std::hypot(y3x, y3y);
    if (!(std::fabs(det) > 1e-14 * l2 * l3))
        return out; // collinear
    const double ra = 1 / a.w2, rb = 1 / b.w2, rc = 1 / c.w2;
    const double h0b = (y2x * y2x + y2y * y2y) / 2, h0c = (y3x * y3x + y3y * y3y) / 2;
    const double h1b = -(rb - ra) / 2, h1c = -(rc - ra) / 2;
    const double p0x = (h0b * y3y - h0c * y2y) / det, p0y = (y2x * h0c - y3x * h0b) / det;
    const double p1x = (h1b * y3y - h1c * y2y) / det, p1y = (y2x * h1c - y3x * h1b) / det;
    const double qa = p1x * p1x + p1y * p1y;
    const double qb = 2 * (p0x * p1x + p0y * p1y) - ra;
    const double qc = p0x * p0x + p0y * p0y;
    std::array<double, 2> roots{-1, -1};
    if (qa <= 1e-300 || std::fabs(qa * qc) <= 1e-24 * qb * qb) {
        if (qb != 0)
            roots[0] = -qc / qb;
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
            const double q = -(qb + std::copysign(std::sqrt(disc), qb)) / 2;
            roots[0] = q / qa;
            if (q != 0)
                roots[1] = qc / q;
        }
    }
    for (double s : roots)
        if (s >= 0) {
            const auto k = static_cast<std::size_t>(out.count++);
            out.x[k] = a.x + p0x + s * p1x;
            out.y[k] = a.y + p0y + s * p1y;
        }
    return out;
}

PlanePoints equal_distance_on_circle(const WeightedPoint &a, const WeightedPoint &b, double ox,
                                     double oy, double radius)
{
    // Relative to a (so that two nearby points far from a small circle lose no digits), with
    // e = b - a, q = o - a and dw = w_a^2 - w_b^2, the equation w_a^2 |p|^2 = w_b^2 |p - e|^2
    // is dw |p|^2 + 2 w_b^2 e.p - w_b^2 |e|^2 = 0, and on the circle |p|^2 = R^2 + 2 q.p - |q|^2,
    // so the points lie on the line L.p = K, L = 2 (dw q + w_b^2 e),
    // K = dw (|q|^2 - R^2) + w_b^2 |e|^2.
    PlanePoints out;
    const double qx = ox - a.x, qy = oy - a.y, ex = b.x - a.x, ey = b.y - a.y;
    const double dw = a.w2 - b.w2;
    const double lx = 2 * (dw * qx + b.w2 * ex), ly = 2 * (dw * qy + b.w2 * ey);
    const double length = std::hypot(lx, ly);
    if (!(length > 0))
        return out;
    const double ux = lx / length, uy = ly / length;
    // The centre's signed distance from the line: L.q - K over |L|, written so that the
    // large terms of L.q and K cancel in closed form.
    const double along = (dw * (qx * qx + qy * qy + radius * radius) +
                          b.w2 * (2 * (ex * qx + ey * qy) - ex * ex - ey * ey)) /
                         length;
    const double h2 = radius * radius - along * along;
    if (h2 < -1e-12 * radius * radius)
        return out;
    const double h = std::sqrt(std::max(h2, 0.0));
    const double fx = ox - along * ux, fy = oy - along * uy;
    out.x = {fx - h * uy, fx + h * uy};
    out.y = {fy + h * ux, fy - h * ux};
    out.count = 2;
    return out;
}

PlanePoints equal_distance_on_line(const WeightedPoint &a, const WeightedPoint &b, double nx,
                                   double ny, double h)
{
    // Relative to a: the line is n.p = h' (h' = h - n.a), p = h' n + s l with l = (-n_y, n_x);
    // dw |p|^2 + 2 w_b^2 e.p - w_b^2 |e|^2 = 0 becomes a quadratic in s.
    PlanePoints out;
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double hp = h - (nx * a.x + ny * a.y);
    const double en = ex * nx + ey * ny, el = -ex * ny + ey * nx;
    const double dw = a.w2 - b.w2;
    const double qa = dw;
    const double qb = 2 * b.w2 * el;
    const double qc = dw * hp * hp + b.w2 * (2 * hp * en - ex * ex - ey * ey);
    std::array<double, 2> roots{};
    if (std::fabs(qa) <= 1e-12 * std::max(a.w2, b.w2)) {
        if (qb != 0)
            roots[static_cast<std::size_t>(out.count++)] = -qc / qb;
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
            const double q = -(qb + std::copysign(std::sqrt(disc), qb)) / 2;
            roots[static_cast<std::size_t>(out.count++)] = q / qa;
            if (q != 0)
                roots[static_cast<std::size_t>(out.count++)] = qc / q;
        }
    }
    for (int k = 0; k < out.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        out.x[i] = a.x + hp * nx - roots[i] * ny;
        out.y[i] = a.y + hp * ny + roots[i] * nx;
    }
    return out;
}

} // namespace holvane::pattern
