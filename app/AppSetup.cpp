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

void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about, TPatternForm *pattern)
{
    QObject::connect(&main, &TMainForm::helpRequested, &help,
                     [&help, &main] { help.showHelp(&main); });
    // F1 opens the help on where the user is: the main window's page from the main window.
    auto *mainHelpKey = new QShortcut(QKeySequence::HelpContents, &main);
    QObject::connect(mainHelpKey, &QShortcut::activated, &help,
                     [&help, &main] { help.showHelp(&main); });
    QObject::connect(&main, &TMainForm::aboutRequested, &about, [&about] { about.exec(); });
    if (!pattern)
        return;
    // From the Pattern window, its own topic, or the fits' from the fit's controls.
    auto *patternHelpKey = new QShortcut(QKeySequence::HelpContents, pattern);
    QObject::connect(patternHelpKey, &QShortcut::activated, &help, [&help, pattern] {
        const QWidget *focus = pattern->focusWidget();
        const bool onFit = focus && (focus == pattern->FitMode || focus == pattern->MaxShift ||
                                     focus == pattern->DatumShiftButton);
        help.showTopic(onFit ? help::Topic::Fits : help::Topic::PatternWindow, pattern);
    });
    QObject::connect(&main, &TMainForm::patternRequested, pattern, [pattern] {
        pattern->show();
        pattern->raise();
        pattern->activateWindow();
    });
    pattern->setMainWindowSource([&main] { return main.current_inputs(); });
    main.setCloseQuery([pattern] { return pattern->maySaveOrDiscard(); });
    // Pattern files named on the command line or dropped on the main window open there, once
    // its unsaved rows are saved or given up.
    setPatternFileOpener([window = QPointer<TPatternForm>(pattern)](const QString &path) {
        if (!window)
            return;
        window->show();
        window->raise();
        window->activateWindow();
        if (window->maySaveOrDiscard())
            window->openFile(path);
    });
    // Files dropped on the Pattern window open where they belong, as on the main window.
    accept_file_drops(*pattern, main);
}

} // namespace holvane
