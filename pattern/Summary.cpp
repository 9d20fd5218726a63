// SPDX-License-Identifier: MIT
#include "pattern/Summary.h"

#include "capability/Capability.h"

#include <numbers>

namespace holvane::pattern {

// A datum row leaves here early: it adds to datums and verdict but never to features, the verdict
// counts or worstUsed.
void PatternSummary::add(Verdict rowVerdict, std::optional<double> used, std::string_view id,
                         bool datum)
{
    if (datum) {
        ++datums;
        // Verdict::Datum is how a sound datum row ends, so it is folded in as Pass and leaves the
        // pattern's verdict alone, while a datum row with another verdict can still worsen it.
        verdict = worst(verdict, rowVerdict == Verdict::Datum ? Verdict::Pass : rowVerdict);
        return;
    }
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
    case Verdict::Undecided:
        ++undecided;
        break;
    case Verdict::Datum:
        break;
    }
    verdict = worst(verdict, rowVerdict);
    // The strict comparison keeps the first of equal rows: with 80, 95 and 95 the id of the second
    // row stays. A row without a used value cannot become the worst.
    if (used && (!worstUsed || *used > *worstUsed)) {
        worstUsed = used;
        worstId.assign(capability::key_text(id));
    }
}

void PatternSummary::set_fit(const PatternFit &fit)
{
    fitted = fit.fitted();
    fitX = fit.result.transform.tx;
    fitY = fit.result.transform.ty;
    // From radians to degrees, so a rotation of 0.01 becomes about 0.573.
    fitRotation = fit.result.transform.rotation * 180 / std::numbers::pi;
}

void PatternSummary::add_fitted(const FittedRow &fitted, Verdict finalVerdict, bool datum)
{
    if (datum) {
        // Kept apart from fitWorstUsed, which is the largest of the features.
        if (fitted.used && (!mobilityUsed || *fitted.used > *mobilityUsed))
            mobilityUsed = fitted.used;
        fitVerdict =
            worst(fitVerdict, finalVerdict == Verdict::Datum ? Verdict::Pass : finalVerdict);
        return;
    }
    switch (finalVerdict) {
    case Verdict::Pass:
        ++finalPass;
        break;
    case Verdict::Fail:
        ++finalFail;
        break;
    case Verdict::Size:
        ++finalSize;
        break;
    case Verdict::Error:
        ++finalError;
        break;
    case Verdict::Undecided:
        ++fitUndecided;
        break;
    case Verdict::Datum:
        break;
    }
    if (fitted.used && (!fitWorstUsed || *fitted.used > *fitWorstUsed))
        fitWorstUsed = fitted.used;
    fitVerdict = worst(fitVerdict, finalVerdict);
}

} // namespace holvane::pattern
