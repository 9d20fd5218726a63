// SPDX-License-Identifier: MIT
#include "widgets/ScaledLayout.h"

#include "numeric/Rounding.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QScrollBar>

#include <cmath>

namespace {

// Hosts the content. Tab and Shift+Tab go round the content's focus chain: after the last
// control comes the first again, as in any window (the plain proxy would stop at the end).
class ContentProxy : public QGraphicsProxyWidget
{
public:
    using QGraphicsProxyWidget::QGraphicsProxyWidget;

protected:
    bool focusNextPrevChild(bool next) override
    {
        QWidget *content = widget();
        if (!content)
            return QGraphicsProxyWidget::focusNextPrevChild(next);
        QWidget *start = content->focusWidget() ? content->focusWidget() : content;
        QWidget *w = start;
        do {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w != content && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
                w->isVisibleTo(content)) {
                // Moved by the keyboard: the styles show where the focus went.
                content->setAttribute(Qt::WA_KeyboardFocusChange);
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        } while (w != start);
        return false;
    }
};

int whole(float v)
{
    return holvane::round_half_even_to_int(v);
}

} // namespace

TScaledLayout::TScaledLayout(QWidget *content, float originalWidth, float originalHeight,
                             QWidget *parent)
    : QGraphicsView(parent)
    , m_content(content)
    , m_width(originalWidth)
    , m_height(originalHeight)
    , m_originalWidth(originalWidth)
    , m_originalHeight(originalHeight)
{
    // No frame, no scroll bars, the scene pinned to the top-left corner and a scene rectangle
    // that never grows: otherwise the content shifts by a pixel or two when the scale changes.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setBackgroundBrush(Qt::NoBrush);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);

    m_scene = new QGraphicsScene(this);
    m_scene->setSceneRect(0, 0, originalWidth, originalHeight);
    setScene(m_scene);

    m_content->setFixedSize(whole(originalWidth), whole(originalHeight));
    m_proxy = new ContentProxy;
    m_proxy->setWidget(m_content);
    m_scene->addItem(m_proxy);
    m_proxy->setPos(0, 0);

    setFocusPolicy(Qt::StrongFocus);
    applyScale();
}

void TScaledLayout::setLayoutWidth(float width)
{
    setLayoutSize(width, m_height);
}

void TScaledLayout::setLayoutHeight(float height)
{
    setLayoutSize(m_width, height);
}

void TScaledLayout::setLayoutSize(float width, float height)
{
    if (width == m_width && height == m_height && size() == QSize(whole(width), whole(height)))
        return;
    m_width = width;
    m_height = height;
    applyScale();
}

QSize TScaledLayout::sizeHint() const
{
    return {whole(m_width), whole(m_height)};
}

void TScaledLayout::applyScale()
{
    resize(whole(m_width), whole(m_height));
    setTransform(QTransform::fromScale(double(m_width) / double(m_originalWidth),
                                       double(m_height) / double(m_originalHeight)));
    // The view may be a fraction of a unit smaller than the scaled scene; keep its origin.
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}
