// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace holvane {

// The progress of a long task in a window (a report laid out, a large file read): nothing while
// it is quick, then, once it has taken delay milliseconds (300 by default), a window-modal dialog
// with what has been done and Cancel. The task calls proceed() as it goes and stops when it says
// false.
class DelayedProgress
{
public:
    DelayedProgress(QWidget &parent, QString title, QString objectName, int delay);
    ~DelayedProgress();
    DelayedProgress(const DelayedProgress &) = delete;
    DelayedProgress &operator=(const DelayedProgress &) = delete;

    // text: what has been done so far; done of total (total 0: how much is not known). False
    // once the user has cancelled.
    bool proceed(const QString &text, qint64 done = 0, qint64 total = 0);
    bool wasCancelled() const { return m_cancelled; }

private:
    QWidget &m_parent;
    QString m_title;
    QString m_objectName;
    int m_delay = 300;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

} // namespace holvane
