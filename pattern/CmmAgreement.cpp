// SPDX-License-Identifier: MIT
#include "pattern/CmmAgreement.h"

#include "pattern/CellNumber.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace holvane::pattern {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool sameWord(std::string_view text, std::string_view word)
{
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace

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
    const std::string_view status = trimmed(cmmStatus);
    if (sameWord(status, "PASS") || sameWord(status, "FAIL")) {
        agreement.statusCompared = true;
        agreement.cmmPasses = sameWord(status, "PASS");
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
