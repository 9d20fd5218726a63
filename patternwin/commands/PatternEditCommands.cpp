// SPDX-License-Identifier: MIT
// The Pattern window's edit commands: copy and paste (their text is sheet/SheetClipboard.h's),
// clearing, inserting, deleting, duplicating and filling rows, and the helpers that add rows.
#include "patternwin/window/PatternUnit.h"

#include "patternwin/commands/FromMainWindow.h"
#include "patternwin/dialogs/BoltCircle.h"
#include "patternwin/dialogs/ImportDialog.h"
#include "patternwin/views/SheetView.h"
#include "sheet/ImportGuess.h"
#include "sheet/SheetClipboard.h"
#include "widgets/ErrorReport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QUndoStack>

#include <algorithm>
#include <map>
#include <set>

using holvane::CellEdit;
using holvane::SheetRow;
using holvane::TPatternModel;
using holvane::pattern::Column;
using Fit = holvane::pattern::FitMode;

// The rows the row commands work on; the current cell stands in when nothing is selected. The set
// merges several cells of one row and puts the rows in ascending order. Callers need both: first()
// and last() are used as top and bottom, and RemoveRowsCommand requires sorted rows without
// repeats.
QList<int> TPatternForm::selectedRows() const
{
    std::set<int> rows;
    for (const QModelIndex &index : Sheet->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    if (rows.empty() && Sheet->currentIndex().isValid())
        rows.insert(Sheet->currentIndex().row());
    return QList<int>(rows.begin(), rows.end());
}

void TPatternForm::copySelection()
{
    QModelIndexList indexes = Sheet->selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && Sheet->currentIndex().isValid())
        indexes << Sheet->currentIndex();
    if (indexes.isEmpty())
        return;
    QList<CellEdit> cells;
    for (const QModelIndex &index : std::as_const(indexes)) {
        // Input cells as typed, results as shown.
        const int role = Model->isInputColumn(index.column()) ? Qt::EditRole : Qt::DisplayRole;
        // selectedIndexes() is not sorted, so each text travels with its row and column.
        cells.append({index.row(), index.column(), Model->data(index, role).toString()});
    }
    QGuiApplication::clipboard()->setText(holvane::tab_separated_text(cells));
}

void TPatternForm::paste()
{
    pasteText(QGuiApplication::clipboard()->text());
}

void TPatternForm::pasteText(const QString &text)
{
    holvane::PasteTarget target;
    if (const QModelIndex current = Sheet->currentIndex(); current.isValid()) {
        target.row = current.row();
        target.column = current.column();
    }
    target.inputColumns = Model->inputColumnCount();
    for (const QModelIndex &index : Sheet->selectionModel()->selectedIndexes())
        target.selection.append({index.row(), index.column()});
    target.columnNamed = [this](QStringView name) {
        return Model->inputColumnNamed(name);
    };
    // A column the paste names that the sheet lacks (a serial) is added for it.
    target.sheetColumn = [this](int entry) {
        return Model->addSheetColumn(entry);
    };
    holvane::PasteHeader header;
    const QList<CellEdit> edits = holvane::paste_edits(text, target, &header);
    // Read after paste_edits(), which may have added columns through the callback, so that the
    // comparison below sees only what editCells() did to the stack.
    const int before = Model->undoStack()->index();
    Model->editCells(edits, tr("Paste"));
    sizeColumns(); // the pasted cells may be wider than the ones before
    // Replaced only after editCells(): a step pushed there emits indexChanged, and the handler in
    // offerPastedImport() must still compare with the previous paste to end its offer. The index
    // recorded below is then the one after the new step.
    m_pasted = {};
    if (header.used) {
        m_pasted.text = text;
        m_pasted.row = target.row;
        m_pasted.undoIndex = Model->undoStack()->index();
        // If the index stays at 4, the paste pushed nothing; if it goes from 4 to 5, it did.
        // importPasted() needs this to know whether an undo would take back this paste or an older
        // change.
        m_pasted.madeStep = m_pasted.undoIndex != before;
        m_pasted.columns = header.columns;
    }
    // Called without a name line too, so that the button and message of an earlier paste are
    // cleared.
    offerPastedImport(header.names, header.unplaced(), unusedDirections(edits));
}

