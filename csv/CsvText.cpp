// SPDX-License-Identifier: MIT
#include "csv/CsvText.h"

namespace holvane::csv {

// Removes the mark a table may start with and encodes single CSV fields; append_field writes no
// delimiter or line end after the field, so a caller joining fields adds those.
std::string_view without_byte_order_mark(std::string_view text)
{
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    return text;
}

void append_field(std::string &out, std::string_view field, char delimiter)
{
    bool quote = false;
    for (char c : field)
        quote |= (c == delimiter) | (c == '"') | (c == '\n') | (c == '\r');
    if (!quote) {
        out.append(field);
        return;
    }
    out.push_back('"');
    // With a comma as delimiter, a"b,c is written as "a""b,c".
    for (char c : field) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

} // namespace holvane::csv
