// SPDX-License-Identifier: MIT
#include "windows/StarRing.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace holvane {

namespace {

constexpr int pictureSize = 800;
constexpr int starCount = 12;
constexpr double ringRadius = 300.0;
constexpr double starOuterRadius = 52.0;
// The inner radius of a regular five-pointed star (a pentagram's outline) is
// outer * sin(18 deg) / sin(126 deg) = outer * 0.381966...
constexpr double starInnerRatio = 0.3819660112501051;

QPainterPath fivePointedStar(QPointF centre, double outer, double uprightAngle)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? outer : outer * starInnerRatio;
        // Points every 36 degrees, the first one pointing along uprightAngle.
        const double angle = uprightAngle + i * std::numbers::pi / 5.0;
        const QPointF point(centre.x() + radius * std::sin(angle),
                            centre.y() - radius * std::cos(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

QImage starRingPicture()
{
    QImage image(pictureSize, pictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xd7, 0x00)); // golden yellow
    const QPointF middle(pictureSize / 2.0, pictureSize / 2.0);
    for (int i = 0; i < starCount; ++i) {
        // Twelve stars at equal angles, every one standing upright, as on a flag.
        const double angle = i * 2.0 * std::numbers::pi / starCount;
        const QPointF centre(middle.x() + ringRadius * std::sin(angle),
                             middle.y() - ringRadius * std::cos(angle));
        painter.drawPath(fivePointedStar(centre, starOuterRadius, 0.0));
    }
    return image;
}

} // namespace holvane