// Expects the edits to be applied already: it reads Feature and Direction from the model, so a
// pasted Direction is judged together with a Feature that was in the row before. The edits only
// tell which rows to look at, each once and in ascending order.
QStringList TPatternForm::unusedDirections(const QList<CellEdit> &edits) const
{
    // A direction counts for a slot or tab only: one given to another row is kept in its cell
    // and pointed out, not dropped without a word.
    const int direction = Model->columnOf(holvane::pattern::Column::Direction);
    QList<int> rows;
    for (const CellEdit &edit : edits)
        if (!rows.contains(edit.row) && edit.row < Model->sheetRowCount())
            rows << edit.row;
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    // A negative direction means the sheet has no such column, and then no row is reported.
    for (const int row : std::as_const(rows))
        if (direction >= 0 &&
            holvane::direction_unused(Model->cellText(row, int(holvane::pattern::Column::Feature)),
                                      Model->cellText(row, direction)))
            ids << Model->rowId(row);
    return ids;
}

// After a paste with a line of names: the status line says where they went, and names a column
// none took, with Import to choose for it.
void TPatternForm::showPasteMessage(const QString &message)
{
    PasteMessage->setText(message);
    PasteMessage->setVisible(!message.isEmpty());
}

void TPatternForm::offerPastedImport(const QStringList &names, const QStringList &unplaced,
                                     const QStringList &unusedDirection)
{
    // Button and connections are made once, at the first paste. Connecting at each paste would
    // pile up handlers; this one reads m_pasted when it runs and so serves later pastes as well.
    if (!PasteImportButton) {
        PasteImportButton = new QPushButton(tr("Import with These Columns..."), this);
        PasteImportButton->setObjectName(QStringLiteral("PasteImportButton"));
        PasteImportButton->setToolTip(
            tr("Shows the pasted cells in the Import dialog, each column of the sheet taken from "
               "the pasted column the paste chose, so that the columns left out can be chosen"));
        statusBar()->addPermanentWidget(PasteImportButton);
        connect(PasteImportButton, &QPushButton::clicked, this,
                [this] { holvane::runReported([this] { importPasted(); }); });
        // The offer lasts while the paste is the last change.
        connect(Model->undoStack(), &QUndoStack::indexChanged, this, [this](int index) {
            // The -1 ends the offer for good. With a paste recorded at 5, another edit moves the
            // index to 6; undoing that edit returns to 5, but importPasted() still refuses.
            if (index != m_pasted.undoIndex) {
                m_pasted.undoIndex = -1;
                PasteImportButton->hide();
                showPasteMessage({});
            }
        });
    }
    QString directionNote;
    if (!unusedDirection.isEmpty())
        directionNote =
            tr("A Direction counts for a slot or tab only; %1 is no slot or tab, so its "
               "Direction is kept but not used: give the Feature if it is one.")
                .arg(unusedDirection.join(QStringLiteral(", ")));
    if (names.isEmpty()) {
        PasteImportButton->hide();
        showPasteMessage(directionNote);
        return;
    }
    QStringList placed;
    // A negative entry marks a pasted column that no sheet column took; those are listed through
    // unplaced instead.
    for (qsizetype i = 0; i < names.size() && i < m_pasted.columns.size(); ++i)
        if (m_pasted.columns[i] >= 0)
            placed << tr("%1 \u2192 %2")
                          .arg(names[i].trimmed(), Model->columnTitle(m_pasted.columns[i]));
    QString message = tr("Pasted by name: %1.").arg(placed.join(QStringLiteral(", ")));
    // Names and earlier message go in through a single arg() call, so a "%1" inside a pasted name
    // is not mistaken for a placeholder.
    if (!unplaced.isEmpty())
        message = tr("Not pasted: no column of the sheet took %1. Import with These Columns "
                     "chooses one. %2")
                      .arg(unplaced.join(QStringLiteral(", ")), message);
    if (!directionNote.isEmpty())
        message += u' ' + directionNote;
    showPasteMessage(message);
    PasteImportButton->setVisible(!unplaced.isEmpty());
}

