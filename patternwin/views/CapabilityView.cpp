// SPDX-License-Identifier: MIT
#include "patternwin/views/CapabilityView.h"

#include "patternwin/views/CapabilityTexts.h"
#include "sheet/ShownText.h"
#include "text/NumberFormat.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace holvane {

// Presents the sheet's characteristics as a table beside two plots of the selected one, all read
// from a TPatternModel that this code does not change. The table model reads its cells live
// through the capability_* functions and keeps just a row count, so it must be refreshed after the
// sheet recomputes. TCapabilityView::refresh() marks the view stale, and layOut() does the work at
// once or at the next show. Selecting a table row refills both plots. Clicks on samples and edits
// of the target leave as signals, for the owner to act on.
TCapabilityModel::TCapabilityModel(const TPatternModel *sheet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_sheet(sheet)
    , m_rows(int(sheet->characteristics().size()))
{}

// Must run after the sheet has recomputed: the reset makes attached views drop their current index
// and selection, so a caller that wants to keep them saves them first, as layOut() does.
void TCapabilityModel::refresh()
{
    beginResetModel();
    // The count changes between the begin and end calls, as Qt requires, so that views do not see
    // a new count outside a reset.
    m_rows = int(m_sheet->characteristics().size());
    endResetModel();
}

int TCapabilityModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children: a valid parent is a cell, and it must report 0 rows.
    return parent.isValid() ? 0 : m_rows;
}

int TCapabilityModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : capability_column_count();
}

QVariant TCapabilityModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the stored count and the live list, because the sheet may already
    // hold fewer characteristics while refresh() is still to come. With m_rows 5 and 3
    // characteristics left, rows 3 and 4 give empty cells instead of an index beyond the end.
    if (!index.isValid() || index.row() >= m_rows ||
        index.row() >= int(m_sheet->characteristics().size()) ||
        index.column() >= capability_column_count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return capability_cell(*m_sheet, index.row(), index.column());
    case Qt::TextAlignmentRole:
        return capability_numeric_column(index.column())
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        // A feature with parts outside, or not capable, in the fail colour.
        const capability::CapabilityResult &r =
            m_sheet->characteristics()[std::size_t(index.row())].result;
        // One part outside is enough, even when the verdict itself is not NotCapable. The role
        // ignores the column, so the whole row takes the colour.
        const bool poor = r.out > 0 || capability_verdict_of(*m_sheet, index.row()) ==
                                           capability::CapabilityVerdict::NotCapable;
        return poor ? QVariant(QBrush(QColor::fromRgb(FailColourRgb))) : QVariant();
    }
    case Qt::DecorationRole:
        // The warning mark of a feature whose deviations do not follow the normal model.
        if (index.column() == capability_column_named("model") &&
            !capability_model_note(*m_sheet, index.row()).isEmpty())
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return {};
    case Qt::ToolTipRole:
        // Two columns have a tool tip of their own: the message, repeated in full because its cell
        // may be cut off, and the model, whose tip explains the warning mark. An empty text
        // becomes an invalid QVariant, which means no tip.
        if (index.column() == capability_column_named("message")) {
            const QString message = capability_cell(*m_sheet, index.row(), index.column());
            return message.isEmpty() ? QVariant() : QVariant(message);
        }
        if (index.column() == capability_column_named("model")) {
            const QString note = capability_model_note(*m_sheet, index.row());
            return note.isEmpty() ? QVariant() : QVariant(note);
        }
        return {};
    default:
        return {};
    }
}

// Row headers count from 1, so row 0 shows 1. Column headers take their title and tip from the
// same column numbering as the cells.
QVariant TCapabilityModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= capability_column_count())
        return {};
    if (role == Qt::DisplayRole)
        return capability_column_title(section);
    if (role == Qt::ToolTipRole)
        return capability_column_hint(section);
    return {};
}

} // namespace holvane

// ---- The plots ----

