// SPDX-License-Identifier: MIT
// The floor for bench/startup.sh: the least a Qt Widgets program does to show a window of the
// main window's size with one line of text in it (an empty window would never differ from the
// empty window). Holvane's start-up cost above this is its own.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Bare Qt window"));
    window.resize(564, 334);
    window.show();
    return app.exec();
}
