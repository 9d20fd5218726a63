// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

// The program's one path for reporting an unexpected error to the user. Handlers catch what
// the work below them throws and pass its text here; nothing is ever thrown through a Qt frame.
namespace holvane {

// Shows text to the user through the current reporter. The default reporter posts the report
// to the event loop and shows it there in a modal message box, so a report raised inside a
// change handler never opens a dialog in the middle of that handler. A report whose text is
// already waiting or on screen is not shown twice.
void reportError(const QString &text);

// Runs command so that nothing it throws crosses the Qt frame that called it: what it throws is
// reported here. False when the command threw.
bool runReported(const std::function<void()> &command);

using ErrorReporter = std::function<void(const QString &)>;

// Replaces the reporter (tests record the reports instead of showing them) and returns the
// previous one. An empty reporter restores the default.
ErrorReporter setErrorReporter(ErrorReporter reporter);

} // namespace holvane
