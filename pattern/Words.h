// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <string_view>

// The words of a pattern table's cells (feature, modifier, decision rule): read in any letter
// case, blanks and tabs around them ignored.
namespace holvane::pattern {

inline std::string_view trimmed_word(std::string_view text)
{
    const auto blank = [](char c) {
        return c == ' ' || c == '\t';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// text equals word (given in lower case) in any letter case.
inline bool is_word(std::string_view text, std::string_view word)
{
    return text.size() == word.size() &&
           std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

} // namespace holvane::pattern
