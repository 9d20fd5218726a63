// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/DatumFit.h"

#include <optional>
#include <string>
#include <string_view>

// A datum feature of a pattern: a row with a non-empty datum cell. It is no controlled
// feature: it is checked against its own size limits and against its simulator (is there room
// for it on the gauge?), and its departure from the simulator's boundary is the room the
// pattern has to move (datum shift), never a bonus on any feature's tolerance.
namespace holvane::pattern {

// A hole or pin is a cylinder: its simulator fixes both directions. A slot (internal) or tab
// (external) is a width: its simulator fixes only the direction across it.
enum class DatumFeature { Hole, Pin, Slot, Tab };
// The material boundary the datum feature is referenced at.
enum class DatumModifier { Rmb, Mmb, Lmb };
// In order from best to worst, as row verdicts rank.
enum class DatumVerdict { Datum, Fail, Size, Error };

// Whether the feature is a width (slot, tab) rather than a cylinder (hole, pin).
bool is_width(DatumFeature feature);
// Whether the feature is internal (hole, slot) rather than external (pin, tab).
bool is_internal(DatumFeature feature);

// "DATUM", "FAIL", "SIZE", "ERROR".
std::string_view datum_verdict_text(DatumVerdict verdict);

// The cell texts of a datum row (UTF-8), by column; an absent column is an empty text.
struct DatumCells
{
    std::string_view datum, feature, modifier;
    std::string_view sizeMax, sizeMin, size, boundary;
    std::string_view x, y, mx, my, direction;
    std::string_view engagedLength, mdirection; // a slot's or tab's, both optional
    bool decimalComma = false; // every comma in a numeric cell reads as a decimal point
};

// The evaluated datum row. When verdict is Error, only verdict, errorColumn and message are
// meaningful (the values read before the bad cell are kept).
struct DatumRow
{
    DatumVerdict verdict = DatumVerdict::Error;
    std::string errorColumn; // the column named by an Error row's message ("direction")
    std::string message;     // "<column>: <why>" on an Error row, why on a Fail row, else empty

    // The row as read.
    std::string datum; // the datum's letter or name, blanks around it dropped
    DatumFeature feature = DatumFeature::Hole;
    DatumModifier modifier = DatumModifier::Rmb;
    std::optional<double> sizeMax, sizeMin, size, boundaryCell;
    double x = 0, y = 0, mx = 0, my = 0;
    double direction = 0;  // degrees counter-clockwise from +X (slot and tab)
    double nx = 0, ny = 1; // the unit normal of its centre plane, (-sin, cos) of direction
    // A slot's or tab's length over which it meets its simulator (0: none given), and the
    // measured direction of its length (degrees; the basic direction when none is given).
    double engagedLength = 0;
    std::optional<double> mdirection;
    double phi = 0; // radians: mdirection - direction

    // Results.
    double boundary = 0;        // the simulator's size (MMB, LMB); 0 for RMB
    double r = 0;               // the mobility radius; negative when it does not fit its simulator
    double dx = 0, dy = 0;      // measured - basic
    double position = 0;        // 2 |(dx, dy)|, or 2 |n . (dx, dy)| for a width
    double allowed = 0;         // max(2 r, 0)
    std::optional<double> used; // 100 position / allowed; none when allowed is 0
    bool sizeOut = false;       // the size is outside its limits

    bool error() const { return verdict == DatumVerdict::Error; }
    // The mobility the datum fit uses: a datum that does not fit its simulator (Fail) or is out
    // of size counts as r = 0.
    double fit_mobility() const { return verdict == DatumVerdict::Datum && r > 0 ? r : 0; }
};

// Whether a row is a datum row: its datum cell holds more than blanks.
bool is_datum_row(std::string_view datumCell);

// A datum feature's mobility is negative beyond this: it does not fit its simulator.
inline constexpr double DatumFitSlack = 1e-9;

DatumRow evaluate_datum_row(const DatumCells &cells);

// What the datum fit needs of a datum row that is no Error: its kind, basic and measured
// centres, its fit_mobility() and a width's normal.
DatumConstraint datum_constraint(const DatumRow &row);

// Offset of a point (dx, dy) as the datum row's position measures it: 2 |(dx, dy)| for a
// cylinder, 2 |n . (dx, dy)| for a width, and for a width with an engaged length, its ends
// too: 2 |n . (dx, dy)| + engaged_length |sin(phi + rotation)| (rotation: the fit's turn).
double datum_offset(const DatumRow &row, double dx, double dy, double rotation = 0);

} // namespace holvane::pattern
