// SPDX-License-Identifier: MIT
#pragma once

#include <climits>
#include <cmath>

// The one rounding rule of the program wherever a real becomes a whole number: to the nearest,
// a half to the even neighbour.
namespace holvane {

// Exact for every finite double: below |2^52| the fraction x - floor(x) is computed without
// error, above it every double is whole already. Independent of the FPU's rounding mode.
inline double round_half_even(double x)
{
    const double below = std::floor(x);
    const double fraction = x - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// round_half_even() into an int; NaN gives 0 and values outside the int range saturate.
inline int round_half_even_to_int(double x)
{
    if (std::isnan(x))
        return 0;
    const double r = round_half_even(x);
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

} // namespace holvane
