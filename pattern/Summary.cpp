// SPDX-License-Identifier: MIT
#include "pattern/Summary.h"

#include <numbers>

namespace holvane::pattern {

void PatternSummary::add(Verdict rowVerdict, std::optional<double> used, std::string_view id)
{
    ++features;
    switch (rowVerdict) {
    case Verdict::Pass:
        ++pass;
        break;
    case Verdict::Fail:
        ++fail;
        break;
    case Verdict::Size:
        ++size;
        break;
    case Verdict::Error:
        ++error;
        break;
    }
    verdict = worst(verdict, rowVerdict);
    if (used && (!worstUsed || *used > *worstUsed)) {
        worstUsed = used;
        worstId.assign(id);
    }
}

void PatternSummary::set_fit(const PatternFit &fit)
{
    fitted = fit.fitted();
    fitX = fit.result.transform.tx;
    fitY = fit.result.transform.ty;
    fitRotation = fit.result.transform.rotation * 180 / std::numbers::pi;
}

void PatternSummary::add_fitted(const FittedRow &fitted, Verdict finalVerdict)
{
    if (fitted.used && (!fitWorstUsed || *fitted.used > *fitWorstUsed))
        fitWorstUsed = fitted.used;
    fitVerdict = worst(fitVerdict, finalVerdict);
}

} // namespace holvane::pattern
