// SPDX-License-Identifier: MIT
#include "pattern/Axis.h"

#include <algorithm>
#include <cmath>

namespace holvane::pattern {

namespace {

Vec3 cross(const Vec3 &a, const Vec3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// cos(25 degrees): n lies within 25 degrees of X (either way along it).
constexpr double NearX = 0.90630778703664996;

} // namespace

std::optional<Vec3> unit(const Vec3 &a)
{
    // hypot: no square of a tiny or huge component leaves the range on the way.
    const double length = std::hypot(a.x, a.y, a.z);
    if (!(length > 0) || !std::isfinite(length))
        return std::nullopt;
    return Vec3{a.x / length, a.y / length, a.z / length};
}

AxisFrame axis_frame(const Vec3 &n)
{
    AxisFrame frame;
    frame.n = n;
    if (n.x == 0 && n.y == 0 && n.z > 0)
        return frame; // the part's own X and Y, exactly
    const Vec3 along = std::fabs(n.x) >= NearX ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const double a = dot(along, n);
    frame.u = unit({along.x - a * n.x, along.y - a * n.y, along.z - a * n.z}).value_or(along);
    frame.v = cross(n, frame.u);
    return frame;
}

double angle_between_lines(const Vec3 &a, const Vec3 &b)
{
    // atan2 of the cross and dot products: accurate for small angles, where acos is not.
    const Vec3 c = cross(a, b);
    return std::atan2(std::hypot(c.x, c.y, c.z), std::fabs(dot(a, b)));
}

AxisOffset axis_offset(const AxisFrame &frame, const Vec3 &basic, const Vec3 &measured,
                       const Vec3 &m)
{
    // With D = M - B: E(s) - B = D + ((s - D . n) / (m . n)) m, and across n (in u and v, both
    // square to n) e(s) = (D . u, D . v) + (s - D . n) (m . u, m . v) / (m . n).
    const Vec3 d{measured.x - basic.x, measured.y - basic.y, measured.z - basic.z};
    const double mn = dot(m, frame.n);
    const double dn = dot(d, frame.n);
    AxisOffset offset;
    offset.du = dot(m, frame.u) / mn;
    offset.dv = dot(m, frame.v) / mn;
    offset.u0 = dot(d, frame.u) - dn * offset.du;
    offset.v0 = dot(d, frame.v) - dn * offset.dv;
    return offset;
}

} // namespace holvane::pattern
