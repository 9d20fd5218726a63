// SPDX-License-Identifier: MIT
#include "support/GuiTest.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The windows keep recent files and the last folder in the user's settings: a test keeps them
// in a folder of its own, which goes with it, never in the user's (nor another test's).
const QTemporaryDir settingsFolder;
const bool settingsIsolated = [] {
    qputenv("XDG_CONFIG_HOME", settingsFolder.path().toLocal8Bit());
    return true;
}();

} // namespace

namespace testsupport {

CapturedReports::CapturedReports(QStringList &reports)
    : m_previous(holvane::setErrorReporter([&reports](const QString &text) { reports << text; }))
{}

CapturedReports::~CapturedReports()
{
    holvane::setErrorReporter(m_previous);
}

void whenModal(QObject *owner, const char *className, std::function<void(QWidget *)> f)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, className, f = std::move(f)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits(className))
            return;
        timer->stop();
        timer->deleteLater();
        const QPointer<QWidget> dialog = modal;
        f(modal);
        if (dialog && dialog->isVisible()) {
            qWarning("the %s was left open; rejected", className);
            if (auto *box = qobject_cast<QDialog *>(dialog.data()))
                box->reject();
            else
                dialog->close();
        }
    });
    timer->start();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace testsupport
