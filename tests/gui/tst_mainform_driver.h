// SPDX-License-Identifier: MIT
#pragma once

// Drives the real main window the way a user does: clicks go to the scaled layout's viewport
// at the scaled position of the control, keys go to the widget that has the keyboard focus
// (the layout), which hands them on to the focused control.

#include "app/MainUnit.h"
#include "widgets/ScaledLayout.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace driver {

// Where a point of a control lies in the viewport of the scaled layout.
inline QPoint viewportPoint(TMainForm *form, QWidget *control, QPoint local)
{
    const QPoint onContent = control->mapTo(form->Content, local);
    return form->ScaledLayout1->mapFromScene(QPointF(onContent) + QPointF(0.5, 0.5));
}

inline void click(TMainForm *form, QWidget *control, QPoint local = {})
{
    if (local.isNull())
        local = control->rect().center();
    QTest::mouseClick(form->ScaledLayout1->viewport(), Qt::LeftButton, {},
                      viewportPoint(form, control, local));
}

inline QWidget *focusedControl(TMainForm *form)
{
    return form->Content->focusWidget();
}

// Keys go where the keyboard focus is, as on a real keyboard.
inline void keys(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

inline void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget(), k, modifiers);
}

// Clicks into the box and types text after what it holds.
inline void typeInto(TMainForm *form, QLineEdit *box, const QString &text)
{
    click(form, box, QPoint(box->width() - 3, box->height() / 2));
    box->end(false);
    keys(text);
}

// Clicks into the box, selects everything and types text over it.
inline void retype(TMainForm *form, QLineEdit *box, const QString &text)
{
    click(form, box);
    key(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        key(Qt::Key_Delete);
    else
        keys(text);
}

} // namespace driver
