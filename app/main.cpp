// SPDX-License-Identifier: MIT
#include "app/MainUnit.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MainForm = new TMainForm;
    HelpForm = new THelpForm;
    AboutBox = new TAboutBox;
    MainForm->show();
    const int code = app.exec();
    delete AboutBox;
    delete HelpForm;
    delete MainForm;
    return code;
}
