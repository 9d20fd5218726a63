// SPDX-License-Identifier: MIT
#include "text/FixedFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace holvane {

namespace {

constexpr double PowersOfTen[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                  1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

// The common case without to_chars, which is correct but slow for millions of numbers: the
// magnitude times 10^decimals is p + e exactly (p the rounded product, e from one fused
// multiply-add), and below 2^50 the sign of (p - floor(p) - 0.5) + e decides the rounding
// exactly, an exact half going to the even neighbour as in to_chars. Writes the digits and
// returns true, or returns false for the rest (large values), which to_chars then writes.
bool appendRounded(std::string &out, double value, int decimals, bool decimalComma)
{
    const double magnitude = std::fabs(value);
    const double scale = PowersOfTen[decimals];
    const double p = magnitude * scale;
    if (!(p < 0x1p50))
        return false;
    const double e = std::fma(magnitude, scale, -p);
    double whole = std::floor(p);
    const double above = (p - whole - 0.5) + e; // p - whole is exact (Sterbenz)
    if (above > 0 || (above == 0 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    const auto units = static_cast<std::uint64_t>(whole);
    if (value < 0 && units != 0)
        out.push_back('-');
    const auto divisor = static_cast<std::uint64_t>(scale);
    char digits[24];
    const auto integer = std::to_chars(digits, digits + sizeof digits, units / divisor);
    out.append(digits, static_cast<std::size_t>(integer.ptr - digits));
    if (decimals > 0) {
        out.push_back(decimalComma ? ',' : '.');
        std::uint64_t fraction = units % divisor;
        out.append(static_cast<std::size_t>(decimals), '0');
        for (std::size_t i = out.size(); fraction > 0; fraction /= 10)
            out[--i] = static_cast<char>('0' + fraction % 10);
    }
    return true;
}

} // namespace

void append_fixed(std::string &out, double value, int decimals, bool decimalComma)
{
    if (!std::isfinite(value))
        return;
    if (decimals >= 0 && decimals <= 12 && appendRounded(out, value, decimals, decimalComma))
        return;
    // The largest double has 309 digits before the point.
    char buffer[360];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    const char *first = buffer;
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

std::string shortest_text(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace holvane
