// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

// Reading one limit pair (max box, min box). A max box may hold a plus/minus notation from
// which both limits follow:
//   symmetric  "0.25+-.005"       max = N + D, min = N - D
//   two-sided  "0.2525+.01-.005"  max = N + A, min = N - B
//   plus       "0.25+.01"         max = N + A, min = N
//   minus      "0.25-.01"         max = N,     min = N - B
//   plain      "0.26"             max = value of the max text, min = value of the min text
// Only the first "+" and the first "-" split the text, wherever they stand (a leading minus
// and an exponent's sign count too); later signs stay inside a piece for the evaluator. Each
// piece is evaluated on its own; an empty piece is 0.
namespace holvane {

// MCPARSER::parsew over a Qt string. Throws MCPARSER::FloatingPointOverflow.
double parsew(QStringView text);

// text with every " " removed, then every "/", then every "\". In a limit box a "/" never
// divides: "1/2" reads as "12", "0.25 +/- .005" as "0.25+-.005".
QString delete_spaces(QStringView text);

enum class LimitForm { Plain, Symmetric, TwoSided, Plus, Minus };

// A max text taken apart, before anything is evaluated. Pieces are already cleaned by
// delete_spaces; the ones a form does not use are empty.
struct LimitSplit
{
    LimitForm form = LimitForm::Plain;
    QString nominal; // N (Plain: the whole cleaned max text)
    QString plus;    // A (TwoSided, Plus) or D (Symmetric)
    QString minus;   // B (TwoSided, Minus)

    // The max box uses the notation: it gets MaxHoleDiaStyle1 before the pieces are
    // evaluated, the min box's text is not read, and the min box is emptied afterwards.
    bool notation() const { return form != LimitForm::Plain; }
};

// The limits of one pair and what follows from them. Comparisons are strict, on the
// unrounded values.
struct LimitPair
{
    double max = 0;
    double min = 0;
    LimitForm form = LimitForm::Plain;
    // The evaluated pieces of a notation: N, the plus tolerance (A, or D of the symmetric form)
    // and the minus tolerance (B, or D); 0 where the form has none, and all 0 when plain.
    double nominal = 0, plus = 0, minus = 0;

    bool notation() const { return form != LimitForm::Plain; }
    // Both limits above 0. A pair not given plays no part (its axis uses the short-cut method).
    bool given() const { return max > 0 && min > 0; }
    // Given, and min above max (equal limits are no error).
    bool inError() const { return given() && min > max; }
    // min + (max - min) / 2 when given and not in error, else 0.
    double basic() const;
};

// Cleans maxText and finds its form. Evaluates nothing, so it never throws.
LimitSplit split_limit_text(QStringView maxText);

// Evaluates the pieces (N, then A or D, then B); in the plain form the cleaned max text, then
// the cleaned min text. minText is not read in a notation form. Throws
// MCPARSER::FloatingPointOverflow when a piece, or max or min computed from the pieces,
// goes beyond the double range.
LimitPair evaluate_limit_pair(const LimitSplit &split, QStringView minText);

// evaluate_limit_pair(split_limit_text(maxText), minText).
LimitPair read_limit_pair(QStringView maxText, QStringView minText);

} // namespace holvane
