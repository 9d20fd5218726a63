// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// What a shape looks like. Sizes are in design units; the scaled layout scales them.
struct ShapeLook
{
    enum class Kind {
        Rectangle,
        Ellipse,
        Line,        // along one edge or a diagonal of its rectangle, see LineKind
        Arrowhead,   // a filled triangle pointing up in its rectangle, then rotated
        Text,        // text centred in its rectangle
        HelpPicture, // a blue disc with a white question mark
    };
    enum class LineKind { Top, Left, Diagonal, AntiDiagonal };

    Kind kind = Kind::Rectangle;
    // Shapes default to a light grey fill and a black outline one unit thick. An invalid or
    // fully transparent colour draws nothing.
    QColor fill = QColor(0xE0, 0xE0, 0xE0);
    QColor stroke = Qt::black;
    qreal thickness = 1;
    LineKind line = LineKind::Top;
    qreal rotation = 0; // degrees clockwise about the rectangle's centre (arrowheads)
    QString text;
    QFont font;
};

// Draws one shape into rect (design units). The outline lies inside the rectangle, half a
// thickness in from its edges, so a one-unit line on whole coordinates covers whole pixels at
// scale 1 instead of blurring across two.
void paint_shape(QPainter &painter, const ShapeLook &look, const QRectF &rect);

// The area a shape may paint in: its rectangle, or for a rotated shape the bounds of the
// rotated rectangle.
QRectF shape_bounds(const ShapeLook &look, const QRectF &rect);

// One named shape of a window's drawing. It takes no input and no focus, and hides and shows
// (with everything drawn inside it) through its visibility. Its rectangle is in its parent's
// coordinates and may have fractional positions.
class TShape : public QWidget
{
    Q_OBJECT

public:
    TShape(const ShapeLook &look, const QRectF &rect, QWidget *parent);

    const ShapeLook &look() const { return m_look; }
    QRectF designRect() const { return m_rect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ShapeLook m_look;
    QRectF m_rect;
};
