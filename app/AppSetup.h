// SPDX-License-Identifier: MIT
#pragma once

// Sets up the running QApplication the way the program's windows are designed for: the
// Fusion style, the 11-pixel Liberation Sans application font (metric-compatible with the
// Arial-width sans the layout was designed around) and the application's name. main() calls
// it before building any window; tests call it too, so they see what users see.
class TAboutBox;
class THelpForm;
class TMainForm;
class TPatternForm;
class QWidget;

#include <functional>

namespace holvane {

void setup_application();

// The main window's Help shows the help window without blocking; its About shows the About box
// modally; its Pattern... shows the Pattern window without blocking, which reads the main
// window for its "From main window", and whose unsaved rows the main window asks about before
// it closes, and which opens the pattern files handed to the program (app/OpenFiles.h). main()
// wires its windows so; tests wire the ones they build.
//
// makePattern builds the Pattern window when it is first wanted (Pattern..., a pattern file
// opened or dropped), so that a start pays for the main window only; it is wired then. Its
// result stays owned by the caller (nullptr: there is none).
void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about,
                     std::function<TPatternForm *()> makePattern);
// The same with a Pattern window that exists already, or none.
void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about,
                     TPatternForm *pattern = nullptr);
// The same with the help window and the About box also built when first wanted (Help, F1, the
// Pattern window's F1, About), as main() does; their results stay owned by the caller too.
void connect_windows(TMainForm &main, std::function<THelpForm *()> makeHelp,
                     std::function<TAboutBox *()> makeAbout,
                     std::function<TPatternForm *()> makePattern);

// Runs work once, from the event loop, after the window's first paint: what the first picture
// of the window does not need waits until it is on the screen.
void after_first_paint(QWidget &window, std::function<void()> work);

// The window icon of every window, from the PNG sizes compiled in (resources/CMakeLists.txt).
// Reading the first PNG loads Qt's image format plugins, so main() sets it after the main
// window's first paint (the icon shows in the title bar and the task bar, not in the window).
void set_application_icon();

// The application font's pixel size.
inline constexpr int ApplicationFontPixels = 11;

} // namespace holvane
