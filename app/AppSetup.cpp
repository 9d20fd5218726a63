// SPDX-License-Identifier: MIT
#include "app/AppSetup.h"

#include "app/MainUnit.h"
#include "app/OpenFiles.h"
#include "compute/CalculateRun.h"
#include "patternwin/PatternUnit.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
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
    QObject::connect(&main, &TMainForm::helpRequested, &help,
                     [&help, &main] { help.showHelp(&main); });
    // F1 opens the help on where the user is: the main window's page from the main window.
    auto *mainHelpKey = new QShortcut(QKeySequence::HelpContents, &main);
    QObject::connect(mainHelpKey, &QShortcut::activated, &help,
                     [&help, &main] { help.showHelp(&main); });
    QObject::connect(&main, &TMainForm::aboutRequested, &about, [&about] { about.exec(); });
}

// F1 in the Pattern window: its own topic, or the fits' from the fit's controls.
void connect_pattern_help(TPatternForm &pattern, THelpForm &help)
{
    auto *patternHelpKey = new QShortcut(QKeySequence::HelpContents, &pattern);
    QObject::connect(patternHelpKey, &QShortcut::activated, &help, [&help, &pattern] {
        const QWidget *focus = pattern.focusWidget();
        const bool onFit = focus && (focus == pattern.FitMode || focus == pattern.MaxShift ||
                                     focus == pattern.DatumShiftButton);
        help.showTopic(onFit ? help::Topic::Fits : help::Topic::PatternWindow, &pattern);
    });
}

// The Pattern window's connections; make builds it, wired on its first use or at once (now).
void connect_pattern_window(TMainForm &main, THelpForm &help, std::function<TPatternForm *()> make,
                            bool now)
{
    struct Pattern
    {
        std::function<TPatternForm *()> make;
        QPointer<TPatternForm> window;
    };
    auto state = std::make_shared<Pattern>(Pattern{std::move(make), {}});
    const auto window = [state, &main, &help]() -> TPatternForm * {
        if (state->make) {
            state->window = std::exchange(state->make, {})();
            if (TPatternForm *pattern = state->window) {
                pattern->setMainWindowSource([&main] { return main.current_inputs(); });
                connect_pattern_help(*pattern, help);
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
        connect_pattern_window(main, help, std::move(makePattern), false);
}

void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about, TPatternForm *pattern)
{
    connect_help_and_about(main, help, about);
    if (pattern)
        connect_pattern_window(
            main, help, [pattern] { return pattern; }, true);
}

} // namespace holvane
