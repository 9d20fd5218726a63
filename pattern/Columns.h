// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// The columns of a pattern table: the input columns a row is read from, in the order in which
// their rules are checked (a row's message names the first bad one in this order), and the
// result columns the computation adds.
namespace holvane::pattern {

enum class Column {
    Pattern,
    Id,
    Feature,
    Modifier,
    Tolerance,
    SizeMax,
    SizeMin,
    Size,
    X,
    Y,
    Mx,
    My,
    FitTolerance,
    MaxShift,
    // Optional columns after the first fourteen: a datum feature's (Datum, Boundary, Direction,
    // and a width's EngagedLength and measured direction MDirection) and a row's expanded
    // measurement uncertainty.
    Datum,
    Boundary,
    Direction,
    EngagedLength,
    MDirection,
    Uncertainty,
};
inline constexpr std::size_t ColumnCount = 20;

enum class ResultColumn {
    Dx,
    Dy,
    Position,
    Bonus,
    Allowed,
    Used,
    Verdict,
    Message,
    FitDx,
    FitDy,
    FitPosition,
    FitAllowed,
    FitUsed,
    FitVerdict,
    // With a fit, the final result (final_verdict), the one that decides: a column of the
    // sheet only; a file carries it in its verdict columns.
    Final,
};
// The one list of a row's results. A file holds the first fourteen (every one but Final), and
// without a fit the first eight.
inline constexpr std::size_t ResultColumnCount = 14;
inline constexpr std::size_t PlainResultColumnCount = 8;

// The result columns a sheet shows, in order: as measured (Dx to Verdict), then with a fit the
// fitted ones and Final. A row's message is shown in its Verdict cell's tooltip rather than a
// column of its own.
inline constexpr std::array<ResultColumn, 14> SheetResultColumns = {
    ResultColumn::Dx,          ResultColumn::Dy,         ResultColumn::Position,
    ResultColumn::Bonus,       ResultColumn::Allowed,    ResultColumn::Used,
    ResultColumn::Verdict,     ResultColumn::FitDx,      ResultColumn::FitDy,
    ResultColumn::FitPosition, ResultColumn::FitAllowed, ResultColumn::FitUsed,
    ResultColumn::FitVerdict,  ResultColumn::Final,
};
// The sheet's result columns without a fit: the first seven of SheetResultColumns.
inline constexpr std::size_t SheetPlainResultCount = 7;
// A result column's place in SheetResultColumns, or -1 (Message).
int sheet_result_index(ResultColumn column);

// The header name of a column, in lower case ("size_max").
std::string_view column_name(Column column);
// The header name of a result column a file holds (none for Final).
std::string_view result_column_name(ResultColumn column);

// Whether a column must be present in the header and filled in on every row.
bool column_required(Column column);

// The column a header cell names: letter case and blanks around the name do not count.
std::optional<Column> column_from_header(std::string_view header);
std::optional<ResultColumn> result_column_from_header(std::string_view header);

// The optional serial column: the part's serial number or sample name. Rows with the same
// pattern and serial are one part's pattern; an empty serial is one part. It is no column of a
// row's rules, so it is kept apart from Column.
inline constexpr std::string_view SerialColumnName = "serial";
bool is_serial_column(std::string_view header);

// One column a row's cells can be given in: its header name, and the column of a row's rules it
// is, where it is one.
struct SheetColumn
{
    std::string_view name;
    std::optional<Column> column;
};

// Every input column of a pattern table, in the order a sheet shows them: the columns of a row's
// rules (all of Column, in order, so that entry i is Column i), then the part's serial, then the
// CMM's own position and status of a QIF file. The sheet, its file, a paste's guesses and Import
// all take their columns from this one list: a column added to Column is offered everywhere.
std::span<const SheetColumn> sheet_columns();

// The entry of sheet_columns() a header cell names (letter case and blanks around it not
// counting), or -1.
int sheet_column_from_header(std::string_view header);

// Whether a column of a row's rules is optional in a sheet: shown in every sheet, written only
// where a row uses it (every column after MaxShift).
constexpr bool optional_sheet_column(Column column)
{
    return column > Column::MaxShift;
}

// The header of the per-pattern summary, in order (with a serial column in the input, the
// summary has one after pattern).
extern const std::array<std::string_view, 14> SummaryHeader;

// The header of the capability file: one row per characteristic (pattern, id).
extern const std::array<std::string_view, 18> CapabilityHeader;

} // namespace holvane::pattern
