// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Writing CSV, and what every reader of a table file skips first.
namespace holvane::csv {

// The UTF-8 byte-order mark a table file may begin with.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// text without a leading byte-order mark.
std::string_view without_byte_order_mark(std::string_view text);

// Appends one field: quoted only when it holds the delimiter, a quote or a line break, with its
// quotes doubled.
void append_field(std::string &out, std::string_view field, char delimiter);

} // namespace holvane::csv
