// SPDX-License-Identifier: MIT
// Shows the help window or the About box on its own, for looking at them in a real window:
//   preview-window about | help [scroll position]
#include "app/AppSetup.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>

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
        help.show();
        if (argc > 2) // a scroll position, to look at the rest of the page
            help.FramedVertScrollBox1->verticalScrollBar()->setValue(std::atoi(argv[2]));
        return app.exec();
    }
    QTextStream(stderr) << "usage: preview-window about | help [scroll position]\n";
    return 2;
}
