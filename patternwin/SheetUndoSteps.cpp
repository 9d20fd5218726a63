// SPDX-License-Identifier: MIT
#include "patternwin/SheetUndoSteps.h"

namespace holvane {

SheetRow blank_row(int columns)
{
    SheetRow row;
    for (int i = 0; i < columns; ++i)
        row.cells.append(QString());
    return row;
}

EditCellsCommand::EditCellsCommand(TPatternModel *model, QList<CellEdit> edits, int addRows,
                                   const QString &text)
    : QUndoCommand(text)
    , m_model(model)
    , m_new(std::move(edits))
    , m_firstAdded(model->sheetRowCount())
    , m_addRows(addRows)
{
    // Only the cells of rows that exist have texts and notes to bring back: the rows added
    // are removed again by undo (a paste of many rows holds no copy of empty cells).
    for (const CellEdit &edit : std::as_const(m_new)) {
        if (edit.row >= m_firstAdded)
            continue;
        m_old.append({edit.row, edit.column, model->cellText(edit.row, edit.column)});
        m_oldNotes.append(model->sheetRow(edit.row).note);
    }
}

void EditCellsCommand::redo()
{
    if (m_addRows > 0) {
        QList<SheetRow> rows;
        for (int i = 0; i < m_addRows; ++i)
            rows.append(blank_row(m_model->inputColumnCount()));
        m_model->applyInsert(m_firstAdded, rows);
    }
    m_model->applyCells(m_new); // an edited row's note is dropped
    m_model->recompute();
}

void EditCellsCommand::undo()
{
    m_model->applyCells(m_old, &m_oldNotes);
    if (m_addRows > 0)
        m_model->applyRemove(m_firstAdded, m_addRows);
    m_model->recompute();
}

InsertRowsCommand::InsertRowsCommand(TPatternModel *model, int position, QList<SheetRow> rows,
                                     const QString &text)
    : QUndoCommand(text)
    , m_model(model)
    , m_position(position)
    , m_rows(std::move(rows))
{}

void InsertRowsCommand::redo()
{
    m_model->applyInsert(m_position, m_rows);
    m_model->recompute();
}

void InsertRowsCommand::undo()
{
    m_model->applyRemove(m_position, int(m_rows.size()));
    m_model->recompute();
}

RemoveRowsCommand::RemoveRowsCommand(TPatternModel *model, QList<int> rows, const QString &text)
    : QUndoCommand(text)
    , m_model(model)
    , m_indexes(std::move(rows))
{
    for (int row : std::as_const(m_indexes))
        m_rows.append(model->sheetRow(row));
}

void RemoveRowsCommand::redo()
{
    // From the bottom up, a run of neighbouring rows at a time.
    int i = int(m_indexes.size()) - 1;
    while (i >= 0) {
        int first = i;
        while (first > 0 && m_indexes[first - 1] == m_indexes[first] - 1)
            --first;
        m_model->applyRemove(m_indexes[first], i - first + 1);
        i = first - 1;
    }
    m_addedBlank = m_model->sheetRowCount() == 0;
    if (m_addedBlank)
        m_model->applyInsert(0, {blank_row(m_model->inputColumnCount())});
    m_model->recompute();
}

void RemoveRowsCommand::undo()
{
    if (m_addedBlank)
        m_model->applyRemove(0, 1);
    for (int i = 0; i < m_indexes.size(); ++i)
        m_model->applyInsert(m_indexes[i], {m_rows[i]});
    m_model->recompute();
}

} // namespace holvane
