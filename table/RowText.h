// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/BestFit.h"
#include "pattern/DecisionRule.h"
#include "pattern/PatternFit.h"
#include "pattern/Row.h"

#include <optional>
#include <string>
#include <string_view>

// What holvane-batch writes for a table, piece by piece: the comment lines before the header,
// the result columns' names, and each row's result cells. The batch run and a saved sheet of the
// Pattern window (which writes the results it already holds) write them through these alone.
namespace holvane::table {

struct OutputFormat
{
    char delimiter = ',';
    int decimals = 4;          // --decimals
    bool decimalComma = false; // --decimal-comma
};

// The options a table's results are made with, as its comment lines state them.
struct OutputOptions
{
    pattern::FitMode fit = pattern::FitMode::None;
    std::optional<double> maxShift;
    std::optional<pattern::DecisionRule> decisionRule;
    std::optional<double> uncertainty;
};

// A comment line of the input as the output has it (with its line feed): the command line
// comment names the output's own options, a statement of the decision rule is dropped (the run
// writes the one it uses, append_rule_statement), any other comment goes out as it came.
void append_comment(std::string &out, std::string_view line, const OutputOptions &options);
// The statement of the decision rule written before the header when a rule or a U is given.
void append_rule_statement(std::string &out, const OutputOptions &options);

// The names of the result columns after the input's, each after a delimiter: the plain ones,
// with a fit the fitted ones too, and when comparing with the CMM its agreement.
void append_result_names(std::string &out, bool fitting, bool compareCmm, char delimiter);

// A number after a delimiter, with decimals (quoted where the decimal comma meets the comma
// delimiter).
void append_number(std::string &out, double value, int decimals, const OutputFormat &format);

// The result cells of a row after its input cells, each after a delimiter: as measured, then
// with a fit (fitted not null) the fitted ones. note goes after the message (the CMM's value that
// is no number).
void append_results(std::string &out, const pattern::RowResult &row,
                    const pattern::FittedRow *fitted, std::string_view note,
                    const OutputFormat &format);

} // namespace holvane::table
