// SPDX-License-Identifier: MIT
// Placeholder until the evaluator lands.
#include "evaluator/MCPARSER.h"

namespace MCPARSER {
FloatingPointOverflow::FloatingPointOverflow() : std::overflow_error("Floating point overflow") {}
std::u16string strip_spaces(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text)
        if (c != u' ')
            out.push_back(c);
    return out;
}
double Parse(std::string_view, std::int16_t &status)
{
    status = 0;
    return 0;
}
double parsew(std::u16string_view) { return 0; }
} // namespace MCPARSER
