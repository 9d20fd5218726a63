// SPDX-License-Identifier: MIT
#include "pattern/Pipeline.h"

#include <stdexcept>

namespace holvane::pattern {

// Lays a reader's error over a row's evaluation, gives a row its id, and gathers capability
// samples by characteristic. The reader's error comes after the row's own rules, so it replaces
// their verdict and message. For a sample, pattern and id become one key, the key a characteristic
// number, and that number with the part's number a pair in a hash table, which tells whether the
// id was met before in that part. That answer goes into the capability set with the sample.
void apply_reader_error(RowResult &row, std::string_view readerError)
{
    if (readerError.empty())
        return;
    row.verdict = Verdict::Error;
    row.message.assign(readerError);
}

RowResult evaluate_record(const RowCells &cells, const RowOptions &options,
                          std::string_view readerError)
{
    RowResult row = evaluate_row(cells, options);
    apply_reader_error(row, readerError);
    return row;
}

std::string_view row_id(std::string_view idCell, std::int64_t number, std::string &scratch)
{
    const std::string_view id = capability::key_text(idCell);
    if (!id.empty())
        return id;
    scratch = std::to_string(number);
    return scratch;
}

std::size_t CapabilitySamples::add(std::size_t part, std::string_view pattern,
                                   std::string_view serial, std::string_view id,
                                   const capability::CapabilitySample &sample)
{
    pattern = capability::key_text(pattern);
    id = capability::key_text(id);
    // The pattern's length first, so that no two (pattern, id) pairs give the same key.
    m_key.clear();
    // Seven bits a byte, low bits first, the top bit set while more follow: 5 is one byte, 300 is
    // 0xAC 0x02. Without the length, ("ab", "c") and ("a", "bc") would share a key.
    for (std::size_t length = pattern.size();; length >>= 7) {
        m_key.push_back(static_cast<char>((length & 0x7f) | (length > 0x7f ? 0x80 : 0)));
        if (length <= 0x7f)
            break;
    }
    m_key.append(pattern);
    m_key.append(id);
    const std::uint64_t characteristic = m_characteristics.find_or_add(m_key);
    // The part has to fit the low 32 bits of the pair; a larger one would run into the
    // characteristic's bits.
    if (part >= (std::uint64_t(1) << 32) - 1)
        throw std::length_error("more than 4 billion parts");
    const bool repeated = !insertPair((characteristic << 32 | part) + 1);
    return m_set.add(pattern, serial, id, sample, repeated);
}

std::optional<std::size_t> CapabilitySamples::add(const SheetEvaluation &sheet, std::size_t part,
                                                  std::string_view pattern, std::string_view serial,
                                                  std::string_view id, const RowResult &row,
                                                  const RowOutcome &outcome)
{
    if (!is_characteristic(row))
        return std::nullopt;
    return add(part, pattern, serial, id, sheet.capability_sample(row, outcome));
}

bool CapabilitySamples::insertPair(std::uint64_t key)
{
    // Keeps at most half the slots in use: 64 slots hold 32 pairs, and the next call doubles them.
    // The probe needs a free slot to end on, and the mask needs a power of two.
    if (2 * (m_pairCount + 1) > m_pairs.size()) {
        std::vector<std::uint64_t> old(std::max<std::size_t>(64, 2 * m_pairs.size()), 0);
        old.swap(m_pairs);
        m_pairCount = 0;
        for (const std::uint64_t k : old)
            if (k != 0)
                insertPair(k);
    }
    const std::size_t mask = m_pairs.size() - 1;
    // A 64-bit mix (splitmix64's finaliser) spreads the numbers over the table.
    std::uint64_t h = key;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    h ^= h >> 31;
    for (std::size_t slot = static_cast<std::size_t>(h) & mask;; slot = (slot + 1) & mask) {
        if (m_pairs[slot] == key)
            return false;
        if (m_pairs[slot] == 0) {
            m_pairs[slot] = key;
            ++m_pairCount;
            return true;
        }
    }
}

} // namespace holvane::pattern
