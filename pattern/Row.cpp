// SPDX-License-Identifier: MIT
#include "pattern/Row.h"

#include "pattern/CellNumber.h"
#include "pattern/Words.h"

#include <algorithm>
#include <cmath>

namespace holvane::pattern {

namespace {

// The words of the feature and modifier cells: one rule with the datum rows' (Words.h).
std::string_view trimmed(std::string_view text)
{
    return trimmed_word(text);
}

bool is(std::string_view text, std::string_view word)
{
    return is_word(text, word);
}

std::string_view modifierText(Modifier modifier)
{
    return modifier == Modifier::Mmc ? "MMC" : "LMC";
}

// Reads the row column by column in the table's order; the first bad column ends the reading.
class RowReader
{
public:
    RowReader(const RowCells &cells, const RowOptions &options, RowResult &row)
        : m_cells(cells)
        , m_options(options)
        , m_row(row)
    {}

    bool fail(Column column, std::string_view why)
    {
        m_row.verdict = Verdict::Error;
        m_row.errorColumn = column;
        m_row.message.assign(column_name(column));
        m_row.message.append(": ");
        m_row.message.append(why);
        return false;
    }

    // A numeric cell: Ok, or Empty when allowEmpty; anything else fails the row.
    bool number(Column column, bool allowEmpty, CellNumber &out)
    {
        out = read_number(m_cells[column], m_options.decimalComma);
        return check(column, allowEmpty, out);
    }

    bool check(Column column, bool allowEmpty, const CellNumber &reading)
    {
        if (reading.empty() && !allowEmpty)
            return fail(column, "empty, but a value is required");
        if (!reading.ok() && !reading.empty())
            return fail(column, number_status_text(reading.status));
        if (reading.ok() && !(std::fabs(reading.value) <= LargestCellValue))
            return fail(column, cell_range_text);
        return true;
    }

    // A size cell (size_max, size_min, size): a number, not below 0.
    bool size(Column column, const CellNumber &reading)
    {
        if (reading.ok() && reading.value < 0)
            return fail(column, "negative");
        return true;
    }

    bool read()
    {
        const std::string_view feature = trimmed(m_cells[Column::Feature]);
        if (feature.empty() || is(feature, "hole"))
            m_row.feature = Feature::Hole;
        else if (is(feature, "pin"))
            m_row.feature = Feature::Pin;
        else
            return fail(Column::Feature, "not hole or pin");

        const std::string_view modifier = trimmed(m_cells[Column::Modifier]);
        if (modifier.empty() || is(modifier, "rfs") || is(modifier, "s"))
            m_row.modifier = Modifier::Rfs;
        else if (is(modifier, "mmc") || is(modifier, "m"))
            m_row.modifier = Modifier::Mmc;
        else if (is(modifier, "lmc") || is(modifier, "l"))
            m_row.modifier = Modifier::Lmc;
        else
            return fail(Column::Modifier, "not RFS, MMC or LMC");
        const bool needsSize = m_row.modifier != Modifier::Rfs;

        CellNumber value;
        if (!number(Column::Tolerance, false, value))
            return false;
        if (value.value < 0)
            return fail(Column::Tolerance, "negative");
        m_row.tolerance = value.value;

        const SizeMaxReading sizeMax =
            read_size_max(m_cells[Column::SizeMax], m_options.decimalComma);
        if (!check(Column::SizeMax, true, sizeMax.max) || !size(Column::SizeMax, sizeMax.max))
            return false;
        if (sizeMax.notationMin) {
            const CellNumber min{NumberStatus::Ok, *sizeMax.notationMin};
            if (!check(Column::SizeMax, true, min))
                return false;
            if (min.value < 0)
                return fail(Column::SizeMax, "its minimum is negative");
        }
        if (sizeMax.max.empty() && needsSize)
            return fail(Column::SizeMax, needed());
        if (sizeMax.max.ok())
            m_row.sizeMax = sizeMax.max.value;

        if (sizeMax.notationMin) {
            if (!read_number(m_cells[Column::SizeMin], m_options.decimalComma).empty())
                return fail(Column::SizeMin,
                            "must be empty when size_max holds the plus/minus notation");
            m_row.sizeMin = sizeMax.notationMin;
        } else {
            if (!number(Column::SizeMin, true, value) || !size(Column::SizeMin, value))
                return false;
            if (value.empty() && needsSize)
                return fail(Column::SizeMin, needed());
            if (value.ok())
                m_row.sizeMin = value.value;
        }
        if (m_row.sizeMin && m_row.sizeMax && *m_row.sizeMin > *m_row.sizeMax)
            return fail(Column::SizeMin, "above size_max");

        if (!number(Column::Size, true, value) || !size(Column::Size, value))
            return false;
        if (value.empty() && needsSize)
            return fail(Column::Size, needed());
        if (value.ok())
            m_row.size = value.value;

        if (!number(Column::X, false, value))
            return false;
        m_row.x = value.value;
        if (!number(Column::Y, false, value))
            return false;
        m_row.y = value.value;
        if (!number(Column::Mx, false, value))
            return false;
        m_row.mx = value.value;
        if (!number(Column::My, false, value))
            return false;
        m_row.my = value.value;

        if (!number(Column::FitTolerance, true, value))
            return false;
        if (value.ok() && value.value < 0)
            return fail(Column::FitTolerance, "negative");
        m_row.ownFitTolerance = value.ok();
        m_row.fitTolerance = value.ok() ? value.value : m_row.tolerance;

        if (!number(Column::MaxShift, true, value))
            return false;
        if (value.ok() && value.value < 0)
            return fail(Column::MaxShift, "negative");
        if (value.ok())
            m_row.maxShift = value.value;
        return true;
    }

private:
    std::string needed() const { return "needed for " + std::string(modifierText(m_row.modifier)); }