TCapabilityPlot::TCapabilityPlot(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    // Without tracking, move events come only while a button is held, and the tool tips of
    // mouseMoveEvent() would not appear on hovering.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent); // the routine paints every pixel
}

// Keeps the selected row as it is: the row is a sheet row, not an index into the samples, so it
// keeps its meaning across contents.
void TCapabilityPlot::setContent(holvane::CapabilityPlotContent content)
{
    m_content = std::move(content);
    update();
}

void TCapabilityPlot::setSelectedRow(int row)
{
    // An unchanged row needs no repaint, so callers may pass the row again freely, as
    // showCharacteristic() does.
    if (m_selectedRow == row)
        return;
    m_selectedRow = row;
    update();
}

// Uses the widget's present size and font, as painting and sampleAt() do, so the point holds until
// a resize, a font change or new content.
std::optional<QPointF> TCapabilityPlot::samplePoint(std::size_t sample) const
{
    const QFontMetricsF metrics(font());
    return m_kind == Kind::Scatter
               ? holvane::capability_scatter_point(m_content, QRectF(rect()), metrics, sample)
               : holvane::capability_run_point(m_content, QRectF(rect()), metrics, sample);
}

int TCapabilityPlot::sampleAt(QPointF point) const
{
    const QFontMetricsF metrics(font());
    // The reach of the pointer grows with the font: a line height of 15 gives a radius of 9
    // pixels.
    const double radius = metrics.height() * 0.6;
    return m_kind == Kind::Scatter ? holvane::capability_scatter_sample_at(
                                         m_content, QRectF(rect()), metrics, point, radius)
                                   : holvane::capability_run_sample_at(m_content, QRectF(rect()),
                                                                       metrics, point, radius);
}

QSize TCapabilityPlot::sizeHint() const
{
    return m_kind == Kind::Scatter ? QSize(300, 300) : QSize(420, 300);
}

QSize TCapabilityPlot::minimumSizeHint() const
{
    return {160, 140};
}

void TCapabilityPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The same font measures the hit tests, so what is drawn and what is found under the pointer
    // go by the same metrics.
    painter.setFont(font());
    if (m_kind == Kind::Scatter)
        holvane::paint_capability_scatter(painter, QRectF(rect()), m_content, m_selectedRow);
    else
        holvane::paint_capability_run_chart(painter, QRectF(rect()), m_content, m_selectedRow);
}

