// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// The rule by which a window keeps its scaled layout in its design proportions. Plain
// arithmetic, shared by the main window and the help window and tested on its own.
namespace holvane {

// Both windows keep at least this client size.
inline constexpr int MinClientWidth = 564;
inline constexpr int MinClientHeight = 334;

struct ResizeOutcome
{
    int clientWidth = 0; // the client size the window must have (at least the minimum)
    int clientHeight = 0;
    float width = 0; // the scaled layout's new Width and Height
    float height = 0;
};

// The height that keeps the design proportions at the given width: OH / (OW / width), divided
// in that order in double precision and only then rounded to float, so that 564 gives exactly
// 329.92486572265625 for a 559 x 327 design.
inline float fitting_height(float width, float originalWidth, float originalHeight)
{
    return static_cast<float>(double(originalHeight) / (double(originalWidth) / double(width)));
}

// The width that keeps the design proportions at the given height: OW / (OH / height).
inline float fitting_width(float height, float originalWidth, float originalHeight)
{
    return static_cast<float>(double(originalWidth) / (double(originalHeight) / double(height)));
}

// Applies the rule to a window whose client area is clientWidth x clientHeight and whose
// layout has the design size originalWidth x originalHeight. Nothing changes (nullopt) for a
// minimised window or an empty client area. Otherwise the client size is raised to the
// minimum, and the layout fills the client width when the client is tall enough for the
// fitting height (a height exactly equal to it counts as tall enough), else the client height.
inline std::optional<ResizeOutcome> apply_resize_rule(bool minimized, int clientWidth,
                                                      int clientHeight, float originalWidth,
                                                      float originalHeight)
{
    if (minimized || clientWidth == 0 || clientHeight == 0)
        return std::nullopt;
    ResizeOutcome out;
    out.clientWidth = clientWidth < MinClientWidth ? MinClientWidth : clientWidth;
    out.clientHeight = clientHeight < MinClientHeight ? MinClientHeight : clientHeight;

    out.width = static_cast<float>(out.clientWidth);
    const float fitting = fitting_height(out.width, originalWidth, originalHeight);
    if (double(out.clientHeight) >= double(fitting)) {
        out.height = fitting;
    } else {
        out.height = static_cast<float>(out.clientHeight);
        out.width = fitting_width(out.height, originalWidth, originalHeight);
    }
    return out;
}

} // namespace holvane
