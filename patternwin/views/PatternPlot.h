// SPDX-License-Identifier: MIT
#pragma once

#include "plot/PlotPainter.h"

#include <QWidget>

#include <functional>

// The Pattern window's plot: paint_pattern_plot() on a widget. The pointer resting on a
// feature shows its row's values; a click selects its row (rowClicked), and so do the arrow
// keys while the plot has the focus (the previous or next feature); the selected row's feature
// is highlighted.
class TPatternPlot : public QWidget
{
    Q_OBJECT

public:
    explicit TPatternPlot(QWidget *parent = nullptr);

    void setContent(holvane::PlotContent content);
    const holvane::PlotContent &content() const { return m_content; }
    void setSelectedRow(int row);
    // The text shown when the pointer rests on a row's feature (else the feature's details).
    void setDetailsProvider(std::function<QString(int row)> provider);
    int selectedRow() const { return m_marks.selectedRow; }
    int hoveredRow() const { return m_marks.hoveredRow; }

    // The feature under a point of the widget, or nullptr.
    const holvane::PlotFeature *featureAt(QPointF point) const;
    // Where a feature's measured dot is drawn in the pattern view, in widget coordinates.
    QPointF measuredPoint(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    holvane::PlotLayout currentLayout() const;
    void setHovered(int row);

    holvane::PlotContent m_content;
    holvane::PlotMarks m_marks;
    std::function<QString(int)> m_details;
};
