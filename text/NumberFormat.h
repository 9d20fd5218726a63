// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

// The one number format of every shown value: pattern "0.0000".
namespace holvane {

// x with at least one digit before the separator and exactly four after it, rounded to the
// nearest 0.0001 (an exact tie between two four-decimal texts goes to the even digit), no digit
// grouping, a plain "-" for a negative value. A value that rounds to zero is written without a
// sign ("0.0000", never "-0.0000"). decimalPoint replaces the "."; the window passes
// QLocale::system().decimalPoint(), read once at start-up. Input is always read with ".".
QString strnum(double x, QStringView decimalPoint);

// "(" + strnum(x, decimalPoint) + ")", no blanks: how a basic value is shown.
QString strnumMid(double x, QStringView decimalPoint);

} // namespace holvane
