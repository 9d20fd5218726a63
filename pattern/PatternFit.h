// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/Axis.h"
#include "pattern/BestFit.h"
#include "pattern/DatumFit.h"
#include "pattern/Row.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The best fit of one pattern over its evaluated rows, and what it gives each row.
namespace holvane::pattern {

struct PatternFit
{
    FitMode mode = FitMode::None;
    std::optional<double> maxShift; // the limit on |t| that applied, if any
    int participants = 0;           // rows that took part
    FitResult result;
    // FitMode::Datum: whether the datum fit was made (result.ok is then false when it was not).
    DatumFitStatus datumStatus = DatumFitStatus::Ok;
    // Why the datum fit was not made, for every row's message ("datum B is given on rows 3 and
    // 7"); empty where datum_fit_status_text(datumStatus) says it all.
    std::string datumMessage;
    // The pattern's axis: that of its first row taking part. The fit moves the pattern in the
    // plane at right angles to it and turns it about it; the transform, fit_x and fit_y and the
    // datum rows' x and y are in its frame (u, v) (the part's X and Y for n = (0, 0, 1)).
    AxisFrame frame;
    // False when the basic axes of the rows taking part are not parallel (within
    // MostAxisAngle, either sense): the fit is not made.
    bool parallel = true;

    bool fitted() const { return mode != FitMode::None; }
    // Why the fit was not made: empty when it was.
    std::string_view failure() const;
};

// The most datum features one pattern's datum fit takes: the fit's work grows with the cube of
// their number (every two of them meet at up to two points, each tried against every one). A
// frame references three datums; more than this many datum rows in one pattern make the datum
// fit an error that says so.
inline constexpr std::size_t MostDatumFeatures = 32;

// The most the basic axes of one pattern's rows may differ for a fit, in radians.
inline constexpr double MostAxisAngle = 1e-6;

// The points a row takes part in a fit with, in a pattern's frame (u, v): one per level judged
// (its start, and its end where it has a length or projection), each the measured axis where
// it meets that level's plane and the basic axis there. A row without axis cells in the frame
// of n = (0, 0, 1) gives its x, y, mx, my exactly.
struct RowEnds
{
    int count = 1;
    std::array<double, 2> bu{}, bv{}; // the basic axis at each level
    std::array<double, 2> mu{}, mv{}; // the measured axis at each level
};
RowEnds row_ends(const RowResult &row, const AxisFrame &frame);

// Whether a row takes part in its pattern's fit: a controlled row, not an error, with a fit
// zone above 0 (in the datum fit its allowed, tolerance + bonus, above 0).
bool takes_part(const RowResult &row, FitMode mode = FitMode::Rotate);

// The maximum shift of a pattern: the first max_shift value among its rows, else fallback
// (the --max-shift option), else none.
std::optional<double> pattern_max_shift(std::span<const RowResult *const> rows,
                                        std::optional<double> fallback);

// Fits one pattern (its rows in input order). With FitMode::None nothing is fitted. numbers, when
// given, are the rows' numbers in the sheet or file (1 for its first data row), for messages
// that name rows; else a row's place in the pattern counts from 1.
PatternFit fit_pattern(std::span<const RowResult *const> rows, FitMode mode,
                       std::optional<double> defaultMaxShift,
                       std::span<const std::int64_t> numbers = {});

// One row after the fit of its pattern: the measured point moved by the fit's transform,
// checked against fit_allowed = fit_tolerance + bonus (in the datum fit tolerance + bonus), by
// the row's decision rule. A datum row in the datum fit: its offset after the move against
// 2 r, with its own verdict; in the other fits it takes no part (no values, its own verdict).
// Not valid (every value empty, verdict Error) on an Error row and when the fit failed.
struct FittedRow
{
    bool valid = false;
    double dx = 0, dy = 0; // at the deciding level, in the row's own frame (as its dx, dy)
    double position = 0;   // the larger of the levels' (the start on a tie)
    double positionStart = 0;
    std::optional<double> positionEnd; // a row with two levels
    bool endDecides = false;
    double allowed = 0;
    std::optional<double> used; // none when allowed is 0
    Verdict verdict = Verdict::Error;
    std::string message;  // why the fit gave no values to a row that is no error
    bool fitOnly = false; // the datum fit: this verdict is the row's final result
};

FittedRow fitted_row(const RowResult &row, const PatternFit &fit);

// A row's final result. Without a fit its verdict. With one, an Error or Size row stays so;
// otherwise the fit's verdict, and a row with its own fit_tolerance (a composite frame) must
// pass both segments (not in the datum fit: there the fit's verdict is the result). A datum
// row's final result is its verdict, or Error when its pattern's datum fit was not made.
Verdict final_verdict(const RowResult &row, const FittedRow *fitted);

// Which verdicts a row's final result is made of: the verdict as measured (a composite frame's
// upper segment), the fit's (its lower segment), or both. Without a fit, and on an Error or Size
// row, the verdict as measured alone.
struct VerdictBasis
{
    bool measured = true;
    bool fitted = false;
};
VerdictBasis verdict_basis(const RowResult &row, const FittedRow *fitted);

} // namespace holvane::pattern
