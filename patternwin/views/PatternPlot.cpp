// SPDX-License-Identifier: MIT
#include "patternwin/views/PatternPlot.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>

using holvane::PlotFeature;

// Shows one pattern's plot on a widget and turns pointer and keys into row numbers. Drawing and
// layout are left to paint_pattern_plot() and layout_pattern_plot(). The widget keeps the content
// and the selected and hovered rows. A click or an arrow key emits rowClicked without moving the
// selection, and the highlight follows once setSelectedRow() is called.
TPatternPlot::TPatternPlot(QWidget *parent)
    : QWidget(parent)
{
    // Needed for hovering: without it move events arrive only while a button is held.
    setMouseTracking(true);
    // Reached by Tab and by a click; the arrow keys then step from feature to feature.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent); // the routine paints every pixel
    setMinimumSize(minimumSizeHint());
}

void TPatternPlot::setContent(holvane::PlotContent content)
{
    m_content = std::move(content);
    update();
}

void TPatternPlot::setSelectedRow(int row)
{
    if (m_marks.selectedRow == row)
        return;
    m_marks.selectedRow = row;
    update();
}

void TPatternPlot::setDetailsProvider(std::function<QString(int)> provider)
{
    // No repaint is needed, as the provider is asked only when a tool tip is shown.
    m_details = std::move(provider);
}

QSize TPatternPlot::sizeHint() const
{
    return {640, 300};
}

QSize TPatternPlot::minimumSizeHint() const
{
    return {320, 160};
}

// Computed afresh from the content, the widget's size and the font, so hit tests follow a resize
// without a stored layout to invalidate.
holvane::PlotLayout TPatternPlot::currentLayout() const
{
    return holvane::layout_pattern_plot(m_content, QRectF(rect()), QFontMetricsF(font()).height());
}

const PlotFeature *TPatternPlot::featureAt(QPointF point) const
{
    // The reach is 0.7 of the line height: 14 pixels for a height of 20.
    const int index = holvane::feature_at(m_content, currentLayout(), point,
                                          QFontMetricsF(font()).height() * 0.7);
    // The pointer refers into m_content, so it must not be kept past the next setContent().
    return index < 0 ? nullptr : &m_content.features[std::size_t(index)];
}

QPointF TPatternPlot::measuredPoint(int row) const
{
    const holvane::PlotLayout layout = currentLayout();
    // A feature without a measurement is placed with a deviation of 0. An unknown row gives the
    // point (0, 0).
    for (const PlotFeature &f : m_content.features)
        if (f.row == row)
            return layout.magnified(f, f.measured ? f.dx : 0, f.measured ? f.dy : 0);
    return {};
}

void TPatternPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    holvane::paint_pattern_plot(painter, QRectF(rect()), m_content, m_marks);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TPatternPlot::keyPressEvent(QKeyEvent *event)
{
    // Left/Up: the feature before the selected one, Right/Down: the one after (in sheet order);
    // Home and End: the first and last.
    std::vector<int> rows;
    for (const PlotFeature &f : m_content.features)
        rows.push_back(f.row);
    // Sorted because the content's features need not come in sheet order, and the steps below rely
    // on it.
    std::sort(rows.begin(), rows.end());
    const int key = event->key();
    // The keypad modifier is let through because arrow keys can carry it. With Shift, Ctrl or
    // another modifier the key goes to the base class, as it does when there are no features.
    if (rows.empty() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
        !(key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down ||
          key == Qt::Key_Home || key == Qt::Key_End)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A selection that is not a feature of this plot, such as -1, is not found, and an arrow key
    // then starts at the first feature.
    const auto at = std::find(rows.begin(), rows.end(), m_marks.selectedRow);
    int row = rows.front();
    if (key == Qt::Key_End)
        row = rows.back();
    else if (key == Qt::Key_Home || at == rows.end())
        row = rows.front();
    else if (key == Qt::Key_Left || key == Qt::Key_Up)
        row = at == rows.begin() ? *at : *(at - 1);
    else
        row = at + 1 == rows.end() ? *at : *(at + 1);
    emit rowClicked(row);
    event->accept();
}

void TPatternPlot::setHovered(int row)
{
    if (m_marks.hoveredRow == row)
        return;
    m_marks.hoveredRow = row;
    update();
}

void TPatternPlot::mouseMoveEvent(QMouseEvent *event)
{
    const PlotFeature *f = featureAt(event->position());
    // -1 stands for no feature, so moving onto empty ground also clears the highlight.
    setHovered(f ? f->row : -1);
    if (f)
        QToolTip::showText(event->globalPosition().toPoint(),
                           m_details ? m_details(f->row) : f->details, this);
    else
        QToolTip::hideText();
    QWidget::mouseMoveEvent(event);
}

void TPatternPlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (const PlotFeature *f = featureAt(event->position())) {
            emit rowClicked(f->row);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void TPatternPlot::leaveEvent(QEvent *event)
{
    // Once the pointer is outside, no move event comes to clear the highlight, so it is cleared
    // here.
    setHovered(-1);
    QWidget::leaveEvent(event);
}
