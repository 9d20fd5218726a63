// SPDX-License-Identifier: MIT
#include "pattern/PatternTable.h"

#include "pattern/CmmAgreement.h"
#include "pattern/Words.h"

namespace holvane::pattern {

// Turns a table's header names into roles and uses those roles to pick cells out of each record.
// One template serves both kinds of string; it walks the names once from left to right, so the
// first column of a name claims its role. The roles hold header positions, with -1 for a column
// that is not there. The cell readers test that mark and the record's own length before they
// index, so a short record yields empty text, and the search for lacking required columns reads
// the same positions.
std::vector<Column> HeaderRoles::missing() const
{
    std::vector<Column> out;
    for (std::size_t c = 0; c < ColumnCount; ++c)
        if (column_required(static_cast<Column>(c)) && index[c] < 0)
            out.push_back(static_cast<Column>(c));
    return out;
}

namespace {

template <typename Name> HeaderRoles readRoles(std::span<const Name> names)
{
    HeaderRoles roles;
    roles.columns.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        HeaderColumn &column = roles.columns[i];
        // Claims a role only while its index is still negative. A later column of the same name
        // gets false and keeps the role Other: with a name at positions 2 and 5 the index stays 2.
        const auto first = [&](int &index, ColumnRole role) {
            if (index >= 0)
                return false;
            index = static_cast<int>(i);
            column.role = role;
            return true;
        };
        const std::string_view word = trimmed_word(name);
        if (is_word(word, ReaderErrorColumn)) {
            first(roles.readerError, ColumnRole::ReaderError);
        } else if (is_word(word, CmmPositionColumn)) {
            first(roles.cmmPosition, ColumnRole::CmmPosition);
        } else if (is_word(word, CmmStatusColumn)) {
            first(roles.cmmStatus, ColumnRole::CmmStatus);
        } else if (is_word(word, CmmAgreeColumn)) {
            // Set without a claim, since no position is kept for this column.
            column.role = ColumnRole::CmmAgree;
        } else if (const auto rule = column_from_header(name)) {
            if (first(roles.index[static_cast<std::size_t>(*rule)], ColumnRole::Rule))
                column.column = rule;
            else
                roles.repeated.push_back({i, rule});
        } else if (is_serial_column(name)) {
            if (!first(roles.serial, ColumnRole::Serial))
                roles.repeated.push_back({i, std::nullopt});
        } else if (result_column_from_header(name)) {
            column.role = ColumnRole::Result;
        }
    }
    return roles;
}

} // namespace

HeaderRoles read_header_roles(std::span<const std::string_view> names)
{
    return readRoles(names);
}

HeaderRoles read_header_roles(std::span<const std::string> names)
{
    return readRoles(names);
}

std::string_view reader_error_cell(const HeaderRoles &roles,
                                   std::span<const std::string_view> cells)
{
    const int at = roles.readerError;
    if (at < 0 || static_cast<std::size_t>(at) >= cells.size())
        return {};
    return trimmed_word(cells[static_cast<std::size_t>(at)]);
}

RowCells rule_cells(const HeaderRoles &roles, std::span<const std::string_view> cells)
{
    RowCells out;
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        const int at = roles.index[c];
        if (at >= 0 && static_cast<std::size_t>(at) < cells.size())
            out.text[c] = cells[static_cast<std::size_t>(at)];
    }
    return out;
}

} // namespace holvane::pattern
