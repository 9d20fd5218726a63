// SPDX-License-Identifier: MIT
#include "csv/CsvReader.h"

#include <csv.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace holvane::csv {

namespace {

// No byte is a blank to be trimmed: unquoted cells keep their blanks.
int noSpace(unsigned char)
{
    return 0;
}

long countLineFeeds(const char *data, std::size_t size)
{
    return static_cast<long>(std::count(data, data + size, '\n'));
}

// The line on which the last, unfinished record of text starts (for the message about a
// quote left open at the end of the input).
long openRecordLine(std::string_view text, long line)
{
    long start = line;
    bool inQuotes = false, atStart = true;
    for (char c : text) {
        if (atStart && c != '\n' && c != '\r') {
            start = line;
            atStart = false;
        }
        if (c == '"')
            inQuotes = !inQuotes;
        if (c == '\n') {
            ++line;
            atStart = atStart || !inQuotes;
        }
    }
    return start;
}

} // namespace

CsvRecords::CsvRecords(char delimiter, bool quickLines)
    : m_parser(new csv_parser)
    , m_delimiter(delimiter)
    , m_quickLines(quickLines)
{
    if (csv_init(m_parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        delete m_parser;
        throw std::bad_alloc();
    }
    csv_set_delim(m_parser, static_cast<unsigned char>(delimiter));
    csv_set_space_func(m_parser, noSpace);
}

CsvRecords::~CsvRecords()
{
    csv_free(m_parser);
    delete m_parser;
}

void CsvRecords::onField(void *data, std::size_t size, void *self)
{
    auto *records = static_cast<CsvRecords *>(self);
    if (records->m_stopped)
        return;
    if (records->m_spans.empty()) {
        // The record started as many lines back as its first field holds line feeds.
        records->m_recordLine =
            records->m_line - (size > 0 ? countLineFeeds(static_cast<char *>(data), size) : 0);
    }
    const std::size_t offset = records->m_row.size();
    if (size > 0)
        records->m_row.append(static_cast<const char *>(data), size);
    records->m_spans.emplace_back(offset, size);
}

void CsvRecords::onRecord(int, void *self)
{
    auto *records = static_cast<CsvRecords *>(self);
    if (!records->m_stopped) {
        records->m_fields.clear();
        for (const auto &[offset, size] : records->m_spans)
            records->m_fields.emplace_back(records->m_row.data() + offset, size);
        const CsvRecord record{records->m_fields, records->m_recordLine, {}};
        if (!(*records->m_handler)(record))
            records->m_stopped = true;
    }
    records->m_row.clear();
    records->m_spans.clear();
}

void CsvRecords::splitLine(std::string_view line)
{
    m_fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(m_delimiter, start);
        if (end == std::string_view::npos) {
            m_fields.push_back(line.substr(start));
            break;
        }
        m_fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    const CsvRecord record{m_fields, m_line, line};
    if (!(*m_handler)(record))
        m_stopped = true;
}

// libcsv grows a field's buffer by its block size at a time, 128 bytes unless told otherwise,
// which makes one long field quadratic. Fed in slices, with the block size set to the buffer's
// size before each, the buffer doubles instead.
bool CsvRecords::feedParser(const char *data, std::size_t size)
{
    constexpr std::size_t Slice = 1 << 16, LeastBlock = 1 << 12;
    while (size > 0) {
        const std::size_t slice = std::min(size, Slice);
        csv_set_blk_size(m_parser, std::max(LeastBlock, csv_get_buffer_size(m_parser)));
        if (csv_parse(m_parser, data, slice, onField, onRecord, this) != slice)
            return false;
        data += slice;
        size -= slice;
    }
    return true;
}

bool CsvRecords::fail(long line, std::string text)
{
    m_errorLine = line;
    m_errorText = std::move(text);
    return false;
}

bool CsvRecords::parse(std::string_view text, long firstLine, bool last, const Handler &handler)
{
    m_handler = &handler;
    m_stopped = false;
    m_row.clear();
    m_spans.clear();
    m_line = firstLine;
    m_inQuotes = false;
    // Fed one line at a time, so that every callback knows the line it is on.
    std::size_t pos = 0;
    while (pos < text.size() && !m_stopped) {
        const void *feed = std::memchr(text.data() + pos, '\n', text.size() - pos);
        const std::size_t end =
            feed != nullptr
                ? static_cast<std::size_t>(static_cast<const char *>(feed) - text.data()) + 1
                : text.size();
        const std::size_t size = end - pos;
        const std::string_view line = text.substr(pos, feed != nullptr ? size - 1 : size);
        bool plain = true;
        bool oddQuotes = false;
        for (char c : line) {
            plain &= (c != '"') & (c != '\r');
            oddQuotes ^= c == '"';
        }
        // A whole line without quotes or carriage returns has only one reading in RFC 4180:
        // its fields lie between the delimiters. Most lines of a measurement file are such, and
        // they are split here without a copy; libcsv reads every other line.
        if (plain && !m_inQuotes && m_quickLines) {
            if (!line.empty())
                splitLine(line);
            pos = end;
            if (feed != nullptr)
                ++m_line;
            continue;
        }
        // Between well-formed records every quote toggles "inside quotes" (the parser stops at
        // the first quote that breaks the rules), so this tells whether the next line starts
        // a record.
        m_inQuotes = m_inQuotes != oddQuotes;
        if (!feedParser(text.data() + pos, size)) {
            const int error = csv_error(m_parser);
            csv_fini(m_parser, nullptr, nullptr, nullptr);
            if (error == CSV_EPARSE)
                return fail(m_line, "malformed CSV: a quote inside an unquoted field, or text "
                                    "after a closing quote");
            return fail(m_line, "a field too large for memory");
        }
        pos = end;
        if (feed != nullptr)
            ++m_line;
    }
    if (m_stopped) {
        csv_fini(m_parser, nullptr, nullptr, nullptr);
        return false;
    }
    // The text ends at a record boundary unless it is the last; at the end of the input an
    // unfinished record is completed, and an unfinished quoted field is an error.
    if (!last) {
        // The text was cut after a line feed outside quotes, which ends a record whenever the
        // text is well-formed; a record still open here would otherwise be lost.
        bool open = false;
        csv_fini(
            m_parser, [](void *, std::size_t, void *flag) { *static_cast<bool *>(flag) = true; },
            [](int, void *flag) { *static_cast<bool *>(flag) = true; }, &open);
        m_row.clear();
        m_spans.clear();
        if (open)
            return fail(m_line - 1, "malformed CSV: a record does not end at its line end");
        return true;
    }
    const long lastLine = text.empty() || text.back() == '\n' ? m_line - 1 : m_line;
    m_line = std::max(lastLine, firstLine);
    if (csv_fini(m_parser, onField, onRecord, this) != 0 || csv_error(m_parser) == CSV_EPARSE) {
        m_row.clear();
        m_spans.clear();
        return fail(openRecordLine(text, firstLine),
                    "malformed CSV: a quoted field is not closed before the end of the input");
    }
    return !m_stopped;
}

std::size_t RecordBoundaries::scan(std::string_view text)
{
    std::size_t i = m_scanned;
    const std::size_t n = text.size();
    const char *data = text.data();
    while (i < n) {
        if (!m_inQuotes) {
            // Outside quotes: the next quote decides; without one, the last line feed is a
            // boundary.
            const void *quote = std::memchr(data + i, '"', n - i);
            const std::size_t stop =
                quote != nullptr ? static_cast<std::size_t>(static_cast<const char *>(quote) - data)
                                 : n;
            const void *feed = nullptr;
            for (std::size_t j = stop; j > i; --j)
                if (data[j - 1] == '\n' || data[j - 1] == '\r') {
                    feed = data + j - 1;
                    break;
                }
            if (feed != nullptr)
                m_boundary = static_cast<std::size_t>(static_cast<const char *>(feed) - data) + 1;
            if (quote == nullptr) {
                i = n;
                break;
            }
            m_inQuotes = true;
            i = stop + 1;
        } else {
            const void *quote = std::memchr(data + i, '"', n - i);
            if (quote == nullptr) {
                i = n;
                break;
            }
            m_inQuotes = false;
            i = static_cast<std::size_t>(static_cast<const char *>(quote) - data) + 1;
        }
    }
    m_scanned = i;
    return m_boundary;
}

void RecordBoundaries::consumed(std::size_t offset)
{
    m_scanned -= std::min(m_scanned, offset);
    m_boundary -= std::min(m_boundary, offset);
}

char detect_delimiter(std::string_view header)
{
    long comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (char c : header) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            ++comma;
        else if (!quoted && c == ';')
            ++semicolon;
        else if (!quoted && c == '\t')
            ++tab;
    }
    if (semicolon > comma && semicolon >= tab)
        return ';';
    if (tab > comma && tab > semicolon)
        return '\t';
    return ',';
}

} // namespace holvane::csv
