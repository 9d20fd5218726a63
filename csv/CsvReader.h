// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;

// Reading RFC 4180 CSV: quoted fields, doubled quotes, line breaks inside quotes, LF or CR LF.
//
// The parsing itself is libcsv's (Debian's libcsv3), in strict mode: a quote inside an
// unquoted field or text after a closing quote is an error rather than a guess, and an
// unterminated quoted field at the end is one too. It is a small, long-stable C library that
// streams (callbacks per field and per record, no whole-file buffer), keeps no global state
// (one parser per thread) and skips blank lines, which is what the batch tool needs. Its
// trimming of blanks around unquoted fields is switched off: cells are copied through
// unchanged.
//
// What libcsv does not do is done here: line numbers for messages, and finding record
// boundaries ahead of the parser so that a stream can be cut into pieces that threads parse
// independently (RecordBoundaries). And for speed, a line without quotes or carriage returns,
// which RFC 4180 reads only one way, is split at its delimiters here without a copy.
namespace holvane::csv {

// One record: its fields (valid until the handler returns) and the line it starts on. When the
// record is a whole line without quotes or carriage returns, raw is that line without its line
// feed, so that it can be copied out as it came; otherwise raw is empty.
struct CsvRecord
{
    std::span<const std::string_view> fields;
    long line = 0;
    std::string_view raw;
};

class CsvRecords
{
public:
    // quickLines: lines without quotes are split at the delimiter without libcsv (the same
    // reading, faster); off only to check that it is the same.
    explicit CsvRecords(char delimiter, bool quickLines = true);
    ~CsvRecords();
    CsvRecords(const CsvRecords &) = delete;
    CsvRecords &operator=(const CsvRecords &) = delete;

    // Returns false to stop the parse.
    using Handler = std::function<bool(const CsvRecord &)>;

    // Parses text, which begins at the start of a record on line firstLine, and hands every
    // record to handler. With last, the text ends the input: a final record without a line end
    // is completed, and an open quote is an error. Returns false when the text is not
    // well-formed CSV (errorLine() and errorText() say where and why) or the handler stopped.
    bool parse(std::string_view text, long firstLine, bool last, const Handler &handler);

    long errorLine() const { return m_errorLine; }
    const std::string &errorText() const { return m_errorText; }

private:
    static void onField(void *data, std::size_t size, void *self);
    static void onRecord(int terminator, void *self);
    void splitLine(std::string_view line);
    bool feedParser(const char *data, std::size_t size);
    bool fail(long line, std::string text);

    csv_parser *m_parser = nullptr;
    const Handler *m_handler = nullptr;
    std::string m_row;                                        // the current record's field bytes
    std::vector<std::pair<std::size_t, std::size_t>> m_spans; // each field in m_row
    std::vector<std::string_view> m_fields;
    long m_line = 0;       // the line being fed to the parser
    long m_recordLine = 0; // the line the current record starts on
    char m_delimiter = ',';
    bool m_quickLines = true;
    bool m_inQuotes = false; // the line being read starts inside a quoted field
    bool m_stopped = false;  // the handler said stop
    long m_errorLine = 0;
    std::string m_errorText;
};

// Finds the ends of records in a stream fed in blocks, without parsing the fields: a line feed
// or a carriage return outside quotes ends a record. Between well-formed records every quote
// toggles "inside quotes", so counting them is enough; on malformed input the pieces are still cut
// at line feeds, and the parser reports the error where it is.
class RecordBoundaries
{
public:
    // Scans text from where the last call stopped (text must keep its earlier bytes). Returns
    // the offset just past the last line end (LF or CR) outside quotes found so far, or 0.
    std::size_t scan(std::string_view text);
    // The text before offset was handed on: offsets now count from there.
    void consumed(std::size_t offset);

private:
    std::size_t m_scanned = 0;
    std::size_t m_boundary = 0;
    bool m_inQuotes = false;
};

// The delimiter of a header record: the most frequent of comma, semicolon and tab outside
// quotes, comma on a tie.
char detect_delimiter(std::string_view header);

} // namespace holvane::csv
