// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

// The one number format of every shown value: pattern "0.0000"; and the other texts of numbers
// the windows share.
namespace holvane {

// The locale's decimal separator, read once (at the first call, at start-up) for every window.
QString decimal_point();

// x with at least one digit before the separator and exactly four after it, rounded to the
// nearest 0.0001 (an exact tie between two four-decimal texts goes to the even digit), no digit
// grouping, a plain "-" for a negative value. A value that rounds to zero is written without a
// sign ("0.0000", never "-0.0000"). decimalPoint replaces the "."; the window passes
// decimal_point(). Input is always read with ".".
QString strnum(double x, QStringView decimalPoint);

// x as strnum writes it, with the given number of decimals (0 to 12): "12.5" for a used
// percentage.
QString fixed_text(double x, int decimals, QStringView decimalPoint);

// Whether text, blanks around it aside, is a plain number ("12", "-1.5", ".5", "1e3"): a cell
// that needs no tooltip to say what was typed.
bool is_plain_number(const QString &text);

// The colour of a result out of tolerance, as 0xRRGGBB.
inline constexpr unsigned FailColourRgb = 0xc01010;

// "(" + strnum(x, decimalPoint) + ")", no blanks: how a basic value is shown.
QString strnumMid(double x, QStringView decimalPoint);

} // namespace holvane
