// SPDX-License-Identifier: MIT
// Shows the help window, the About box or the Pattern window on its own, for looking at them in
// a real window:
//   preview-window about | help [scroll position | topic] | pattern [FILE.csv
//   [none|translate|rotate]]
// (PREVIEW_WINDOW_QUIT set: the Pattern window quits once it is up, to time an open)
// (a help topic by its title in the list, e.g. "Pattern window")
#include "app/AppSetup.h"
#include "patternwin/window/PatternUnit.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    holvane::setup_application();
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (which == u"about") {
        TAboutBox box;
        AboutBox = &box;
        return box.exec() >= 0 ? 0 : 1;
    }
    if (which == u"help") {
        THelpForm help;
        HelpForm = &help;
        help.setAttribute(Qt::WA_QuitOnClose, true); // the only window here
        help.showHelp();
        const QString arg = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
        bool number = false;
        const int scroll = arg.toInt(&number);
        if (number) // a scroll position, to look at the rest of the page
            help.FramedVertScrollBox1->verticalScrollBar()->setValue(scroll);
        for (const holvane::help::TopicPage &page : holvane::help::topicPages())
            if (!number && arg == QString::fromUtf8(page.title))
                help.showTopic(page.topic);
        return app.exec();
    }
    if (which == u"pattern") {
        TPatternForm pattern;
        if (argc > 2 && !pattern.openFile(QString::fromLocal8Bit(argv[2])))
            return 1;
        pattern.show();
        // For measuring an open (time, peak memory): quit once the window is up.
        if (qEnvironmentVariableIsSet("PREVIEW_WINDOW_QUIT"))
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        if (argc > 3) {
            // Chosen once the window is up, as a user would, so that the sheet brings the
            // fitted results into view.
            const QString fit = QString::fromLocal8Bit(argv[3]);
            QTimer::singleShot(0, &pattern, [&pattern, fit] {
                pattern.setFitMode(fit == u"rotate"      ? holvane::pattern::FitMode::Rotate
                                   : fit == u"translate" ? holvane::pattern::FitMode::Translate
                                                         : holvane::pattern::FitMode::None);
            });
        }
        return app.exec();
    }
    QTextStream(stderr)
        << "usage: preview-window about | help [scroll position | topic] | pattern [FILE [fit]]\n";
    return 2;
}