    const RowCells &m_cells;
    const RowOptions &m_options;
    RowResult &m_row;
};

// The departure of the size from its MMC or LMC size; 0 for RFS.
double departureOf(const RowResult &row)
{
    if (row.modifier == Modifier::Rfs)
        return 0;
    const double max = *row.sizeMax, min = *row.sizeMin, size = *row.size;
    // MMC: a hole's size above its minimum, a pin's below its maximum; LMC the other way.
    return departs_from_min(row.feature, row.modifier) ? size - min : max - size;
}

} // namespace

bool departs_from_min(Feature feature, Modifier modifier)
{
    return (modifier == Modifier::Mmc) == (feature == Feature::Hole);
}

Verdict verdict_of(double position, double allowed)
{
    return !std::isfinite(position) || position > allowed + slack_for(allowed) ? Verdict::Fail
                                                                               : Verdict::Pass;
}

std::string_view verdict_text(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "PASS";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::Size:
        return "SIZE";
    case Verdict::Error:
        return "ERROR";
    case Verdict::Undecided:
        return "UNDECIDED";
    case Verdict::Datum:
        return "DATUM";
    }
    return {};
}

Verdict verdict_of(double position, double allowed, DecisionRule rule, double uncertainty)
{
    if (rule == DecisionRule::Simple)
        return verdict_of(position, allowed);
    switch (decide(position, allowed, uncertainty, rule)) {
    case Decision::Pass:
        return Verdict::Pass;
    case Decision::Undecided:
        return Verdict::Undecided;
    case Decision::Fail:
        return Verdict::Fail;
    }
    return Verdict::Fail;
}

