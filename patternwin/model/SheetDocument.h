// SPDX-License-Identifier: MIT
#pragma once

#include "sheet/CellEdit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QObject;
class QUndoStack;

// The Pattern window's document: the cell texts of every row as typed, and the undo history of
// their changes (SheetUndoSteps.h). It knows nothing of what the cells mean; whoever shows and
// evaluates the rows (TPatternModel) is told of every change through SheetObserver.
namespace holvane {

// One row's texts, one per input column, and a note about where the row came from (shown in
// its Verdict cell's tooltip; dropped when the row is edited).
struct SheetRow
{
    QStringList cells;
    QString note;
};

// A row of empty cells.
SheetRow blank_row(int columns);

// Told of each primitive change to the rows, as it happens: rows inserted or removed (before
// and after), a row's cells edited, and a step of the history done or undone in full.
class SheetObserver
{
public:
    virtual void rowsAboutToBeInserted(int position, int count) = 0;
    virtual void rowsWereInserted(int position, int count) = 0;
    virtual void rowsAboutToBeRemoved(int position, int count) = 0;
    virtual void rowsWereRemoved(int position, int count) = 0;
    virtual void rowEdited(int row) = 0;
    virtual void stepDone() = 0;

protected:
    ~SheetObserver() = default;
};

class SheetDocument
{
public:
    // The history is a child of undoParent (the model the window holds).
    SheetDocument(SheetObserver &observer, QObject *undoParent);

    // ---- Rows: every row has columnCount() cells ----
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    const SheetRow &row(int row) const { return m_rows[std::size_t(row)]; }
    const std::vector<SheetRow> &rows() const { return m_rows; }
    QString cellText(int row, int column) const;
    // Whether every row's cell of the column is empty.
    bool columnEmpty(int column) const;

    // ---- Editing: each call is one step of the undo history ----
    // Sets cells; rows beyond the last are added as needed. Edits outside the columns are
    // dropped, and so are edits that change nothing; when nothing changes no step is made.
    void editCells(const QList<CellEdit> &edits, const QString &what);
    // Inserts rows at position (cells padded or cut to the columns).
    void insertRows(int position, const QList<SheetRow> &rows, const QString &what);
    // Removes the given rows; removing every row leaves one blank row.
    void removeRows(QList<int> rows, const QString &what);
    QUndoStack *undoStack() const { return m_undo; }

    // Replaces every row (a file opened), each cut or padded to columns cells, and one blank row
    // for none: no step of the history, and the observer is not told (the caller resets what it
    // shows around it). The history is left for the caller to clear.
    void reset(int columns, QList<SheetRow> rows);
    // Adds an empty column after the last to every row; no step of the history.
    void appendColumn();

    // ---- The primitive changes the history's steps are made of ----
    // applyCells sets each edited row's note from notes (one per edit), or drops it without
    // notes.
    void applyCells(const QList<CellEdit> &edits, const QList<QString> *notes = nullptr);
    void applyInsert(int position, const QList<SheetRow> &rows);
    void applyRemove(int position, int count);
    // Tells the observer that a step is done (or undone) in full.
    void stepDone() { m_observer.stepDone(); }

private:
    SheetObserver &m_observer;
    std::vector<SheetRow> m_rows;
    int m_columns = 0;
    QUndoStack *m_undo = nullptr;
};

} // namespace holvane
