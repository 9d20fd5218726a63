// SPDX-License-Identifier: MIT
#include "pattern/DatumFit.h"

#include "pattern/DatumRow.h"
#include "pattern/FitSolver.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace holvane::pattern {

// Hands the datum features to solve_fit as holds, then measures the move it returns against the
// caller's own points, bands and datums before reporting it. The overload without bands forwards
// to the one with them. A refusal by the solver returns early with the identity transform, while
// an unresolved search goes on, so that its best move is still described. The last step recomputes
// the datums through afterFit and withdraws the move if one of them lies beyond its room, whatever
// the solver's status was.
std::string_view datum_fit_status_text(DatumFitStatus status)
{
    switch (status) {
    case DatumFitStatus::Ok:
        return {};
    case DatumFitStatus::NoDatum:
        return "datum fit: the pattern has no datum feature";
    case DatumFitStatus::NoPoint:
        return "datum fit: no feature of the pattern takes part";
    case DatumFitStatus::Infeasible:
        return "datum fit: the datum features cannot all fit their simulators at once";
    case DatumFitStatus::DatumRowsInError:
        return "datum fit: the datum rows are in error";
    case DatumFitStatus::DuplicateDatum:
        return "datum fit: a datum is given on two rows";
    case DatumFitStatus::TurnFree:
        return "datum fit: a slot or tab alone leaves the turn free";
    case DatumFitStatus::TooManyDatums:
        return "datum fit: more datum features than the datum fit takes";
    case DatumFitStatus::NotHeld:
        return "datum fit: the datum features cannot all be held within their mobility by the "
               "move found";
    case DatumFitStatus::OutOfRange:
        return "datum fit: coordinates or ratios beyond 1e100";
    case DatumFitStatus::Unresolved:
        return "datum fit: the search ended undecided";
    }
    return {};
}

namespace {

// Works in diameters, twice the distance, to match allowed. A cylinder left at (0.03, 0.04) from
// its basic location has offset 2 * 0.05 = 0.1; with r = 0.1 allowed is 0.2 and used is 50.
DatumAfterFit afterFit(const DatumConstraint &d, const FitTransform &transform)
{
    DatumAfterFit after;
    double px = 0, py = 0;
    transform.apply(d.mx, d.my, px, py);
    after.dx = px - d.bx;
    after.dy = py - d.by;
    // For a width only the part along its normal counts, so sliding along its length costs
    // nothing. The engaged length below is added undoubled because twice half the length is the
    // length itself.
    after.offset = d.kind == DatumKind::Cylinder ? 2 * std::hypot(after.dx, after.dy)
                                                 : 2 * std::fabs(d.nx * after.dx + d.ny * after.dy);
    // Both ends of a width's engaged centre line: the farther one counts.
    if (d.kind == DatumKind::Width && d.engagedLength > 0)
        after.offset += d.engagedLength * std::fabs(std::sin(d.phi + transform.rotation));
    // A negative r gives allowed 0, and used then stays empty instead of dividing by zero.
    after.allowed = 2 * std::max(d.r, 0.0);
    if (after.allowed > 0)
        after.used = 100 * after.offset / after.allowed;
    // The tolerance lets a datum resting just inside its limit count as binding. With allowed 0
    // the limit is below zero, so a datum without mobility is binding even at offset 0.
    after.binding = after.offset >= after.allowed - 4 * DatumFitSlack;
    return after;
}

} // namespace

DatumFitResult datum_fit(std::span<const FitPoint> points, std::span<const DatumConstraint> datums,
                         bool rotate)
{
    return datum_fit(points, {}, datums, rotate);
}

DatumFitResult datum_fit(std::span<const FitPoint> points, std::span<const FitBand> bands,
                         std::span<const DatumConstraint> datums, bool rotate)
{
    DatumFitResult result;
    if (datums.empty()) {
        result.status = DatumFitStatus::NoDatum;
        return result;
    }
    std::vector<FitHold> holds;
    holds.reserve(datums.size());
    // The values are positional and must follow FitHold's field order. A negative r is clamped
    // before the slack is added, so each hold keeps some room. A width passes half its engaged
    // length, the reach from its centre to either end.
    for (const DatumConstraint &d : datums)
        holds.push_back({d.kind == DatumKind::Cylinder ? FitHoldKind::Disc : FitHoldKind::Band,
                         d.bx, d.by, d.mx, d.my, std::max(d.r, 0.0) + DatumFitSlack, d.nx, d.ny,
                         d.kind == DatumKind::Width ? d.engagedLength / 2 : 0, d.phi});
    const FitSolveResult solved = solve_fit(points, bands, holds, rotate);
    // Copied before the switch so that refused fits report their effort too.
    result.evaluations = solved.evaluations;
    switch (solved.status) {
    case FitSolveStatus::OutOfRange:
        result.status = DatumFitStatus::OutOfRange;
        return result;
    case FitSolveStatus::NoPoint:
        result.status = DatumFitStatus::NoPoint;
        return result;
    case FitSolveStatus::Infeasible:
        result.status = DatumFitStatus::Infeasible;
        return result;
    case FitSolveStatus::Unresolved:
        result.status = DatumFitStatus::Unresolved;
        break;
    case FitSolveStatus::Ok:
        break;
    }
    if (!solved.found)
        return result;

    result.transform = solved.transform;
    // worstPoint indexes the caller's span, so skipped points still count. The negated test also
    // skips a NaN zone. Equal ratios keep the earlier point, and the test for a negative
    // worstPoint lets a first ratio of 0 register.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const FitPoint &p = points[i];
        if (!(p.allowed > 0))
            continue;
        double px = 0, py = 0;
        result.transform.apply(p.mx, p.my, px, py);
        const double ratio = 2 * std::hypot(px - p.bx, py - p.by) / p.allowed;
        if (result.worstPoint < 0 || ratio > result.worstRatio) {
            result.worstRatio = ratio;
            result.worstPoint = static_cast<int>(i);
        }
    }
    // This maximum includes the bands, which the loop above did not see; if it is larger, no point
    // index can describe it.
    const double all = worst_ratio(points, bands, result.transform);
    if (all > result.worstRatio) {
        result.worstRatio = all;
        result.worstPoint = -1;
    }
    // The clamp keeps rounding from putting the bound above the ratio reached. A gap wider than
    // the tolerance then marks the fit Unresolved, even if the solver reported Ok.
    result.lowerBound = std::min(solved.lowerBound, result.worstRatio);
    if (result.worstRatio - result.lowerBound > 1e-9 + solved.tolerance)
        result.status = DatumFitStatus::Unresolved;
    // Every datum within its mobility, to 1e-9 (and the rounding of the move), whatever the
    // search did: else no move is claimed.
    bool held = true;
    for (const DatumConstraint &d : datums) {
        result.datums.push_back(afterFit(d, result.transform));
        // The same room as the hold given to the solver. It is a radius, so the offset is halved
        // for the comparison. The rounding allowance grows with the coordinates: at 1000 it is
        // 1e-10.
        const double room = std::max(d.r, 0.0) + DatumFitSlack;
        const double scale = std::max({1.0, std::fabs(d.mx), std::fabs(d.my), std::fabs(d.bx),
                                       std::fabs(d.by), d.engagedLength});
        held = held && result.datums.back().offset / 2 <= room + 1e-13 * scale;
    }
    if (!held) {
        result.status = DatumFitStatus::NotHeld;
        result.transform = {};
        result.datums.clear();
    }
    return result;
}

} // namespace holvane::pattern
