// SPDX-License-Identifier: MIT
#include "pattern/PatternFit.h"

#include <cmath>
#include <vector>

namespace holvane::pattern {

bool takes_part(const RowResult &row)
{
    return !row.error() && row.fitAllowed() > 0;
}

std::optional<double> pattern_max_shift(std::span<const RowResult *const> rows,
                                        std::optional<double> fallback)
{
    for (const RowResult *row : rows)
        if (row->maxShift)
            return row->maxShift;
    return fallback;
}

PatternFit fit_pattern(std::span<const RowResult *const> rows, FitMode mode,
                       std::optional<double> defaultMaxShift)
{
    PatternFit fit;
    fit.mode = mode;
    if (mode == FitMode::None)
        return fit;
    fit.maxShift = pattern_max_shift(rows, defaultMaxShift);
    std::vector<FitPoint> points;
    points.reserve(rows.size());
    for (const RowResult *row : rows)
        if (takes_part(*row))
            points.push_back({row->x, row->y, row->mx, row->my, row->fitAllowed()});
    fit.participants = static_cast<int>(points.size());
    fit.result = best_fit(points, mode, fit.maxShift.value_or(NoShiftLimit));
    return fit;
}

FittedRow fitted_row(const RowResult &row, const PatternFit &fit)
{
    FittedRow fitted;
    if (row.error())
        return fitted;
    if (!fit.result.ok) {
        fitted.message = "fit: coordinates or ratios beyond 1e100";
        return fitted;
    }
    double px = row.mx, py = row.my;
    if (fit.fitted())
        fit.result.transform.apply(row.mx, row.my, px, py);
    fitted.valid = true;
    fitted.dx = px - row.x;
    fitted.dy = py - row.y;
    fitted.position = 2 * std::sqrt(fitted.dx * fitted.dx + fitted.dy * fitted.dy);
    fitted.allowed = row.fitAllowed();
    if (fitted.allowed > 0) {
        const double used = 100 * fitted.position / fitted.allowed;
        if (std::isfinite(used))
            fitted.used = used;
    }
    fitted.verdict = row.sizeOut ? Verdict::Size : verdict_of(fitted.position, fitted.allowed);
    return fitted;
}

Verdict final_verdict(const RowResult &row, const FittedRow *fitted)
{
    if (fitted == nullptr || row.verdict == Verdict::Error || row.verdict == Verdict::Size)
        return row.verdict;
    if (row.ownFitTolerance)
        return worst(row.verdict, fitted->verdict);
    return fitted->verdict;
}

} // namespace holvane::pattern
