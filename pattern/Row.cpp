// SPDX-License-Identifier: MIT
#include "pattern/Row.h"

#include "pattern/CellNumber.h"
#include "pattern/Words.h"
#include "text/FixedFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace holvane::pattern {

namespace {

// Turns the text cells of one row into a judged result. A datum row goes to its own evaluation and
// has its values copied over; another row is read cell by cell until the first bad one, then gets
// its deviation, position, bonus, allowed and used values in that order, as each step builds on
// those before. The reader writes straight into the result, so a failed row keeps what was read up
// to then. The uncertainty comes last, and a decision rule other than Simple then judges a
// controlled row again unless its verdict is Error or Size.
constexpr double Pi = 3.14159265358979323846;

// The words of the feature and modifier cells: one rule with the datum rows' (Words.h).
std::string_view trimmed(std::string_view text)
{
    return trimmed_word(text);
}

bool is(std::string_view text, std::string_view word)
{
    return is_word(text, word);
}

// Rfs would come out as LMC here; needed() asks only after needsSize has ruled Rfs out.
std::string_view modifierText(Modifier modifier)
{
    return modifier == Modifier::Mmc ? "MMC" : "LMC";
}

// Reads the row column by column in the table's order; the first bad column ends the reading.
class RowReader
{
public:
    // Keeps references only, so the cells, the options and the row must outlive the reader.
    RowReader(const RowCells &cells, const RowOptions &options, RowResult &row)
        : m_cells(cells)
        , m_options(options)
        , m_row(row)
    {}

    // Returns false in every case, so that a check can mark the row and end the reading in one
    // return statement.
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

    // Takes a reading already made, so that the size_max cell, which can hold two numbers, goes
    // through the same tests as the rest. An allowed empty reading passes, so a caller with an
    // optional cell must ask ok() before it uses the value.
    bool check(Column column, bool allowEmpty, const CellNumber &reading)
    {
        if (reading.empty() && !allowEmpty)
            return fail(column, "empty, but a value is required");
        if (!reading.ok() && !reading.empty())
            return fail(column, number_status_text(reading.status));
        // The negated comparison also refuses a NaN, which compares false with everything.
        if (reading.ok() && !(std::fabs(reading.value) <= LargestCellValue))
            return fail(column, cell_range_text);
        return true;
    }

    // A size cell (size_max, size_min, size): a number, not below 0.
    bool size(Column column, const CellNumber &reading)
    {
        // An empty reading passes; whether the cell may be empty is settled elsewhere.
        if (reading.ok() && reading.value < 0)
            return fail(column, "negative");
        return true;
    }

