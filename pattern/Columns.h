// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <optional>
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
    // Optional columns after the first fourteen: a datum feature's (Datum, Boundary, Direction)
    // and a row's expanded measurement uncertainty.
    Datum,
    Boundary,
    Direction,
    Uncertainty,
};
inline constexpr std::size_t ColumnCount = 18;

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
};
inline constexpr std::size_t ResultColumnCount = 14;
// The result columns written without a fit: the first eight.
inline constexpr std::size_t PlainResultColumnCount = 8;

// The header name of a column, in lower case ("size_max").
std::string_view column_name(Column column);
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

// The header of the per-pattern summary, in order (with a serial column in the input, the
// summary has one after pattern).
extern const std::array<std::string_view, 14> SummaryHeader;

// The header of the capability file: one row per characteristic (pattern, id).
extern const std::array<std::string_view, 18> CapabilityHeader;

} // namespace holvane::pattern
