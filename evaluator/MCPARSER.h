// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The expression evaluator behind every input box: a tokenizer feeding a table-driven
// shift/reduce parser that computes while it reads. Not re-entrant: it keeps its state in
// module-level variables, and only the GUI thread calls it, one call at a time.
namespace MCPARSER {

// Raised when a value beyond the double range would be stored; the only failure that leaves
// parsew. Its message is "Floating point overflow".
class FloatingPointOverflow : public std::overflow_error
{
public:
    FloatingPointOverflow();
};

// Text in, double out. Blanks (U+0020) are removed first; any text that is not a well-formed
// expression, or that meets a calculation error, gives 0. Never returns NaN or infinity.
double parsew(std::u16string_view text);

// Evaluates a blank-free text. status: 0 syntax error, 1 evaluated, 5 calculation error.
double Parse(std::string_view text, std::int16_t &status);

// The text with every U+0020 removed.
std::u16string strip_spaces(std::u16string_view text);

} // namespace MCPARSER
