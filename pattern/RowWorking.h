// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/PatternFit.h"
#include "pattern/Row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The working of one feature of a pattern as data: how its verdict follows from its cells, step
// by step, with the values evaluate_row, fit_pattern and fitted_row worked out (read from their
// results, not worked out again), and in words as the main window's working is written: four
// decimals and the locale's decimal point, e.g.
//   "Deviation X = measured - basic = 50.0140 - 50.0000 = 0.0140"
//   "Position = 2 x sqrt(0.0140² + 0.0085²) = 0.0328"
//   "Bonus (hole at MMC) = size - min = 10.0120 - 10.0000 = 0.0120"
//   "0.0328 ≤ 0.1120: PASS (29.3 % of the zone)"
// The formula of each kind is written beside it.
namespace holvane::pattern {

enum class RowStepKind {
    Error,        // the row cannot be evaluated: text is the message
    Deviation,    // axis: measured - basic, operands {measured, basic}
    Position,     // 2 x sqrt(dx² + dy²), operands {dx, dy}
    NoBonus,      // RFS: bonus 0
    Bonus,        // the departure, operands {size, min} or {max, size} (departs_from_min)
    BonusClamped, // the departure clamped to [0, max - min], operands {departure, max - min}
    SizeIn,       // min ≤ size ≤ max, operands {size, min, max}
    SizeOut,      // the size outside its limits, operands {size, min, max}: SIZE
    Allowed,      // tolerance + bonus, operands {tolerance, bonus}
    // The comparisons under the row's decision rule (rule, uncertainty U): simple, as
    // measured; guarded, PASS only when position + U ≤ allowed, FAIL only when position - U >
    // allowed, else UNDECIDED (both sums shown).
    Pass,         // position (+ U) ≤ allowed, operands {position, allowed}; slack: within 1e-9
    Fail,         // position (- U) > allowed + 1e-9, operands {position, allowed}
    Undecided,    // position + U > allowed and position - U ≤ allowed, operands as Pass
    FitTransform, // operands {theta in degrees, cx, cy, tx, ty}
    FitFailed,    // text: why the fit gave the row no values
    FitPoint,     // the measured point moved, operands {mx, my, px, py}
    FitDeviation, // axis: fitted - basic, operands {fitted, basic}
    FitPosition,  // 2 x sqrt(dx² + dy²), operands {dx, dy}
    FitAllowed,   // fit tolerance + bonus, operands {fit tolerance, bonus}; own: a lower segment
    FitPass,      // as Pass, after the fit
    FitFail,      // as Fail, after the fit
    FitUndecided, // as Undecided, after the fit
    FinalFit,     // the final result is the fit's
    FinalBoth,    // a composite row: both segments must pass; verdict the worse
    FinalSize,    // a row out of size stays SIZE whatever the fit
    // A row with axis cells (Axis.h), in the axis's frame (u, v); fit: after the fit.
    ProjectionDecides, // both length and projection given: the projected zone decides
    AxisLevel,         // the position at one level, operands {level, du, dv} (a width: {level, du,
                       // dv, nx, ny}); end: the end's level (projected: the zone's top)
    AxisDecides,   // the larger of the two ends, operands {start, end, level}; end: the end decides
    AxisTilt,      // one level judged: the measured axis's tilt, operands {degrees}
    WidthPosition, // a slot's or tab's 2 |n . (dx, dy)|, operands {nx, ny, dx, dy, direction}
};

struct RowStep
{
    RowStepKind kind = RowStepKind::Error;
    char axis = 0;            // 'X' or 'Y' for the deviations
    QList<double> operands{}; // unrounded, in the order the formula writes them
    double value = 0;         // what the step works out, unrounded
    std::optional<double> used;
    bool slack = false; // the 1e-9 allowance decided the comparison
    bool own = false;   // FitAllowed: the row's own fit tolerance (a composite frame)
    Feature feature = Feature::Hole;
    Modifier modifier = Modifier::Rfs;
    Verdict verdict = Verdict::Pass;          // the Pass/Fail/Final steps' verdict
    QString text{};                           // Error, FitFailed
    DecisionRule rule = DecisionRule::Simple; // the comparisons' rule
    double uncertainty = 0;                   // and its U
    bool fit = false;                         // the axis and width steps: after the fit
    bool end = false;       // AxisLevel: the end's level; AxisDecides: the end decides
    bool projected = false; // AxisLevel, AxisDecides: the end is the projected zone's top

    bool operator==(const RowStep &) const = default;
};
using RowSteps = QList<RowStep>;

// The steps of a row; with a fit (fit and fitted given) the fit's steps and the final result.
RowSteps row_working(const RowResult &row, const PatternFit *fit = nullptr,
                     const FittedRow *fitted = nullptr);

// One step in words; every step one line.
QString row_step_text(const RowStep &step, QStringView decimalPoint);
QStringList row_working_lines(const RowSteps &steps, QStringView decimalPoint);

} // namespace holvane::pattern
