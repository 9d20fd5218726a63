// SPDX-License-Identifier: MIT
#include "pattern/Columns.h"

#include "pattern/CmmAgreement.h"

#include <algorithm>

namespace holvane::pattern {

namespace {

// Maps column headers to enumerators and back, and sets the order in which result columns are
// written. An enumerator's value is its index in the name array, so size_max, the sixth name, must
// be Column value 5; an array and its enum have to change together. Header lookups scan these
// arrays in order through sameName and return the first match. The sheet's own list extends the
// input columns with three that have no Column, so its indices agree with Column values only below
// ColumnCount.
constexpr std::array<std::string_view, ColumnCount> ColumnNames = {
    "pattern",
    "id",
    "feature",
    "modifier",
    "tolerance",
    "size_max",
    "size_min",
    "size",
    "x",
    "y",
    "mx",
    "my",
    "fit_tolerance",
    "max_shift",
    "datum",
    "boundary",
    "direction",
    "engaged_length",
    "mdirection",
    "uncertainty",
    "z",
    "mz",
    "i",
    "j",
    "k",
    "mi",
    "mj",
    "mk",
    "length",
    "projection",
};

// Listed by enumerator value, not in written order: the axis's two names stand last here, while
// AxisResultOrder puts them after position.
constexpr std::array<std::string_view, AllResultColumnCount> ResultColumnNames = {
    "dx",       "dy",          "position",       "bonus",        "allowed",      "used",
    "verdict",  "message",     "fit_dx",         "fit_dy",       "fit_position", "fit_allowed",
    "fit_used", "fit_verdict", "position_start", "position_end",
};

// The result columns in the order a table writes them, with the axis's two after position.
constexpr std::array<ResultColumn, AllResultColumnCount> AxisResultOrder = {
    ResultColumn::Dx,          ResultColumn::Dy,
    ResultColumn::Position,    ResultColumn::PositionStart,
    ResultColumn::PositionEnd, ResultColumn::Bonus,
    ResultColumn::Allowed,     ResultColumn::Used,
    ResultColumn::Verdict,     ResultColumn::Message,
    ResultColumn::FitDx,       ResultColumn::FitDy,
    ResultColumn::FitPosition, ResultColumn::FitAllowed,
    ResultColumn::FitUsed,     ResultColumn::FitVerdict,
};

// Enumerator order doubles as the written order of a table without the axis columns, so moving a
// ResultColumn also moves its column there.
constexpr std::array<ResultColumn, ResultColumnCount> plainOrder()
{
    std::array<ResultColumn, ResultColumnCount> order{};
    for (std::size_t i = 0; i < ResultColumnCount; ++i)
        order[i] = static_cast<ResultColumn>(i);
    return order;
}
constexpr std::array<ResultColumn, ResultColumnCount> PlainResultOrder = plainOrder();

// Folds ASCII letters only, whatever the locale; bytes of other UTF-8 characters pass unchanged.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// The header cell without surrounding blanks, compared in lower case.
bool sameName(std::string_view header, std::string_view name)
{
    while (!header.empty() && blank(header.front()))
        header.remove_prefix(1);
    while (!header.empty() && blank(header.back()))
        header.remove_suffix(1);
    // Only the header is folded, so the names in the tables must be lower case to match at all.
    // The size test comes first because std::equal takes its length from the header and would
    // otherwise read past a shorter name. " Size_Max " matches size_max.
    return header.size() == name.size() && std::equal(header.begin(), header.end(), name.begin(),
                                                      [](char a, char b) { return lower(a) == b; });
}

} // namespace

const std::array<std::string_view, 14> SummaryHeader = {
    "pattern",    "features", "pass",  "fail",  "size",         "error",          "worst_id",
    "worst_used", "verdict",  "fit_x", "fit_y", "fit_rotation", "fit_worst_used", "fit_verdict",
};

const std::array<std::string_view, 18> CapabilityHeader = {
    "pattern", "id",    "n",       "out",           "mean_dx",      "mean_dy",
    "sd_dx",   "sd_dy", "corr",    "mean_position", "max_position", "ppm",
    "ppk",     "pp",    "message", "ppk_lower",     "capable",      "model",
};

bool is_serial_column(std::string_view header)
{
    return sameName(header, SerialColumnName);
}

std::span<const SheetColumn> sheet_columns()
{
    // Built once, on the first call, and kept for the life of the program, so the returned span
    // stays valid. The array's size and the assignments after the loop must grow together.
    static const auto columns = [] {
        std::array<SheetColumn, ColumnCount + 3> list;
        for (std::size_t i = 0; i < ColumnCount; ++i)
            list[i] = {ColumnNames[i], static_cast<Column>(i)};
        list[ColumnCount] = {SerialColumnName, std::nullopt};
        list[ColumnCount + 1] = {CmmPositionColumn, std::nullopt};
        list[ColumnCount + 2] = {CmmStatusColumn, std::nullopt};
        return list;
    }();
    return columns;
}

// The result indexes sheet_columns(), not Column: cmm_status gives ColumnCount + 2, which is no
// Column value. A caller that needs the enumerator takes it from the entry's optional. An unknown
// header gives -1.
int sheet_column_from_header(std::string_view header)
{
    const std::span<const SheetColumn> columns = sheet_columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(header, columns[i].name))
            return int(i);
    return -1;
}

std::string_view column_name(Column column)
{
    return ColumnNames[static_cast<std::size_t>(column)];
}

std::string_view result_column_name(ResultColumn column)
{
    const auto index = static_cast<std::size_t>(column);
    return index < AllResultColumnCount ? ResultColumnNames[index] : std::string_view();
}

// The place among the result columns the sheet shows, which need not equal the enumerator's value;
// -1 when the sheet does not show the column.
int sheet_result_index(ResultColumn column)
{
    const auto found = std::find(SheetResultColumns.begin(), SheetResultColumns.end(), column);
    return found == SheetResultColumns.end() ? -1 : int(found - SheetResultColumns.begin());
}

bool column_required(Column column)
{
    return column == Column::Tolerance || column == Column::X || column == Column::Y ||
           column == Column::Mx || column == Column::My;
}

// Searches the input columns alone, so the serial and CMM headers that sheet_column_from_header
// finds give nullopt here.
std::optional<Column> column_from_header(std::string_view header)
{
    for (std::size_t i = 0; i < ColumnCount; ++i)
        if (sameName(header, ColumnNames[i]))
            return static_cast<Column>(i);
    return std::nullopt;
}

// Without a fit the table is a prefix of the same order, which works only while the fit columns
// stay at the end of both orders.
std::span<const ResultColumn> result_columns(bool fitting, bool axis)
{
    // The 2 counts PositionStart and PositionEnd, which come before the fit columns and so belong
    // to the shorter prefix too.
    if (axis)
        return std::span<const ResultColumn>(AxisResultOrder)
            .first(fitting ? AllResultColumnCount : PlainResultColumnCount + 2);
    return std::span<const ResultColumn>(PlainResultOrder)
        .first(fitting ? ResultColumnCount : PlainResultColumnCount);
}

// Recognises the fit and axis names whether or not the table at hand would write them.
std::optional<ResultColumn> result_column_from_header(std::string_view header)
{
    for (std::size_t i = 0; i < AllResultColumnCount; ++i)
        if (sameName(header, ResultColumnNames[i]))
            return static_cast<ResultColumn>(i);
    return std::nullopt;
}

} // namespace holvane::pattern
