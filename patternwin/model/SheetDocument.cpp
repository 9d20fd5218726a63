// SPDX-License-Identifier: MIT
#include "patternwin/model/SheetDocument.h"

#include "compute/BoxText.h"
#include "patternwin/model/SheetUndoSteps.h"

#include <QUndoStack>

#include <algorithm>
#include <utility>

namespace holvane {

namespace {

// A cell keeps what an input box of the main window keeps of a text (compute/BoxText.h): no
// control character ever reaches a cell, a file or the screen.
void keepAsBoxesDo(QString &text)
{
    // Only a text that holds a control character is rewritten; any other keeps its string, still
    // shared with its other copies.
    if (has_control_character(text))
        text = clean_box_text(text);
}

} // namespace

SheetRow blank_row(int columns)
{
    SheetRow row;
    for (int i = 0; i < columns; ++i)
        row.cells.append(QString());
    return row;
}

// Starts with no columns and no rows, so editCells drops each edit until reset() or appendColumn()
// gives a column. The observer is held by reference and must outlive the document.
SheetDocument::SheetDocument(SheetObserver &observer, QObject *undoParent)
    : m_observer(observer)
    , m_undo(new QUndoStack(undoParent))
{}

QString SheetDocument::cellText(int row, int column) const
{
    // The row is not checked and must exist; a column past the row's cells reads as empty.
    const QStringList &cells = m_rows[std::size_t(row)].cells;
    return column < cells.size() ? cells[column] : QString();
}

bool SheetDocument::columnEmpty(int column) const
{
    // Cells of spaces alone count as empty, and so does a cell the row is too short to have.
    return std::all_of(m_rows.begin(), m_rows.end(), [column](const SheetRow &row) {
        return column >= row.cells.size() || row.cells[column].trimmed().isEmpty();
    });
}

void SheetDocument::editCells(const QList<CellEdit> &edits, const QString &what)
{
    QList<CellEdit> changing;
    int lastRow = rowCount() - 1;
    // While every edit is kept as it is (as a paste into new rows), nothing is copied: the step
    // then shares the given list rather than holding a copy of it.
    bool asGiven = true;
    for (qsizetype i = 0; i < edits.size(); ++i) {
        CellEdit edit = edits[i];
        bool keep = edit.column >= 0 && edit.column < m_columns && edit.row >= 0;
        bool same = true;
        if (keep) {
            if (has_control_character(edit.text)) {
                keepAsBoxesDo(edit.text);
                same = false;
            }
            // Compared after cleaning, so a text that differs only by what cleaning changes makes
            // no edit. A row past the end has nothing to compare with: even an empty text there is
            // kept, and adds the row.
            if (edit.row < rowCount() && cellText(edit.row, edit.column) == edit.text)
                keep = false;
        }
        if (keep)
            lastRow = std::max(lastRow, edit.row);
        if (asGiven && keep && same)
            continue;
        // The first edit dropped or cleaned ends the sharing. With the second of three edits
        // dropped, the first is copied here and the third appended below.
        if (asGiven) {
            asGiven = false;
            changing = edits.first(i); // all kept as given
        }
        if (keep)
            changing.append(edit);
    }
    if (asGiven)
        changing = edits;
    // With 5 rows and a kept edit in row 7, lastRow is 7 and 3 rows are added; with no edit past
    // the end this is 0.
    const int addRows = lastRow + 1 - rowCount();
    if (changing.isEmpty() && addRows <= 0)
        return;
    // push() takes ownership of the command and calls its redo() at once; m_rows is not touched
    // here.
    m_undo->push(new EditCellsCommand(this, std::move(changing), addRows, what));
}

void SheetDocument::insertRows(int position, const QList<SheetRow> &rows, const QString &what)
{
    if (rows.isEmpty())
        return;
    QList<SheetRow> fitted = rows;
    for (SheetRow &row : fitted) {
        while (row.cells.size() < m_columns)
            row.cells.append(QString());
        row.cells.resize(m_columns);
        for (QString &cell : row.cells)
            keepAsBoxesDo(cell);
    }
    // In a sheet of 5 rows, -1 becomes 0 and 9 becomes 5, which appends.
    position = std::clamp(position, 0, rowCount());
    m_undo->push(new InsertRowsCommand(this, position, std::move(fitted), what));
}

void SheetDocument::removeRows(QList<int> rows, const QString &what)
{
    // unique() drops only neighbouring duplicates, so the sort must come first: 4, 2, 4, 9 in a
    // sheet of 5 rows becomes 2, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= rowCount(); });
    if (rows.isEmpty())
        return;
    m_undo->push(new RemoveRowsCommand(this, std::move(rows), what));
}

void SheetDocument::reset(int columns, QList<SheetRow> rows)
{
    m_columns = columns;
    m_rows.clear();
    m_rows.reserve(std::size_t(rows.size()));
    for (SheetRow &row : rows) {
        row.cells.resize(m_columns);
        for (QString &cell : row.cells)
            keepAsBoxesDo(cell);
        m_rows.push_back(std::move(row));
    }
    rows.clear();
    // An opened sheet has at least one row to type in.
    if (m_rows.empty())
        m_rows.push_back(blank_row(m_columns));
}

void SheetDocument::appendColumn()
{
    ++m_columns;
    for (SheetRow &row : m_rows)
        row.cells.resize(m_columns);
}

void SheetDocument::applyCells(const QList<CellEdit> &edits, const QList<QString> *notes)
{
    // The edited rows and columns must already exist. The observer is told once per edit, so a row
    // with two edits is reported twice and keeps the later one's note.
    for (int i = 0; i < edits.size(); ++i) {
        const CellEdit &edit = edits[i];
        SheetRow &row = m_rows[std::size_t(edit.row)];
        row.cells[edit.column] = edit.text;
        row.note = notes ? (*notes)[i] : QString();
        m_observer.rowEdited(edit.row);
    }
}

void SheetDocument::applyInsert(int position, const QList<SheetRow> &rows)
{
    const int count = int(rows.size());
    // Told before the vector changes, while rowCount() still gives the old count, and again once
    // the new rows can be read.
    m_observer.rowsAboutToBeInserted(position, count);
    m_rows.insert(m_rows.begin() + position, rows.begin(), rows.end());
    m_observer.rowsWereInserted(position, count);
}

void SheetDocument::applyRemove(int position, int count)
{
    // The range must lie within the rows. Removing them all leaves none: no blank row is added
    // here.
    m_observer.rowsAboutToBeRemoved(position, count);
    m_rows.erase(m_rows.begin() + position, m_rows.begin() + position + count);
    m_observer.rowsWereRemoved(position, count);
}

} // namespace holvane
