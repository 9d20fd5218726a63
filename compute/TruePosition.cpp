// SPDX-License-Identifier: MIT
#include "compute/TruePosition.h"

#include "evaluator/MCPARSER.h"

#include <cmath>

namespace holvane {

double stored(double v)
{
    if (!std::isfinite(v))
        throw MCPARSER::FloatingPointOverflow();
    return v;
}

double axis_deviation(const LimitPair &pair, double actual)
{
    return pair.given() ? stored(pair.basic() - actual) : actual;
}

Results compute_results(const ResultInputs &in, QStringView decimalPoint)
{
    Results res;
    res.dy = axis_deviation(in.y, in.actualY);
    res.dx = axis_deviation(in.x, in.actualX);
    // The square root of dx^2 + dy^2, carried in extended precision and rounded to a double
    // once: the squares cannot overflow there, so only an r that is itself beyond the double
    // range is an overflow.
    const long double dx = res.dx;
    const long double dy = res.dy;
    res.r = stored(static_cast<double>(std::sqrt(dx * dx + dy * dy)));
    res.d = stored(2 * res.r);

    // Worked out whatever the boxes hold; whether it counts is decided below.
    const double bonusDifference = stored(in.actualDia - in.dia.min);
    res.bonus = bonusDifference < 0 ? 0 : bonusDifference;
    res.mmc = stored(in.diameterMode ? res.d - res.bonus : res.r - res.bonus / 2);
    if (res.mmc < 0)
        res.mmc = 0;
    res.shown = in.diameterMode ? res.d : res.r;

    // Colours compare the unrounded values: 0.00001 against a tolerance of 0 is red although
    // it reads 0.0000. Equal to the tolerance is not above it.
    res.holvaneText = strnum(res.shown, decimalPoint);
    res.holvaneStyle = (res.shown > in.tolerance ? Label2Style1 : DefaultStyle).toString();

    // MMC needs only the minimum hole diameter and the actual one, given pair or not.
    if (in.mmcApplied && in.actualDia > 0 && in.dia.min > 0) {
        res.tpmmcText = strnum(res.mmc, decimalPoint);
        res.tpmmcStyle = (res.mmc > in.tolerance ? Label2Style1 : DefaultStyle).toString();
        // The plain difference: negative when the hole is under its minimum, while the bonus
        // inside mmc is 0.
        res.bonusText = strnum(bonusDifference, decimalPoint);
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
    return res;
}

CalculateOutputs calculate_outputs(const CalculateInputs &in, QStringView decimalPoint)
{
    CalculateOutputs out;
    const double tolerance = parsew(in.tolerance);
    bool pairInError = false;

    // get_basic and the pair checks, exactly as the window interleaves them.
    const auto readPair = [&](const QString &maxText, const QString &minText, PairKind kind,
                              QString &maxStyle, bool &emptyMin, QString &midLabel) {
        maxStyle = DefaultStyle.toString();
        const LimitSplit split = split_limit_text(maxText);
        if (split.notation())
            maxStyle = MaxHoleDiaStyle1.toString();
        const LimitPair pair = evaluate_limit_pair(split, minText);
        emptyMin = split.notation();
        if (pair.inError()) {
            out.message = pair_error_message(kind).toString(); // the last pair in error wins
            maxStyle = MaxYDimStyle1.toString();
            pairInError = true;
        }
        midLabel = strnumMid(pair.basic(), decimalPoint);
        return pair;
    };

    ResultInputs res;
    res.tolerance = tolerance;
    res.dia = readPair(in.maxHoleDia, in.minHoleDia, PairKind::HoleDia, out.maxHoleDiaStyle,
                       out.emptyMinHoleDia, out.midDiaLabel);
    res.y = readPair(in.maxYDim, in.minYDim, PairKind::Y, out.maxYDimStyle, out.emptyMinYDim,
                     out.midYLabel);
    res.x = readPair(in.maxXDim, in.minXDim, PairKind::X, out.maxXDimStyle, out.emptyMinXDim,
                     out.midXLabel);
    res.actualDia = parsew(in.actualHoleDia);
    res.actualY = parsew(in.actualYDim);
    res.actualX = parsew(in.actualXDim);
    res.diameterMode = in.diameterMode;
    res.mmcApplied = in.mmcApplied;
    res.pairInError = pairInError;

    const Results results = compute_results(res, decimalPoint);
    out.holvaneText = results.holvaneText;
    out.holvaneStyle = results.holvaneStyle;
    out.tpmmcText = results.tpmmcText;
    out.tpmmcStyle = results.tpmmcStyle;
    out.bonusText = results.bonusText;
    return out;
}

} // namespace holvane
