// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/BestFit.h"
#include "pattern/DecisionRule.h"

#include <optional>
#include <string>
#include <string_view>

// The comment line with the command that gives a saved sheet's results, which a pattern table
// may hold before its header (table/Preamble.h reads that far):
//     # holvane-batch --fit rotate --max-shift 0.05
namespace holvane::table {

// The comment line of the command, as it begins.
inline constexpr std::string_view CommandPrefix = "# holvane-batch";

// The command for a fit, without "# ": "holvane-batch", "holvane-batch --fit translate",
// "holvane-batch --fit rotate --max-shift 0.05" (the shortest text that reads back); with a
// decision rule or a U, "--decision-rule guarded --uncertainty 0.02" after them.
std::string batch_command(pattern::FitMode fit, std::optional<double> maxShift,
                          std::optional<pattern::DecisionRule> rule = std::nullopt,
                          std::optional<double> uncertainty = std::nullopt);

// The comment line holvane-batch writes before the header when a decision rule or a U is given
// (pattern::decision_rule_statement), as it begins: a sheet reads it as its results, not keeping
// it.
inline constexpr std::string_view DecisionRulePrefix = "# Decision rule:";

// The options of a command line comment (which begins with CommandPrefix): --fit,
// --max-shift, --decision-rule and --uncertainty, each when it is there and valid.
struct BatchCommand
{
    std::optional<pattern::FitMode> fit;
    std::optional<double> maxShift;
    std::optional<pattern::DecisionRule> decisionRule;
    std::optional<double> uncertainty;
};
BatchCommand read_batch_command(std::string_view line);

} // namespace holvane::table
