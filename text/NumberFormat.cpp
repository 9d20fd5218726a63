// SPDX-License-Identifier: MIT
#include "compute/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace holvane {

QString strnum(double x, QStringView decimalPoint)
{
    // std::to_chars rounds the exact binary value and never groups digits or localises the
    // minus sign (QLocale::toString would do both). The largest double needs 309 digits
    // before the point.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 4);
    std::string_view text(buffer, ec == std::errc{} ? static_cast<std::size_t>(end - buffer) : 0);

    // A tiny negative value (a hole less than 0.00005 under its minimum) would read
    // "-0.0000"; a signed zero tells the user nothing, so it is written as plain zero.
    if (std::isfinite(x) && text.starts_with('-') &&
        text.find_first_of("123456789") == std::string_view::npos)
        text.remove_prefix(1);

    QString out;
    out.reserve(static_cast<qsizetype>(text.size()) + decimalPoint.size());
    for (const char c : text) {
        if (c == '.')
            out += decimalPoint;
        else
            out += QLatin1Char(c);
    }
    return out;
}

QString strnumMid(double x, QStringView decimalPoint)
{
    return u'(' + strnum(x, decimalPoint) + u')';
}

} // namespace holvane
