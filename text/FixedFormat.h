// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Numbers as plain text: as the batch tool writes them, and as every shown number is rounded.
namespace holvane {

// Appends value in fixed point with the given number of decimals (0 to 12), rounded to the
// nearest, never "-0" (a value that rounds to zero has no sign), with "," instead of "." when
// decimalComma. A value that is not finite appends nothing.
void append_fixed(std::string &out, double value, int decimals, bool decimalComma);

// The shortest text that reads back as the same double ("0.1", "2.5e-05", "-0").
std::string shortest_text(double value);

} // namespace holvane
