// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The ids given to more than one row of one part (pattern and serial), as the evaluation keys
// them (capability::key_text: blanks around a cell are no part of it; an empty id stands for its
// row's number, which no other row has): what the capability of a characteristic is marked for
// ("the id appears twice in one part", Pipeline.h), for a check before rows are added.
namespace holvane::pattern {

struct RowKeyCells
{
    std::string_view pattern, serial, id;
};

struct RepeatedId
{
    std::string pattern, serial, id; // as keys
    std::size_t rows = 0;            // how many rows of the part have it
    std::size_t firstRow = 0;        // the index of the first of them
};

// In order of the id's first row.
std::vector<RepeatedId> repeated_ids(const std::vector<RowKeyCells> &rows);

} // namespace holvane::pattern
