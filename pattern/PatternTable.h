// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/Columns.h"
#include "pattern/Row.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A pattern table as its readers give it: the header with the role of each column, the comment
// lines before it, and rows of cells in their exact text, each with the reader's error (why the
// file it was read from, a QIF file, gives no evaluable row there). In memory (PatternTable) or
// one record at a time as a stream goes by (RecordView).
namespace holvane::pattern {

// The column that holds a row's reader's error in a file: a QIF file's table has it, and a
// saved sheet writes it and reads it back.
inline constexpr std::string_view ReaderErrorColumn = "qif_error";

// What a header column is to the evaluation.
enum class ColumnRole {
    Rule,        // a column of a row's rules (HeaderColumn::column), its first of that name
    Serial,      // the part's serial, its first
    CmmPosition, // the CMM's own position of a QIF file
    CmmStatus,   // and its status
    ReaderError, // ReaderErrorColumn
    Result,      // a result column: recomputed, never read
    CmmAgree,    // the result of comparing with the CMM (cmm_agree): recomputed
    Other,       // kept as it is (a column of another name, or a name found a second time)
};

struct HeaderColumn
{
    ColumnRole role = ColumnRole::Other;
    std::optional<Column> column; // with Rule
};

// A name found a second time: the rule column or serial it names, and the header column.
struct RepeatedName
{
    std::size_t at = 0;
    std::optional<Column> column; // none: the serial
    std::string_view name() const { return column ? column_name(*column) : SerialColumnName; }
};

// The header read into roles: the one reading of a header's names, for every front end.
struct HeaderRoles
{
    std::vector<HeaderColumn> columns;  // one per header cell
    std::array<int, ColumnCount> index; // the header column of each rule column, or -1
    int serial = -1;
    int readerError = -1;
    int cmmPosition = -1;
    int cmmStatus = -1;
    // Rule columns and serials named again, in header order (each front end says which of them
    // it refuses).
    std::vector<RepeatedName> repeated;

    HeaderRoles() { index.fill(-1); }
    int of(Column column) const { return index[static_cast<std::size_t>(column)]; }
    // The required columns the header lacks, in the order of Column.
    std::vector<Column> missing() const;
};

// Reads a header's names: letter case and blanks around a name do not count. The first column
// of a name takes the role; a later one is Other (and listed in repeated when it names a rule
// column or the serial).
HeaderRoles read_header_roles(std::span<const std::string_view> names);
HeaderRoles read_header_roles(std::span<const std::string> names);

// One record of a streamed table: its cells as views into the reader's buffer, its reader's
// error and its line.
struct RecordView
{
    std::span<const std::string_view> cells;
    std::string_view readerError;
    long line = 0;

    std::string_view cell(int column) const
    {
        return column >= 0 && static_cast<std::size_t>(column) < cells.size()
                   ? cells[static_cast<std::size_t>(column)]
                   : std::string_view();
    }
};

// The reader's error a record's cells hold in the ReaderErrorColumn: its text without the
// blanks around it; empty for none.
std::string_view reader_error_cell(const HeaderRoles &roles,
                                   std::span<const std::string_view> cells);

// The cells of a record as a row's rules read them.
RowCells rule_cells(const HeaderRoles &roles, std::span<const std::string_view> cells);

// A whole table in memory.
struct PatternTable
{
    std::vector<std::string> names; // the header's cells as read
    HeaderRoles roles;
    std::vector<std::string> comments;          // the lines before the header, without their end
    std::vector<std::vector<std::string>> rows; // each row's cells, in their exact text
    std::vector<std::string> readerErrors;      // per row; empty for none

    void set_header(std::vector<std::string> header)
    {
        names = std::move(header);
        roles = read_header_roles(names);
    }
    // A row with its reader's error.
    void add_row(std::vector<std::string> cells, std::string readerError = {})
    {
        rows.push_back(std::move(cells));
        readerErrors.push_back(std::move(readerError));
    }
};

} // namespace holvane::pattern
