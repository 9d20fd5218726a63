// SPDX-License-Identifier: MIT
#pragma once

#include <limits>
#include <span>

// The best fit of a pattern: the measured points move as one rigid body, first turned by theta
// about c, then moved by t,
//     p'_i = c + R(theta) (m_i - c) + t      (R counter-clockwise, X right, Y up),
// and theta and t are chosen to minimise the largest ratio 2 |p'_i - b_i| / allowed_i (each
// feature against its own zone), with |t| <= maxShift when a maximum shift applies.
//
// The method. With z = cos(theta) + i sin(theta) taken as a free complex number, the worst
// ratio minimised over t, G(z) = min_t max_i w_i |z v_i + d_i + t| (v_i = m_i - c,
// d_i = c - b_i, w_i = 2 / allowed_i), is a convex function of z: a maximum of norms of
// affine functions, minimised over a convex set of t. The fit wants its minimum on the unit
// circle |z| = 1.
//   - For one theta the inner problem over t is a weighted minimum enclosing circle (with the
//     disc |t| <= maxShift): an LP-type problem whose optimum is fixed by at most three
//     constraints. It is solved exactly by the simplex-like method of adding the most violated
//     point to the current basis and solving the small problem over the basis and that point
//     in closed form (a point, the weighted point between two, the Apollonius centre of three,
//     or where the shift circle meets two). Each step raises the value, so it ends; the scan
//     over all points is O(n).
//   - The optimum's dual (the multipliers of its basis) gives an affine minorant of G valid
//     for every z (weak duality: max_i w_i|e_i| >= sum_i l_i w_i u_i . e_i, and an optimal t
//     is no farther from 0 than every point or the maximum shift), so each evaluation at
//     theta_k yields a cut c0 + p cos(theta) + q sin(theta) <= F(theta) that touches F at
//     theta_k.
//   - Branch and bound over theta on the whole circle: an interval's lower bound is the
//     minimum of the larger of its two end cuts, found exactly (the cuts are sinusoids); the
//     interval with the lowest bound is split where that bound is lowest. The search stops
//     when the best ratio found is within 2e-10 of the lowest bound of all intervals (or
//     within the rounding noise of the data, 1e-14 of the largest w_i |v_i| + w_i |d_i|, when
//     that is larger): the result is the global minimum to that tolerance, not a local one.
// Everything is deterministic: the same points give the same result on any thread.
namespace holvane::pattern {

// Datum: the pattern moves only as its datum features allow (DatumFit.h); best_fit() is not
// asked for it.
enum class FitMode { None, Translate, Rotate, Datum };

struct FitPoint
{
    double bx = 0, by = 0; // basic location
    double mx = 0, my = 0; // measured location
    double allowed = 0;    // the zone's diameter; points with allowed <= 0 take no part
};

// A feature located by a zone of a width (a slot or tab): its measured point moved by the fit
// is judged across its centre plane, 2 |n . (p' - b)| against allowed (n a unit normal).
struct FitBand
{
    double bx = 0, by = 0; // basic location: a point of its centre plane
    double mx = 0, my = 0; // measured location
    double nx = 0, ny = 1; // the unit normal across the width
    double allowed = 0;    // the zone's width; bands with allowed <= 0 take no part
};

struct FitTransform
{
    double rotation = 0; // theta in radians, counter-clockwise, in (-pi, pi]
    double tx = 0, ty = 0;
    double cx = 0, cy = 0; // the mean of the basic points taking part

    // p' for a measured point.
    void apply(double mx, double my, double &px, double &py) const;
};

struct FitResult
{
    // False when the numbers are beyond what the fit can handle in double precision
    // (coordinates or ratios beyond 1e100); the transform is then the identity.
    bool ok = true;
    FitTransform transform;
    double worstRatio = 0; // the largest 2 |p'_i - b_i| / allowed_i of the transform
    double lowerBound = 0; // no transform has a smaller largest ratio than this
    int evaluations = 0;   // inner problems solved
};

inline constexpr double NoShiftLimit = std::numeric_limits<double>::infinity();

// Translate: theta = 0. Rotate: theta free; with fewer than two points the fit translates.
// maxShift >= 0, or NoShiftLimit. With no point taking part the result is the identity.
FitResult best_fit(std::span<const FitPoint> points, FitMode mode, double maxShift = NoShiftLimit);
// The same with features located by a zone of a width (FitSolver.h).
FitResult best_fit(std::span<const FitPoint> points, std::span<const FitBand> bands, FitMode mode,
                   double maxShift = NoShiftLimit);

} // namespace holvane::pattern
