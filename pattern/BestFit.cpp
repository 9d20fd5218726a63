// SPDX-License-Identifier: MIT
#include "pattern/BestFit.h"

#include "pattern/FitSolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace holvane::pattern {

// Fits limited only in how far the pattern may shift: mode, limit, points and bands become one
// solve_fit call, and the transform it finds is measured again on the same data with worst_ratio.
// Applying a transform turns about c before shifting, so a quarter turn about (1, 0) with t = (0,
// 2) takes (2, 0) to (1, 3).
void FitTransform::apply(double mx, double my, double &px, double &py) const
{
    const double cosT = std::cos(rotation), sinT = std::sin(rotation);
    const double vx = mx - cx, vy = my - cy;
    px = cx + (cosT * vx - sinT * vy) + tx;
    py = cy + (sinT * vx + cosT * vy) + ty;
}

// The translate and rotate fits are the one solver's problem (FitSolver.h) with no hold but the
// shift disc.
FitResult best_fit(std::span<const FitPoint> points, FitMode mode, double maxShift)
{
    return best_fit(points, {}, mode, maxShift);
}

FitResult best_fit(std::span<const FitPoint> points, std::span<const FitBand> bands, FitMode mode,
                   double maxShift)
{
    FitResult result;
    if (mode == FitMode::None)
        return result;
    // NaN means no limit, and a negative limit becomes 0, which allows no shift. An infinite limit
    // adds no hold at all.
    const double shift = std::isnan(maxShift) ? NoShiftLimit : std::max(maxShift, 0.0);
    FitHold disc;
    disc.kind = FitHoldKind::Shift;
    disc.radius = shift;
    const std::span<const FitHold> holds =
        std::isfinite(shift) ? std::span<const FitHold>(&disc, 1) : std::span<const FitHold>();
    // Points and bands count together, so one of each is enough to turn; a single feature is only
    // translated.
    const auto taking =
        std::count_if(points.begin(), points.end(),
                      [](const FitPoint &p) { return p.allowed > 0; }) +
        std::count_if(bands.begin(), bands.end(), [](const FitBand &b) { return b.allowed > 0; });
    const FitSolveResult solved =
        solve_fit(points, bands, holds, mode == FitMode::Rotate && taking >= 2);
    result.evaluations = solved.evaluations;
    // With nothing to fit, the identity is a valid result and ok stays true.
    if (solved.status == FitSolveStatus::NoPoint) {
        result.transform.cx = solved.transform.cx;
        result.transform.cy = solved.transform.cy;
        return result;
    }
    if (solved.status == FitSolveStatus::OutOfRange || !solved.found) {
        result.ok = false;
        result.transform = {};
        return result;
    }
    result.transform = solved.transform;
    result.worstRatio = worst_ratio(points, bands, result.transform);
    // The ratio is computed afresh here, so rounding could leave it just under the solver's bound;
    // the minimum keeps lowerBound <= worstRatio.
    result.lowerBound = std::min(solved.lowerBound, result.worstRatio);
    return result;
}

} // namespace holvane::pattern
