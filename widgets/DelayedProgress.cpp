// SPDX-License-Identifier: MIT
#include "widgets/DelayedProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace holvane {

// Times a task from construction on and shows a dialog only if the task outlasts the delay. The
// task drives it all through proceed(), which creates the dialog on the first late call, updates
// it and answers whether to go on. Between calls nothing is updated.
DelayedProgress::DelayedProgress(QWidget &parent, QString title, QString objectName, int delay)
    : m_parent(parent)
    , m_title(std::move(title))
    , m_objectName(std::move(objectName))
    , m_delay(delay)
{
    m_clock.start();
}

DelayedProgress::~DelayedProgress() = default;

bool DelayedProgress::proceed(const QString &text, qint64 done, qint64 total)
{
    if (m_cancelled)
        return false;
    if (!m_dialog && m_clock.elapsed() >= m_delay) {
        m_dialog = std::make_unique<QProgressDialog>(
            text, QCoreApplication::translate("DelayedProgress", "Cancel"), 0, 0, &m_parent);
        m_dialog->setObjectName(m_objectName);
        m_dialog->setWindowTitle(m_title);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->show();
    }
    if (!m_dialog)
        return true;
    m_dialog->setLabelText(text);
    // The dialog counts in int: a fraction in thousandths.
    if (total > 0) {
        m_dialog->setMaximum(1000);
        // 1 of 3 gives 333. With total 0 the range stays 0 to 0, which Qt shows as a busy bar.
        m_dialog->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    }
    // Events must run before the question below, or a click on Cancel would still be waiting.
    // Other handlers may run here too.
    QCoreApplication::processEvents();
    m_cancelled = m_dialog->wasCanceled();
    return !m_cancelled;
}

} // namespace holvane
