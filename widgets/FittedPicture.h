// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QRectF>

// A picture label that scales its pixmap into its box as large as it fits while keeping the
// pixmap's proportions, at the box's top-left corner. (QLabel's scaled contents stretch the
// pixmap to the box's own proportions.) Painted through the painter's transform, so a scaled
// window draws it from the full pixmap rather than from a copy reduced to the box's size.
class TFittedPicture final : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    // Where the pixmap is drawn, in the label's coordinates; empty without a pixmap.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
