// SPDX-License-Identifier: MIT
#include "app/AppSetup.h"

#include "app/MainUnit.h"
#include "app/OpenFiles.h"
#include "compute/CalculateRun.h"
#include "patternwin/PatternUnit.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include <memory>
#include <utility>

namespace holvane {

void setup_application()
{
    QCoreApplication::setApplicationName(QStringLiteral("Holvane"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QFont font(QStringLiteral("Liberation Sans"));
    // Should the font be missing, fall back on the closest sans rather than a wider one.
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    font.setPixelSize(ApplicationFontPixels);
    QApplication::setFont(font);
}

namespace {

void connect_help_and_about(TMainForm &main, THelpForm &help, TAboutBox &about)
{
    QObject::connect(&main, &TMainForm::helpRequested, &help, [&help] {
        help.show();
        help.raise();
        help.activateWindow();
    });
    QObject::connect(&main, &TMainForm::aboutRequested, &about, [&about] { about.exec(); });
}

// The Pattern window's connections; make builds it, wired on its first use or at once (now).
void connect_pattern_window(TMainForm &main, std::function<TPatternForm *()> make, bool now)
{
    struct Pattern
    {
        std::function<TPatternForm *()> make;
        QPointer<TPatternForm> window;
    };
    auto state = std::make_shared<Pattern>(Pattern{std::move(make), {}});
    const auto window = [state, &main]() -> TPatternForm * {
        if (state->make) {
            state->window = std::exchange(state->make, {})();
            if (TPatternForm *pattern = state->window) {
                pattern->setMainWindowSource([&main] { return main.current_inputs(); });
                // Files dropped on the Pattern window open where they belong, as on the main
                // window.
                accept_file_drops(*pattern, main);
            }
        }
        return state->window;
    };
    if (now)
        window();
    QObject::connect(&main, &TMainForm::patternRequested, &main, [window] {
        if (TPatternForm *pattern = window()) {
            pattern->show();
            pattern->raise();
            pattern->activateWindow();
        }
    });
    // A Pattern window never built has no rows to lose.
    main.setCloseQuery([state] { return !state->window || state->window->maySaveOrDiscard(); });
    // Pattern files named on the command line or dropped on the main window open there, once
    // its unsaved rows are saved or given up.
    setPatternFileOpener([window](const QString &path) {
        TPatternForm *pattern = window();
        if (!pattern)
            return;
        pattern->show();
        pattern->raise();
        pattern->activateWindow();
        if (pattern->maySaveOrDiscard())
            pattern->openFile(path);
    });
}

} // namespace

void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about,
                     std::function<TPatternForm *()> makePattern)
{
    connect_help_and_about(main, help, about);
    if (makePattern)
        connect_pattern_window(main, std::move(makePattern), false);
}

void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about, TPatternForm *pattern)
{
    connect_help_and_about(main, help, about);
    if (pattern)
        connect_pattern_window(
            main, [pattern] { return pattern; }, true);
}

} // namespace holvane
