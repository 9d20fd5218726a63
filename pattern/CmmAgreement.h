// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/Row.h"

#include <optional>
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

struct CmmAgreement
{
    bool positionCompared = false; // the CMM gave a position and Holvane computed one
    bool statusCompared = false;   // the CMM gave PASS or FAIL and Holvane a verdict
    bool positionDiffers = false;
    bool statusDiffers = false;
    double cmmPosition = 0;
    bool cmmPasses = false;

    bool compared() const { return positionCompared || statusCompared; }
    bool agrees() const { return !positionDiffers && !statusDiffers; }
};

// Compares the CMM's position and status cells (as read: a number, "PASS" or "FAIL"; other
// status words and empty cells are not compared) with row's position and the final verdict
// (after a fit, when there is one). An Error row is not compared: Holvane has no result.
CmmAgreement compare_with_cmm(std::string_view cmmPosition, std::string_view cmmStatus,
                              const RowResult &row, Verdict final);

// "yes", "position", "status" or "both"; empty when nothing was compared.
std::string_view cmm_agreement_text(const CmmAgreement &agreement);

} // namespace holvane::pattern
