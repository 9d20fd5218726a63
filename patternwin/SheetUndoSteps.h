// SPDX-License-Identifier: MIT
#pragma once

#include "patternwin/PatternModel.h"

#include <QList>
#include <QString>
#include <QUndoCommand>

// The steps of the sheet's undo history (TPatternModel::undoStack()): each is made of the
// model's primitive changes and brings the results up to date, done and undone.
namespace holvane {

// A row of empty cells.
SheetRow blank_row(int columns);

class EditCellsCommand : public QUndoCommand
{
public:
    EditCellsCommand(TPatternModel *model, QList<CellEdit> edits, int addRows, const QString &text);

    void redo() override;
    void undo() override;

private:
    TPatternModel *m_model;
    QList<CellEdit> m_new;
    QList<CellEdit> m_old; // of the rows that existed before
    QList<QString> m_oldNotes;
    int m_firstAdded;
    int m_addRows;
};

class InsertRowsCommand : public QUndoCommand
{
public:
    InsertRowsCommand(TPatternModel *model, int position, QList<SheetRow> rows,
                      const QString &text);

    void redo() override;
    void undo() override;

private:
    TPatternModel *m_model;
    int m_position;
    QList<SheetRow> m_rows;
};

class RemoveRowsCommand : public QUndoCommand
{
public:
    // rows: sorted, without repeats.
    RemoveRowsCommand(TPatternModel *model, QList<int> rows, const QString &text);

    void redo() override;
    void undo() override;

private:
    TPatternModel *m_model;
    QList<int> m_indexes;
    QList<SheetRow> m_rows;
    bool m_addedBlank = false;
};

} // namespace holvane
