// SPDX-License-Identifier: MIT
#include "table/BatchCommandLine.h"

#include "pattern/CellNumber.h"
#include "text/FixedFormat.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace holvane::table {

// Writes a run's options as a command and reads them back from the comment line that holds it. The
// writer puts a space before each option and value and the reader splits at blanks, with no
// quoting on either side. The writer's text lacks the "# " that CommandPrefix begins with, so that
// must be added before the line is read back.
std::string batch_command(pattern::FitMode fit, std::optional<double> maxShift,
                          std::optional<pattern::DecisionRule> rule,
                          std::optional<double> uncertainty)
{
    std::string command = "holvane-batch";
    if (fit != pattern::FitMode::None) {
        command += fit == pattern::FitMode::Rotate  ? " --fit rotate"
                   : fit == pattern::FitMode::Datum ? " --fit datum"
                                                    : " --fit translate";
        // A shift limit is written only along with a fit: under FitMode::None a given maxShift is
        // dropped.
        if (maxShift)
            command += " --max-shift " + shortest_text(*maxShift);
    }
    if (rule)
        command += rule == pattern::DecisionRule::Guarded ? " --decision-rule guarded"
                                                          : " --decision-rule simple";
    if (uncertainty)
        command += " --uncertainty " + shortest_text(*uncertainty);
    return command;
}

BatchCommand read_batch_command(std::string_view line)
{
    BatchCommand command;
    // The prefix is cut by length, not compared, so the line must begin with it.
    line.remove_prefix(std::min(line.size(), CommandPrefix.size()));
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos)
            break;
        line.remove_prefix(start);
        // The last word may have no blank after it: npos is then brought down to the rest of the
        // line.
        const std::size_t end = std::min(line.find_first_of(" \t\r"), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    // Each word is tried as an option with the next one as its value, so an option that ends the
    // line is passed over. Unknown words and invalid values change nothing, and a later valid
    // value replaces an earlier one.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "--fit") {
            if (words[i + 1] == "none")
                command.fit = pattern::FitMode::None;
            else if (words[i + 1] == "translate")
                command.fit = pattern::FitMode::Translate;
            else if (words[i + 1] == "rotate")
                command.fit = pattern::FitMode::Rotate;
            else if (words[i + 1] == "datum")
                command.fit = pattern::FitMode::Datum;
        } else if (words[i] == "--max-shift") {
            const pattern::CellNumber shift = pattern::read_number(words[i + 1], false);
            if (shift.ok() && shift.value >= 0)
                command.maxShift = shift.value;
        } else if (words[i] == "--decision-rule") {
            if (const auto rule = pattern::decision_rule_from_text(words[i + 1]))
                command.decisionRule = rule;
        } else if (words[i] == "--uncertainty") {
            const pattern::CellNumber u = pattern::read_number(words[i + 1], false);
            if (u.ok() && u.value >= 0)
                command.uncertainty = u.value;
        }
    }
    return command;
}

} // namespace holvane::table
