// SPDX-License-Identifier: MIT
#pragma once

#include "compute/Styles.h"
#include "text/LimitNotation.h"
#include "text/NumberFormat.h"

#include <QString>
#include <QStringView>

// The true-position computation of one run, widget-free. A run reads the ten box texts and
// the two check boxes afresh and rewrites every output; nothing is kept between runs.
//
// Any value beyond the double range, whether read from a box or computed (max = N + A,
// dx = basic - actual, d = 2r, ...), throws MCPARSER::FloatingPointOverflow; nothing here
// catches it, so the run ends at that point.
//
// calculate_run() in compute/CalculateRun.h strings these steps together into one whole run.
namespace holvane {

// Deviation of one axis from its basic: basic - actual when the pair is given, otherwise the
// actual value itself (the short-cut method). Each axis decides for itself.
double axis_deviation(const LimitPair &pair, double actual);

struct ResultInputs
{
    double tolerance = 0;
    LimitPair dia, y, x;
    double actualDia = 0, actualY = 0, actualX = 0;
    bool diameterMode = false; // DiaCheckbox ticked
    bool mmcApplied = false;   // MMCCheckbox ticked
    bool pairInError = false;  // some pair's inError() during this run
};

// Whether the true position at MMC counts, and if not, why.
enum class MmcStatus {
    Counts,      // MMC ticked, an actual diameter above 0 and a minimum diameter above 0
    NotTicked,   // "Apply Maximum Material Condition" is not ticked
    NoActualDia, // the actual hole diameter is not above 0
    NoMinDia     // the minimum hole diameter is not above 0
};

// MMC needs only the minimum hole diameter and the actual one, given pair or not.
MmcStatus mmc_status(const ResultInputs &in);

struct Results
{
    // Working values, unrounded.
    double dx = 0, dy = 0;
    double r = 0;               // radial deviation, sqrt(dx^2 + dy^2)
    double d = 0;               // 2r
    double bonusDifference = 0; // actualDia - minDia
    double bonus = 0;           // bonusDifference floored at 0
    double mmcDifference = 0;   // d - bonus (diameter mode) or r - bonus/2 (radial)
    double mmc = 0;             // mmcDifference floored at 0
    double shown = 0;           // d in diameter mode, r in radial mode
    bool mmcCounts = false;     // mmc_status() == MmcStatus::Counts

    // Final label contents. When pairInError, HolvaneLabel and TPMMCLabel hold NoResult in
    // Label2Style1; BonusLabel is written as without the error.
    QString holvaneText{}, holvaneStyle{};
    QString tpmmcText{}, tpmmcStyle{};
    QString bonusText{}; // strnum(actualDia - minDia), not floored; NoResult without MMC
};

// Deviations, r, d, bonus, mmc and the three result labels (steps after the actual boxes are
// read). Red (Label2Style1) exactly when the unrounded value is strictly above the tolerance.
// MMC counts when mmcApplied, actualDia > 0 and dia.min > 0 (the pair need not be given).
Results compute_results(const ResultInputs &in, QStringView decimalPoint);

// The steps of compute_results, in their order; an overflow stops the work in one of them.
enum class ResultStage { DeviationY, DeviationX, Radial, Diameter, Bonus, Mmc, Labels };

// compute_results writing each value into out as it is worked out, and stage before each step:
// a caller that catches an overflow knows in which step it happened and what came before.
void compute_results_into(const ResultInputs &in, QStringView decimalPoint, Results &out,
                          ResultStage &stage);

} // namespace holvane
