// SPDX-License-Identifier: MIT
#include "pattern/RepeatedIds.h"

#include "capability/Capability.h"
#include "pattern/KeyIndex.h"
#include "pattern/SheetEvaluation.h"

namespace holvane::pattern {

// Finds the ids that stand on two or more rows of one part. An evaluation without a fit serves
// only to number the parts by pattern and serial; that number, a colon and the id make the key of
// a pair. The first pass counts each pair and notes its first row, and the second lists the pairs
// counted at least twice.
std::vector<RepeatedId> repeated_ids(const std::vector<RowKeyCells> &rows)
{
    SheetEvaluation parts(FitMode::None, std::nullopt, false);
    KeyIndex pairs; // each (part, id) by its part's number and the id
    std::vector<std::size_t> counts, firstRow;
    std::string key;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string_view id = capability::key_text(rows[r].id);
        if (id.empty())
            continue;
        key = std::to_string(parts.pattern_of(rows[r].pattern, rows[r].serial));
        key.push_back(':');
        key.append(id);
        const std::size_t pair = pairs.find_or_add(key);
        // A new pair takes the next number, so both vectors must grow here together to stay
        // indexed by it.
        if (pair == counts.size()) {
            counts.push_back(0);
            firstRow.push_back(r);
        }
        ++counts[pair];
    }
    std::vector<RepeatedId> out;
    for (std::size_t pair = 0; pair < counts.size(); ++pair) {
        if (counts[pair] < 2)
            continue;
        const RowKeyCells &row = rows[firstRow[pair]];
        out.push_back({std::string(capability::key_text(row.pattern)),
                       std::string(capability::key_text(row.serial)),
                       std::string(capability::key_text(row.id)), counts[pair], firstRow[pair]});
    }
    return out;
}

} // namespace holvane::pattern
