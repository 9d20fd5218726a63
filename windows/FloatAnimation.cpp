// SPDX-License-Identifier: MIT
#include "windows/FloatAnimation.h"

TFloatAnimation::TFloatAnimation(QObject *target, const QByteArray &propertyName, QObject *parent)
    : QPropertyAnimation(target, propertyName, parent)
{}

void TFloatAnimation::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        start(); // from the start value
    } else {
        stop();
        if (QObject *target = targetObject())
            target->setProperty(propertyName().constData(), valueAtEnd());
    }
}

void TFloatAnimation::setEnabledDormant()
{
    m_enabled = true;
}

void TFloatAnimation::resume(int atTime)
{
    if (!m_enabled)
        return;
    if (state() == Paused) {
        if (atTime >= 0)
            setCurrentTime(atTime);
        QPropertyAnimation::resume();
    } else if (state() == Stopped) {
        start();
        if (atTime >= 0)
            setCurrentTime(atTime);
    }
}

void TFloatAnimation::pauseIfRunning()
{
    if (state() == Running)
        pause();
}

QVariant TFloatAnimation::valueAtEnd() const
{
    // The easing curve decides where one run ends: a pulse that goes out and back ends at its
    // start value although its end value is the far point.
    return interpolated(startValue(), endValue(), easingCurve().valueForProgress(1.0));
}
