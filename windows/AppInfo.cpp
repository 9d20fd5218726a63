// SPDX-License-Identifier: MIT
#include "windows/AppInfo.h"

#include "version.h"

#include <QCoreApplication>

namespace holvane {

QString productTitle()
{
    return QStringLiteral(HOLVANE_PRODUCT);
}

QString makerWebAddress()
{
    return QStringLiteral("www.holvane.example.org");
}

QString applicationVersion()
{
    // Compiled in from the one version number the project has; it cannot be missing.
    return QStringLiteral(HOLVANE_VERSION);
}

QString versionLine(const QString &version)
{
    // "Ver. " and one more blank: two blanks stand between "Ver." and the number.
    return QCoreApplication::translate("AppInfo", "Ver. ") + u' ' + version;
}

} // namespace holvane
