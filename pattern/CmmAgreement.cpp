// SPDX-License-Identifier: MIT
#include "pattern/CmmAgreement.h"

#include "pattern/CellNumber.h"
#include "pattern/Words.h"

#include <algorithm>
#include <cmath>

namespace holvane::pattern {

CmmAgreement compare_with_cmm(std::string_view cmmPosition, std::string_view cmmStatus,
                              const RowResult &row, Verdict final)
{
    CmmAgreement agreement;
    if (row.error())
        return agreement;
    // QIF writes numbers with a decimal point, whatever the sheet's own cells use.
    const CellNumber position = read_number(cmmPosition, false);
    if (position.ok()) {
        agreement.positionCompared = true;
        agreement.cmmPosition = position.value;
        const double difference = std::abs(position.value - row.position);
        const double larger = std::max(std::abs(position.value), std::abs(row.position));
        agreement.positionDiffers =
            difference > CmmAbsoluteTolerance && difference > CmmRelativeTolerance * larger;
    }
    const std::string_view status = trimmed_word(cmmStatus);
    if (is_word(status, "pass") || is_word(status, "fail")) {
        agreement.statusCompared = true;
        agreement.cmmPasses = is_word(status, "pass");
        agreement.statusDiffers = agreement.cmmPasses != (final == Verdict::Pass);
    }
    return agreement;
}

std::string_view cmm_agreement_text(const CmmAgreement &agreement)
{
    if (!agreement.compared())
        return {};
    if (agreement.positionDiffers && agreement.statusDiffers)
        return "both";
    if (agreement.positionDiffers)
        return "position";
    if (agreement.statusDiffers)
        return "status";
    return "yes";
}

} // namespace holvane::pattern
