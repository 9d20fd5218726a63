// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

#include <span>

// The help page's content: every item of the page with its place in the scroll box's content
// coordinates (x to the right, y down from the top of the content) and its text or picture.
namespace holvane::help {

enum class ItemKind {
    Heading,            // one line, bold or large
    BodyText,           // word-wrapped, aligned to the top left of its box
    Picture,            // a picture of the main window, scaled into its box
    PictureAtPixelSize, // a picture drawn at its own size, from the box's top-left corner
    RedRule,            // a red horizontal line
};

struct HelpItem
{
    const char *name;
    ItemKind kind;
    QRect rect;
    int fontPixels; // 0: the default font (11 units, regular)
    bool bold;
    bool centred;
    // The text as the page's design stores it, line breaks as CR LF pairs (FormCreate strips
    // the CRs); for pictures, the resource path.
    const char *content;
};

std::span<const HelpItem> helpItems();

// The content's extent: the last text ends this far down.
constexpr int contentHeight = 1615;
constexpr int contentWidth = 500;

} // namespace holvane::help
