// SPDX-License-Identifier: MIT
#pragma once

// Sets up the running QApplication the way the program's windows are designed for: the
// Fusion style, the 11-pixel Liberation Sans application font (metric-compatible with the
// Arial-width sans the layout was designed around) and the application's name. main() calls
// it before building any window; tests call it too, so they see what users see.
class TAboutBox;
class THelpForm;
class TMainForm;

namespace holvane {

void setup_application();

// The main window's Help shows the help window without blocking; its About shows the About box
// modally. main() wires its three windows so; tests wire the ones they build.
void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about);

// The application font's pixel size.
inline constexpr int ApplicationFontPixels = 11;

} // namespace holvane
