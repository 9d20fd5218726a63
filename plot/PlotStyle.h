// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QString>

// What the plots share: their colours and the context their texts are translated in.
namespace holvane::plot_style {

// A plot's text, translated in the context "Plot".
inline QString tr(const char *text)
{
    return QCoreApplication::translate("Plot", text);
}

inline const QColor Paper(Qt::white);
inline const QColor Ink(0x20, 0x20, 0x20);
inline const QColor Faint(0x9a, 0x9a, 0x9a);
inline const QColor Grid(0xdd, 0xdd, 0xdd);
inline const QColor PassColour(0x1b, 0x8a, 0x3a);
inline const QColor FailColour(0xd0, 0x1c, 0x1c);
inline const QColor HighlightColour(0x1f, 0x5f, 0xc8);
// The datum features' marks, and a fitted distribution's.
inline const QColor DatumColour(0x6a, 0x3d, 0x9a);

} // namespace holvane::plot_style
