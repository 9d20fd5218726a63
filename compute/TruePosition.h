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
// How the main window's calculate() uses the steps below, in this order (the order decides
// what stays on screen when a step throws):
//
//   1. Label6 <- "".
//   2. tolerance = parsew(Tolerance text).
//   3. For each pair in the order HoleDia, Y, X (get_basic, then the pair checks):
//        maxBox style <- DefaultStyle;
//        split = split_limit_text(maxBox text);
//        if (split.notation()) maxBox style <- MaxHoleDiaStyle1;
//        pair = evaluate_limit_pair(split, minBox text);          // may throw
//        if (split.notation()) minBox text <- "";   // may re-enter calculate(): harmless,
//                                                   // the evaluator is idle here and a
//                                                   // notation pair never reads its min box
//        if (pair.inError()) {
//            Label6 <- pair_error_message(kind);
//            HolvaneLabel, TPMMCLabel <- NoResult in Label2Style1;   // error_result
//            maxBox style <- MaxYDimStyle1;
//            inError = true;
//        }
//        Mid label <- strnumMid(pair.basic(), decimalPoint);
//   4. actualDia, actualY, actualX = parsew(...) of the three actual boxes, in that order.
//   5. results = compute_results({...}, decimalPoint);             // may throw
//      write HolvaneLabel, TPMMCLabel (text and style) and BonusLabel from results.
//
// calculate_outputs() below performs exactly these steps and returns the final state of
// every output, for tests and for anyone who wants a whole run as one value.
namespace holvane {

// MCPARSER::FloatingPointOverflow when v is not finite, else v. Every value the computation
// stores goes through it: inputs from parsew are finite, so a non-finite value means overflow.
double stored(double v);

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

// The ten box texts and the two check boxes.
struct CalculateInputs
{
    QString tolerance{};
    QString maxHoleDia{}, minHoleDia{};
    QString maxYDim{}, minYDim{};
    QString maxXDim{}, minXDim{};
    QString actualHoleDia{}, actualYDim{}, actualXDim{};
    bool diameterMode = false;
    bool mmcApplied = false;

    bool operator==(const CalculateInputs &) const = default;
};

// Every output of one complete run.
struct CalculateOutputs
{
    QString midDiaLabel{}, midYLabel{}, midXLabel{};
    QString holvaneText{}, holvaneStyle{};
    QString tpmmcText{}, tpmmcStyle{};
    QString bonusText{};
    QString message{}; // Label6: the last pair in error's message, or empty
    QString maxHoleDiaStyle{}, maxYDimStyle{}, maxXDimStyle{};
    // A min box whose max box uses the notation is emptied by the run.
    bool emptyMinHoleDia = false, emptyMinYDim = false, emptyMinXDim = false;

    bool operator==(const CalculateOutputs &) const = default;
};

// One whole run over the given texts. Throws MCPARSER::FloatingPointOverflow unchanged.
// Because a notation pair never reads its min box, running again on the emptied boxes
// gives the same outputs.
CalculateOutputs calculate_outputs(const CalculateInputs &in, QStringView decimalPoint);

} // namespace holvane
