// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPixmap>
#include <QWidget>

// A layout that carries its controls at fixed positions relative to its own design origin,
// where controls may reach beyond its edges (a label wider than the layout, at a negative x).
// A QWidget clips its children, so the widget itself is made larger than the design size by the
// overhang on each side; position() and positionY() speak of the design origin.
class TOverhangLayout : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal positionY READ positionY WRITE setPositionY)

public:
    TOverhangLayout(QWidget *parent, const QRect &designRect, const QMargins &overhang);

    QPoint position() const { return m_designRect.topLeft(); }
    qreal positionY() const { return m_designRect.y(); }
    void setPositionY(qreal y);

    // Places a child at a position relative to the design origin.
    void place(QWidget *child, const QRect &designRect);

private:
    void applyGeometry();

    QRect m_designRect;
    QMargins m_overhang;
};

// A picture control that turns about its own centre. It takes no pointer input.
class TImageControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal rotationAngle READ rotationAngle WRITE setRotationAngle)

public:
    explicit TImageControl(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    qreal rotationAngle() const { return m_rotationAngle; }
    void setRotationAngle(qreal degrees);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepareScaledPicture();

    QImage m_picture;
    QPixmap m_scaled; // the picture at the control's size, made once per size
    qreal m_rotationAngle = 0.0;
};
