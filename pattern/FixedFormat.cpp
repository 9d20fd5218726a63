// SPDX-License-Identifier: MIT
#include "pattern/FixedFormat.h"

#include <charconv>
#include <cmath>

namespace holvane::pattern {

// Appends a double to a string in fixed notation through std::to_chars, so the locale plays no
// part; an infinity or a NaN appends nothing.
void append_fixed(std::string &out, double value, int decimals, bool decimalComma)
{
    if (!std::isfinite(value))
        return;
    // The largest double has 309 digits before the point.
    char buffer[360];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    const char *first = buffer;
    // A value that rounds to zero loses its sign: -0.004 at 2 decimals comes out as -0.00 and is
    // appended as 0.00.
    if (*first == '-') {
        bool zero = true;
        for (const char *p = first + 1; p < result.ptr; ++p)
            if (*p >= '1' && *p <= '9')
                zero = false;
        if (zero)
            ++first;
    }
    const std::size_t start = out.size();
    out.append(first, static_cast<std::size_t>(result.ptr - first));
    if (decimalComma)
        for (std::size_t i = start; i < out.size(); ++i)
            if (out[i] == '.')
                out[i] = ',';
}

} // namespace holvane::pattern
