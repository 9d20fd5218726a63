// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Numbers as the batch tool writes them.
namespace holvane::pattern {

// Appends value in fixed point with the given number of decimals (0 to 12), rounded to the
// nearest, never "-0" (a value that rounds to zero has no sign), with "," instead of "." when
// decimalComma. A value that is not finite appends nothing.
void append_fixed(std::string &out, double value, int decimals, bool decimalComma);

} // namespace holvane::pattern
