// SPDX-License-Identifier: MIT
#pragma once

#include "patternwin/model/SheetDocument.h"

#include <QList>
#include <QString>
#include <QUndoCommand>

// The steps of the sheet's undo history (SheetDocument::undoStack()): each is made of the
// document's primitive changes and, done or undone, tells its observer once it is whole (the
// model then brings the results up to date).
namespace holvane {

class EditCellsCommand : public QUndoCommand
{
public:
    EditCellsCommand(SheetDocument *document, QList<CellEdit> edits, int addRows,
                     const QString &text);

    void redo() override;
    void undo() override;

private:
    SheetDocument *m_document;
    QList<CellEdit> m_new;
    QList<CellEdit> m_old; // of the rows that existed before
    QList<QString> m_oldNotes;
    int m_firstAdded;
    int m_addRows;
};

class InsertRowsCommand : public QUndoCommand
{
public:
    InsertRowsCommand(SheetDocument *document, int position, QList<SheetRow> rows,
                      const QString &text);

    void redo() override;
    void undo() override;

private:
    SheetDocument *m_document;
    int m_position;
    QList<SheetRow> m_rows;
};

class RemoveRowsCommand : public QUndoCommand
{
public:
    // rows: sorted, without repeats.
    RemoveRowsCommand(SheetDocument *document, QList<int> rows, const QString &text);

    void redo() override;
    void undo() override;

private:
    SheetDocument *m_document;
    QList<int> m_indexes;
    QList<SheetRow> m_rows;
    bool m_addedBlank = false;
};

} // namespace holvane
