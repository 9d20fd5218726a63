// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/Axis.h"
#include "pattern/Columns.h"
#include "pattern/DatumRow.h"
#include "pattern/DecisionRule.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One feature of a pattern: the rules that turn one row's cell texts into its position, bonus,
// allowed tolerance and verdict. Widget-free; the batch tool and the Pattern window's table
// model both evaluate rows through evaluate_row().
namespace holvane::pattern {

// A slot or tab (a width) is located by a zone of a width across its centre plane (Row.h);
// a hole or pin by a cylindrical zone.
enum class Feature { Hole, Pin, Slot, Tab };
enum class Modifier { Rfs, Mmc, Lmc };

// A row's verdict. Datum is a datum row's verdict when it is none of Fail, Size or Error;
// Undecided is a controlled row's under the guarded decision rule when its measurement neither
// proves a pass nor a failure. The first four keep their numbers (tables count by them).
enum class Verdict { Pass, Fail, Size, Error, Undecided, Datum };

// From best to worst: Datum, Pass, Undecided, Fail, Size, Error.
inline int verdict_rank(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Datum:
        return 0;
    case Verdict::Pass:
        return 1;
    case Verdict::Undecided:
        return 2;
    case Verdict::Fail:
        return 3;
    case Verdict::Size:
        return 4;
    case Verdict::Error:
        return 5;
    }
    return 5;
}

// The worse of two verdicts.
inline Verdict worst(Verdict a, Verdict b)
{
    return verdict_rank(a) > verdict_rank(b) ? a : b;
}

// Whether a verdict lets the part pass: PASS, or DATUM for a datum row.
inline bool passes(Verdict verdict)
{
    return verdict == Verdict::Pass || verdict == Verdict::Datum;
}

// Whether a bonus is the size's departure from its minimum (a hole or slot at MMC, a pin or tab
// at LMC), or from its maximum (a pin or tab at MMC, a hole or slot at LMC).
bool departs_from_min(Feature feature, Modifier modifier);

// Whether a feature is located by a zone of a width (slot, tab).
inline bool is_width(Feature feature)
{
    return feature == Feature::Slot || feature == Feature::Tab;
}

// "PASS", "FAIL", "SIZE", "ERROR", "UNDECIDED", "DATUM".
std::string_view verdict_text(Verdict verdict);

// A position equal to its tolerance passes whatever the binary rounding: the comparisons
// allow this much.
inline constexpr double Slack = 1e-9;

// The slack of a position's comparison with allowed: Slack, but never more than a millionth of
// a zone above 0, so that a zone of 1e-300 is not passed by a position two or three times it.
inline double slack_for(double allowed)
{
    return allowed > 0 && allowed * 1e-6 < Slack ? allowed * 1e-6 : Slack;
}

// The position check of a row, before and after a fit: Fail when position exceeds allowed by
// more than the slack, or is no number at all; else Pass.
Verdict verdict_of(double position, double allowed);

// The same check under a decision rule with the expanded uncertainty U: with the simple rule
// verdict_of(); with the guarded one Pass, Undecided or Fail (DecisionRule.h).
Verdict verdict_of(double position, double allowed, DecisionRule rule, double uncertainty);

// A row's cell texts (UTF-8) by column; an absent column is an empty text.
struct RowCells
{
    std::array<std::string_view, ColumnCount> text{};

    std::string_view &operator[](Column column) { return text[static_cast<std::size_t>(column)]; }
    std::string_view operator[](Column column) const
    {
        return text[static_cast<std::size_t>(column)];
    }
};

struct RowOptions
{
    bool decimalComma = false; // every comma in a numeric cell reads as a decimal point
    DecisionRule rule = DecisionRule::Simple;
    double uncertainty = 0; // U where the row's uncertainty cell is empty (--uncertainty)
};

