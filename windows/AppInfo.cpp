// SPDX-License-Identifier: MIT
#include "windows/AppInfo.h"

#include "version.h"

namespace holvane {

namespace {

QString buildVersion()
{
    return QStringLiteral(HOLVANE_VERSION);
}

VersionSource &currentSource()
{
    static VersionSource source = buildVersion;
    return source;
}

} // namespace

QString productTitle()
{
    return QStringLiteral(HOLVANE_PRODUCT);
}

QString makerWebAddress()
{
    return QStringLiteral("www.holvane.example.org");
}

QString builtInVersion()
{
    return QStringLiteral("1.0.0.3");
}

QString failedVersion()
{
    return QStringLiteral("0.0.0.0");
}

void setVersionSource(VersionSource source)
{
    currentSource() = source ? std::move(source) : VersionSource(buildVersion);
}

QString readVersionSource()
{
    return currentSource()();
}

QString workOutVersion()
{
    QString version;
    try {
        version = readVersionSource();
    } catch (...) {
        // Any failure of the reading counts the same; nothing is reported to the user.
        version = failedVersion();
    }
    if (version.isEmpty())
        version = builtInVersion();
    return version;
}

QString versionLine(const QString &version)
{
    // "Ver. " and one more blank: two blanks stand between "Ver." and the number.
    return QStringLiteral("Ver. ") + u' ' + version;
}

} // namespace holvane
