// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Holvane"));
    window.resize(564, 334);
    window.show();
    return app.exec();
}
