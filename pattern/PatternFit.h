// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/BestFit.h"
#include "pattern/Row.h"

#include <optional>
#include <span>
#include <string_view>

// The best fit of one pattern over its evaluated rows, and what it gives each row.
namespace holvane::pattern {

struct PatternFit
{
    FitMode mode = FitMode::None;
    std::optional<double> maxShift; // the limit on |t| that applied, if any
    int participants = 0;           // rows that took part
    FitResult result;

    bool fitted() const { return mode != FitMode::None; }
};

// Whether a row takes part in its pattern's fit: not an error, and a fit zone above 0.
bool takes_part(const RowResult &row);

// The maximum shift of a pattern: the first max_shift value among its rows, else fallback
// (the --max-shift option), else none.
std::optional<double> pattern_max_shift(std::span<const RowResult *const> rows,
                                        std::optional<double> fallback);

// Fits one pattern (its rows in input order). With FitMode::None nothing is fitted.
PatternFit fit_pattern(std::span<const RowResult *const> rows, FitMode mode,
                       std::optional<double> defaultMaxShift);

// One row after the fit of its pattern: the measured point moved by the fit's transform,
// checked against fit_allowed = fit_tolerance + bonus. Not valid (every value empty, verdict
// Error) on an Error row and when the fit failed.
struct FittedRow
{
    bool valid = false;
    double dx = 0, dy = 0;
    double position = 0;
    double allowed = 0;
    std::optional<double> used; // none when allowed is 0
    Verdict verdict = Verdict::Error;
    std::string_view message; // why the fit gave no values to a row that is no error
};

FittedRow fitted_row(const RowResult &row, const PatternFit &fit);

// A row's final result. Without a fit its verdict. With one, an Error or Size row stays so;
// otherwise the fit's verdict, and a row with its own fit_tolerance (a composite frame) must
// pass both segments.
Verdict final_verdict(const RowResult &row, const FittedRow *fitted);

} // namespace holvane::pattern
