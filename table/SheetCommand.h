// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/BestFit.h"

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
// "holvane-batch --fit rotate --max-shift 0.05" (the shortest text that reads back).
std::string batch_command(pattern::FitMode fit, std::optional<double> maxShift);

// The options of a command line comment (which begins with CommandPrefix): --fit and
// --max-shift, each when it is there and valid.
struct BatchCommand
{
    std::optional<pattern::FitMode> fit;
    std::optional<double> maxShift;
};
BatchCommand read_batch_command(std::string_view line);

} // namespace holvane::table
