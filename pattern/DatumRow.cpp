// SPDX-License-Identifier: MIT
#include "pattern/DatumRow.h"

#include "pattern/CellNumber.h"
#include "pattern/Row.h"
#include "pattern/Words.h"
#include "text/FixedFormat.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace holvane::pattern {

namespace {

// Turns the text cells of a datum feature into a checked row with its deviation, mobility and
// verdict, and turns such a row into the constraint the datum fit takes. evaluate_datum_row first
// runs DatumReader, which writes straight into the row; the first bad cell leaves an error there
// and nothing further is computed. After a good reading datum_offset gives the position, and half
// the departure of the size from boundaryOf becomes the mobility radius. Those later steps
// dereference optional sizes without testing them, relying on what the reader has already demanded
// for MMB and LMB.
constexpr double Pi = 3.14159265358979323846;

std::string_view modifierText(DatumModifier modifier)
{
    return modifier == DatumModifier::Mmb ? "MMB" : modifier == DatumModifier::Lmb ? "LMB" : "RMB";
}

std::string_view featureText(DatumFeature feature)
{
    switch (feature) {
    case DatumFeature::Hole:
        return "hole";
    case DatumFeature::Pin:
        return "pin";
    case DatumFeature::Slot:
        return "slot";
    case DatumFeature::Tab:
        return "tab";
    }
    return {};
}

// Reads the row cell by cell in the table's column order; the first bad cell ends the reading.
class DatumReader
{
public:
    DatumReader(const DatumCells &cells, DatumRow &row)
        : m_cells(cells)
        , m_row(row)
    {}

    // Returns false so that a caller can record the error and stop in one statement.
    // evaluate_datum_row uses it as well, after the reading, for results that overflow.
    bool fail(std::string_view column, std::string_view why)
    {
        m_row.verdict = DatumVerdict::Error;
        m_row.errorColumn.assign(column);
        m_row.message.assign(column);
        m_row.message.append(": ");
        m_row.message.append(why);
        return false;
    }

    // An optional empty cell passes, so callers must test ok() before they use the value. The
    // range test is negated so that NaN fails it too.
    bool check(std::string_view column, bool allowEmpty, const CellNumber &reading)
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
    bool size(std::string_view column, const CellNumber &reading)
    {
        if (reading.ok() && reading.value < 0)
            return fail(column, "negative");
        return true;
    }

    bool number(std::string_view column, std::string_view cell, bool allowEmpty, CellNumber &out)
    {
        out = read_number(cell, m_cells.decimalComma);
        return check(column, allowEmpty, out);
    }

