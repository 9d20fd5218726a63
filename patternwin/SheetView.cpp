// SPDX-License-Identifier: MIT
#include "patternwin/SheetView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

// Gives the table a spreadsheet's keyboard habits and the cells an editable list of choices. Enter
// reaches moveDown() by two paths: keyPressEvent() while no editor is open, and closeEditor() once
// an editor has committed its value. The view adds no rows and clears no cells itself; it emits
// rowWanted() and clearRequested() and leaves that work to the connected slots. The delegate
// carries text between model and combo box through the edit role, so text outside the list is kept
// too.
TPatternSheetView::TPatternSheetView(QWidget *parent)
    : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(true);
}

void TPatternSheetView::moveDown()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return;
    if (current.row() + 1 >= model()->rowCount())
        emit rowWanted();
    // The count is read again because a directly connected slot may just have added the row. If
    // none was added, row 9 of 10 gives 10 < 10 and the current cell stays.
    if (current.row() + 1 < model()->rowCount()) {
        const QModelIndex below = model()->index(current.row() + 1, current.column());
        setCurrentIndex(below);
        scrollTo(below);
    }
}

void TPatternSheetView::keyPressEvent(QKeyEvent *event)
{
    if (state() != QAbstractItemView::EditingState && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            moveDown();
            event->accept();
            return;
        case Qt::Key_Delete:
            emit clearRequested();
            event->accept();
            return;
        default:
            break;
        }
    }
    // Enter on the number pad carries KeypadModifier, so the NoModifier test above misses it.
    if (state() != QAbstractItemView::EditingState && event->modifiers() == Qt::KeypadModifier &&
        (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)) {
        moveDown();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TPatternSheetView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate ends an edit with Enter by SubmitModelCache: the value is committed already;
    // as in a spreadsheet the current cell then moves down.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // The editor is closed before the current cell moves; NoHint keeps the base class from
        // acting on the hint as well.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveDown();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

TChoiceDelegate::TChoiceDelegate(QStringList choices, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_choices(std::move(choices))
{}

QWidget *TChoiceDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(m_choices);
    combo->setFrame(false);
    return combo;
}

void TChoiceDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // MatchFixedString ignores case, so "HOLE" finds the choice "hole".
    const int found = combo->findText(text, Qt::MatchFixedString);
    if (found >= 0)
        combo->setCurrentIndex(found);
    // Set after the index, since choosing an entry overwrites the edit text: a cell holding "HOLE"
    // still shows "HOLE", and closing the editor does not change its spelling.
    combo->setEditText(text);
    if (QLineEdit *line = combo->lineEdit())
        line->selectAll();
}

void TChoiceDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                   const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    model->setData(index, combo->currentText(), Qt::EditRole);
}
