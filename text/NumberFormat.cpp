// SPDX-License-Identifier: MIT
#include "text/NumberFormat.h"

#include "text/FixedFormat.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace holvane {

QString decimal_point()
{
    static const QString point = QLocale().decimalPoint();
    return point;
}

QString fixed_text(double x, int decimals, QStringView decimalPoint)
{
    // append_fixed rounds the exact binary value as std::to_chars does, and never groups digits
    // or localises the minus sign (QLocale::toString would do both); a value that rounds to
    // zero has no sign: a signed zero tells the user nothing.
    std::string text;
    if (std::isfinite(x)) {
        append_fixed(text, x, decimals, false);
    } else {
        char buffer[16];
        const auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
        text.assign(buffer, ec == std::errc{} ? static_cast<std::size_t>(end - buffer) : 0);
    }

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

QString strnum(double x, QStringView decimalPoint)
{
    return fixed_text(x, 4, decimalPoint);
}

QString strnumMid(double x, QStringView decimalPoint)
{
    return u'(' + strnum(x, decimalPoint) + u')';
}

bool is_plain_number(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace holvane
