// SPDX-License-Identifier: MIT
#include "patternwin/views/SheetView.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

// Every way of leaving or ending an edit by key goes through this class. Plain keys are handled in
// keyPressEvent, Enter inside an editor in closeEditor, and the Ctrl+Tab pair by actions made
// here.
TPatternSheetView::TPatternSheetView(QWidget *parent)
    : QTableView(parent)
{
    // SelectedClicked is left out, so a single click on the current cell selects and does not open
    // an editor.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(true);

    // Tab moves between cells, so Ctrl+Tab leaves the sheet. As shortcuts they come before the
    // cell editor's own keys (the delegate would take Ctrl+Tab for "edit the next cell").
    const auto leaving = [this](const char *name, bool forward, QList<QKeySequence> keys) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1StringView(name));
        action->setShortcuts(keys);
        // The cell editor is a child of the view, so the shortcut still works while a cell is
        // being edited.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, forward] { leave(forward); });
        addAction(action);
    };
    leaving("SheetLeaveForward", true, {QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    // Qt may report Shift+Tab as Backtab, so both spellings are registered.
    leaving("SheetLeaveBackward", false,
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
}

// Walks the window's focus chain, which is a ring: the loop ends at the first control that fits or
// when it is back at the sheet.
void TPatternSheetView::leave(bool forward)
{
    QWidget *w = this;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == this)
            return; // nothing else takes the focus
        // The sheet's viewport, headers and open editor are in the chain too and would keep the
        // focus inside; a widget with a focus proxy would only pass the focus on.
        if (!isAncestorOf(w) && w->window() == window() && (w->focusPolicy() & Qt::TabFocus) &&
            w->isVisible() && w->isEnabled() && !w->focusProxy())
            break;
    }
    // An open editor commits its text as it loses the focus.
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TPatternSheetView::moveDown()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return;
    // The row count is read again after the signal, so a directly connected slot can add the row
    // in time. With 10 rows and the current row 9, an added row makes the count 11 and the cell
    // moves to row 10; without one it stays on row 9.
    if (current.row() + 1 >= model()->rowCount())
        emit rowWanted();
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
    // Enter on the number pad carries KeypadModifier and so fails the NoModifier test above.
    if (state() != QAbstractItemView::EditingState && event->modifiers() == Qt::KeypadModifier &&
        (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)) {
        moveDown();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TPatternSheetView::commitEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        // The text is committed before the editor closes, as NoHint alone would drop it. The base
        // class's closeEditor is called directly, so the current cell does not move.
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TPatternSheetView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate ends an edit with Enter by SubmitModelCache: the value is committed already;
    // as in a spreadsheet the current cell then moves down.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // The editor is closed first, so that moveDown starts from a view no longer editing. With
        // NoHint the base class does not call the model's submit().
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
    // A typed text goes into the cell but is not added to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(m_choices);
    combo->setFrame(false);
    return combo;
}

void TChoiceDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The match ignores case, so "mmc" selects the entry "MMC"; the next step puts the cell's own
    // spelling back, so opening an editor alone changes nothing.
    const int found = combo->findText(text, Qt::MatchFixedString);
    if (found >= 0)
        combo->setCurrentIndex(found);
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
