// SPDX-License-Identifier: MIT
#pragma once

#include <QGraphicsView>

class QGraphicsProxyWidget;
class QGraphicsScene;

// A container that lays its content out at a fixed design size and draws it scaled by
// Width / OriginalWidth horizontally and Height / OriginalHeight vertically. The content is an
// ordinary widget tree (edit boxes, labels, buttons...) hosted in a graphics scene, so text,
// lines and frames are drawn at the scaled size rather than stretched from a bitmap, and
// keyboard input and Tab order work as in any window.
//
// The content widget must be a window (Qt::Window flag) to be hosted; give it the form as
// parent so findChild on the form reaches every control and the form's style sheet applies.
// The widget with the keyboard focus is content()->focusWidget(); QApplication::focusWidget()
// is the container itself.
class TScaledLayout : public QGraphicsView
{
    Q_OBJECT
    Q_PROPERTY(float Width READ layoutWidth WRITE setLayoutWidth)
    Q_PROPERTY(float Height READ layoutHeight WRITE setLayoutHeight)
    Q_PROPERTY(float OriginalWidth READ originalWidth CONSTANT)
    Q_PROPERTY(float OriginalHeight READ originalHeight CONSTANT)

public:
    // content is resized to originalWidth x originalHeight (rounded) and hosted; the container
    // starts at its design size.
    TScaledLayout(QWidget *content, float originalWidth, float originalHeight,
                  QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

    float layoutWidth() const { return m_width; }
    float layoutHeight() const { return m_height; }
    float originalWidth() const { return m_originalWidth; }
    float originalHeight() const { return m_originalHeight; }

    // Each sets the size and redraws the content at the new scale. The widget itself takes
    // the nearest whole size (halves to even); the scale uses the exact float.
    void setLayoutWidth(float width);
    void setLayoutHeight(float height);
    void setLayoutSize(float width, float height);

    QSize sizeHint() const override;

private:
    void applyScale();

    QWidget *m_content = nullptr;
    QGraphicsScene *m_scene = nullptr;
    QGraphicsProxyWidget *m_proxy = nullptr;
    float m_width = 0;
    float m_height = 0;
    float m_originalWidth = 0;
    float m_originalHeight = 0;
};
