// SPDX-License-Identifier: MIT
#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    holvane::setup_application();

    // The three windows, in this order; each lives until the program ends. The main window's
    // construction runs its FormCreate, which computes the results for the empty boxes.
    MainForm = new TMainForm;
    HelpForm = new THelpForm;
    AboutBox = new TAboutBox;

    // Closing the main window ends the program at once, also while the help window is open.
    HelpForm->setAttribute(Qt::WA_QuitOnClose, false);
    AboutBox->setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(MainForm, &TMainForm::closed, &app, [] { QCoreApplication::exit(0); });

    MainForm->show();
    const int code = app.exec();
    delete AboutBox;
    delete HelpForm;
    delete MainForm;
    return code;
}
