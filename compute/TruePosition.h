// SPDX-License-Identifier: MIT
#pragma once

#include "compute/LimitNotation.h"
#include "compute/NumberFormat.h"
#include "compute/Styles.h"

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

struct Results
{
    // Working values, unrounded.
    double dx = 0, dy = 0;
    double r = 0;     // radial deviation, sqrt(dx^2 + dy^2)
    double d = 0;     // 2r
    double bonus = 0; // actualDia - minDia, floored at 0
    double mmc = 0;   // d - bonus (diameter mode) or r - bonus/2 (radial), floored at 0
    double shown = 0; // d in diameter mode, r in radial mode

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

} // namespace holvane
