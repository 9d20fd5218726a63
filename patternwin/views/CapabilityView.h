// SPDX-License-Identifier: MIT
#pragma once

#include "patternwin/model/PatternModel.h"
#include "plot/CapabilityPlot.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <cstddef>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QTableView;

// The Pattern window's Capability view: the capability of each characteristic of the sheet
// (TCapabilityModel, the columns of holvane-batch --capability), and for the selected one the
// scatter of its samples in zone units and the run chart of their Used % (plot/CapabilityPlot.h).
// Its figures come from the sheet's model, brought up to date with its results.
namespace holvane {

// One row per characteristic of the sheet's model; reset when the model has recomputed.
class TCapabilityModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TCapabilityModel(const TPatternModel *sheet, QObject *parent = nullptr);

    // The sheet's results changed: every row is read again.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TPatternModel *m_sheet;
    int m_rows = 0;
};

} // namespace holvane

// A characteristic's scatter or run chart on a widget. A click on a sample selects its row
// (rowClicked); the pointer resting on one shows its part.
class TCapabilityPlot : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Scatter, RunChart };
    explicit TCapabilityPlot(Kind kind, QWidget *parent = nullptr);

    void setContent(holvane::CapabilityPlotContent content);
    const holvane::CapabilityPlotContent &content() const { return m_content; }
    void setSelectedRow(int row);
    int selectedRow() const { return m_selectedRow; }
    // Where a sample (an index into content().samples) is drawn, in widget coordinates.
    std::optional<QPointF> samplePoint(std::size_t sample) const;
    // The sample under a point of the widget, or -1.
    int sampleAt(QPointF point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Kind m_kind;
    holvane::CapabilityPlotContent m_content;
    int m_selectedRow = -1;
    bool m_stale = true; // the sheet changed while the view was hidden
};

class TCapabilityView : public QWidget
{
    Q_OBJECT

public:
    explicit TCapabilityView(const holvane::TPatternModel *sheet, QWidget *parent = nullptr);

    // The sheet's results changed: the table and the plots are brought up to date.
    void refresh();
    // The characteristic the plots show (a row of the table), or -1.
    int currentCharacteristic() const;
    void setCurrentCharacteristic(int characteristic);
    // The sheet's current row, ringed in the plots.
    void setSelectedRow(int row);

    holvane::TCapabilityModel *Model = nullptr;
    QTableView *Table = nullptr;         // "CapabilityTable"
    TCapabilityPlot *Scatter = nullptr;  // "CapabilityScatter"
    TCapabilityPlot *RunChart = nullptr; // "CapabilityRunChart"
    QLabel *Note = nullptr;              // "CapabilityNote": what the view needs to say more
    QDoubleSpinBox *Target = nullptr;    // "PpkTarget": the Ppk a feature must reach
    QCheckBox *ByLowerBound = nullptr;   // "ByLowerBound": judge the bound, not the estimate

signals:
    void rowClicked(int row);
    // The user chose another characteristic in the table.
    void characteristicChanged(int characteristic);
    // The user changed the target or the tick box (the sheet's model is not changed here).
    void targetChanged(holvane::capability::CapabilityTarget target);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void layOut();
    void showCharacteristic();

    const holvane::TPatternModel *m_sheet;
    int m_selectedRow = -1;
    bool m_stale = true; // the sheet changed while the view was hidden
};
