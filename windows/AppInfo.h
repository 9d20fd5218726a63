// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

// The application information the About box shows: a few constant texts and the version.
namespace holvane {

QString productTitle();
QString makerWebAddress();

// The version shown when the version source gives nothing.
QString builtInVersion();
// The version shown when reading the version source fails.
QString failedVersion();

// Where the version comes from. The default reads the version the build was configured with;
// tests put in a source that throws (a failed reading) or returns an empty text.
using VersionSource = std::function<QString()>;
void setVersionSource(VersionSource source); // an empty function restores the default
QString readVersionSource();                 // may throw whatever the source throws

// Reads the version source and applies the fallbacks: "0.0.0.0" when the reading fails,
// "1.0.0.3" when it gives an empty text. Never throws.
QString workOutVersion();

// "Ver." followed by two blanks and the version.
QString versionLine(const QString &version);

} // namespace holvane
