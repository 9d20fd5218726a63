// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/BestFit.h"
#include "pattern/DecisionRule.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What a pattern table holds before its header: the lines and their ends, and the comment line
// with the command that gives a saved sheet's results:
//     # holvane-batch --fit rotate --max-shift 0.05
namespace holvane::table {

// Where a line that starts in text ends: at a line feed, or at carriage returns (even doubled
// ones) with or without a line feed after them, as the rows' lines end. end is where its text
// ends, next where the next line starts; with no line end, both are text.size().
struct LineEnd
{
    std::size_t end = 0;
    std::size_t next = 0;
    bool found() const { return end != next; }
};

// The line end at or after from (a line's start, or where an earlier call found none). None
// while it is not known yet: no line end, or carriage returns that end the text, which may go on
// with a line feed; atEnd says the text is all there is, and then there is always an answer.
std::optional<LineEnd> find_line_end(std::string_view text, std::size_t from, bool atEnd);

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