namespace {

// A datum row: read and judged by DatumRow.h, its results copied into the row's.
RowResult evaluateDatum(const RowCells &cells, const RowOptions &options)
{
    DatumCells datumCells{cells[Column::Datum],
                          cells[Column::Feature],
                          cells[Column::Modifier],
                          cells[Column::SizeMax],
                          cells[Column::SizeMin],
                          cells[Column::Size],
                          cells[Column::Boundary],
                          cells[Column::X],
                          cells[Column::Y],
                          cells[Column::Mx],
                          cells[Column::My],
                          cells[Column::Direction],
                          cells[Column::EngagedLength],
                          cells[Column::MDirection],
                          options.decimalComma};
    auto datum = std::make_shared<DatumRow>(evaluate_datum_row(datumCells));
    RowResult row;
    row.rule = options.rule;
    row.message = datum->message;
    if (datum->error()) {
        row.verdict = Verdict::Error;
        row.errorColumn = column_from_header(datum->errorColumn).value_or(Column::Datum);
    } else {
        row.verdict = datum->verdict == DatumVerdict::Fail   ? Verdict::Fail
                      : datum->verdict == DatumVerdict::Size ? Verdict::Size
                                                             : Verdict::Datum;
    }
    row.sizeMax = datum->sizeMax;
    row.sizeMin = datum->sizeMin;
    row.size = datum->size;
    row.x = datum->x;
    row.y = datum->y;
    row.mx = datum->mx;
    row.my = datum->my;
    row.dx = datum->dx;
    row.dy = datum->dy;
    row.position = datum->position;
    row.allowed = datum->allowed;
    row.used = datum->used;
    row.sizeOut = datum->sizeOut;
    row.datum = std::move(datum);
    return row;
}

// The row's uncertainty cell (or the option's U); a bad cell makes the row an Error.
void readUncertainty(const RowCells &cells, const RowOptions &options, RowResult &row)
{
    if (cells[Column::Uncertainty].empty()) { // the usual case: no column, or no own value
        row.uncertainty = options.uncertainty;
        return;
    }
    const UncertaintyCell u =
        read_uncertainty(cells[Column::Uncertainty], options.decimalComma, options.uncertainty);
    if (u.ok) {
        row.uncertainty = u.value;
        return;
    }
    if (row.error())
        return;
    row.verdict = Verdict::Error;
    row.errorColumn = Column::Uncertainty;
    row.message = u.error;
}

} // namespace

namespace {

// A controlled feature (no datum cell).
RowResult evaluateControlled(const RowCells &cells, const RowOptions &options)
{
    RowResult row;
    row.rule = options.rule;
    RowReader reader(cells, options, row);
    if (!reader.read()) {
        // A pattern's maximum shift is its first max_shift value, whatever else is wrong with
        // the row that holds it.
        if (row.errorColumn != Column::MaxShift) {
            const CellNumber shift = read_number(cells[Column::MaxShift], options.decimalComma);
            if (shift.ok() && shift.value >= 0)
                row.maxShift = shift.value;
        }
        return row;
    }

    // Values near the ends of the double range can overflow on the way; such a row is an
    // error rather than an infinite result.
    row.dx = row.mx - row.x;
    row.dy = row.my - row.y;
    // hypot: the squares of deviations near a tiny tolerance would underflow to 0.
    row.position = 2 * std::hypot(row.dx, row.dy);
    if (!std::isfinite(row.position)) {
        reader.fail(Column::Mx, "deviation beyond the range of numbers");
        return row;
    }
    row.departure = departureOf(row);
    row.bonus = row.modifier == Modifier::Rfs
                    ? 0
                    : std::clamp(row.departure, 0.0, *row.sizeMax - *row.sizeMin);
    row.allowed = row.tolerance + row.bonus;
    if (!std::isfinite(row.bonus) || !std::isfinite(row.allowed) ||
        !std::isfinite(row.fitAllowed())) {
        reader.fail(Column::Size, "bonus beyond the range of numbers");
        return row;
    }
    if (row.allowed > 0) {
        const double used = 100 * row.position / row.allowed;
        if (std::isfinite(used))
            row.used = used;
    }

    if (row.size && row.sizeMin && row.sizeMax)
        row.sizeOut = *row.size < *row.sizeMin - Slack || *row.size > *row.sizeMax + Slack;
    row.verdict = row.sizeOut ? Verdict::Size : verdict_of(row.position, row.allowed);
    return row;
}

} // namespace

RowResult evaluate_row(const RowCells &cells, const RowOptions &options)
{
    if (is_datum_row(cells[Column::Datum])) {
        RowResult row = evaluateDatum(cells, options);
        readUncertainty(cells, options, row);
        return row;
    }
    RowResult row = evaluateControlled(cells, options);
    readUncertainty(cells, options, row);
    if (!row.error() && row.verdict != Verdict::Size && options.rule != DecisionRule::Simple)
        row.verdict = verdict_of(row.position, row.allowed, options.rule, row.uncertainty);
    return row;
}

} // namespace holvane::pattern
