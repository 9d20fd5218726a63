// SPDX-License-Identifier: MIT
#include "batch/CommandLine.h"

#include "pattern/CellNumber.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace holvane::batch {

namespace {

// Turns the arguments of holvane-batch into a CommandLine, and holds its help text.
// parse_command_line goes through the arguments once, from left to right, filling the options as
// it goes, and stops at the first error, --help or --version. Values are checked as they are met:
// whole numbers by wholeNumber, which gives nothing for text that is malformed or out of range,
// and other numbers by pattern::read_number followed by a range check.
std::optional<int> wholeNumber(const std::string &text, int least, int most)
{
    int value = 0;
    const char *last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, value);
    // The number must use up the whole text: "12x" stops before the end, "+4" is refused because
    // from_chars takes no plus sign, and a number too large for int sets ec. Both bounds are
    // allowed values.
    if (text.empty() || result.ec != std::errc() || result.ptr != last || value < least ||
        value > most)
        return std::nullopt;
    return value;
}

} // namespace

// The option names, accepted words and ranges are written out here separately from the checks in
// parse_command_line, so a changed option has to be changed in both places.
std::string usage_text()
{
    return "Usage: holvane-batch [OPTIONS] [FILE]\n"
           "Checks the true position of every feature (hole or pin) in a CSV table, one row\n"
           "a feature, and appends the results to each row. Reads FILE, or standard input\n"
           "when FILE is absent or -, and writes to standard output. A QIF 3 results file\n"
           "(XML) is read as the table of its position characteristics.\n"
           "\n"
           "Columns, found by name in any order and letter case: pattern, id, feature\n"
           "(hole|pin), modifier (RFS|MMC|LMC), tolerance, size_max, size_min, size, x, y,\n"
           "mx, my, fit_tolerance, max_shift, serial. Required: tolerance, x, y, mx, my.\n"
           "A row with a datum cell is a datum feature (hole|pin|slot|tab, MMB|LMB|RMB,\n"
           "boundary, direction; a slot's or tab's engaged_length and measured direction\n"
           "mdirection hold the turn); uncertainty is a row's expanded uncertainty U.\n"
           "\n"
           "Options:\n"
           "  --fit none|translate|rotate|datum  best fit of each pattern (default none);\n"
           "                     datum: the pattern moves only as its datum features allow\n"
           "  --max-shift S      the most a fitted pattern may move (default unlimited)\n"
           "  --decision-rule simple|guarded  guarded: PASS only when position + U fits,\n"
           "                     FAIL only when position - U does not, else UNDECIDED\n"
           "  --uncertainty U    the expanded uncertainty of every position (k = 2), not\n"
           "                     below 0; a row's uncertainty cell wins (default 0)\n"
           "  --jobs N           threads (default: one per core)\n"
           "  --summary FILE     write one summary row per pattern to FILE\n"
           "  --capability FILE  write the capability of position of each feature id over\n"
           "                     the parts (the serial column) to FILE\n"
           "  --ppk-target X     the Ppk a feature must reach to be capable (default 1.33)\n"
           "  --by-lower-bound   judge Ppk's lower 95 % confidence bound, not Ppk itself\n"
           "  --delimiter D      , or ; or tab (default: found from the header)\n"
           "  --decimal-comma    numbers read and written with a decimal comma\n"
           "  --decimals N       decimals of the numbers written, 0 to 12 (default 4)\n"
           "  --compare-cmm      append cmm_agree: whether cmm_position and cmm_status agree\n"
           "                     (yes, position, status, both); a disagreement fails\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "\n"
           "Exit status: 0 when every feature passes, 1 when one does not (or disagrees with\n"
           "the CMM under --compare-cmm), 2 when the input\n"
           "cannot be processed.\n";
}

