// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// The main window's design: every control and shape at its place on the 559 x 327 design
// surface, with its name, text and style name. The window finds the controls afterwards by
// name. Creation order is drawing order: the sketch first, then captions, then the controls
// that take input, so nothing is hidden behind a drawing.
void build_main_design(QWidget *content);

// The design size of the main window's scaled layout and its place in the client area.
inline constexpr float MainDesignWidth = 559;
inline constexpr float MainDesignHeight = 327;
inline constexpr int MainLayoutLeft = 2;
inline constexpr int MainLayoutTop = 2;
