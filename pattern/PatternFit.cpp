// SPDX-License-Identifier: MIT
#include "pattern/PatternFit.h"

#include <algorithm>
#include <cmath>
#include <utility>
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

std::string numberText(std::span<const std::int64_t> numbers, std::size_t index)
{
    return std::to_string(index < numbers.size() ? numbers[index]
                                                 : static_cast<std::int64_t>(index) + 1);
}

PatternFit notMade(PatternFit fit, DatumFitStatus status, std::string message)
{
    fit.datumStatus = status;
    fit.datumMessage = std::move(message);
    fit.result.ok = false;
    return fit;
}

// What the datum rows themselves forbid, before any fit: a datum row in error (the drawing
// names that datum, and a fit without it would let the pattern move more than it may), too many
// of them, a letter given twice, a slot or tab alone that leaves the turn free.
std::optional<PatternFit> datumRowsFault(std::span<const RowResult *const> rows,
                                         std::span<const std::int64_t> numbers,
                                         const PatternFit &fit)
{
    std::vector<std::size_t> good, bad;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->is_datum())
            (rows[i]->error() ? bad : good).push_back(i);
    const auto name = [&](std::size_t i) -> const std::string & {
        return rows[i]->datum->datum;
    };
    if (!bad.empty()) {
        std::string message =
            bad.size() == 1 ? "datum fit: the datum row " : "datum fit: the datum rows ";
        for (std::size_t k = 0; k < bad.size(); ++k) {
            if (k > 0)
                message += ", ";
            message += name(bad[k]);
        }
        message += bad.size() == 1 ? " is in error: " : " are in error: ";
        message += rows[bad.front()]->message;
        return notMade(fit, DatumFitStatus::DatumRowsInError, std::move(message));
    }
    if (good.size() > MostDatumFeatures)
        return notMade(fit, DatumFitStatus::TooManyDatums,
                       "datum fit: " + std::to_string(good.size()) +
                           " datum features in one pattern, more than the " +
                           std::to_string(MostDatumFeatures) + " the datum fit takes");
    // A letter twice: sorted by letter (and row), the first pair of equal letters.
    std::vector<std::size_t> byName = good;
    std::stable_sort(byName.begin(), byName.end(),
                     [&](std::size_t a, std::size_t b) { return name(a) < name(b); });
    std::optional<std::pair<std::size_t, std::size_t>> twice;
    for (std::size_t k = 1; k < byName.size(); ++k)
        if (name(byName[k]) == name(byName[k - 1]) && (!twice || byName[k - 1] < twice->first))
            twice = std::pair{byName[k - 1], byName[k]};
    if (twice)
        return notMade(fit, DatumFitStatus::DuplicateDatum,
                       "datum fit: datum " + name(twice->first) + " is given on rows " +
                           numberText(numbers, twice->first) + " and " +
                           numberText(numbers, twice->second));
    // The turn is held by datum features at two or more basic locations, or by a width's
    // engaged length; a hole or pin alone leaves it free, as the drawing does (A | B(M)), but
    // a slot or tab alone would let the pattern spin about its centre plane.
    bool twoPlaces = false, engaged = false;
    std::optional<std::size_t> width;
    for (std::size_t i : good) {
        const DatumRow &d = *rows[i]->datum;
        const DatumRow &first = *rows[good.front()]->datum;
        twoPlaces = twoPlaces || d.x != first.x || d.y != first.y;
        engaged = engaged || (is_width(d.feature) && d.engagedLength > 0);
        if (is_width(d.feature) && !width)
            width = i;
    }
    if (!twoPlaces && !engaged && width) {
        const DatumRow &d = *rows[*width]->datum;
        return notMade(fit, DatumFitStatus::TurnFree,
                       std::string("datum fit: ") +
                           (d.feature == DatumFeature::Slot ? "slot " : "tab ") + d.datum +
                           " alone leaves the turn free: give its engaged_length or a second "
                           "datum feature");
    }
    return std::nullopt;
}

// The datum fit of one pattern: its controlled rows against tolerance + bonus, under its datum
// rows (none of them in error).
PatternFit fitDatums(std::span<const RowResult *const> rows, std::span<const std::int64_t> numbers)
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
    if (std::optional<PatternFit> fault = datumRowsFault(rows, numbers, fit))
        return std::move(*fault);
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

std::string_view PatternFit::failure() const
{
    if (result.ok)
        return {};
    if (mode == FitMode::Datum)
        return datumMessage.empty() ? datum_fit_status_text(datumStatus)
                                    : std::string_view(datumMessage);
    return "fit: coordinates or ratios beyond 1e100";
}

PatternFit fit_pattern(std::span<const RowResult *const> rows, FitMode mode,
                       std::optional<double> defaultMaxShift, std::span<const std::int64_t> numbers)
{
    if (mode == FitMode::Datum)
        return fitDatums(rows, numbers);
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
        fitted.message = fit.failure();
        return fitted;
    }
    double px = row.mx, py = row.my;
    if (fit.fitted())
        fit.result.transform.apply(row.mx, row.my, px, py);
    fitted.valid = true;
    fitted.dx = px - row.x;
    fitted.dy = py - row.y;
    if (row.is_datum()) {
        fitted.position =
            datum_offset(*row.datum, fitted.dx, fitted.dy, fit.result.transform.rotation);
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
