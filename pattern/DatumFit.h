// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/BestFit.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The datum fit: the pattern moves only as its datum features of size allow. The transform is
// the best fit's (BestFit.h), p' = c + R(theta) (m - c) + t with c the mean of the basic points
// taking part, and it must keep every datum feature within its mobility:
//   - a cylinder (hole or pin): |p'_d - b_d| <= r_d;
//   - a width (slot or tab):    |n_d . (p'_d - b_d)| <= r_d, n_d the normal of its centre plane;
//     with an engaged length L_d both ends of its engaged centre line are held too, to first
//     order: |n_d . (p'_d - b_d)| + (L_d / 2) |sin(phi_d + theta)| <= r_d, phi_d the measured
//     width's own direction minus its basic one (the simulator's own tilt is left out);
// where p'_d is the datum's measured centre moved by the transform and b_d its basic location.
// A degree of freedom that no datum limits is free. Among those transforms the fit minimises
// the largest ratio 2 |p'_i - b_i| / allowed_i over the controlled points. A datum's mobility
// is never added to any zone: it only lets the pattern move.
//
// The method is the one solver's (FitSolver.h), with the datums as its holds on t:
//   - At one angle the problem over t is convex: the weighted minimum enclosing circle of the
//     points (as in the best fit) restricted to the intersection D of the datums' discs and
//     slabs. It is solved exactly by the same method of adding the most violated point to a
//     basis of at most three, where the small problem over the basis and that point is solved
//     by enumerating the closed-form optima of its active sets: a point, two or three points of
//     equal ratio, a point projected onto a boundary of D, two points of equal ratio on a
//     boundary, a vertex of D. Every datum constraint is in every small problem.
//   - Its multipliers (those of the points and of the active datum boundaries) give an affine
//     minorant of the optimum in (cos theta, sin theta) by weak duality, as in the best fit.
//   - An angle where D is empty gives a certificate instead: multipliers on two or three datum
//     constraints whose combination is positive there, an affine function of (cos theta,
//     sin theta) whose positive part is an interval of angles where the datums cannot all hold.
//   - Branch and bound over the angle with both kinds of cuts, as in the best fit; intervals
//     that the certificates rule out are dropped. The result is the global minimum to within
//     2e-10 (or the rounding noise of the data), or the proof that no angle lets every datum
//     hold; where neither is reached (near-degenerate schemes at the rounding limit: about
//     one random scheme in a thousand with datums at RMB), the result says so (Unresolved).
// Each datum's mobility is taken 1e-9 (DatumFitSlack) larger than given, the slack every
// comparison allows, so that datums at RMB (r = 0) still leave a transform to find: two datum
// holes at RMB whose measured distance equals the basic one to within rounding fit.
// Everything is deterministic: the same input gives the same result on any thread.
namespace holvane::pattern {

enum class DatumKind { Cylinder, Width };

struct DatumConstraint
{
    DatumKind kind = DatumKind::Cylinder;
    double bx = 0, by = 0;    // the basic location of its simulator (for a width a point on its
                              // centre plane)
    double mx = 0, my = 0;    // its measured centre
    double r = 0;             // its mobility radius; a negative one counts as 0
    double nx = 0, ny = 1;    // a width's unit normal: across it, (-sin, cos) of its direction
    double engagedLength = 0; // a width's engaged length (0: its centre plane alone is held)
    double phi = 0;           // radians: the measured width's direction minus its basic one
};

enum class DatumFitStatus {
    Ok,
    // No datum constraint given.
    NoDatum,
    // No controlled point with a zone (allowed > 0).
    NoPoint,
    // No transform keeps every datum within its mobility.
    Infeasible,
    // The pattern's datum rows themselves (PatternFit.h): every one is an error, one letter is
    // given on two rows, a slot or tab alone (one location, no engaged length) leaves the turn
    // free, more datum features than the fit takes (MostDatumFeatures).
    DatumRowsInError,
    DuplicateDatum,
    TurnFree,
    TooManyDatums,
    // The transform found leaves a datum beyond its mobility: the check after every fit (never
    // expected).
    NotHeld,
    // Coordinates or ratios beyond 1e100.
    OutOfRange,
    // The search could not prove its best transform optimal to within 1e-9 (in rare
    // near-degenerate schemes, e.g. an angle window that a datum at RMB barely opens): the fit is
    // not made, though transform, worstRatio, lowerBound and datums hold the best transform
    // found and what was proven.
    Unresolved,
};

// Why the datum fit could not be made, for a row's message; empty for Ok.
std::string_view datum_fit_status_text(DatumFitStatus status);

// A datum after the fit.
struct DatumAfterFit
{
    double dx = 0, dy = 0;      // p'_d - b_d
    double offset = 0;          // 2 |p'_d - b_d|, or 2 |n . (p'_d - b_d)| for a width
    double allowed = 0;         // 2 max(r, 0)
    std::optional<double> used; // 100 offset / allowed (100 = all its mobility); none when allowed
                                // is 0, as a row's used
    bool binding = false;       // it uses all its mobility: it stops the pattern moving further
};

struct DatumFitResult
{
    DatumFitStatus status = DatumFitStatus::Ok;
    FitTransform transform; // the identity unless status is Ok (or Unresolved, see there)
    double worstRatio = 0;  // the largest 2 |p'_i - b_i| / allowed_i of the transform
    double lowerBound = 0;  // no transform the datums allow has a smaller largest ratio
    int worstPoint = -1;    // the index (into the points given) of a point with worstRatio
                            // (-1 where a band has it)
    int evaluations = 0;    // angles at which the problem over t was solved
    std::vector<DatumAfterFit> datums; // one per datum given, in order (Ok, Unresolved)

    bool ok() const { return status == DatumFitStatus::Ok; }
};

// The datum fit of the points (those with allowed > 0 take part) under the datums. With rotate
// false the angle is 0 (the translate-only variant, for comparison).
DatumFitResult datum_fit(std::span<const FitPoint> points, std::span<const DatumConstraint> datums,
                         bool rotate = true);
// The same with controlled features located by a zone of a width (FitBand, FitSolver.h).
DatumFitResult datum_fit(std::span<const FitPoint> points, std::span<const FitBand> bands,
                         std::span<const DatumConstraint> datums, bool rotate = true);

} // namespace holvane::pattern
