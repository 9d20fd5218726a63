// SPDX-License-Identifier: MIT
#include "patternwin/model/SheetUndoSteps.h"

namespace holvane {

EditCellsCommand::EditCellsCommand(SheetDocument *document, QList<CellEdit> edits, int addRows,
                                   const QString &text)
    : QUndoCommand(text)
    , m_document(document)
    , m_new(std::move(edits))
    , m_firstAdded(document->rowCount())
    , m_addRows(addRows)
{
    // Only the cells of rows that exist have texts and notes to bring back: the rows added
    // are removed again by undo (a paste of many rows holds no copy of empty cells).
    for (const CellEdit &edit : std::as_const(m_new)) {
        if (edit.row >= m_firstAdded)
            continue;
        m_old.append({edit.row, edit.column, document->cellText(edit.row, edit.column)});
        m_oldNotes.append(document->row(edit.row).note);
    }
}

void EditCellsCommand::redo()
{
    if (m_addRows > 0) {
        QList<SheetRow> rows;
        for (int i = 0; i < m_addRows; ++i)
            rows.append(blank_row(m_document->columnCount()));
        m_document->applyInsert(m_firstAdded, rows);
    }
    m_document->applyCells(m_new); // an edited row's note is dropped
    m_document->stepDone();
}

void EditCellsCommand::undo()
{
    m_document->applyCells(m_old, &m_oldNotes);
    if (m_addRows > 0)
        m_document->applyRemove(m_firstAdded, m_addRows);
    m_document->stepDone();
}

InsertRowsCommand::InsertRowsCommand(SheetDocument *document, int position, QList<SheetRow> rows,
                                     const QString &text)
    : QUndoCommand(text)
    , m_document(document)
    , m_position(position)
    , m_rows(std::move(rows))
{}

void InsertRowsCommand::redo()
{
    m_document->applyInsert(m_position, m_rows);
    m_document->stepDone();
}

void InsertRowsCommand::undo()
{
    m_document->applyRemove(m_position, int(m_rows.size()));
    m_document->stepDone();
}

RemoveRowsCommand::RemoveRowsCommand(SheetDocument *document, QList<int> rows, const QString &text)
    : QUndoCommand(text)
    , m_document(document)
    , m_indexes(std::move(rows))
{
    for (int row : std::as_const(m_indexes))
        m_rows.append(document->row(row));
}

void RemoveRowsCommand::redo()
{
    // From the bottom up, a run of neighbouring rows at a time.
    int i = int(m_indexes.size()) - 1;
    while (i >= 0) {
        int first = i;
        while (first > 0 && m_indexes[first - 1] == m_indexes[first] - 1)
            --first;
        m_document->applyRemove(m_indexes[first], i - first + 1);
        i = first - 1;
    }
    m_addedBlank = m_document->rowCount() == 0;
    if (m_addedBlank)
        m_document->applyInsert(0, {blank_row(m_document->columnCount())});
    m_document->stepDone();
}

void RemoveRowsCommand::undo()
{
    if (m_addedBlank)
        m_document->applyRemove(0, 1);
    for (int i = 0; i < m_indexes.size(); ++i)
        m_document->applyInsert(m_indexes[i], {m_rows[i]});
    m_document->stepDone();
}

} // namespace holvane