    bool read()
    {
        m_row.datum.assign(trimmed_word(m_cells.datum));

        const std::string_view feature = trimmed_word(m_cells.feature);
        if (feature.empty() || is_word(feature, "hole"))
            m_row.feature = DatumFeature::Hole;
        else if (is_word(feature, "pin"))
            m_row.feature = DatumFeature::Pin;
        else if (is_word(feature, "slot"))
            m_row.feature = DatumFeature::Slot;
        else if (is_word(feature, "tab"))
            m_row.feature = DatumFeature::Tab;
        else
            return fail("feature", "not hole, pin, slot or tab");

        // A blank cell means RMB, just as a blank feature means a hole.
        const std::string_view modifier = trimmed_word(m_cells.modifier);
        if (modifier.empty() || is_word(modifier, "rmb") || is_word(modifier, "s") ||
            is_word(modifier, "rfs"))
            m_row.modifier = DatumModifier::Rmb;
        else if (is_word(modifier, "mmb") || is_word(modifier, "m") || is_word(modifier, "mmc"))
            m_row.modifier = DatumModifier::Mmb;
        else if (is_word(modifier, "lmb") || is_word(modifier, "l") || is_word(modifier, "lmc"))
            m_row.modifier = DatumModifier::Lmb;
        else
            return fail("modifier", "not MMB, LMB or RMB");
        // MMB and LMB derive the mobility from the actual size, so they cannot do without it. At
        // RMB the size is optional and serves only the check against the limits.
        const bool needsSize = m_row.modifier != DatumModifier::Rmb;

        // One cell may hold both limits, for example a maximum of 10.1 with a minimum of 9.9. The
        // minimum then goes through the same range and sign checks, and its errors name size_max,
        // where it was written.
        const SizeMaxReading sizeMax = read_size_max(m_cells.sizeMax, m_cells.decimalComma);
        if (!check("size_max", true, sizeMax.max) || !size("size_max", sizeMax.max))
            return false;
        if (sizeMax.notationMin) {
            const CellNumber min{NumberStatus::Ok, *sizeMax.notationMin};
            if (!check("size_max", true, min))
                return false;
            if (min.value < 0)
                return fail("size_max", "its minimum is negative");
        }
        if (sizeMax.max.ok())
            m_row.sizeMax = sizeMax.max.value;
        CellNumber value;
        if (sizeMax.notationMin) {
            // The minimum may come from one place only. Any text in size_min is refused here, even
            // if it is not a number.
            if (!read_number(m_cells.sizeMin, m_cells.decimalComma).empty())
                return fail("size_min",
                            "must be empty when size_max holds the plus/minus notation");
            m_row.sizeMin = sizeMax.notationMin;
        } else {
            if (!number("size_min", m_cells.sizeMin, true, value) || !size("size_min", value))
                return false;
            if (value.ok())
                m_row.sizeMin = value.value;
        }
        // Compared only when both limits are known; equal limits pass.
        if (m_row.sizeMin && m_row.sizeMax && *m_row.sizeMin > *m_row.sizeMax)
            return fail("size_min", "above size_max");

        if (!number("size", m_cells.size, true, value) || !size("size", value))
            return false;
        if (value.empty() && needsSize)
            return fail("size", needed());
        if (value.ok())
            m_row.size = value.value;

        if (!number("boundary", m_cells.boundary, true, value))
            return false;
        if (value.ok() && value.value < 0)
            return fail("boundary", "negative");
        if (value.ok())
            m_row.boundaryCell = value.value;
        // Without a boundary cell boundaryOf takes one of the limits, and which one depends on
        // feature and modifier. Both are demanded, so either can be dereferenced there.
        if (needsSize && !m_row.boundaryCell) {
            if (!m_row.sizeMax)
                return fail("size_max", needed() + " when boundary is empty");
            if (!m_row.sizeMin)
                return fail("size_min", needed() + " when boundary is empty");
        }

        // The order of the list decides which bad coordinate is reported first. All four are
        // required, so the value is stored without a further test.
        for (auto [column, cell, out] :
             {std::tuple{"x", m_cells.x, &m_row.x}, std::tuple{"y", m_cells.y, &m_row.y},
              std::tuple{"mx", m_cells.mx, &m_row.mx}, std::tuple{"my", m_cells.my, &m_row.my}}) {
            if (!number(column, cell, false, value))
                return false;
            *out = value.value;
        }

        // A hole's or pin's direction cell is not read at all. Reading the cell directly, rather
        // than through number(), allows an empty one its own message. The normal is the direction
        // turned by 90 degrees: direction 0 gives (0, 1) and direction 90 gives (-1, 0).
        if (is_width(m_row.feature)) {
            value = read_number(m_cells.direction, m_cells.decimalComma);
            if (value.empty())
                return fail("direction", "empty, but a " + std::string(featureText(m_row.feature)) +
                                             " needs the direction of its length");
            if (!check("direction", false, value))
                return false;
            m_row.direction = value.value;
            const double a = value.value * Pi / 180;
            m_row.nx = -std::sin(a);
            m_row.ny = std::cos(a);
        }

        // The cell is checked as a number before the feature is considered, so unreadable text on
        // a hole is reported as such. An engaged length of 0 is accepted and adds no tilt term in
        // datum_offset.
        if (!number("engaged_length", m_cells.engagedLength, true, value))
            return false;
        if (value.ok()) {
            if (!is_width(m_row.feature))
                return fail("engaged_length", "only a slot or tab has an engaged length");
            if (value.value < 0)
                return fail("engaged_length", "negative");
            m_row.engagedLength = value.value;
        }
        if (!number("mdirection", m_cells.mdirection, true, value))
            return false;
        if (value.ok()) {
            if (!is_width(m_row.feature))
                return fail("mdirection", "only a slot or tab has a measured direction");
            m_row.mdirection = value.value;
            // The turn from the basic direction to the measured one, the shorter way (a
            // width's direction is a line: 180 degrees apart is the same).
            const double turn = std::remainder(value.value - m_row.direction, 180.0);
            // With a basic direction of 10 and a measured one of 185 the difference of 175 becomes
            // -5 degrees, so phi is about -0.087.
            m_row.phi = turn * Pi / 180;
        }
        return true;
    }

private:
    std::string needed() const { return "needed for " + std::string(modifierText(m_row.modifier)); }

    // Both members are references, so the cells and the row must outlive the reader.
    const DatumCells &m_cells;
    DatumRow &m_row;
};

// The simulator's size: the boundary cell, else the MMC (MMB) or LMC (LMB) size of the limits.
double boundaryOf(const DatumRow &row)
{
    if (row.boundaryCell)
        return *row.boundaryCell;
    // The comparison picks the smaller limit for an internal feature at MMB and an external one at
    // LMB, and the larger limit otherwise. A hole of 9.9 to 10.1 has boundary 9.9 at MMB and 10.1
    // at LMB.
    const bool smallest = (row.modifier == DatumModifier::Mmb) == is_internal(row.feature);
    return smallest ? *row.sizeMin : *row.sizeMax;
}

} // namespace

