// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// What a pattern table holds before its header, read one way for both front ends (holvane-batch's
// run and the Pattern window's files): a byte-order mark, then comment lines (starting with '#')
// and blank lines, up to the header's first line. Which comments mean something (the command
// line, the decision rule, the sheet's own) is each reader's business.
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

// Reads the preamble of a text that arrives in blocks: each call looks at the caller's buffer,
// which holds the table from its start (less what consumed() took off its front) and grows
// between calls.
class PreambleReader
{
public:
    enum class Step {
        More,     // the text ends inside a line (or before the byte-order mark is known)
        Comment,  // a comment line: comment(), on commentLine()
        Header,   // the header starts at position(), on line()
        NoHeader, // the text ends before a header line
    };

    // Reads on in text; atEnd: the text is all there is (then the answer is never More).
    Step next(std::string_view text, bool atEnd);

    // With Comment: the line without its end (a view into text), and its number.
    std::string_view comment() const { return m_comment; }
    long commentLine() const { return m_commentLine; }
    // Where the next line starts in text, and its number (from 1).
    std::size_t position() const { return m_position; }
    long line() const { return m_line; }
    // The text before offset (at most position()) was dropped: offsets now count from there.
    void consumed(std::size_t offset);

private:
    std::size_t m_position = 0;
    std::size_t m_searched = 0; // where the search for the line's end goes on
    long m_line = 1;
    bool m_bomChecked = false;
    std::string_view m_comment;
    long m_commentLine = 0;
};

} // namespace holvane::table
