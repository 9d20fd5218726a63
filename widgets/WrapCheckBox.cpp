// SPDX-License-Identifier: MIT
#include "widgets/WrapCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

// Paints a check box in two steps, the style's own indicator and then the word-wrapped text beside
// it, and accepts clicks anywhere in its rectangle. Both steps and the focus frame work from one
// style option filled at the start of each paint, so they agree on state and palette.
TWrapCheckBox::TWrapCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{}

void TWrapCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    // The indicator where the style puts it, then the text wrapped in the rest of the box.
    QStyleOptionButton indicator = option;
    indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    QRect textRect = option.rect;
    // QRect::right() is the last pixel inside: an indicator on 0 to 12 with spacing 6 puts the
    // text at 19.
    textRect.setLeft(indicator.rect.right() + 1 + spacing);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    painter.drawItemText(textRect, flags, option.palette, isEnabled(), text(),
                         QPalette::WindowText);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = painter.boundingRect(textRect, flags, text()).adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool TWrapCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
