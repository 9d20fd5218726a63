// SPDX-License-Identifier: MIT
// Shows the help window or the About box on its own, for looking at them in a real window:
//   preview-window about|help
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>
#include <QFont>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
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
        return app.exec();
    }
    QTextStream(stderr) << "usage: preview-window about|help\n";
    return 2;
}
