// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line: holvane [--help] [--version] [FILE...]. Data files (.hvfile) open
// in the main window; pattern files (.csv, .tsv, .txt) open in the Pattern window.
namespace holvane {

// What to print and the exit code, for a command line that asks only for an answer.
struct CommandLineAnswer
{
    QString text{};
    int exitCode = 0;
    bool toStandardError = false;
};

// --help and --version, answered before the application (or a display) exists: arguments are
// argv as given, Qt's own options included, which are left for the application to take.
// Nothing when the program is to start.
std::optional<CommandLineAnswer> early_answer(const QStringList &arguments);

// The files to open, from the arguments the application left (QCoreApplication::arguments(),
// Qt's options taken out). An option the program does not know gives an answer instead: its
// message on standard error, exit code 2.
struct StartRequest
{
    QStringList files{};
    std::optional<CommandLineAnswer> answer{};
};
StartRequest start_request(const QStringList &arguments);

} // namespace holvane
