// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

// The sheet's table view, edited as a spreadsheet: Enter moves down (committing an edit first),
// Tab right, Delete clears the selected cells, typing starts an edit. Ctrl+Tab and
// Ctrl+Shift+Tab leave the sheet for the next or previous control (an edit is committed).
class TPatternSheetView : public QTableView
{
    Q_OBJECT

public:
    explicit TPatternSheetView(QWidget *parent = nullptr);

    // The current cell moves one row down; below the last row a row is asked for first.
    void moveDown();
    // The focus goes to the next (or previous) control of the window that takes Tab, outside
    // the sheet.
    void leave(bool forward);
    // An edit in progress is committed and its editor closed: its text becomes the cell's, a
    // step of the history, before anything asks whether the sheet has changed.
    void commitEdit();

signals:
    // Delete was pressed outside an edit.
    void clearRequested();
    // Enter below the last row: the window adds a row if it wants one.
    void rowWanted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
};

// A cell chosen from a list, or typed: Feature and Modifier.
class TChoiceDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TChoiceDelegate(QStringList choices, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    QStringList m_choices;
};