// Returns true only when the rows were placed again; an expired offer or a cancelled dialog leaves
// the sheet as it was.
bool TPatternForm::importPasted()
{
    if (m_pasted.undoIndex < 0 || m_pasted.undoIndex != Model->undoStack()->index())
        return false;
    holvane::ImportTable table;
    // The raw text is split again, because the columns the paste left out exist only there, not in
    // the sheet.
    table.records = holvane::split_tab_text(m_pasted.text);
    table.delimiter = '\t';
    TImportDialog dialog(tr("pasted cells"), std::move(table), this);
    dialog.setHeaderRecord(0);
    // m_pasted.columns leads from pasted column to sheet column, and the dialog needs the reverse.
    // With {2, -1, 0}, sheet column 0 comes from pasted column 2, while sheet column 1 is not
    // found and starts as -1, meaning no source.
    for (int entry = 0; entry < holvane::import_column_count(); ++entry)
        if (const int column = Model->sheetColumn(entry); column >= 0)
            dialog.setMapping(entry, int(m_pasted.columns.indexOf(column)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<int> mapping = dialog.mapping();
    const QList<SheetRow> rows = sheetRows(dialog.rows(), mapping);
    // A copy, because undo() below emits indexChanged and the handler then sets m_pasted.undoIndex
    // to -1.
    const Pasted pasted = m_pasted;
    QUndoStack *undo = Model->undoStack();
    // The paste is taken back and its rows placed again as the dialog maps them.
    if (pasted.madeStep && undo->index() == pasted.undoIndex)
        undo->undo();
    QList<CellEdit> edits;
    // Rows are laid down from the row where the paste began. Entries without a source or without a
    // sheet column are skipped, so their cells keep what they hold; value() gives an empty text
    // where a row has fewer cells.
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (int entry = 0; entry < mapping.size(); ++entry)
            if (const int c = Model->sheetColumn(entry); mapping[entry] >= 0 && c >= 0)
                edits.append({pasted.row + int(r), c, rows[r].cells.value(c)});
    // A step pushed here also discards the undone paste, so redo cannot bring it back.
    Model->editCells(edits, tr("Paste"));
    showPasteMessage({});
    PasteImportButton->hide();
    return true;
}

void TPatternForm::clearSelection()
{
    QList<CellEdit> edits;
    QModelIndexList indexes = Sheet->selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && Sheet->currentIndex().isValid())
        indexes << Sheet->currentIndex();
    // Result columns are passed over, so a selection across whole rows clears just their inputs.
    for (const QModelIndex &index : std::as_const(indexes))
        if (Model->isInputColumn(index.column()))
            edits.append({index.row(), index.column(), QString()});
    Model->editCells(edits, tr("Clear"));
}

void TPatternForm::insertRows()
{
    const QList<int> rows = selectedRows();
    // As many rows as are selected go in above the first of them: with rows 2 and 5 selected, two
    // rows at 2. With no selection and no current cell, one row goes at the end.
    const int at = rows.isEmpty() ? Model->sheetRowCount() : rows.first();
    Model->insertSheetRows(at, QList<SheetRow>(std::max<qsizetype>(1, rows.size())),
                           tr("Insert Rows"));
    // An invalid current index has column -1, hence the lower bound of 0.
    Sheet->setCurrentIndex(Model->index(at, std::max(0, Sheet->currentIndex().column())));
}

void TPatternForm::deleteRows()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // Read before the removal, which can move or invalidate the current index.
    const int column = std::max(0, Sheet->currentIndex().column());
    Model->removeSheetRows(rows, tr("Delete Rows"));
    // After deleting the last two of 10 rows, first() is 8 but the last row left is 7, so the
    // cursor goes there.
    const int row = std::min(rows.first(), Model->sheetRowCount() - 1);
    Sheet->setCurrentIndex(Model->index(row, column));
}

void TPatternForm::duplicateRows()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QList<SheetRow> copies;
    for (const int row : rows)
        copies << Model->sheetRow(row);
    // The copies form one block after the last selected row, even if the selection has gaps: rows
    // 1 and 4 are copied to 5 and 6.
    Model->insertSheetRows(rows.last() + 1, copies, tr("Duplicate Rows"));
    Sheet->setCurrentIndex(
        Model->index(rows.last() + 1, std::max(0, Sheet->currentIndex().column())));
}

