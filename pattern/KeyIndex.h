// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

// A set of texts numbered in order of first appearance, kept compact for a million keys and
// more (the parts of a production run): the texts one after another in large blocks, 8 bytes to
// find each (its length before it, 1 byte for a short one), and an open-addressing table of 4-byte
// numbers. A std::unordered_map<std::string> takes a node, a string and a bucket per key, several
// times as much.
namespace holvane::pattern {

class KeyIndex
{
public:
    // The number of text: the number it got when first added, or the next one.
    std::size_t find_or_add(std::string_view text);
    std::string_view text(std::size_t number) const;
    std::size_t size() const { return m_refs.size(); }

private:
    static std::size_t hash(std::string_view text);
    std::uint64_t store(std::string_view text);
    void grow();

    // Offsets within a block take 24 bits: blocks of up to 16 MiB, but for a longer text, which
    // gets a block of its own at offset 0.
    static constexpr unsigned BlockBits = 24;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0; // bytes used in the last block
    std::size_t m_room = 0; // its size
    // Each text's block << BlockBits | its offset there, where its length (7 bits a byte) and
    // then its bytes are.
    std::deque<std::uint64_t> m_refs;
    std::vector<std::uint32_t> m_slots; // number + 1, 0 for an empty slot; a power of two
};

} // namespace holvane::pattern
