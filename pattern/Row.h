// SPDX-License-Identifier: MIT
#pragma once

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

enum class Feature { Hole, Pin };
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

// Whether a bonus is the size's departure from its minimum (a hole at MMC, a pin at LMC), or
// from its maximum (a pin at MMC, a hole at LMC).
bool departs_from_min(Feature feature, Modifier modifier);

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

    // Results.
    double dx = 0, dy = 0;
    double position = 0;        // 2 sqrt(dx^2 + dy^2)
    double departure = 0;       // MMC/LMC: the size's departure from that size, before the clamp
    double bonus = 0;           // departure clamped to [0, sizeMax - sizeMin]
    double allowed = 0;         // tolerance + bonus
    std::optional<double> used; // 100 position / allowed; none when allowed is 0
    bool sizeOut = false;       // the size is outside its limits

    bool error() const { return verdict == Verdict::Error; }
    bool is_datum() const { return datum != nullptr; }
    // The zone of the fit: fitTolerance + bonus.
    double fitAllowed() const { return fitTolerance + bonus; }
};

RowResult evaluate_row(const RowCells &cells, const RowOptions &options = {});

} // namespace holvane::pattern
