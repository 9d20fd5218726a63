// SPDX-License-Identifier: MIT
#include "app/AppSetup.h"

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

} // namespace holvane
