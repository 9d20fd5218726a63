// SPDX-License-Identifier: MIT
#include "widgets/FittedPicture.h"

#include <QPainter>
#include <QPixmap>

// Finds the largest rectangle of the pixmap's proportions that fits the label and paints the
// pixmap into it: 200 by 100 in a label of 100 by 100 gives 100 by 50 at the top.
QRectF TFittedPicture::pictureRect() const
{
    const QPixmap picture = pixmap();
    if (picture.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF fitted = QSizeF(picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF(0, 0), fitted);
}

void TFittedPicture::paintEvent(QPaintEvent *)
{
    const QRectF target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pixmap(), QRectF(pixmap().rect()));
}
