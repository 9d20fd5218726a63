// SPDX-License-Identifier: MIT
#pragma once

#include "capability/Capability.h"
#include "pattern/KeyIndex.h"
#include "pattern/Row.h"
#include "pattern/SheetEvaluation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The rules of a sheet's evaluation that sit between a row's own rules (Row.h) and its pattern's
// fit (SheetEvaluation.h), written once for both front ends: the reader's error of a row, which
// rows are characteristics, a row's id, and the samples of each characteristic's capability with
// the check for an id found twice in one part.
namespace holvane::pattern {

// A row's evaluation: its cells by its rules, but a reader's error (why the file gives no
// evaluable row there) makes it an ERROR with that text as its message.
RowResult evaluate_record(const RowCells &cells, const RowOptions &options,
                          std::string_view readerError);
void apply_reader_error(RowResult &row, std::string_view readerError);

// Whether a row is a sample of its characteristic (pattern, id): a datum feature is none.
inline bool is_characteristic(const RowResult &row)
{
    return !row.is_datum();
}

// A row's id as the evaluation keys it: its id cell without blanks around it, or, when that is
// empty, its number among the data rows (from 1). scratch holds the number's text.
std::string_view row_id(std::string_view idCell, std::int64_t number, std::string &scratch);

// The samples of every characteristic (pattern, id) over the parts, in the order they are added
// (sheet order, after the fit), through the capability library. An id found twice in one part
// marks its characteristic, exactly: the set remembers each (characteristic, part) pair, 16
// bytes a row at most, whether or not the part's rows are contiguous.
class CapabilitySamples
{
public:
    // The sample of a row of part (its SheetEvaluation::pattern_of number) with these pattern,
    // serial and id keys; the index of its characteristic.
    std::size_t add(std::size_t part, std::string_view pattern, std::string_view serial,
                    std::string_view id, const capability::CapabilitySample &sample);
    // A finished row: none for a row that is no characteristic.
    std::optional<std::size_t> add(const SheetEvaluation &sheet, std::size_t part,
                                   std::string_view pattern, std::string_view serial,
                                   std::string_view id, const RowResult &row,
                                   const RowOutcome &outcome);

    const capability::CharacteristicSet &set() const { return m_set; }

private:
    // Whether the pair is new. Open addressing over 8-byte keys: a std::unordered_set takes a
    // node per key, several times as much for the million rows of a production run.
    bool insertPair(std::uint64_t key);

    capability::CharacteristicSet m_set;
    KeyIndex m_characteristics; // (pattern, id) numbered as m_set numbers them
    std::string m_key;
    std::vector<std::uint64_t> m_pairs; // characteristic << 32 | part, + 1; 0 for an empty slot
    std::size_t m_pairCount = 0;
};

} // namespace holvane::pattern
