// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

#include <optional>

// Names of the main window's styles and the fixed texts the computation writes. Only the
// names live here; what each style looks like is the window's style sheet.
namespace holvane {

// Red bold text: a result above the tolerance, or "---" when a limit pair is in error.
inline constexpr QStringView Label2Style1 = u"Label2Style1";
// Red regular text of the message line (set once by the window design).
inline constexpr QStringView Label6Style1 = u"Label6Style1";
// Edit box with blue text: a max box holding the plus/minus notation.
inline constexpr QStringView MaxHoleDiaStyle1 = u"MaxHoleDiaStyle1";
// Edit box with red text: the max box of a pair whose min exceeds its max.
inline constexpr QStringView MaxYDimStyle1 = u"MaxYDimStyle1";
// Edit box with black text (ActualXDim, set once by the window design).
inline constexpr QStringView ActualXDimStyle1 = u"ActualXDimStyle1";
// The empty style name: the control kind's default look.
inline constexpr QStringView DefaultStyle = u"";

// What a result label shows when there is nothing to show or a pair is in error.
inline constexpr QStringView NoResult = u"---";

// set_color's codes: 1 -> MaxYDimStyle1 (red text), 2 -> MaxHoleDiaStyle1 (blue text),
// 3 -> DefaultStyle; any other code leaves the box's style unchanged (std::nullopt).
// The names say "HoleDia" and "YDim" but both are applied to all three max boxes.
std::optional<QStringView> style_for_color_code(int code);

// The three limit pairs, in the order a run reads them.
enum class PairKind { HoleDia, Y, X };

// The message a pair in error puts in Label6, e.g. "Error: Min Dia is greater than Max Dia.".
QStringView pair_error_message(PairKind kind);

} // namespace holvane
