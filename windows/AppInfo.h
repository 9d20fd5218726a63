// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The application information the About box shows: a few constant texts and the version.
namespace holvane {

QString productTitle();
QString makerWebAddress();

// The version the build was configured with (the project's version in CMakeLists.txt).
QString applicationVersion();

// "Ver." followed by two blanks and the version.
QString versionLine(const QString &version);

} // namespace holvane