void TPatternForm::fillDown()
{
    // Per column: the selected cells below the top one take its text; with one cell
    // selected, every row below it down to the last row that is not blank.
    std::map<int, std::set<int>> columns;
    for (const QModelIndex &index : Sheet->selectionModel()->selectedIndexes())
        columns[index.column()].insert(index.row());
    const QModelIndex current = Sheet->currentIndex();
    if (columns.empty() && current.isValid())
        columns[current.column()].insert(current.row());
    // The last row with content in any column, not just the one being filled. It stays -1 on a
    // blank sheet, and the single-cell fill then adds no edits.
    int lastUsed = -1;
    for (int r = Model->sheetRowCount() - 1; r >= 0 && lastUsed < 0; --r)
        if (!Model->isBlank(r))
            lastUsed = r;
    QList<CellEdit> edits;
    for (const auto &[column, rows] : columns) {
        if (!Model->isInputColumn(column))
            continue;
        // The set is ordered, so its first element is the topmost selected row.
        const int top = *rows.begin();
        const QString text = Model->cellText(top, column);
        if (rows.size() > 1) {
            // Unselected rows in between are left alone: with 2, 5 and 6 selected, 5 and 6 take
            // the text of 2.
            for (const int r : rows)
                if (r != top)
                    edits.append({r, column, text});
        } else {
            // Cells that already have text are overwritten too: from row 3 with row 7 the last one
            // used, rows 4 to 7 are set.
            for (int r = top + 1; r <= lastUsed; ++r)
                edits.append({r, column, text});
        }
    }
    // The edits of all columns go in together, as one command.
    Model->editCells(edits, tr("Fill Down"));
}

// New rows go after the last row that is not blank; blank rows after them are dropped, so
// that the helpers fill the empty sheet a new window starts with.
void TPatternForm::addRows(const QList<SheetRow> &rows, const QString &what)
{
    if (rows.isEmpty())
        return;
    int position = Model->sheetRowCount();
    // Stops at the first row with content from the bottom, so blank rows between used ones stay.
    while (position > 0 && Model->isBlank(position - 1))
        --position;
    QUndoStack *undo = Model->undoStack();
    // The macro joins insertion and removal, so that one undo takes back both.
    undo->beginMacro(what);
    Model->insertSheetRows(position, rows, what);
    QList<int> trailing;
    // The insertion has pushed the old blank rows down. With 10 rows, 3 of them used, and 4 added,
    // the new ones are 3 to 6 and rows 7 to 13 are dropped. Inserting first also means the sheet
    // is never emptied in between, which would make RemoveRowsCommand put in a blank row of its
    // own.
    for (int r = position + int(rows.size()); r < Model->sheetRowCount(); ++r)
        trailing << r;
    Model->removeSheetRows(trailing, what);
    undo->endMacro();
    Sheet->setCurrentIndex(Model->index(position, 0));
    Sheet->scrollTo(Model->index(position, 0));
}

void TPatternForm::boltCircle()
{
    TBoltCircleDialog dialog(this);
    // Even an accepted dialog adds nothing unless its values form a valid circle.
    if (dialog.exec() != QDialog::Accepted || !dialog.valid())
        return;
    addBoltCircle(dialog.circle());
}

void TPatternForm::addBoltCircle(const holvane::BoltCircle &circle)
{
    // IDs go on from the rows the pattern has already.
    int existing = 0;
    // With 8 rows already under the same pattern key, numbering starts at 9; a new pattern starts
    // at 1.
    for (const TPatternModel::Pattern &p : Model->patterns())
        if (p.key == circle.pattern)
            existing = int(p.rows.size());
    addRows(holvane::bolt_circle_rows(circle, Model->inputColumnCount(), existing + 1),
            tr("Bolt Circle"));
}

void TPatternForm::fromMainWindow()
{
    // The source of the main window's inputs is optional; without it the command does nothing. It
    // is called at the moment of the command, so the row takes the values it returns then.
    if (!m_mainInputs)
        return;
    addRows({holvane::row_from_main_window(m_mainInputs(), Model->inputColumnCount())},
            tr("From Main Window"));
}
