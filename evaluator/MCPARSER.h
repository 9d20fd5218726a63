// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The expression evaluator behind every input box: a tokenizer feeding a table-driven
// shift/reduce parser that computes while it reads. Each thread evaluates with its own state, so
// several threads may evaluate at once; one call on a thread is never re-entered (nothing it
// calls calls back).
namespace MCPARSER {

// Raised when a value beyond the double range would be stored; the only failure that leaves
// parsew. Its message is "Floating point overflow".
class FloatingPointOverflow : public std::overflow_error
{
public:
    FloatingPointOverflow();
};

// v itself when it is finite, else FloatingPointOverflow. Every value the evaluator and the
// computations built on it store passes through here: their inputs are finite, so a value that
// is not means the double range was left.
double stored(double v);

// Text in, double out. Blanks (U+0020) are removed first; any text that is not a well-formed
// expression, or that meets a calculation error, gives 0. Never returns NaN or infinity.
double parsew(std::u16string_view text);

// What a number without a digit (a "." alone, as in "-." or "(.)") means. The input boxes read it
// as 0, as they always have; where a text that gives no number must not count as 0 (the pattern
// tables, the batch tool's options), it is refused.
enum class BareNumber {
    Zero,
    Refused,
};

// Evaluates a blank-free text. status: 0 syntax error, 1 evaluated, 5 calculation error, 6 a
// number without a digit (only when bare numbers are refused).
double Parse(std::string_view text, std::int16_t &status, BareNumber bare = BareNumber::Zero);

// The text with every U+0020 removed.
std::u16string strip_spaces(std::u16string_view text);

} // namespace MCPARSER
