// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/Row.h"

#include <optional>
#include <string>
#include <string_view>

// Whether a row's results agree with the CMM's own, as a QIF file gives them (the cmm_position
// and cmm_status columns): the one rule of holvane-batch --compare-cmm and the Pattern window's
// marks.
namespace holvane::pattern {

// The header names of the CMM's columns and of the agreement.
inline constexpr std::string_view CmmPositionColumn = "cmm_position";
inline constexpr std::string_view CmmStatusColumn = "cmm_status";
inline constexpr std::string_view CmmAgreeColumn = "cmm_agree";

// Two positions differ when they are more than 1e-6 apart and more than 1e-9 of the larger.
inline constexpr double CmmAbsoluteTolerance = 1e-6;
inline constexpr double CmmRelativeTolerance = 1e-9;

// What the CMM's position cell holds: nothing, a number, or a text that is no number (the CMM's
// value is a finite decimal number: "nan", "INF", "0x1p3", "1e999" or "abc" are none).
enum class CmmValue { Empty, Number, NotANumber, BeyondRange };

struct CmmAgreement
{
    CmmValue value = CmmValue::Empty;
    bool positionCompared = false; // the CMM gave a position and Holvane computed one
    bool statusCompared = false;   // the CMM gave PASS or FAIL and Holvane a verdict
    bool positionDiffers = false;
    bool statusDiffers = false;
    double cmmPosition = 0;
    bool cmmPasses = false;

    bool compared() const { return positionCompared || statusCompared; }
    // A CMM position that is no number agrees with nothing, but it is no disagreement either:
    // it leaves the exit status alone.
    bool agrees() const { return !positionDiffers && !statusDiffers; }
    bool valueUnread() const
    {
        return value == CmmValue::NotANumber || value == CmmValue::BeyondRange;
    }
};

// Compares the CMM's position and status cells (a number as read_plain_number reads it, "PASS"
// or "FAIL"; other status words and empty cells are not compared) with row's position and the
// final verdict (after a fit, when there is one). An Error row is not compared: Holvane has no
// result.
CmmAgreement compare_with_cmm(std::string_view cmmPosition, std::string_view cmmStatus,
                              const RowResult &row, Verdict final);

// "yes", "position", "status" or "both"; "no value" when the statuses agree (or were not
// compared) but the CMM's position is no number, so that nothing unchecked reads "yes"; empty
// when nothing was compared.
std::string_view cmm_agreement_text(const CmmAgreement &agreement);

// Why the CMM's position was not compared, for the row's message: "the CMM's value 'nan' is not
// a number" (the value as given, cut after 40 characters); empty when it is a number or empty.
std::string cmm_value_problem(const CmmAgreement &agreement, std::string_view cmmPosition);

} // namespace holvane::pattern
