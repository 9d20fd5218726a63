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
    // and a width's EngagedLength and measured direction MDirection; Direction is a controlled
    // slot's or tab's too) and a row's expanded measurement uncertainty.
    Datum,
    Boundary,
    Direction,
    EngagedLength,
    MDirection,
    Uncertainty,
    // The axis of a feature (Row.h): the third coordinate of the basic and measured points,
    // the basic and measured directions, the feature's length along its axis and the height of
    // a projected tolerance zone. Last, so that a file without them keeps its column order.
    Z,
    Mz,
    I,
    J,
    K,
    Mi,
    Mj,
    Mk,
    Length,
    Projection,
};
inline constexpr std::size_t ColumnCount = 30;

// Whether a column is one of the axis columns (Z to Projection).
constexpr bool axis_column(Column column)
{
    return column >= Column::Z;
}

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
    // The position at the two ends of a feature's axis (Row.h), written directly after
    // Position when the input has any axis column (result_columns()).
    PositionStart,
    PositionEnd,
    // With a fit, the final result (final_verdict), the one that decides: a column of the
    // sheet only; a file carries it in its verdict columns.
    Final,
};
// The result columns a file holds without axis columns: the first fourteen, in order; without a
// fit the first eight. A table with axis columns writes result_columns(fitting, true); Final is
// the sheet's alone.
inline constexpr std::size_t ResultColumnCount = 14;
inline constexpr std::size_t PlainResultColumnCount = 8;
// Every result column, with the two of the axis.
inline constexpr std::size_t AllResultColumnCount = 16;

// The result columns a table writes, in order: with a fit or without, with the input's axis
// columns (any of Z to Projection in its header) or without. Without axis columns the first
// ResultColumnCount or PlainResultColumnCount of ResultColumn, as always; with them
// position_start and position_end follow position.
std::span<const ResultColumn> result_columns(bool fitting, bool axis);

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
// where a row uses it (every column after MaxShift but the axis columns, which a sheet has
// where its file has them).
constexpr bool optional_sheet_column(Column column)
{
    return column > Column::MaxShift && !axis_column(column);
}

// The header of the per-pattern summary, in order (with a serial column in the input, the
// summary has one after pattern).
extern const std::array<std::string_view, 14> SummaryHeader;

// The header of the capability file: one row per characteristic (pattern, id).
extern const std::array<std::string_view, 18> CapabilityHeader;

} // namespace holvane::pattern
