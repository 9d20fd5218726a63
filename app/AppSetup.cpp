// SPDX-License-Identifier: MIT
#include "app/AppSetup.h"

#include "app/MainUnit.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>
#include <QFont>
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

void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about)
{
    QObject::connect(&main, &TMainForm::helpRequested, &help, [&help] {
        help.show();
        help.raise();
        help.activateWindow();
    });
    QObject::connect(&main, &TMainForm::aboutRequested, &about, [&about] { about.exec(); });
}

} // namespace holvane
