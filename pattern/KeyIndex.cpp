// SPDX-License-Identifier: MIT
#include "pattern/KeyIndex.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace holvane::pattern {

// Numbers texts from 0 in order of first arrival. A lookup hashes the text to a slot, probes
// onward comparing the stored bytes, and on a miss stores the text and fills the empty slot where
// the probe stopped. The table holds numbers without hashes, so enlarging it hashes the stored
// texts again.
std::size_t KeyIndex::hash(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

// A text's length before its bytes, seven bits a byte (most keys need one).
std::string_view KeyIndex::text(std::size_t number) const
{
    const std::uint64_t ref = m_refs[number];
    const auto *at = reinterpret_cast<const unsigned char *>(m_blocks[ref >> BlockBits].get() +
                                                             (ref & ((1u << BlockBits) - 1)));
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        length |= std::size_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
    }
    return {reinterpret_cast<const char *>(at), length};
}

std::uint64_t KeyIndex::store(std::string_view text)
{
    unsigned char prefix[10];
    std::size_t prefixSize = 0;
    for (std::size_t length = text.size();; length >>= 7) {
        // The low seven bits go first, the high bit meaning more follow: 300 is stored as 0xAC
        // 0x02.
        prefix[prefixSize++] =
            static_cast<unsigned char>((length & 0x7f) | (length > 0x7f ? 0x80 : 0));
        if (length <= 0x7f)
            break;
    }
    const std::size_t need = prefixSize + text.size();
    if (m_blocks.empty() || m_room - m_used < need) {
        // Blocks from 4 KiB, each twice the last up to 16 MiB: a sheet of a few rows takes
        // little, a million keys few blocks.
        const std::size_t next =
            std::clamp<std::size_t>(2 * m_room, 4096, std::size_t(1) << BlockBits);
        // A text needing more than 16 MiB fills its block exactly, so the next one opens a new
        // block and no offset outgrows its 24 bits.
        m_room = std::max(need, next);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_room));
        m_used = 0;
    }
    char *at = m_blocks.back().get() + m_used;
    std::memcpy(at, prefix, prefixSize);
    if (!text.empty())
        std::memcpy(at + prefixSize, text.data(), text.size());
    const std::uint64_t ref = (std::uint64_t(m_blocks.size() - 1) << BlockBits) | m_used;
    m_used += need;
    return ref;
}

void KeyIndex::grow()
{
    std::vector<std::uint32_t>().swap(m_slots); // freed before the larger table is made
    std::size_t count = 16;
    // At most three quarters full: 16 slots hold 12 keys, the 13th doubles them. The empty slots
    // left are what ends a probe.
    while ((m_refs.size() + 1) * 4 > count * 3)
        count *= 2;
    m_slots.assign(count, 0);
    const std::size_t mask = count - 1;
    // The stored texts are distinct, so the first empty slot will do without comparing.
    for (std::size_t n = 0; n < m_refs.size(); ++n) {
        std::size_t slot = hash(text(n)) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = static_cast<std::uint32_t>(n + 1);
    }
}

std::size_t KeyIndex::find_or_add(std::string_view text)
{
    // Done before probing, since growing moves the slots; it also makes the first table, as
    // m_slots starts empty.
    if ((m_refs.size() + 1) * 4 > m_slots.size() * 3)
        grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash(text) & mask;
    for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t number = m_slots[slot] - 1;
        if (this->text(number) == text)
            return number;
    }
    if (m_refs.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::length_error("more than 4 billion keys");
    // The slot is written last, so an allocation that throws here leaves the table without a
    // number that has no text.
    m_refs.push_back(store(text));
    m_slots[slot] = static_cast<std::uint32_t>(m_refs.size());
    return m_refs.size() - 1;
}

} // namespace holvane::pattern