    // The order matters beyond the choice of message: the modifier says whether the sizes are
    // required, the tolerance stands in for an empty fit_tolerance, and the feature says whether a
    // direction is needed.
    bool read()
    {
        const std::string_view feature = trimmed(m_cells[Column::Feature]);
        if (feature.empty() || is(feature, "hole"))
            m_row.feature = Feature::Hole;
        else if (is(feature, "pin"))
            m_row.feature = Feature::Pin;
        else if (is(feature, "slot"))
            m_row.feature = Feature::Slot;
        else if (is(feature, "tab"))
            m_row.feature = Feature::Tab;
        else
            return fail(Column::Feature, "not hole, pin, slot or tab");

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

        // The cell holds either a plain maximum or a plus/minus notation that gives both limits;
        // notationMin is set for the notation alone.
        const SizeMaxReading sizeMax =
            read_size_max(m_cells[Column::SizeMax], m_options.decimalComma);
        if (!check(Column::SizeMax, true, sizeMax.max) || !size(Column::SizeMax, sizeMax.max))
            return false;
        if (sizeMax.notationMin) {
            // The minimum of a notation is worked out rather than typed, so it gets its own range
            // and sign tests: a nominal of 5 with plus/minus 6 has the minimum -1 and fails. The
            // error names size_max, the cell the text stands in.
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
            // With the notation, a size_min that is not empty fails, even where it is unreadable
            // or equal to the notation's minimum.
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
        // The bonus is later clamped between 0 and sizeMax - sizeMin, and std::clamp is undefined
        // when its upper limit is below its lower one. Equal limits pass and leave no bonus.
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
        // Remembers whether the value is the row's own. With a tolerance of 0.2 and an empty cell
        // the fit tolerance is also 0.2, but the row is not a composite frame that must pass two
        // segments.
        m_row.ownFitTolerance = value.ok();
        m_row.fitTolerance = value.ok() ? value.value : m_row.tolerance;

        if (!number(Column::MaxShift, true, value))
            return false;
        if (value.ok() && value.value < 0)
            return fail(Column::MaxShift, "negative");
        // An empty cell leaves maxShift unset, which is not the same as a limit of 0.
        if (value.ok())
            m_row.maxShift = value.value;

        if (is_width(m_row.feature)) {
            value = read_number(m_cells[Column::Direction], m_options.decimalComma);
            if (value.empty())
                return fail(Column::Direction,
                            std::string("empty, but a ") +
                                (m_row.feature == Feature::Slot ? "slot" : "tab") +
                                " needs the direction of its length");
            if (!check(Column::Direction, false, value))
                return false;
            m_row.direction = value.value;
            // (nx, ny) is the unit vector across the length, the direction turned by 90 degrees. A
            // direction of 0 gives (0, 1), so that only a deviation in y counts; 90 gives (-1, 0)
            // but for rounding.
            const double a = value.value * Pi / 180;
            m_row.nx = -std::sin(a);
            m_row.ny = std::cos(a);
        }
        return readAxis();
    }

    // The axis cells: z, mz, the basic and measured directions, length and projection.
    bool readAxis()
    {
        RowAxis &axis = m_row.axis;
        // With no axis cell filled the row stays planar, and its position comes from the plain
        // differences in x and y.
        axis.given = has_axis_cells(m_cells);
        if (!axis.given)
            return true;
        CellNumber value;
        if (!number(Column::Z, true, value))
            return false;
        axis.z = value.ok() ? value.value : 0;
        if (!number(Column::Mz, true, value))
            return false;
        axis.mz = value.ok() ? value.value : 0;
        Vec3 n;
        if (!direction(Column::I, n))
            return false;
        axis.frame = axis_frame(n);
        // The basic direction has to be read before this, as it is the fallback: a row without mi,
        // mj and mk counts as not tilted.
        if (!direction(Column::Mi, axis.m, &n))
            return false;
        const double mn = dot(axis.m, n);
        axis.tiltDegrees = angle_between_lines(axis.m, n) * 180 / Pi;
        // The angle between two lines ignores their sense, so a negative dot product calls for the
        // supplement: an axis turned by 170 degrees reads 10 at first and becomes 170.
        if (mn < 0)
            axis.tiltDegrees = 180 - axis.tiltDegrees;
        // Both are unit vectors, so the dot product is the cosine of the tilt and 0.5 stands for
        // 60 degrees: a tilt of 45 gives 0.71 and passes, 70 gives 0.34 and fails.
        if (!(mn > 0.5)) {
            std::string why = "the measured axis is ";
            append_fixed(why, axis.tiltDegrees, 2, m_options.decimalComma);
            why += "\u00b0 from its basic direction (i, j, k), more than the 60\u00b0 its "
                   "position can be judged at";
            return fail(Column::Mi, why);
        }
        // Pairs each column with the optional it fills. An empty cell leaves that optional without
        // a value, which judgeAxis tells apart from 0.
        for (auto [column, out] : {std::pair{Column::Length, &axis.length},
                                   std::pair{Column::Projection, &axis.projection}}) {
            if (!number(column, true, value))
                return false;
            if (value.ok() && value.value < 0)
                return fail(column, "negative");
            if (value.ok())
                *out = value.value;
        }
        return true;
    }

    // A direction's three cells (i, j, k or mi, mj, mk): all empty give the fallback (0 0 1 for
    // the basic direction, the basic one for the measured), else an empty cell counts 0. A
    // zero direction fails at its first cell.
    bool direction(Column first, Vec3 &out, const Vec3 *fallback = nullptr)
    {
        // The other two cells are found by adding 1 and 2 to the first, so the three columns of a
        // direction must stand together, in this order, in Column.
        const std::array<Column, 3> columns{first, static_cast<Column>(int(first) + 1),
                                            static_cast<Column>(int(first) + 2)};
        std::array<double, 3> c{};
        bool any = false;
        for (std::size_t k = 0; k < 3; ++k) {
            CellNumber value;
            if (!number(columns[k], true, value))
                return false;
            any = any || value.ok();
            c[k] = value.ok() ? value.value : 0;
        }
        // A typed 0 counts as given, so three typed zeros do not take the fallback but go on to
        // the zero test.
        if (!any) {
            out = fallback ? *fallback : Vec3{0, 0, 1};
            return true;
        }
        // The cells need not hold a unit vector: (0, 3, 4) becomes (0, 0.6, 0.8).
        const std::optional<Vec3> u = unit({c[0], c[1], c[2]});
        if (!u) {
            const std::string_view name = column_name(first);
            return fail(first, std::string("the direction (") + std::string(name) + ", " +
                                   std::string(column_name(columns[1])) + ", " +
                                   std::string(column_name(columns[2])) + ") is zero");
        }
        out = *u;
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
    // The optionals are read without a test: for MMC and LMC the reader has already failed a row
    // that lacks one of them. A size beyond the limit it departs from gives a negative result,
    // which the caller clamps.
    const double max = *row.sizeMax, min = *row.sizeMin, size = *row.size;
    // MMC: a hole's size above its minimum, a pin's below its maximum; LMC the other way.
    return departs_from_min(row.feature, row.modifier) ? size - min : max - size;
}

} // namespace

// One comparison covers both cases: the minimum is the MMC size of a hole or slot and the LMC size
// of a pin or tab. Rfs would be treated as LMC, so a caller has to deal with it first, as
// departureOf does.
bool departs_from_min(Feature feature, Modifier modifier)
{
    const bool internal = feature == Feature::Hole || feature == Feature::Slot;
    return (modifier == Modifier::Mmc) == internal;
}

bool has_axis_cells(const RowCells &cells)
{
    // Takes Z and each column after it for an axis cell, so a column added at the end of Column
    // would count as one too.
    for (std::size_t c = static_cast<std::size_t>(Column::Z); c < ColumnCount; ++c)
        if (!trimmed_word(cells.text[c]).empty())
            return true;
    return false;
}

double RowResult::position_at(double level) const
{
    // A planar row has the same position at each level.
    if (!axis.given)
        return position;
    return position_of(axis.offset.u_at(level), axis.offset.v_at(level));
}

// Twice the offset, as a zone is given by its full width: (0.03, 0.04) gives 0.1 for a hole or
// pin. For a slot or tab only the part across its length counts, so with a direction of 0 the same
// offset gives 0.08.
double RowResult::position_of(double du, double dv) const
{
    // hypot: the squares of deviations near a tiny tolerance would underflow to 0.
    return is_width(feature) ? 2 * std::fabs(nx * du + ny * dv) : 2 * std::hypot(du, dv);
}

// The slack lets a position pass that is over the limit by no more than rounding. The test for a
// finite value is needed because a NaN compares false and would otherwise pass.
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

// The Simple rule leaves the uncertainty out; the others hand it to decide, which can also answer
// Undecided.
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
    // A value that is none of the three decisions counts as a fail, not a pass.
    return Verdict::Fail;
}

namespace {

// A datum row: read and judged by DatumRow.h, its results copied into the row's.
RowResult evaluateDatum(const RowCells &cells, const RowOptions &options)
{
    // Filled by position, so the order here must match the members of DatumCells; two cells
    // swapped would still compile.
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
        // When the datum evaluation names a column that is not a rule column, the error is put on
        // the datum cell.
        row.errorColumn = column_from_header(datum->errorColumn).value_or(Column::Datum);
    } else {
        // Fail and Size carry over; the remaining verdicts of a datum row become Datum.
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
    // Has to come after the copies above, which read through the pointer: it is null once moved
    // from.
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
    // An error found earlier keeps its column and message.
    if (row.error())
        return;
    row.verdict = Verdict::Error;
    row.errorColumn = Column::Uncertainty;
    row.message = u.error;
}

} // namespace

namespace {

// The position of a row with axis cells: at the ends of its levels, the larger deciding.
void judgeAxis(RowResult &row)
{
    RowAxis &axis = row.axis;
    axis.offset =
        axis_offset(axis.frame, {row.x, row.y, axis.z}, {row.mx, row.my, axis.mz}, axis.m);
    // The projected zone decides where both are given.
    axis.projected = axis.projection.has_value();
    axis.twoEnds = axis.projected || axis.length.has_value();
    // The second level lies on the negative side for a projection and on the positive side for a
    // length: a projection of 12 gives -12, a length of 20 gives 20, and with both it is -12.
    axis.endLevel = axis.projected ? -*axis.projection : axis.length.value_or(0);
    axis.positionStart = row.position_of(axis.offset.u0, axis.offset.v0);
    row.dx = axis.offset.u0;
    row.dy = axis.offset.v0;
    row.position = axis.positionStart;
    if (!axis.twoEnds)
        return;
    const double du = axis.offset.u_at(axis.endLevel), dv = axis.offset.v_at(axis.endLevel);
    axis.positionEnd = row.position_of(du, dv);
    // Strictly greater, so on a tie dx, dy and the position stay those of the start.
    axis.endDecides = *axis.positionEnd > axis.positionStart;
    if (axis.endDecides) {
        row.dx = du;
        row.dy = dv;
        row.position = *axis.positionEnd;
    }
}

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
            // The reader may have stopped before this cell, so it is read again on its own. A bad
            // or negative value is passed over in silence, as the row already has its error.
            const CellNumber shift = read_number(cells[Column::MaxShift], options.decimalComma);
            if (shift.ok() && shift.value >= 0)
                row.maxShift = shift.value;
        }
        return row;
    }

    // Values near the ends of the double range can overflow on the way; such a row is an
    // error rather than an infinite result.
    if (row.axis.given) {
        judgeAxis(row);
    } else {
        row.dx = row.mx - row.x;
        row.dy = row.my - row.y;
        row.position = row.position_of(row.dx, row.dy);
        row.axis.positionStart = row.position;
    }
    if (!std::isfinite(row.position)) {
        reader.fail(Column::Mx, "deviation beyond the range of numbers");
        return row;
    }
    row.departure = departureOf(row);
    // Held between 0 and the whole size tolerance. For a hole at MMC with limits 10 and 10.2, a
    // size of 10.1 gives 0.1, 10.3 gives 0.2 and 9.9 gives 0.
    row.bonus = row.modifier == Modifier::Rfs
                    ? 0
                    : std::clamp(row.departure, 0.0, *row.sizeMax - *row.sizeMin);
    row.allowed = row.tolerance + row.bonus;
    if (!std::isfinite(row.bonus) || !std::isfinite(row.allowed) ||
        !std::isfinite(row.fitAllowed())) {
        reader.fail(Column::Size, "bonus beyond the range of numbers");
        return row;
    }
    // A percentage: a position of 0.05 with 0.2 allowed gives 25. It stays empty when nothing is
    // allowed, which would divide by 0, and when a tiny allowed value makes the quotient overflow.
    if (row.allowed > 0) {
        const double used = 100 * row.position / row.allowed;
        if (std::isfinite(used))
            row.used = used;
    }

    // An RFS row is judged for size as well once it gives all three values; with one lacking, the
    // size is not judged.
    if (row.size && row.sizeMin && row.sizeMax)
        row.sizeOut = *row.size < *row.sizeMin - Slack || *row.size > *row.sizeMax + Slack;
    // A size outside its limits outranks the position, which stays in the row with its allowed and
    // used values.
    row.verdict = row.sizeOut ? Verdict::Size : verdict_of(row.position, row.allowed);
    return row;
}

} // namespace

RowResult evaluate_row(const RowCells &cells, const RowOptions &options)
{
    if (is_datum_row(cells[Column::Datum])) {
        RowResult row = evaluateDatum(cells, options);
        // A datum row is planar: its x and y are across the pattern's axis, whose direction the
        // pattern's features give. Its z and mz are of no account.
        for (std::size_t c = static_cast<std::size_t>(Column::I); c < ColumnCount && !row.error();
             ++c)
            if (!trimmed_word(cells.text[c]).empty()) {
                row.verdict = Verdict::Error;
                row.errorColumn = static_cast<Column>(c);
                row.message = std::string(column_name(row.errorColumn)) +
                              ": a datum row is planar: its axis is the pattern's";
            }
        readUncertainty(cells, options, row);
        return row;
    }
    RowResult row = evaluateControlled(cells, options);
    readUncertainty(cells, options, row);
    // Replaces the verdict of the plain comparison, and needs the uncertainty read just before.
    if (!row.error() && row.verdict != Verdict::Size && options.rule != DecisionRule::Simple)
        row.verdict = verdict_of(row.position, row.allowed, options.rule, row.uncertainty);
    return row;
}

} // namespace holvane::pattern