// The arguments must come without the program's name, since index 0 is already taken as an option
// or a file. An option given twice keeps its last value, while a second input file is an error.
CommandLine parse_command_line(const std::vector<std::string> &arguments)
{
    CommandLine line;
    BatchOptions &options = line.options;
    bool haveInput = false;
    // Returns a copy of line, so the options read before the error are still in it.
    const auto error = [&](std::string text) {
        line.action = CommandLineAction::Error;
        line.error = std::move(text);
        return line;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        // A lone "-" counts as an input name, as does an empty argument. After "--" everything
        // does, so a file called "-x.csv" can be given as "-- -x.csv".
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            if (haveInput)
                return error("more than one input file: " + argument);
            options.input = argument;
            haveInput = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> value;
        // Splits at the first equals sign only: "--summary=a=b.csv" gives the option "--summary"
        // and the value "a=b.csv". "--summary=" gives an empty value, which is still a value, so
        // the next argument is not taken in its place.
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
        }
        // A value joined by an equals sign wins; otherwise the next argument is used up by moving
        // i on. That argument is taken even when it starts with a dash, so "--max-shift -1"
        // reaches the range check instead of being seen as another option.
        const auto takeValue = [&]() -> bool {
            if (value)
                return true;
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };
        const bool flag = argument == "--help" || argument == "--version" ||
                          argument == "--decimal-comma" || argument == "--compare-cmm" ||
                          argument == "--by-lower-bound";
        // Tested before the flags are acted on, so "--help=yes" is an error and does not show the
        // help.
        if (flag && value)
            return error("option " + argument + " takes no value");
        // Returns at once: what follows is not examined, but an error in an earlier argument has
        // already been returned.
        if (argument == "--help") {
            line.action = CommandLineAction::Help;
            return line;
        }
        if (argument == "--version") {
            line.action = CommandLineAction::Version;
            return line;
        }
        if (argument == "--decimal-comma") {
            options.decimalComma = true;
            continue;
        }
        if (argument == "--compare-cmm") {
            options.compareCmm = true;
            continue;
        }
        if (argument == "--by-lower-bound") {
            options.capabilityTarget.byLowerBound = true;
            continue;
        }
        // Names are checked before a value is taken, so a mistyped last option is reported as
        // unknown and not as lacking a value. A new option with a value needs its name here and a
        // branch below; with the name alone it would be accepted and have no effect.
        if (argument != "--fit" && argument != "--max-shift" && argument != "--jobs" &&
            argument != "--summary" && argument != "--capability" && argument != "--delimiter" &&
            argument != "--decimals" && argument != "--decision-rule" &&
            argument != "--uncertainty" && argument != "--ppk-target")
            return error("unknown option " + argument);
        if (!takeValue())
            return error("option " + argument + " needs a value");
        if (argument == "--fit") {
            if (*value == "none")
                options.fit = pattern::FitMode::None;
            else if (*value == "translate")
                options.fit = pattern::FitMode::Translate;
            else if (*value == "rotate")
                options.fit = pattern::FitMode::Rotate;
            else if (*value == "datum")
                options.fit = pattern::FitMode::Datum;
            else
                return error("--fit takes none, translate, rotate or datum, not " + *value);
        } else if (argument == "--decision-rule") {
            options.decisionRule = pattern::decision_rule_from_text(*value);
            if (!options.decisionRule)
                return error("--decision-rule takes simple or guarded, not " + *value);
        } else if (argument == "--uncertainty") {
            // The second argument is false whether or not --decimal-comma was given, so the order
            // of the two options makes no difference. The same holds for --ppk-target and
            // --max-shift.
            const pattern::CellNumber u = pattern::read_number(*value, false);
            if (!u.ok() || u.value < 0)
                return error("--uncertainty takes a number not below 0, not " + *value);
            options.uncertainty = u.value;
        } else if (argument == "--ppk-target") {
            const pattern::CellNumber target = pattern::read_number(*value, false);
            // The bounds differ: 0 is refused, 12 is accepted. The negated comparison would turn
            // away a NaN too.
            if (!target.ok() || !(target.value > 0) || target.value > 12)
                return error("--ppk-target takes a number above 0 and up to 12, not " + *value);
            options.capabilityTarget.ppk = target.value;
        } else if (argument == "--max-shift") {
            const pattern::CellNumber shift = pattern::read_number(*value, false);
            if (!shift.ok() || shift.value < 0)
                return error("--max-shift takes a number not below 0, not " + *value);
            options.maxShift = shift.value;
        } else if (argument == "--jobs") {
            // run_batch takes 0 as one thread per core, but 0 cannot be typed here; that choice is
            // made by leaving the option out.
            const auto jobs = wholeNumber(*value, 1, 1024);
            if (!jobs)
                return error("--jobs takes a whole number from 1 to 1024, not " + *value);
            options.jobs = *jobs;
        } else if (argument == "--summary") {
            // Reached with an empty value by "--summary=" or by an empty quoted argument.
            if (value->empty())
                return error("--summary needs a file name");
            options.summary = true;
            options.summaryPath = *value;
        } else if (argument == "--capability") {
            if (value->empty())
                return error("--capability needs a file name");
            options.capability = true;
            options.capabilityPath = *value;
        } else if (argument == "--delimiter") {
            if (*value == "," || *value == "comma")
                options.delimiter = ',';
            else if (*value == ";" || *value == "semicolon")
                options.delimiter = ';';
            else if (*value == "\t" || *value == "tab" || *value == "\\t")
                options.delimiter = '\t';
            else
                return error("--delimiter takes , or ; or tab, not " + *value);
        } else if (argument == "--decimals") {
            // Both ends count, so 0 is valid and gives numbers without decimals.
            const auto decimals = wholeNumber(*value, 0, 12);
            if (!decimals)
                return error("--decimals takes a whole number from 0 to 12, not " + *value);
            options.decimals = *decimals;
        }
    }
    // Reached only when every argument was accepted. The action was never assigned on this path,
    // so it keeps the value a new CommandLine starts with, as do the options that were not given.
    return line;
}

} // namespace holvane::batch
