// SPDX-License-Identifier: MIT
// The Pattern window's parts and its Capability view: the Part list that shows one part's rows
// of a sheet with a serial column, and the dock with each feature's capability over the parts.
#include "patternwin/window/PatternUnit.h"

#include "patternwin/views/CapabilityView.h"
#include "patternwin/views/PatternTexts.h"
#include "patternwin/views/SheetView.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>

#include <algorithm>

using holvane::TPatternModel;

void TPatternForm::buildCapability()
{
    CapabilityDock = new QDockWidget(tr("Capability"), this);
    CapabilityDock->setObjectName(QStringLiteral("CapabilityView"));
    CapabilityDock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    Capability = new TCapabilityView(Model, CapabilityDock);
    Capability->setObjectName(QStringLiteral("CapabilityContent"));
    CapabilityDock->setWidget(Capability);
    addDockWidget(Qt::BottomDockWidgetArea, CapabilityDock);
    CapabilityDock->hide();

    ActionCapability = CapabilityDock->toggleViewAction();
    ActionCapability->setObjectName(QStringLiteral("ActionCapability"));
    ActionCapability->setText(tr("C&apability"));
    ActionCapability->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    ActionCapability->setToolTip(tr("Shows each feature's capability over the parts of the sheet"));

    connect(Model, &TPatternModel::recomputed, this, [this] {
        updateParts();
        applyPartFilter();
        Capability->refresh();
    });
    connect(Capability, &TCapabilityView::targetChanged, this,
            [this](holvane::capability::CapabilityTarget target) {
                Model->setCapabilityTarget(target);
                Capability->refresh();
                updateTitle();
            });
    connect(PartList, &QComboBox::currentIndexChanged, this, &TPatternForm::applyPartFilter);
    connect(Capability, &TCapabilityView::rowClicked, this, [this](int row) {
        if (row < 0 || row >= Model->sheetRowCount())
            return;
        if (Sheet->isRowHidden(row))
            showPart(Model->serialOf(row));
        const int column = std::max(0, Sheet->currentIndex().column());
        Sheet->setCurrentIndex(Model->index(row, column));
        Sheet->selectionModel()->select(Model->index(row, column),
                                        QItemSelectionModel::ClearAndSelect |
                                            QItemSelectionModel::Rows);
        Sheet->scrollTo(Model->index(row, column));
    });
    updateParts();
    Capability->refresh();
}

std::optional<QString> TPatternForm::shownPart() const
{
    const QVariant data = PartList->currentData();
    if (!data.isValid())
        return std::nullopt;
    return data.toString();
}

void TPatternForm::showPart(const std::optional<QString> &serial)
{
    const int index = serial ? PartList->findData(*serial) : 0;
    PartList->setCurrentIndex(std::max(0, index));
}

// The Part list holds "All parts" and the sheet's serials; it shows only with a serial column.
void TPatternForm::updateParts()
{
    const bool serials = Model->serialColumn() >= 0;
    PartLabel->setVisible(serials);
    PartList->setVisible(serials);
    // A sheet that comes to hold two parts or more (a file with them opened, a paste): their
    // capability is what the parts are for. A sheet that no longer has serials has none.
    const bool manyParts = serials && Model->parts().size() >= 2;
    if (manyParts && !m_hadParts)
        CapabilityDock->show();
    else if (!serials && m_hadSerial)
        CapabilityDock->hide();
    m_hadSerial = serials;
    m_hadParts = manyParts;

    const QStringList &parts = Model->parts();
    bool same = PartList->count() == parts.size() + 1;
    for (int i = 0; same && i < parts.size(); ++i)
        same = PartList->itemData(i + 1).toString() == parts[i];
    if (same)
        return;
    const std::optional<QString> kept = shownPart();
    const QSignalBlocker block(PartList);
    PartList->clear();
    PartList->addItem(tr("All parts"));
    for (const QString &part : parts)
        PartList->addItem(holvane::part_name(part), part);
    const int index = kept ? PartList->findData(*kept) : 0;
    PartList->setCurrentIndex(std::max(0, index));
}

// Hides the rows of the other parts; the current row moves into the part shown, so that the
// summary, the plot and the moves are that part's.
void TPatternForm::applyPartFilter()
{
    const std::optional<QString> part = shownPart();
    const int rows = Model->sheetRowCount();
    int first = -1;
    for (int row = 0; row < rows; ++row) {
        const bool hidden = part && !Model->isBlank(row) && Model->serialOf(row) != *part;
        if (Sheet->isRowHidden(row) != hidden)
            Sheet->setRowHidden(row, hidden);
        if (!hidden && first < 0 && (!part || !Model->isBlank(row)))
            first = row;
    }
    const QModelIndex current = Sheet->currentIndex();
    if (first >= 0 && (!current.isValid() || Sheet->isRowHidden(current.row()))) {
        const int column = current.isValid() ? current.column() : 0;
        Sheet->setCurrentIndex(Model->index(first, column));
        Sheet->scrollTo(Model->index(first, column));
    }
}
