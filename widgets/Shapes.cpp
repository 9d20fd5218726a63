// SPDX-License-Identifier: MIT
#include "widgets/Shapes.h"

#include "numeric/Rounding.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Decides in paint_shape between a real pen or brush and none; for arrowheads and text a colour
// that fails here is replaced by black.
bool draws(const QColor &c)
{
    return c.isValid() && c.alpha() > 0;
}

} // namespace

QRectF shape_bounds(const ShapeLook &look, const QRectF &rect)
{
    if (look.rotation == 0)
        return rect;
    // Each call applies before the ones already made, so points are moved to put the centre on the
    // origin, turned, then moved back. A 10 x 20 rectangle at (0, 0) turned by 90 degrees keeps
    // its centre (5, 10) and spans x -5 to 15, y 5 to 15.
    QTransform t;
    t.translate(rect.center().x(), rect.center().y());
    t.rotate(look.rotation);
    t.translate(-rect.center().x(), -rect.center().y());
    return t.mapRect(rect);
}

void paint_shape(QPainter &painter, const ShapeLook &look, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = look.thickness / 2;
    QPen pen = draws(look.stroke) ? QPen(look.stroke, look.thickness) : QPen(Qt::NoPen);
    // Flat caps end a line exactly at the rectangle's edge, where square ones would run half a
    // thickness past it.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const QBrush brush = draws(look.fill) ? QBrush(look.fill) : QBrush(Qt::NoBrush);
    // A pen paints half its thickness on either side of its path: with thickness 1 and a rectangle
    // from 0 to 10, the path runs from 0.5 to 9.5 and the ink from 0 to 10.
    const QRectF inner = rect.adjusted(half, half, -half, -half);

    switch (look.kind) {
    case ShapeLook::Kind::Rectangle:
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawRect(inner);
        break;
    case ShapeLook::Kind::Ellipse:
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawEllipse(inner);
        break;
    case ShapeLook::Kind::Line:
        painter.setPen(pen);
        switch (look.line) {
        case ShapeLook::LineKind::Top:
            painter.drawLine(QPointF(rect.left(), rect.top() + half),
                             QPointF(rect.right(), rect.top() + half));
            break;
        case ShapeLook::LineKind::Left:
            painter.drawLine(QPointF(rect.left() + half, rect.top()),
                             QPointF(rect.left() + half, rect.bottom()));
            break;
        case ShapeLook::LineKind::Diagonal:
            // Diagonals run corner to corner without the half-thickness inset.
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case ShapeLook::LineKind::AntiDiagonal:
            painter.drawLine(rect.topRight(), rect.bottomLeft());
            break;
        }
        break;
    case ShapeLook::Kind::Arrowhead: {
        // The same turn as in shape_bounds, so the triangle stays within the area TShape sized
        // itself for.
        painter.translate(rect.center());
        painter.rotate(look.rotation);
        painter.translate(-rect.center());
        QPainterPath path;
        path.moveTo(rect.center().x(), rect.top());
        path.lineTo(rect.bottomRight());
        path.lineTo(rect.bottomLeft());
        path.closeSubpath();
        painter.fillPath(path, draws(look.fill) ? look.fill : QColor(Qt::black));
        break;
    }
    case ShapeLook::Kind::Text:
        painter.setPen(draws(look.stroke) ? look.stroke : QColor(Qt::black));
        painter.setFont(look.font);
        painter.drawText(rect, Qt::AlignCenter, look.text);
        break;
    case ShapeLook::Kind::HelpPicture: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1E, 0x74, 0xD8));
        painter.drawEllipse(rect);
        QFont font = look.font;
        font.setBold(true);
        // Pixel sizes are whole numbers: a disc 20 high gets a 16 pixel mark.
        font.setPixelSize(holvane::round_half_even_to_int(rect.height() * 0.8));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    painter.restore();
}

TShape::TShape(const ShapeLook &look, const QRectF &rect, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_rect(rect)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Rounds outwards so that fractional edges are not clipped: 10.3 to 20.6 becomes 10 to 21.
    // paintEvent then draws the left edge at 0.3.
    setGeometry(shape_bounds(look, rect).toAlignedRect());
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget sits on whole units; the shape may not.
    painter.translate(-QPointF(pos()));
    paint_shape(painter, m_look, m_rect);
}
