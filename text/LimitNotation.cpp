// SPDX-License-Identifier: MIT
#include "text/LimitNotation.h"

#include "evaluator/MCPARSER.h"

#include <string_view>

namespace holvane {

using MCPARSER::stored;

// Turns the texts of a max box and a min box into two numeric limits, in two stages.
// split_limit_text() cuts the cleaned max text at its signs without evaluating anything, and
// evaluate_limit_pair() turns the pieces into numbers and combines them by form. A LimitSplit
// carries the result from one stage to the other, so a caller can look at the form in between. No
// state is kept between calls.
double parsew(QStringView text)
{
    return MCPARSER::parsew(
        std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

QString delete_spaces(QStringView text)
{
    QString cleaned = text.toString();
    cleaned.remove(u' ');
    cleaned.remove(u'/');
    cleaned.remove(u'\\');
    return cleaned;
}

// Limits 0.26 and 0.25 give 0.25 + 0.01 / 2 = 0.255; equal limits give that limit.
double LimitPair::basic() const
{
    // Both limits are above 0 here, so max - min cannot overflow.
    return given() && !inError() ? min + (max - min) / 2 : 0;
}

LimitSplit split_limit_text(QStringView maxText)
{
    const QString t = delete_spaces(maxText);
    const qsizetype p = t.indexOf(u'+'); // first "+", -1 when none
    const qsizetype m = t.indexOf(u'-'); // first "-", -1 when none

    LimitSplit split;
    // Cleaning has already made "+/-" into "+-", so adjacent signs mean symmetric. "0.25+-.005"
    // has p = 4 and m = 5: nominal "0.25", plus ".005".
    if (p >= 0 && m == p + 1) {
        split.form = LimitForm::Symmetric;
        split.nominal = t.left(p);
        split.plus = t.mid(p + 2);
    } else if (p >= 0 && m > p + 1) {
        split.form = LimitForm::TwoSided;
        split.nominal = t.left(p);
        // "0.2525+.01-.005" has p = 6 and m = 10, so the 3 characters from 7 on, ".01", are the
        // plus piece.
        split.plus = t.mid(p + 1, m - p - 1);
        split.minus = t.mid(m + 1);
    } else if (p >= 0) {
        // No "-", or the first "-" stands before the "+" and stays inside the nominal.
        split.form = LimitForm::Plus;
        split.nominal = t.left(p);
        split.plus = t.mid(p + 1);
    } else if (m >= 0) {
        // A leading minus lands here too: "-0.25" has m = 0, which leaves the nominal empty and
        // makes "0.25" the minus piece, so max is 0 and min -0.25.
        split.form = LimitForm::Minus;
        split.nominal = t.left(m);
        split.minus = t.mid(m + 1);
    } else {
        split.form = LimitForm::Plain;
        split.nominal = t;
    }
    return split;
}

namespace {

double piece(const QString &text)
{
    // An empty piece never reaches the evaluator.
    return text.isEmpty() ? 0 : parsew(text);
}

} // namespace

LimitPair evaluate_limit_pair(const LimitSplit &split, QStringView minText)
{
    LimitPair pair;
    pair.form = split.form;
    const double n = piece(split.nominal);
    if (split.form != LimitForm::Plain)
        pair.nominal = n;
    switch (split.form) {
    case LimitForm::Symmetric: {
        const double dev = piece(split.plus);
        pair.plus = pair.minus = dev;
        // The sum or difference of two finite pieces can still leave the double range, so computed
        // limits pass through stored(); a limit that is just N does not need it.
        pair.max = stored(n + dev);
        pair.min = stored(n - dev);
        break;
    }
    case LimitForm::TwoSided: {
        const double a = piece(split.plus);
        pair.plus = a;
        const double b = piece(split.minus);
        pair.minus = b;
        pair.max = stored(n + a);
        pair.min = stored(n - b);
        break;
    }
    case LimitForm::Plus:
        pair.plus = piece(split.plus);
        pair.max = stored(n + pair.plus);
        pair.min = n;
        break;
    case LimitForm::Minus:
        pair.minus = piece(split.minus);
        pair.max = n;
        pair.min = stored(n - pair.minus);
        break;
    case LimitForm::Plain:
        pair.max = n;
        // An empty min box gives 0, and the pair then counts as not given.
        pair.min = piece(delete_spaces(minText));
        break;
    }
    return pair;
}

LimitPair read_limit_pair(QStringView maxText, QStringView minText)
{
    return evaluate_limit_pair(split_limit_text(maxText), minText);
}

} // namespace holvane
