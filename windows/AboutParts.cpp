// SPDX-License-Identifier: MIT
#include "windows/AboutParts.h"

#include <QPainter>

#include <cmath>

// Provides a movable container and a rotating picture, both driven through properties an animation
// can set. The container keeps its design rectangle as the truth and derives the widget's larger
// geometry from it after every move. The picture keeps its full-size source and rescales from that
// on each resize, so quality is not lost step by step, while a turn only repaints.
TOverhangLayout::TOverhangLayout(QWidget *parent, const QRect &designRect, const QMargins &overhang)
    : QWidget(parent)
    , m_designRect(designRect)
    , m_overhang(overhang)
{
    applyGeometry();
}

void TOverhangLayout::setPositionY(qreal y)
{
    // Whole units: the animation's in-between values land on pixel rows.
    const int row = static_cast<int>(std::lround(y));
    if (row == m_designRect.y())
        return;
    m_designRect.moveTop(row);
    applyGeometry();
}

void TOverhangLayout::place(QWidget *child, const QRect &designRect)
{
    child->setParent(this);
    // With overhangs of 35 left and 12 above, a child designed at (-29, -12) lands at (6, 0) in
    // the widget.
    child->setGeometry(designRect.translated(m_overhang.left(), m_overhang.top()));
}

void TOverhangLayout::applyGeometry()
{
    setGeometry(m_designRect.marginsAdded(m_overhang));
}

TImageControl::TImageControl(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TImageControl::setPicture(const QImage &picture)
{
    m_picture = picture;
    prepareScaledPicture();
    update();
}

void TImageControl::setRotationAngle(qreal degrees)
{
    if (degrees == m_rotationAngle)
        return;
    m_rotationAngle = degrees;
    update();
}

void TImageControl::resizeEvent(QResizeEvent *)
{
    prepareScaledPicture();
}

void TImageControl::prepareScaledPicture()
{
    if (m_picture.isNull() || size().isEmpty()) {
        m_scaled = QPixmap();
        return;
    }
    // Scales to device pixels: at ratio 2 a control 480 wide gets a 960 pixel pixmap, which the
    // ratio set below makes draw at 480 again.
    const qreal ratio = devicePixelRatioF();
    QPixmap scaled = QPixmap::fromImage(
        m_picture.scaled(size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(ratio);
    m_scaled = scaled;
}

void TImageControl::paintEvent(QPaintEvent *)
{
    if (m_scaled.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    painter.translate(centre);
    painter.rotate(m_rotationAngle);
    painter.drawPixmap(QPointF(-width() / 2.0, -height() / 2.0), m_scaled);
}
