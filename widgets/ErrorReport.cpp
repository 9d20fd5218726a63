// SPDX-License-Identifier: MIT
#include "widgets/ErrorReport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <exception>
#include <utility>

namespace holvane {
namespace {

// Texts posted or on screen right now: a second report of the same failure while the first
// one is still waiting or shown would only stack identical boxes.
QStringList &openReports()
{
    static QStringList texts;
    return texts;
}

void showMessageBox(const QString &text)
{
    QWidget *parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    // exec returns only when the box is closed, so the caller keeps the text listed as open until
    // then.
    box.exec();
}

void postMessageBox(const QString &text)
{
    if (openReports().contains(text))
        return;
    // Without an application object there is no event loop to post to and the report is dropped.
    // The test comes before the append, so that no text stays listed for a box that never appears.
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    openReports().append(text);
    // The lambda holds its own copy of the text, as it runs after this function has returned.
    QMetaObject::invokeMethod(
        app,
        [text] {
            showMessageBox(text);
            // From here on the same failure can be shown again.
            openReports().removeOne(text);
        },
        Qt::QueuedConnection);
}

ErrorReporter &currentReporter()
{
    static ErrorReporter reporter;
    return reporter;
}

} // namespace

void reportError(const QString &text)
{
    // An empty std::function tests false, which selects the message box.
    if (const ErrorReporter &reporter = currentReporter())
        reporter(text);
    else
        postMessageBox(text);
}

ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    // The caller gets the former reporter and can put it back later.
    return std::exchange(currentReporter(), std::move(reporter));
}

bool runReported(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportError(QCoreApplication::translate("holvane", "Unexpected error."));
    }
    return false;
}

} // namespace holvane