bool is_width(DatumFeature feature)
{
    return feature == DatumFeature::Slot || feature == DatumFeature::Tab;
}

bool is_internal(DatumFeature feature)
{
    return feature == DatumFeature::Hole || feature == DatumFeature::Slot;
}

std::string_view datum_verdict_text(DatumVerdict verdict)
{
    switch (verdict) {
    case DatumVerdict::Datum:
        return "DATUM";
    case DatumVerdict::Fail:
        return "FAIL";
    case DatumVerdict::Size:
        return "SIZE";
    case DatumVerdict::Error:
        return "ERROR";
    }
    return {};
}

bool is_datum_row(std::string_view datumCell)
{
    return !trimmed_word(datumCell).empty();
}

// Uses the same measure as afterFit in the datum fit, so positions before and after a fit compare
// directly. A slot with normal (0, 1) that is off by (0.5, 0.02) gives 0.04; an engaged length of
// 20 at phi 0.001 adds about 0.02.
double datum_offset(const DatumRow &row, double dx, double dy, double rotation)
{
    if (!is_width(row.feature))
        return 2 * std::hypot(dx, dy);
    const double across = 2 * std::fabs(row.nx * dx + row.ny * dy);
    return row.engagedLength > 0
               ? across + row.engagedLength * std::fabs(std::sin(row.phi + rotation))
               : across;
}

// The values are positional and must follow the field order of DatumConstraint.
DatumConstraint datum_constraint(const DatumRow &row)
{
    return {is_width(row.feature) ? DatumKind::Width : DatumKind::Cylinder,
            row.x,
            row.y,
            row.mx,
            row.my,
            row.fit_mobility(),
            row.nx,
            row.ny,
            row.engagedLength,
            row.phi};
}

DatumRow evaluate_datum_row(const DatumCells &cells)
{
    DatumRow row;
    // The reader is kept after the reading because its fail() also reports the overflows found
    // below.
    DatumReader reader(cells, row);
    if (!reader.read())
        return row;

    row.dx = row.mx - row.x;
    row.dy = row.my - row.y;
    row.position = datum_offset(row, row.dx, row.dy);
    if (!std::isfinite(row.position)) {
        reader.fail("mx", "deviation beyond the range of numbers");
        return row;
    }
    if (row.modifier != DatumModifier::Rmb) {
        row.boundary = boundaryOf(row);
        // MMB: an internal feature's size above its boundary, an external one's below; LMB the
        // other way round.
        const double departure = *row.size - row.boundary;
        // Orients the departure so that a positive r means room to move. At MMB a hole of 10.0
        // with boundary 9.9 and a pin of 10.0 with boundary 10.1 both get r = 0.05.
        const bool above = (row.modifier == DatumModifier::Mmb) == is_internal(row.feature);
        row.r = (above ? departure : -departure) / 2;
        if (!std::isfinite(row.r)) {
            reader.fail("size", "beyond the range of numbers");
            return row;
        }
    }
    row.allowed = std::max(2 * row.r, 0.0);
    if (row.allowed > 0) {
        const double used = 100 * row.position / row.allowed;
        // A very small allowed can push the percentage beyond the range of numbers; used is then
        // left empty.
        if (std::isfinite(used))
            row.used = used;
    }

    // Needs the size and both limits; if one is missing the row is not judged on size.
    if (row.size && row.sizeMin && row.sizeMax)
        row.sizeOut = *row.size < *row.sizeMin - Slack || *row.size > *row.sizeMax + Slack;
    // Being out of the size limits outranks not fitting the simulator, so a row with both faults
    // reads SIZE. A shortfall within DatumFitSlack does not fail. The message doubles r back into
    // a size difference: r = -0.05 is reported as 0.1000.
    if (row.sizeOut) {
        row.verdict = DatumVerdict::Size;
    } else if (row.r < -DatumFitSlack) {
        row.verdict = DatumVerdict::Fail;
        row.message = "does not fit its simulator: the size is ";
        append_fixed(row.message, -2 * row.r, 4, cells.decimalComma);
        row.message += row.modifier == DatumModifier::Mmb ? " beyond its MMB " : " beyond its LMB ";
        append_fixed(row.message, row.boundary, 4, cells.decimalComma);
        row.message += " (the part would not go on the gauge)";
    } else {
        // The position does not enter the verdict: a datum far from its basic location still reads
        // DATUM.
        row.verdict = DatumVerdict::Datum;
    }
    return row;
}

} // namespace holvane::pattern
