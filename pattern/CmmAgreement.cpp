// SPDX-License-Identifier: MIT
#include "pattern/CmmAgreement.h"

#include "pattern/CellNumber.h"
#include "pattern/Words.h"

#include <algorithm>
#include <cmath>

namespace holvane::pattern {

// Judges a row's position and verdict against the CMM's in two independent comparisons, either of
// which may be skipped, and turns the outcome into a word for the table and a message for the row.
// The other two functions work from the CmmAgreement filled in here, so it comes first. An Error
// row returns it untouched, which reads as nothing compared and gives empty texts.
CmmAgreement compare_with_cmm(std::string_view cmmPosition, std::string_view cmmStatus,
                              const RowResult &row, Verdict final)
{
    CmmAgreement agreement;
    if (row.error())
        return agreement;
    // QIF writes numbers with a decimal point, whatever the sheet's own cells use; the CMM's
    // value is a number as written, never an expression to work out.
    const CellNumber position = read_plain_number(cmmPosition);
    agreement.value = position.ok()                               ? CmmValue::Number
                      : position.empty()                          ? CmmValue::Empty
                      : position.status == NumberStatus::Overflow ? CmmValue::BeyondRange
                                                                  : CmmValue::NotANumber;
    if (position.ok()) {
        agreement.positionCompared = true;
        agreement.cmmPosition = position.value;
        const double difference = std::abs(position.value - row.position);
        const double larger = std::max(std::abs(position.value), std::abs(row.position));
        // Both limits must be exceeded. Below 1000 the absolute one decides; at 10000 the relative
        // one allows 1e-5, so a difference of 5e-6 still agrees.
        agreement.positionDiffers =
            difference > CmmAbsoluteTolerance && difference > CmmRelativeTolerance * larger;
    }
    const std::string_view status = trimmed_word(cmmStatus);
    if (is_word(status, "pass") || is_word(status, "fail")) {
        agreement.statusCompared = true;
        agreement.cmmPasses = is_word(status, "pass");
        // Any final verdict other than Pass counts as not passing, so a CMM "fail" agrees with it.
        agreement.statusDiffers = agreement.cmmPasses != (final == Verdict::Pass);
    }
    return agreement;
}

std::string_view cmm_agreement_text(const CmmAgreement &agreement)
{
    if (!agreement.compared() && !agreement.valueUnread())
        return {};
    if (agreement.positionDiffers && agreement.statusDiffers)
        return "both";
    if (agreement.positionDiffers)
        return "position";
    if (agreement.statusDiffers)
        return "status";
    // Tested after the differences, so an unread position beside a differing status gives
    // "status".
    if (agreement.valueUnread())
        return "no value";
    return "yes";
}

std::string cmm_value_problem(const CmmAgreement &agreement, std::string_view cmmPosition)
{
    if (!agreement.valueUnread())
        return {};
    // The value as given, cut at a character's start after 40 bytes.
    constexpr std::size_t Shown = 40;
    std::string shown;
    if (cmmPosition.size() <= Shown) {
        shown = cmmPosition;
    } else {
        // Byte 40 exists here, since the text is longer. If it continues a character, the cut
        // moves back to that character's first byte and drops it whole: a three-byte character
        // starting at byte 39 leaves 39 bytes.
        std::size_t cut = Shown;
        while (cut > 0 && (static_cast<unsigned char>(cmmPosition[cut]) & 0xC0) == 0x80)
            --cut;
        shown = std::string(cmmPosition.substr(0, cut)) + "...";
    }
    return "the CMM's value '" + shown + "' " +
           (agreement.value == CmmValue::BeyondRange ? "is beyond the range of numbers"
                                                     : "is not a number");
}

} // namespace holvane::pattern
