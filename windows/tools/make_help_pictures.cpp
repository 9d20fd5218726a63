// SPDX-License-Identifier: MIT
// Renders the main window offscreen in the states the help page shows and writes the pictures
// into the given folder (the repository's resources/). Run it again whenever the main window's
// look changes:  QT_QPA_PLATFORM=offscreen make-help-pictures resources
#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream(stderr) << "make-help-pictures: the main window is not built yet\n";
    return 1;
}
