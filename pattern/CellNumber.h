// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

// Reading the number in one cell of a pattern table.
//
// The blanks (U+0020) of a cell are removed first, as the evaluator removes them; with the
// decimal comma every "," then reads as ".". What is left:
//   - nothing: the cell is empty and takes its column's default;
//   - a plain number in the usual notation (optional sign, digits with an optional decimal
//     point, an optional exponent with "e" or "E": "+0.0123", "-1.5e-05", "12.", ".5"): read
//     exactly, as the nearest double, without the evaluator;
//   - anything else: evaluated as an input box of the main window evaluates it
//     (MCPARSER: the same functions, degrees for trigonometry), except that every failure is
//     reported instead of counting as 0, a number without a digit (".") is refused instead of
//     being read as 0, and a text longer than the 79 characters the evaluator reads is refused
//     instead of being cut.
// Texts are UTF-8; a character outside ASCII starts no token, so it is a syntax error.
namespace holvane::pattern {

enum class NumberStatus {
    Empty,
    Ok,
    SyntaxError,
    CalculationError, // 1/0, SQRT(-1), LN(0), a number without exponent digits ("1E")
    Overflow,         // a value beyond the double range
    TooLong,          // more than 79 characters for the evaluator
    NoDigit,          // a number without a digit (".", "-.", "(.)"): never read as 0
};

// The largest magnitude a number in a pattern row may have: the fits take coordinates and
// ratios up to it, and no drawing comes near it. A row's cell beyond it is an ERROR
// (cell_range_text), so that no result is computed from, or printed with, hundreds of digits.
inline constexpr double LargestCellValue = 1e100;
inline constexpr std::string_view cell_range_text = "beyond 1e100";

struct CellNumber
{
    NumberStatus status = NumberStatus::Empty;
    double value = 0; // finite when status is Ok, else 0

    bool ok() const { return status == NumberStatus::Ok; }
    bool empty() const { return status == NumberStatus::Empty; }
};

// Why a cell is not a number, for a row's message ("syntax error"); empty for Ok and Empty.
std::string_view number_status_text(NumberStatus status);

CellNumber read_number(std::string_view cell, bool decimalComma);

// A number as another program writes one into a file (the CMM's value of a QIF file or its CSV
// export), read strictly: blanks (space, tab, CR, LF) at either end are dropped, and what is left
// must be a plain number as above (digits with an optional decimal point and exponent, at most
// one sign, a decimal point) and within the double range. Nothing is evaluated and nothing else
// is a number: no blank inside, no decimal comma, no hexadecimal, "inf" or "nan". Empty for an
// empty or blank text, SyntaxError for any other text, Overflow beyond the double range (a value
// below the smallest double reads as 0).
CellNumber read_plain_number(std::string_view text);

// The size_max cell, which may also hold the plus/minus notation of the main window's max
// boxes with the same meaning: "10+.02-.01" is max 10.02 and min 9.99, "10+-.02" max 10.02 and
// min 9.98, "10+.02" max 10.02 and min 10, "10-.02" max 10 and min 9.98. A plain number is read
// as a plain number first, so "-5" and "1.5e-05" are numbers, not the notation. In the
// notation "/" and "\" are dropped as in a max box, and each piece must evaluate; then min
// holds the minimum the notation gives.
struct SizeMaxReading
{
    CellNumber max;
    std::optional<double> notationMin;
};

SizeMaxReading read_size_max(std::string_view cell, bool decimalComma);

} // namespace holvane::pattern