// Only a left click that meets a sample is consumed. Other presses go to QWidget, which leaves
// them to the parent widget.
void TCapabilityPlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int sample = sampleAt(event->position());
        if (sample >= 0) {
            // The signal carries the sample's sheet row, not its index in the content.
            emit rowClicked(m_content.samples[std::size_t(sample)].row);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void TCapabilityPlot::mouseMoveEvent(QMouseEvent *event)
{
    const int sample = sampleAt(event->position());
    if (sample >= 0) {
        const holvane::CapabilityPlotSample &s = m_content.samples[std::size_t(sample)];
        // Builds a text such as "Row 5, part 12: 43.2 % used". Rows are stored from 0 and shown
        // from 1; the part and the percentage are left out when the sample has none.
        QString text = tr("Row %1").arg(s.row + 1);
        if (!s.label.isEmpty())
            text += tr(", part %1").arg(s.label);
        if (s.used)
            text += tr(": %1 % used").arg(holvane::fixed_text(*s.used, 1, m_content.decimalPoint));
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
    } else {
        // Hides the tip as soon as the pointer is off the samples, rather than leaving it to time
        // out.
        QToolTip::hideText();
    }
    QWidget::mouseMoveEvent(event);
}

// ---- The view ----

TCapabilityView::TCapabilityView(const holvane::TPatternModel *sheet, QWidget *parent)
    : QWidget(parent)
    , m_sheet(sheet)
{
    Model = new holvane::TCapabilityModel(sheet, this);
    Table = new QTableView(this);
    Table->setObjectName(QStringLiteral("CapabilityTable"));
    // setModel() gives the table its selection model, so the connection to selectionModel()
    // further down has to come after it.
    Table->setModel(Model);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->setWordWrap(false);
    // Bounds the rows measured by resizeColumnsToContents(), which layOut() calls on each update,
    // so a long sheet does not slow it in proportion.
    Table->horizontalHeader()->setResizeContentsPrecision(200);
    Scatter = new TCapabilityPlot(TCapabilityPlot::Kind::Scatter, this);
    Scatter->setObjectName(QStringLiteral("CapabilityScatter"));
    RunChart = new TCapabilityPlot(TCapabilityPlot::Kind::RunChart, this);
    RunChart->setObjectName(QStringLiteral("CapabilityRunChart"));
    Note = new QLabel(this);
    Note->setObjectName(QStringLiteral("CapabilityNote"));
    Note->setWordWrap(true);
    Target = new QDoubleSpinBox(this);
    Target->setObjectName(QStringLiteral("PpkTarget"));
    // The spin box holds 0.01 to 12 with two decimals, so a sheet target outside that is shown
    // clamped: 15 would read 12.00.
    Target->setRange(0.01, 12);
    Target->setDecimals(2);
    Target->setSingleStep(0.01);
    // Set before the connections below exist, so filling in the sheet's target does not announce a
    // change by the user.
    Target->setValue(sheet->capabilityTarget().ppk);
    Target->setToolTip(tr("The Ppk a feature must reach to be capable (--ppk-target)"));
    auto *targetLabel = new QLabel(tr("&Target Ppk:"), this);
    targetLabel->setBuddy(Target);
    ByLowerBound = new QCheckBox(tr("By &lower bound"), this);
    ByLowerBound->setObjectName(QStringLiteral("ByLowerBound"));
    ByLowerBound->setChecked(sheet->capabilityTarget().byLowerBound);
    ByLowerBound->setToolTip(tr("Capable only when Ppk reaches the target with 95 % confidence: "
                                "its lower bound is judged, not the estimate "
                                "(--by-lower-bound)"));
    auto *targetRow = new QHBoxLayout;
    targetRow->setContentsMargins(0, 0, 0, 0);
    targetRow->addWidget(targetLabel);
    targetRow->addWidget(Target);
    targetRow->addWidget(ByLowerBound);
    targetRow->addStretch(1);

    auto *plots = new QSplitter(Qt::Horizontal, this);
    plots->addWidget(Scatter);
    plots->addWidget(RunChart);
    plots->setStretchFactor(0, 2);
    plots->setStretchFactor(1, 3);
    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(targetRow);
    leftLayout->addWidget(Table, 1);
    leftLayout->addWidget(Note);
    split->addWidget(left);
    split->addWidget(plots);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({520, 680}); // the table's figures up to ppk, beside the plots
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);

    // The plots are refilled before the signal goes out, so a listener finds them showing the new
    // characteristic. The signal also follows a setCurrentCharacteristic() call that moves the
    // row, not just a click.
    connect(Table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        showCharacteristic();
        emit characteristicChanged(currentCharacteristic());
    });
    // Either control sends the complete target, both the Ppk and the choice of bound, so the
    // receiver need not combine it with an older one.
    const auto targetEdited = [this] {
        emit targetChanged({Target->value(), ByLowerBound->isChecked()});
    };
    connect(Target, &QDoubleSpinBox::valueChanged, this, targetEdited);
    connect(ByLowerBound, &QCheckBox::toggled, this, targetEdited);
    connect(Scatter, &TCapabilityPlot::rowClicked, this, &TCapabilityView::rowClicked);
    connect(RunChart, &TCapabilityPlot::rowClicked, this, &TCapabilityView::rowClicked);
}