// A row's axis (Axis.h): what the axis columns give and the position at the ends of the levels
// judged. A row without axis cells is judged at one level, in the part's X and Y, as always.
struct RowAxis
{
    bool given = false; // any of the axis cells (z to projection) holds more than blanks
    double z = 0, mz = 0;
    Vec3 m{0, 0, 1}; // the measured unit direction
    AxisFrame frame; // the basic unit direction n and the frame (u, v) of dx and dy
    std::optional<double> length, projection;
    AxisOffset offset; // the measured axis's offset across n, by level
    // The levels judged: 0, and the length or -projection (the projected zone decides where
    // both are given); one level (0) where neither is.
    double endLevel = 0;
    bool twoEnds = false;
    bool projected = false; // the end is the projected zone's top, -projection
    double positionStart = 0;
    std::optional<double> positionEnd; // none with one level
    bool endDecides = false;           // the end's position is the larger (start on a tie)
    // The angle between the measured and the basic axis, in degrees.
    double tiltDegrees = 0;

    // The level that decides the row's position.
    double decidingLevel() const { return endDecides ? endLevel : 0; }
};

// Whether a row has any axis cell (z to projection) that holds more than blanks.
bool has_axis_cells(const RowCells &cells);

// The evaluated numbers of one row. When verdict is Error, only verdict, errorColumn and message
// are meaningful, except that the values of the cells read before the bad one are kept.
struct RowResult
{
    Verdict verdict = Verdict::Error;
    Column errorColumn = Column::Pattern;
    std::string message; // "<column>: <why>" on an Error row, else empty

    // The row as read.
    Feature feature = Feature::Hole;
    Modifier modifier = Modifier::Rfs;
    double tolerance = 0;
    std::optional<double> sizeMax, sizeMin, size;
    double x = 0, y = 0, mx = 0, my = 0;
    double fitTolerance = 0;      // the fit_tolerance cell, else tolerance
    bool ownFitTolerance = false; // the row has its own fit_tolerance (a composite frame)
    std::optional<double> maxShift;
    DecisionRule rule = DecisionRule::Simple; // the rule the row was judged by
    double uncertainty = 0;                   // its U: the uncertainty cell, else the option's
    // A datum row (a non-empty datum cell): no controlled feature. Its results are copied into
    // this row's (bonus 0, verdict Datum for none of Fail, Size, Error), the rest is here.
    std::shared_ptr<const DatumRow> datum;

    // A controlled slot or tab: its direction (degrees counter-clockwise from u) and the unit
    // normal across it, (-sin, cos) of the direction.
    double direction = 0, nx = 0, ny = 1;
    RowAxis axis;

    // Results. dx and dy: the offset at the deciding level across the axis, in the axis's
    // frame (u, v) (the part's X and Y for a row without axis cells).
    double dx = 0, dy = 0;
    double position = 0;        // 2 sqrt(dx^2 + dy^2); a slot's or tab's 2 |n . (dx, dy)|
    double departure = 0;       // MMC/LMC: the size's departure from that size, before the clamp
    double bonus = 0;           // departure clamped to [0, sizeMax - sizeMin]
    double allowed = 0;         // tolerance + bonus
    std::optional<double> used; // 100 position / allowed; none when allowed is 0
    bool sizeOut = false;       // the size is outside its limits

    bool error() const { return verdict == Verdict::Error; }
    bool is_datum() const { return datum != nullptr; }
    // The position of an offset (du, dv) across the axis: 2 |(du, dv)|, a width's 2 |n . (du, dv)|.
    double position_of(double du, double dv) const;
    // The position at one level of the axis (Axis.h), e.g. a CMM's axis point at the middle of
    // the length; a row without axis cells has one level: its position.
    double position_at(double level) const;
    // The zone of the fit: fitTolerance + bonus.
    double fitAllowed() const { return fitTolerance + bonus; }
};

RowResult evaluate_row(const RowCells &cells, const RowOptions &options = {});

} // namespace holvane::pattern
