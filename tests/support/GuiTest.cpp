// SPDX-License-Identifier: MIT
#include "support/GuiTest.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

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

} // namespace testsupport