void TCapabilityView::refresh()
{
    // Hidden, the view waits until it is shown: a sheet being typed into costs nothing more, and
    // its capability is not even worked out.
    m_stale = true;
    // When hidden, the mark stays set and showEvent() picks it up. Several refreshes while hidden
    // thus cost one layout.
    if (isVisible())
        layOut();
}

void TCapabilityView::layOut()
{
    m_stale = false;
    // The characteristic shown: the selected row's, else the one shown before.
    const int rowCharacteristic = m_sheet->characteristicOf(m_selectedRow);
    // Worked out before Model->refresh(), because the reset clears the table's current index and
    // currentCharacteristic() would then be -1.
    const int keep = rowCharacteristic >= 0 ? rowCharacteristic : currentCharacteristic();
    {
        // With the signals blocked, the reset and the restored row do not reach
        // characteristicChanged: an update of the results is not a choice by the user. The plots
        // are therefore refilled by hand at the end.
        const QSignalBlocker block(Table->selectionModel());
        Model->refresh();
        const int count = Model->rowCount();
        // Keeps the characteristic if it still exists, else takes the first, and -1 for an empty
        // table. With 3 rows, keep 2 stays 2, and keep 5 becomes 0.
        const int wanted = keep >= 0 && keep < count ? keep : count > 0 ? 0 : -1;
        if (wanted >= 0)
            Table->setCurrentIndex(Model->index(wanted, 0));
    }
    {
        // Blocked so that showing the sheet's own target does not emit targetChanged, which could
        // lead the owner to recompute and refresh again.
        const QSignalBlocker blockTarget(Target), blockBound(ByLowerBound);
        Target->setValue(m_sheet->capabilityTarget().ppk);
        ByLowerBound->setChecked(m_sheet->capabilityTarget().byLowerBound);
    }
    // The pattern column only when a feature has a pattern.
    bool patterns = false;
    for (const auto &c : m_sheet->characteristics())
        patterns = patterns || !c.pattern.isEmpty();
    Table->setColumnHidden(holvane::capability_column_named("pattern"), !patterns);
    Table->resizeColumnsToContents();
    Note->setText(m_sheet->serialColumn() >= 0
                      ? tr("Each feature over the %n parts of the sheet (its serial column).", "",
                           int(m_sheet->parts().size()))
                      : tr("The sheet has no serial column: each pattern is one part, so a feature "
                           "has one sample. Open a file with a serial column to see the "
                           "capability over many parts."));
    showCharacteristic();
}

void TCapabilityView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_stale starts out true, so the first show also lays the view out. Showing it again without
    // a refresh in between does no work.
    if (m_stale)
        layOut();
}

int TCapabilityView::currentCharacteristic() const
{
    const QModelIndex current = Table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Ignores a number outside the table and the one already current. The second check ends the round
// when a listener of characteristicChanged hands the same number back.
void TCapabilityView::setCurrentCharacteristic(int characteristic)
{
    if (characteristic < 0 || characteristic >= Model->rowCount() ||
        characteristic == currentCharacteristic())
        return;
    Table->setCurrentIndex(Model->index(characteristic, 0));
    Table->scrollTo(Model->index(characteristic, 0));
}

// Moves the ring in the plots but leaves the table where it is. The row counts again in the next
// layOut(), which prefers the characteristic this row belongs to.
void TCapabilityView::setSelectedRow(int row)
{
    m_selectedRow = row;
    Scatter->setSelectedRow(row);
    RunChart->setSelectedRow(row);
}

// With no current row the characteristic is -1 and both plots get empty content.
void TCapabilityView::showCharacteristic()
{
    holvane::CapabilityPlotContent content =
        holvane::capability_plot_content(*m_sheet, currentCharacteristic());
    Scatter->setContent(content);
    // The content is copied for the first plot and moved into the second, so it must not be read
    // after this line.
    RunChart->setContent(std::move(content));
    Scatter->setSelectedRow(m_selectedRow);
    RunChart->setSelectedRow(m_selectedRow);
}
