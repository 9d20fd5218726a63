// SPDX-License-Identifier: MIT
#include "table/RowText.h"

#include "csv/CsvText.h"
#include "pattern/CmmAgreement.h"
#include "pattern/Columns.h"
#include "table/BatchCommandLine.h"
#include "text/FixedFormat.h"

namespace holvane::table {

using namespace holvane::pattern;
using csv::append_field;

void append_comment(std::string &out, std::string_view line, const OutputOptions &options)
{
    // The command line comment of a saved sheet names the options this output is made with, not
    // those of the run before: an output without a fit never claims one. Likewise its statement
    // of the decision rule: the run writes the one it uses.
    if (line.starts_with(DecisionRulePrefix))
        return;
    if (line.starts_with(CommandPrefix))
        out.append("# " + batch_command(options.fit, options.maxShift, options.decisionRule,
                                        options.uncertainty));
    else
        out.append(line);
    out.push_back('\n');
}

void append_rule_statement(std::string &out, const OutputOptions &options)
{
    if (options.decisionRule || options.uncertainty)
        out += "# " +
               decision_rule_statement(options.decisionRule.value_or(DecisionRule::Simple),
                                       options.uncertainty) +
               "\n";
}

void append_result_names(std::string &out, bool fitting, bool compareCmm, char delimiter)
{
    const std::size_t results = fitting ? ResultColumnCount : PlainResultColumnCount;
    for (std::size_t r = 0; r < results; ++r) {
        out.push_back(delimiter);
        out.append(result_column_name(static_cast<ResultColumn>(r)));
    }
    if (compareCmm) {
        out.push_back(delimiter);
        out.append(CmmAgreeColumn);
    }
}

void append_number(std::string &out, double value, int decimals, const OutputFormat &format)
{
    out.push_back(format.delimiter);
    const std::size_t start = out.size();
    append_fixed(out, value, decimals, format.decimalComma);
    // With the decimal comma and the comma as delimiter a number needs its quotes.
    if (format.decimalComma && format.delimiter == ',' &&
        out.find(',', start) != std::string::npos) {
        out.insert(start, 1, '"');
        out.push_back('"');
    }
}

void append_results(std::string &out, const RowResult &row, const FittedRow *fitted,
                    std::string_view note, const OutputFormat &format)
{
    const char delimiter = format.delimiter;
    const int decimals = format.decimals;
    if (row.error()) {
        out.append(5, delimiter); // dx, dy, position, bonus, allowed
        out.push_back(delimiter); // used
    } else {
        append_number(out, row.dx, decimals, format);
        append_number(out, row.dy, decimals, format);
        append_number(out, row.position, decimals, format);
        if (row.is_datum())
            out.push_back(delimiter); // a datum row has no bonus
        else
            append_number(out, row.bonus, decimals, format);
        append_number(out, row.allowed, decimals, format);
        if (row.used)
            append_number(out, *row.used, 1, format);
        else
            out.push_back(delimiter);
    }
    out.push_back(delimiter);
    out.append(verdict_text(row.verdict));
    out.push_back(delimiter);
    // After a fit the fit's message, but a datum row's own (why it fails) when the fit has none.
    const bool ownMessage =
        row.error() || fitted == nullptr || (row.is_datum() && fitted->message.empty());
    const std::string_view message = ownMessage ? std::string_view(row.message) : fitted->message;
    if (note.empty())
        append_field(out, message, delimiter);
    else
        append_field(out,
                     message.empty() ? std::string(note)
                                     : std::string(message) + "; " + std::string(note),
                     delimiter);
    if (fitted == nullptr)
        return;
    if (!fitted->valid) {
        out.append(5, delimiter);
    } else {
        append_number(out, fitted->dx, decimals, format);
        append_number(out, fitted->dy, decimals, format);
        append_number(out, fitted->position, decimals, format);
        append_number(out, fitted->allowed, decimals, format);
        if (fitted->used)
            append_number(out, *fitted->used, 1, format);
        else
            out.push_back(delimiter);
    }
    out.push_back(delimiter);
    out.append(verdict_text(fitted->verdict));
}

} // namespace holvane::table
