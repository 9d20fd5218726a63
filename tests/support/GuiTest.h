// SPDX-License-Identifier: MIT
#pragma once

// What the tests of the windows share: recording the program's error reports, answering modal
// dialogs, and reading and writing a test's files. Linked in, it also gives the test's settings
// (recent files, last folders) a temporary folder of their own (XDG_CONFIG_HOME), so that no test
// reads or writes the user's.

#include "widgets/ErrorReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QObject;

namespace testsupport {

// While it lives, what the program reports is appended to reports instead of being shown; the
// reporter before it comes back at its end.
class CapturedReports
{
public:
    explicit CapturedReports(QStringList &reports);
    ~CapturedReports();
    CapturedReports(const CapturedReports &) = delete;
    CapturedReports &operator=(const CapturedReports &) = delete;

private:
    holvane::ErrorReporter m_previous;
};

// Runs f once the next modal dialog whose class inherits className is up; the watch ends with
// owner. f only records what the test needs and closes the dialog: the checks come after the
// command that opened it has returned. (A failed check inside f would return before the dialog
// is closed, and the test would wait for its timeout.) A dialog that f leaves open is
// rejected, so that no test ever waits on one.
void whenModal(QObject *owner, const char *className, std::function<void(QWidget *)> f);

// The same for the dialog class T.
template <typename T> void whenModal(QObject *owner, std::function<void(T *)> f)
{
    whenModal(owner, T::staticMetaObject.className(),
              [f = std::move(f)](QWidget *modal) { f(static_cast<T *>(modal)); });
}

// A file's bytes, or "<unreadable>" when it cannot be read (so that no comparison with an
// expected content passes by accident).
QByteArray readFile(const QString &path);

// Writes data as a file's whole content; false when it could not.
bool writeFile(const QString &path, const QByteArray &data);

} // namespace testsupport
