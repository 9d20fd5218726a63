// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// The axis of a feature: a position tolerance on a hole controls its axis over the hole's whole
// length (or, with a projected zone, over a height above the part), not one point of it.
//
// With n and m the unit basic and measured directions, B the basic point (on the feature's
// entry face) and M the measured one, the measured axis meets the plane at right angles to n at
// level s (through B + s n) at E(s) = M + ((B + s n - M) . n / (m . n)) m; its offset there is
// e(s) = (E(s) - B) - ((E(s) - B) . n) n, and the position at that level is 2 |e(s)|. The offset
// is linear in s, so the ends of the levels judged decide: 0 and the length, or 0 and
// -projection (the projected zone runs from the face outwards, against n).
//
// Offsets across the axis are given in the frame (u, v) of n: u is the part's X direction made
// square to n (its Y where n lies within 25 degrees of X), v = n x u. For n = (0, 0, 1) that is
// the part's X and Y.
namespace holvane::pattern {

struct Vec3
{
    double x = 0, y = 0, z = 0;
};

inline double dot(const Vec3 &a, const Vec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// a / |a|; none for a zero (or not finite) vector.
std::optional<Vec3> unit(const Vec3 &a);

// The frame of a unit basic direction n.
struct AxisFrame
{
    Vec3 n{0, 0, 1}, u{1, 0, 0}, v{0, 1, 0};

    // A point's coordinates across the axis: (p . u, p . v).
    double along_u(const Vec3 &p) const { return dot(p, u); }
    double along_v(const Vec3 &p) const { return dot(p, v); }
};

AxisFrame axis_frame(const Vec3 &n);

// The angle between two lines of unit directions a and b, in radians (0 to pi/2): opposite
// directions are the same line.
double angle_between_lines(const Vec3 &a, const Vec3 &b);

// The measured axis as its offset from the basic one across n, e(s) = start + s slope, in the
// frame's (u, v). m . n must be above 0.
struct AxisOffset
{
    double u0 = 0, v0 = 0; // e(0)
    double du = 0, dv = 0; // de/ds

    double u_at(double s) const { return u0 + s * du; }
    double v_at(double s) const { return v0 + s * dv; }
};

// B and M the basic and measured points, m the measured unit direction, in frame's n.
AxisOffset axis_offset(const AxisFrame &frame, const Vec3 &basic, const Vec3 &measured,
                       const Vec3 &m);

} // namespace holvane::pattern
