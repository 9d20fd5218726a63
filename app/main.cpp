// SPDX-License-Identifier: MIT
#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    holvane::setup_application();
    // The window icon, from the PNG sizes compiled in by cmake/Packaging.cmake, and the desktop
    // entry that the window belongs to (resources/linux/holvane.desktop).
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/holvane.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("holvane"));

    // The three windows, in this order; each lives until the program ends. The main window's
    // construction runs its FormCreate, which computes the results for the empty boxes.
    MainForm = new TMainForm;
    HelpForm = new THelpForm;
    AboutBox = new TAboutBox;

    // Closing the main window ends the program at once, also while the help window is open.
    HelpForm->setAttribute(Qt::WA_QuitOnClose, false);
    AboutBox->setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(MainForm, &TMainForm::closed, &app, [] { QCoreApplication::exit(0); });
    holvane::connect_windows(*MainForm, *HelpForm, *AboutBox);

    MainForm->show();
    const int code = app.exec();
    delete AboutBox;
    delete HelpForm;
    delete MainForm;
    return code;
}
