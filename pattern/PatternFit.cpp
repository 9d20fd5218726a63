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

bool standardFrame(const AxisFrame &frame)
{
    return frame.n.x == 0 && frame.n.y == 0 && frame.n.z > 0;
}

bool sameAxis(const AxisFrame &a, const AxisFrame &b)
{
    return a.n.x == b.n.x && a.n.y == b.n.y && a.n.z == b.n.z;
}

// (a, b) in the frame from, as coordinates in the frame to (both square to nearly the same
// axis): exactly (a, b) where the axes are the same.
void convert(const AxisFrame &from, const AxisFrame &to, double a, double b, double &ta, double &tb)
{
    if (sameAxis(from, to)) {
        ta = a;
        tb = b;
        return;
    }
    const Vec3 d{a * from.u.x + b * from.v.x, a * from.u.y + b * from.v.y,
                 a * from.u.z + b * from.v.z};
    ta = dot(d, to.u);
    tb = dot(d, to.v);
}

// The pattern's frame (its first row taking part's) and whether its rows' axes are parallel.
void patternAxis(std::span<const RowResult *const> rows, FitMode mode, PatternFit &fit)
{
    bool first = true;
    for (const RowResult *row : rows) {
        if (!takes_part(*row, mode))
            continue;
        if (first) {
            fit.frame = row->axis.frame;
            first = false;
        } else if (angle_between_lines(row->axis.frame.n, fit.frame.n) > MostAxisAngle) {
            fit.parallel = false;
        }
    }
}

// A row's points (a slot's or tab's bands) in the pattern's frame, one per level judged.
void addRow(const RowResult &row, const AxisFrame &frame, double allowed,
            std::vector<FitPoint> &points, std::vector<FitBand> &bands)
{
    const RowEnds ends = row_ends(row, frame);
    if (is_width(row.feature)) {
        double nu = 0, nv = 0;
        convert(row.axis.frame, frame, row.nx, row.ny, nu, nv);
        const double length = std::hypot(nu, nv);
        for (int k = 0; k < ends.count; ++k) {
            const auto i = static_cast<std::size_t>(k);
            bands.push_back({ends.bu[i], ends.bv[i], ends.mu[i], ends.mv[i], nu / length,
                             nv / length, allowed});
        }
        return;
    }
    for (int k = 0; k < ends.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        points.push_back({ends.bu[i], ends.bv[i], ends.mu[i], ends.mv[i], allowed});
    }
}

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
    patternAxis(rows, FitMode::Datum, fit);
    std::vector<FitPoint> points;
    std::vector<FitBand> bands;
    std::vector<DatumConstraint> datums;
    for (const RowResult *row : rows) {
        if (takes_part(*row, FitMode::Datum)) {
            addRow(*row, fit.frame, row->allowed, points, bands);
            ++fit.participants;
        } else if (row->is_datum() && !row->error()) {
            datums.push_back(datum_constraint(*row->datum));
        }
    }
    if (std::optional<PatternFit> fault = datumRowsFault(rows, numbers, fit))
        return std::move(*fault);
    if (!fit.parallel) {
        fit.result.ok = false;
        return fit;
    }
    const DatumFitResult result = datum_fit(points, bands, datums, true);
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
    if (!parallel)
        return "fit: a fit needs parallel axes";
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
    patternAxis(rows, mode, fit);
    if (!fit.parallel) {
        fit.result.ok = false;
        return fit;
    }
    std::vector<FitPoint> points;
    std::vector<FitBand> bands;
    points.reserve(rows.size());
    for (const RowResult *row : rows)
        if (takes_part(*row)) {
            addRow(*row, fit.frame, row->fitAllowed(), points, bands);
            ++fit.participants;
        }
    fit.result = best_fit(points, bands, mode, fit.maxShift.value_or(NoShiftLimit));
    return fit;
}

RowEnds row_ends(const RowResult &row, const AxisFrame &frame)
{
    RowEnds ends;
    if (!row.axis.given && standardFrame(frame)) {
        ends.bu[0] = row.x;
        ends.bv[0] = row.y;
        ends.mu[0] = row.mx;
        ends.mv[0] = row.my;
        return ends;
    }
    // E(s) = M + ((B + s n - M) . n / (m . n)) m, the measured axis at level s (Axis.h).
    const RowAxis &axis = row.axis;
    const Vec3 &n = axis.frame.n, &m = axis.m;
    const Vec3 measured{row.mx, row.my, axis.mz};
    const double mn = dot(m, n);
    ends.count = axis.twoEnds ? 2 : 1;
    for (int k = 0; k < ends.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double s = k == 0 ? 0 : axis.endLevel;
        const Vec3 basic{row.x + s * n.x, row.y + s * n.y, axis.z + s * n.z};
        const double f =
            dot({basic.x - measured.x, basic.y - measured.y, basic.z - measured.z}, n) / mn;
        const Vec3 at{measured.x + f * m.x, measured.y + f * m.y, measured.z + f * m.z};
        ends.bu[i] = frame.along_u(basic);
        ends.bv[i] = frame.along_v(basic);
        ends.mu[i] = frame.along_u(at);
        ends.mv[i] = frame.along_v(at);
    }
    return ends;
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
    fitted.valid = true;
    if (row.is_datum()) {
        double px = row.mx, py = row.my;
        if (fit.fitted())
            fit.result.transform.apply(row.mx, row.my, px, py);
        fitted.dx = px - row.x;
        fitted.dy = py - row.y;
        fitted.position =
            datum_offset(*row.datum, fitted.dx, fitted.dy, fit.result.transform.rotation);
        fitted.allowed = 2 * std::max(row.datum->r, 0.0);
        setUsed(fitted);
        fitted.verdict = row.verdict;
        return fitted;
    }
    // Each level judged, moved by the fit, in the row's own frame; the larger position decides
    // (the start on a tie).
    // Without a fit the row's own frame (the pattern's is that of a fit).
    const AxisFrame &frame = fit.fitted() ? fit.frame : row.axis.frame;
    const RowEnds ends = row_ends(row, frame);
    for (int k = 0; k < ends.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        double px = ends.mu[i], py = ends.mv[i];
        if (fit.fitted())
            fit.result.transform.apply(ends.mu[i], ends.mv[i], px, py);
        double dx = 0, dy = 0;
        convert(frame, row.axis.frame, px - ends.bu[i], py - ends.bv[i], dx, dy);
        const double position = row.position_of(dx, dy); // no underflow of the squares
        if (k == 0) {
            fitted.positionStart = position;
        } else {
            fitted.positionEnd = position;
            fitted.endDecides = position > fitted.positionStart;
        }
        if (k == 0 || fitted.endDecides) {
            fitted.dx = dx;
            fitted.dy = dy;
            fitted.position = position;
        }
    }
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
