// SPDX-License-Identifier: MIT
#pragma once

// Size of the printed picture of the main window's layout: plain arithmetic, no Qt, so the
// widget-free tests exercise it directly. It is kept in this header, inline, for that reason:
// the widget-free build (HOLVANE_CORE_ONLY) has no print library.

#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>

namespace holvane {

// Nearest integer, halves to the even neighbour, whatever the current FPU rounding mode is.
// x - floor(x) is exact for every double, so the comparison with 0.5 is exact too.
inline double roundHalfEven(double x)
{
    const double below = std::floor(x);
    const double fraction = x - below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        return below + 1.0;
    return below;
}

// roundHalfEven() into an int; NaN gives 0 and values outside the int range saturate.
inline int roundHalfEvenToInt(double x)
{
    if (std::isnan(x))
        return 0;
    const double r = roundHalfEven(x);
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

struct PrintPictureSize
{
    int width = 0;  // P, device pixels
    int height = 0; // Q, device pixels
    friend bool operator==(const PrintPictureSize &, const PrintPictureSize &) = default;
};

// Height over width of the layout, both first rounded to whole pixels (halves to even), the
// quotient kept as a 32-bit float. Both integers are far below 2^24, so they convert to float
// exactly and the float division is the correctly rounded quotient. 0 for an empty layout.
inline float printPictureRatio(float layoutWidth, float layoutHeight)
{
    const int w = roundHalfEvenToInt(layoutWidth);
    const int h = roundHalfEvenToInt(layoutHeight);
    if (w <= 0 || h <= 0)
        return 0.0f;
    return static_cast<float>(h) / static_cast<float>(w);
}

// The picture of a layout of layoutWidth x layoutHeight window units printed on a printable area
// of pageWidth x pageHeight device pixels: five sixths of the shorter page side wide (the sixth
// taken by integer division, so slightly more than five sixths when the side is not a multiple
// of 6), and as high as that width times the layout's ratio. The width depends on the page only;
// the layout's size enters the height through the rounded ratio alone, so a resized window
// prints at the same width. The product is formed in double precision from the float ratio,
// then rounded halves to even. An empty page or layout gives 0 x 0.
inline PrintPictureSize printPictureSize(float layoutWidth, float layoutHeight, int pageWidth,
                                         int pageHeight)
{
    const int shorter = pageWidth > pageHeight ? pageHeight : pageWidth; // equal sides: the width
    const float ratio = printPictureRatio(layoutWidth, layoutHeight);
    if (shorter <= 0 || ratio <= 0.0f)
        return {};
    PrintPictureSize size;
    size.width = shorter - shorter / 6;
    size.height = roundHalfEvenToInt(static_cast<double>(size.width) * static_cast<double>(ratio));
    return size;
}

// The printer resolution to select: of the resolutions a printer supports, the one closest to
// the wanted one; of two equally close, the higher (the finer print). Non-positive entries are
// ignored, and a printer that names none gets the wanted resolution itself.
inline int closestResolution(std::span<const int> supported, int wanted)
{
    int best = 0;
    for (const int dpi : supported) {
        if (dpi <= 0)
            continue;
        const long distance = std::labs(static_cast<long>(dpi) - wanted);
        const long bestDistance = std::labs(static_cast<long>(best) - wanted);
        if (best == 0 || distance < bestDistance || (distance == bestDistance && dpi > best))
            best = dpi;
    }
    return best == 0 ? wanted : best;
}

} // namespace holvane
