// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the evaluator: as Latin-1 text, as UTF-16 code units and as the 8-bit
// text Parse reads. Any input must give a finite double or raise the overflow error; Parse must
// give one of its three status codes, and parsew the value Parse gives for the same text.
#include "evaluator/MCPARSER.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// parsew's value, or NaN when it raises the overflow error (parsew itself never returns NaN).
double evaluate(std::u16string_view text)
{
    try {
        const double value = MCPARSER::parsew(text);
        check(std::isfinite(value));
        return value;
    } catch (const MCPARSER::FloatingPointOverflow &) {
        return NAN;
    }
}

// Parse on the text parsew hands it: blanks removed, characters outside ASCII as a byte that
// starts no token.
double evaluateEightBit(std::u16string_view text)
{
    std::string bytes;
    for (char16_t c : MCPARSER::strip_spaces(text))
        bytes.push_back(c < 0x80 ? static_cast<char>(c) : '\x80');
    try {
        std::int16_t status = -1;
        const double value = MCPARSER::Parse(bytes, status);
        check(std::isfinite(value));
        check(status == 0 || status == 1 || status == 5);
        check(status == 1 || value == 0);
        return value;
    } catch (const MCPARSER::FloatingPointOverflow &) {
        return NAN;
    }
}

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void checkText(std::u16string_view text)
{
    check(same(evaluate(text), evaluateEightBit(text)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::u16string latin1(size, u'\0');
    for (std::size_t i = 0; i < size; ++i)
        latin1[i] = data[i];
    checkText(latin1);

    std::u16string utf16(size / 2, u'\0');
    for (std::size_t i = 0; i < size / 2; ++i)
        utf16[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    checkText(utf16);

    // Raw bytes, those above 0x7F included, straight into Parse.
    try {
        std::int16_t status = -1;
        const double value =
            MCPARSER::Parse(std::string_view(reinterpret_cast<const char *>(data), size), status);
        check(std::isfinite(value));
        check(status == 0 || status == 1 || status == 5);
    } catch (const MCPARSER::FloatingPointOverflow &) {
    }
    return 0;
}
