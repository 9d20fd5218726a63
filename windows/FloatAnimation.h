// SPDX-License-Identifier: MIT
#pragma once

#include <QPropertyAnimation>

// A property animation switched by an enabled flag, as the About box uses its animations:
// - enabling one that is off starts it from its start value;
// - enabling one that is already on changes nothing;
// - disabling one that is on stops it and sets its property to the value at the end of the
//   current run (a stopped QPropertyAnimation would leave the property where it was).
class TFloatAnimation : public QPropertyAnimation
{
    Q_OBJECT

public:
    TFloatAnimation(QObject *target, const QByteArray &propertyName, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Marks the animation as on without starting it: the owner starts it later (see resume()).
    // Used for an animation that is on from construction but must not tick while unseen.
    void setEnabledDormant();
    // Starts or resumes an animation that is on but not running, at the given time of its run
    // (a negative time resumes where it was).
    void resume(int atTime = -1);
    // Pauses an animation that is on and running; it stays on.
    void pauseIfRunning();

    // The value the property takes at the end of one run.
    QVariant valueAtEnd() const;

private:
    bool m_enabled = false;
};
