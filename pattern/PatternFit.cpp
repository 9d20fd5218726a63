// SPDX-License-Identifier: MIT
#include "pattern/PatternFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace holvane::pattern {

bool takes_part(const RowResult &row, FitMode mode)
{
    if (row.error() || row.is_datum())
        return false;
    return (mode == FitMode::Datum ? row.allowed : row.fitAllowed()) > 0;
}

std::optional<double> pattern_max_shift(std::span<const RowResult *const> rows,
                                        std::optional<double> fallback)
{
    for (const RowResult *row : rows)
        if (row->maxShift)
            return row->maxShift;
    return fallback;
}

namespace {

// The datum fit of one pattern: its controlled rows against tolerance + bonus, under its datum
// rows that are no Error.
PatternFit fitDatums(std::span<const RowResult *const> rows)
{
    PatternFit fit;
    fit.mode = FitMode::Datum;
    std::vector<FitPoint> points;
    std::vector<DatumConstraint> datums;
    for (const RowResult *row : rows) {
        if (takes_part(*row, FitMode::Datum))
            points.push_back({row->x, row->y, row->mx, row->my, row->allowed});
        else if (row->is_datum() && !row->error())
            datums.push_back(datum_constraint(*row->datum));
    }
    fit.participants = static_cast<int>(points.size());
    const DatumFitResult result = datum_fit(points, datums, true);
    fit.datumStatus = result.status;
    fit.result.ok = result.ok();
    if (result.ok()) {
        fit.result.transform = result.transform;
        fit.result.worstRatio = result.worstRatio;
        fit.result.lowerBound = result.lowerBound;
    }
    fit.result.evaluations = result.evaluations;
    return fit;
}

void setUsed(FittedRow &fitted)
{
    if (fitted.allowed > 0) {
        const double used = 100 * fitted.position / fitted.allowed;
        if (std::isfinite(used))
            fitted.used = used;
    }
}

} // namespace

PatternFit fit_pattern(std::span<const RowResult *const> rows, FitMode mode,
                       std::optional<double> defaultMaxShift)
{
    if (mode == FitMode::Datum)
        return fitDatums(rows);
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
    const bool datumFit = fit.mode == FitMode::Datum;
    fitted.fitOnly = datumFit;
    if (row.error())
        return fitted;
    if (row.is_datum() && !datumFit) {
        fitted.verdict = row.verdict; // no part in this fit
        return fitted;
    }
    if (!fit.result.ok) {
        fitted.message = datumFit ? datum_fit_status_text(fit.datumStatus)
                                  : "fit: coordinates or ratios beyond 1e100";
        return fitted;
    }
    double px = row.mx, py = row.my;
    if (fit.fitted())
        fit.result.transform.apply(row.mx, row.my, px, py);
    fitted.valid = true;
    fitted.dx = px - row.x;
    fitted.dy = py - row.y;
    if (row.is_datum()) {
        fitted.position = datum_offset(*row.datum, fitted.dx, fitted.dy);
        fitted.allowed = 2 * std::max(row.datum->r, 0.0);
        setUsed(fitted);
        fitted.verdict = row.verdict;
        return fitted;
    }
    fitted.position = 2 * std::hypot(fitted.dx, fitted.dy); // no underflow of the squares
    fitted.allowed = datumFit ? row.allowed : row.fitAllowed();
    setUsed(fitted);
    fitted.verdict = row.sizeOut
                         ? Verdict::Size
                         : verdict_of(fitted.position, fitted.allowed, row.rule, row.uncertainty);
    return fitted;
}

VerdictBasis verdict_basis(const RowResult &row, const FittedRow *fitted)
{
    if (fitted == nullptr || row.verdict == Verdict::Error || row.verdict == Verdict::Size)
        return {true, false};
    if (row.is_datum() || (row.ownFitTolerance && !fitted->fitOnly))
        return {true, true};
    return {false, true};
}

Verdict final_verdict(const RowResult &row, const FittedRow *fitted)
{
    const VerdictBasis basis = verdict_basis(row, fitted);
    if (!basis.fitted)
        return row.verdict;
    return basis.measured ? worst(row.verdict, fitted->verdict) : fitted->verdict;
}

} // namespace holvane::pattern
