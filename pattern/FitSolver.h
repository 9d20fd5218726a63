// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/BestFit.h"

#include <span>

// The one solver of every fit that turns: the search over the turn and the exact problem over
// the move at one turn are written once here, and a fit hands in what the moved part must keep
// (its holds) as data. The rotate fit is the problem with at most the shift disc; the datum
// fit adds a disc or a band per datum feature. The transform is the best fit's (BestFit.h),
// p' = c + R(theta) (m - c) + t, c the mean of the basic points taking part; the fit minimises
// the largest ratio w_i |p'_i - b_i| (w_i = 2 / allowed_i) over the points with allowed > 0,
// among the transforms that keep every hold:
//   - Shift: |t| <= radius (the most the pattern may move);
//   - Disc:  |p'_h - b_h| <= radius (a hole's or pin's centre within its mobility);
//   - Band:  |n_h . (p'_h - b_h)| <= radius - halfLength |sin(phi + theta)| (a slot's or tab's
//            centre plane, with both ends of its engaged length when halfLength > 0),
// where p'_h is the hold's measured centre moved by the transform and b_h its basic location.
//
// The method (as described in BestFit.h and DatumFit.h):
//   - At one angle the problem over t is convex: the weighted minimum enclosing circle of the
//     points within the intersection D of the holds' discs and slabs, solved exactly by adding
//     the most violated point to a basis of at most three, the small problem over the basis
//     and that point solved by enumerating the closed-form optima of its active sets. Nothing
//     is allocated there: the scratch is sized once per problem.
//   - Its multipliers give an affine minorant of the optimum in (cos theta, sin theta) by weak
//     duality (a tilted band's term through the sinusoid below |sin|); an angle where D is
//     empty gives a certificate instead, an affine function whose positive part is an interval
//     of angles where the holds cannot all be kept.
//   - Branch and bound over the angle with both kinds of cuts. Only an angle whose t keeps
//     every hold as given yields a transform. The result is the global minimum to within 2e-10
//     (or the rounding noise of the data), the proof that no angle keeps every hold, or, where
//     neither is reached, Unresolved.
// Everything is deterministic: the same input gives the same result on any thread.
namespace holvane::pattern {

enum class FitHoldKind { Shift, Disc, Band };

struct FitHold
{
    FitHoldKind kind = FitHoldKind::Disc;
    double bx = 0, by = 0; // basic location (Disc, Band: a point of its centre plane)
    double mx = 0, my = 0; // measured centre (Disc, Band)
    double radius = 0;     // the room; a negative one counts as 0
    double nx = 0, ny = 1; // a band's unit normal
    double halfLength = 0; // a band's half engaged length: its planes' ends are held too
    double phi = 0;        // radians: the measured band's direction minus its basic one
};

enum class FitSolveStatus { Ok, NoPoint, Infeasible, OutOfRange, Unresolved };

struct FitSolveResult
{
    FitSolveStatus status = FitSolveStatus::Ok;
    bool found = false;     // a transform keeping every hold was found (Ok, Unresolved)
    FitTransform transform; // the best found; the identity about c when none
    double lowerBound = 0;  // no transform the holds allow has a smaller largest ratio
    double tolerance = 0;   // the search's own: 2e-10, or the rounding noise of the data
    int evaluations = 0;    // angles at which the problem over t was solved
};

// rotate false: the angle is 0.
FitSolveResult solve_fit(std::span<const FitPoint> points, std::span<const FitHold> holds,
                         bool rotate);

// The same with features located by a zone of a width (FitBand, BestFit.h) among the points:
// the fit minimises the largest ratio over both, a band's 2 |n . (p' - b)| / allowed. A band's
// ratio is kept at most rho by a band hold of room rho allowed / 2, so the least rho that the
// holds and the points allow is found by bisection over rho, each step the problem above with
// the bands as holds (to within 1e-10 of the ratio, or its rounding noise). Without bands it is
// solve_fit() above; without points the bands alone are fitted.
FitSolveResult solve_fit(std::span<const FitPoint> points, std::span<const FitBand> bands,
                         std::span<const FitHold> holds, bool rotate);

// The largest ratio of a transform over the points and bands taking part (allowed > 0).
double worst_ratio(std::span<const FitPoint> points, std::span<const FitBand> bands,
                   const FitTransform &transform);

} // namespace holvane::pattern
