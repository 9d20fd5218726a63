// SPDX-License-Identifier: MIT
#pragma once

// Size of the printed picture of the main window's layout: plain arithmetic, no Qt, so the
// widget-free tests exercise it directly; the print library (print/) uses it.

#include "numeric/Rounding.h"

#include <cstdlib>
#include <span>

namespace holvane {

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
    const int w = round_half_even_to_int(layoutWidth);
    const int h = round_half_even_to_int(layoutHeight);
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
    size.height =
        round_half_even_to_int(static_cast<double>(size.width) * static_cast<double>(ratio));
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
