// SPDX-License-Identifier: MIT
#include "compute/TruePosition.h"

#include "evaluator/MCPARSER.h"

#include <cmath>

namespace holvane {

using MCPARSER::stored;

double axis_deviation(const LimitPair &pair, double actual)
{
    return pair.given() ? stored(pair.basic() - actual) : actual;
}

MmcStatus mmc_status(const ResultInputs &in)
{
    if (!in.mmcApplied)
        return MmcStatus::NotTicked;
    if (!(in.actualDia > 0))
        return MmcStatus::NoActualDia;
    if (!(in.dia.min > 0))
        return MmcStatus::NoMinDia;
    return MmcStatus::Counts;
}

Results compute_results(const ResultInputs &in, QStringView decimalPoint)
{
    Results res;
    ResultStage stage = ResultStage::DeviationY;
    compute_results_into(in, decimalPoint, res, stage);
    return res;
}

void compute_results_into(const ResultInputs &in, QStringView decimalPoint, Results &res,
                          ResultStage &stage)
{
    res = Results();
    stage = ResultStage::DeviationY;
    res.dy = axis_deviation(in.y, in.actualY);
    stage = ResultStage::DeviationX;
    res.dx = axis_deviation(in.x, in.actualX);
    // The square root of dx^2 + dy^2, carried in extended precision and rounded to a double
    // once: the squares cannot overflow there, so only an r that is itself beyond the double
    // range is an overflow.
    stage = ResultStage::Radial;
    const long double dx = res.dx;
    const long double dy = res.dy;
    res.r = stored(static_cast<double>(std::sqrt(dx * dx + dy * dy)));
    stage = ResultStage::Diameter;
    res.d = stored(2 * res.r);

    // Worked out whatever the boxes hold; whether it counts is decided below.
    stage = ResultStage::Bonus;
    res.bonusDifference = stored(in.actualDia - in.dia.min);
    res.bonus = res.bonusDifference < 0 ? 0 : res.bonusDifference;
    stage = ResultStage::Mmc;
    res.mmcDifference = stored(in.diameterMode ? res.d - res.bonus : res.r - res.bonus / 2);
    res.mmc = res.mmcDifference < 0 ? 0 : res.mmcDifference;
    res.shown = in.diameterMode ? res.d : res.r;

    // Colours compare the unrounded values: 0.00001 against a tolerance of 0 is red although
    // it reads 0.0000. Equal to the tolerance is not above it.
    stage = ResultStage::Labels;
    res.holvaneText = strnum(res.shown, decimalPoint);
    res.holvaneStyle = (res.shown > in.tolerance ? Label2Style1 : DefaultStyle).toString();

    res.mmcCounts = mmc_status(in) == MmcStatus::Counts;
    if (res.mmcCounts) {
        res.tpmmcText = strnum(res.mmc, decimalPoint);
        res.tpmmcStyle = (res.mmc > in.tolerance ? Label2Style1 : DefaultStyle).toString();
        // The plain difference: negative when the hole is under its minimum, while the bonus
        // inside mmc is 0.
        res.bonusText = strnum(res.bonusDifference, decimalPoint);
    } else {
        res.tpmmcText = NoResult.toString();
        res.tpmmcStyle = DefaultStyle.toString();
        res.bonusText = NoResult.toString();
    }

    if (in.pairInError) {
        res.holvaneText = NoResult.toString();
        res.holvaneStyle = Label2Style1.toString();
        res.tpmmcText = NoResult.toString();
        res.tpmmcStyle = Label2Style1.toString();
    }
}

} // namespace holvane
