// SPDX-License-Identifier: MIT
#include "table/Preamble.h"

#include "csv/CsvText.h"

#include <algorithm>

namespace holvane::table {

// Steps through the lines before a table's header in text that may arrive in pieces. One function
// finds where a line stops and the next begins; the reader uses it to return one comment at a
// time, pass over blank lines and stop at the header. After Step::More it is called again with the
// text grown at its end, and bytes dropped from the front are told to consumed().
std::optional<LineEnd> find_line_end(std::string_view text, std::size_t from, bool atEnd)
{
    const std::size_t end = text.find_first_of("\r\n", from);
    if (end == std::string_view::npos)
        return atEnd ? std::optional<LineEnd>({text.size(), text.size()}) : std::nullopt;
    std::size_t next = end;
    while (next < text.size() && text[next] == '\r')
        ++next;
    // A line feed may still follow these carriage returns, so the line stays open. Once complete,
    // "a\r\r\nb" gives end 1 and next 4.
    if (next == text.size() && !atEnd)
        return std::nullopt;
    if (next < text.size() && text[next] == '\n')
        ++next;
    return LineEnd{end, next};
}

PreambleReader::Step PreambleReader::next(std::string_view text, bool atEnd)
{
    if (!m_bomChecked) {
        if (text.size() < csv::ByteOrderMark.size() && !atEnd)
            return Step::More;
        if (text.substr(m_position).starts_with(csv::ByteOrderMark))
            m_position += csv::ByteOrderMark.size();
        m_searched = m_position;
        m_bomChecked = true;
    }
    for (;;) {
        const std::optional<LineEnd> end = find_line_end(text, m_searched, atEnd);
        if (!end) {
            // What was searched needs no second look, but for carriage returns at its end.
            for (m_searched = text.size(); m_searched > m_position && text[m_searched - 1] == '\r';)
                --m_searched;
            return Step::More;
        }
        const std::string_view line = text.substr(m_position, end->end - m_position);
        if (!line.empty() && line.front() != '#') {
            // The position stays at the header's first byte, so another call gives Header again.
            m_searched = m_position;
            return Step::Header;
        }
        if (line.empty() && !end->found())
            return Step::NoHeader;
        m_position = m_searched = end->next;
        // Blank lines are counted too, which keeps m_commentLine true to the text.
        const long number = m_line++;
        if (!line.empty()) {
            m_comment = line;
            m_commentLine = number;
            return Step::Comment;
        }
    }
}

void PreambleReader::consumed(std::size_t offset)
{
    m_position -= std::min(m_position, offset);
    m_searched -= std::min(m_searched, offset);
}

} // namespace holvane::table
