// SPDX-License-Identifier: MIT
// The Pattern window's design: its controls, their places and connections, and its menus.
#include "patternwin/window/PatternUnit.h"

#include "patternwin/dialogs/DatumShift.h"
#include "patternwin/views/PatternPlot.h"
#include "patternwin/views/PatternTexts.h"
#include "patternwin/views/SheetView.h"
#include "widgets/ErrorReport.h"
#include "widgets/RecentFiles.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using holvane::CellEdit;
using holvane::SheetRow;
using holvane::TPatternModel;
using holvane::pattern::Column;
using Fit = holvane::pattern::FitMode;

// Model must exist before this runs. The controls made here are used by buildCapability (PartList)
// and by buildMenus (Sheet, DatumShiftButton), so this comes before both. Controls are filled
// first and connected at the end, so that filling them does not set off the slots.
void TPatternForm::buildControls()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);

    // The helpers and the fit settings.
    BoltCircleButton = new QPushButton(tr("&Bolt Circle..."), central);
    BoltCircleButton->setObjectName(QStringLiteral("BoltCircleButton"));
    FromMainButton = new QPushButton(tr("From &Main Window"), central);
    FromMainButton->setObjectName(QStringLiteral("FromMainButton"));
    // Starts disabled, as its menu twin ActionFromMain does in buildMenus; code that enables one
    // has to enable the other as well.
    FromMainButton->setEnabled(false);
    FromMainButton->setToolTip(tr("Adds a row with the main window's hole as it is typed there"));

    FitMode = new QComboBox(central);
    FitMode->setObjectName(QStringLiteral("FitMode"));
    // Each entry carries its enum value as data, so the choice can be read without relying on the
    // order of the entries or on the translated text. The first entry added moves the current
    // index from -1 to 0, which would already call applyFitSettings if it were connected here.
    FitMode->addItem(tr("None"), int(Fit::None));
    FitMode->addItem(tr("Translate"), int(Fit::Translate));
    FitMode->addItem(tr("Translate and rotate"), int(Fit::Rotate));
    FitMode->addItem(tr("Datum shift"), int(Fit::Datum));
    MaxShift = new QLineEdit(central);
    MaxShift->setObjectName(QStringLiteral("MaxShift"));
    MaxShift->setPlaceholderText(tr("no limit"));
    MaxShift->setMaximumWidth(110);
    MaxShift->setToolTip(tr("The most the fit may move the pattern (empty: no limit)"));
    DatumShiftButton = new QPushButton(tr("&Datum at MMB..."), central);
    DatumShiftButton->setObjectName(QStringLiteral("DatumShiftButton"));
    DatumShiftButton->setToolTip(
        tr("Works the maximum shift out from a datum feature referenced at MMB"));
    DecisionRule = new QComboBox(central);
    DecisionRule->setObjectName(QStringLiteral("DecisionRule"));
    // As with the fit, the enum value is the entry's data.
    DecisionRule->addItem(tr("Simple"), int(holvane::pattern::DecisionRule::Simple));
    DecisionRule->addItem(tr("Guarded"), int(holvane::pattern::DecisionRule::Guarded));
    DecisionRule->setToolTip(
        tr("Simple: the measured position decides. Guarded (ISO 14253-1): PASS only when "
           "position + U is within the zone, FAIL only when position - U is beyond it, "
           "otherwise UNDECIDED"));
    Uncertainty = new QLineEdit(central);
    Uncertainty->setObjectName(QStringLiteral("Uncertainty"));
    Uncertainty->setPlaceholderText(tr("0"));
    Uncertainty->setMaximumWidth(80);
    Uncertainty->setToolTip(tr("The expanded uncertainty U (k = 2) of a position, where a row's "
                               "Uncertainty cell is empty"));
    FitHint = new QLabel(central);
    FitHint->setObjectName(QStringLiteral("FitHint"));
    FitHint->setWordWrap(true);
    // The label's palette is copied and only its text colour replaced, so the other colours stay
    // those of the style.
    QPalette faint = FitHint->palette();
    faint.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
    FitHint->setPalette(faint);

    auto *bar = new QHBoxLayout;
    bar->addWidget(BoltCircleButton);
    bar->addWidget(FromMainButton);
    bar->addSpacing(16);
    // Alt+F is the File menu's: the fit is Alt+I.
    auto *fitLabel = new QLabel(tr("F&it:"), central);
    fitLabel->setBuddy(FitMode);
    bar->addWidget(fitLabel);
    bar->addWidget(FitMode);
    auto *shiftLabel = new QLabel(tr("Max &shift:"), central);
    shiftLabel->setBuddy(MaxShift);
    bar->addWidget(shiftLabel);
    bar->addWidget(MaxShift);
    bar->addWidget(DatumShiftButton);
    // The part shown, with a serial column (PatternCapability.cpp).
    PartList = new QComboBox(central);
    PartList->setObjectName(QStringLiteral("PartList"));
    PartList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    PartList->setToolTip(tr("The part whose rows the sheet shows, by its serial"));
    PartLabel = new QLabel(tr("Pa&rt:"), central);
    PartLabel->setBuddy(PartList);
    bar->addSpacing(16);
    bar->addWidget(PartLabel);
    bar->addWidget(PartList);
    // The stretch takes the spare width, so the controls stay together at the left when the window
    // widens.
    bar->addStretch(1);
    // The decision rule and U on a line of their own, beside what the fit means.
    auto *ruleBar = new QHBoxLayout;
    auto *ruleLabel = new QLabel(tr("De&cision rule:"), central);
    ruleLabel->setBuddy(DecisionRule);
    ruleBar->addWidget(ruleLabel);
    ruleBar->addWidget(DecisionRule);
    auto *uLabel = new QLabel(tr("&U:"), central);
    uLabel->setBuddy(Uncertainty);
    ruleBar->addWidget(uLabel);
    ruleBar->addWidget(Uncertainty);
    ruleBar->addSpacing(16);
    // The hint is the only item with a stretch factor, so it gets the rest of the line and wraps
    // within it.
    ruleBar->addWidget(FitHint, 1);

    // The sheet and its summary.
    Sheet = new TPatternSheetView(central);
    Sheet->setObjectName(QStringLiteral("PatternSheet"));
    // Setting a model gives the view a new selection model. The connection to currentChanged
    // further down must therefore come after this line, and would have to be made again if another
    // model were set.
    Sheet->setModel(Model);
    // Features and datum features (slot, tab), modifiers and datum modifiers (MMB, LMB, RMB).
    auto *features = new TChoiceDelegate({QStringLiteral("hole"), QStringLiteral("pin"),
                                          QStringLiteral("slot"), QStringLiteral("tab")},
                                         Sheet);
    auto *modifiers =
        new TChoiceDelegate({QStringLiteral("RFS"), QStringLiteral("MMC"), QStringLiteral("LMC"),
                             QStringLiteral("MMB"), QStringLiteral("LMB"), QStringLiteral("RMB")},
                            Sheet);
    // The delegates are set by column index, so these columns must keep the places Column gives
    // them. The lists only offer choices: other text can be typed and reaches the model as it is.
    Sheet->setItemDelegateForColumn(int(Column::Feature), features);
    Sheet->setItemDelegateForColumn(int(Column::Modifier), modifiers);
    Summary = new QLabel(central);
    Summary->setObjectName(QStringLiteral("PatternSummary"));
    Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Counts as measured and final, and the whole file's total: wrapped, never cut off.
    Summary->setWordWrap(true);
    QFont bold = Summary->font();
    bold.setBold(true);
    Summary->setFont(bold);

    auto *top = new QWidget(central);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(Sheet, 1);
    topLayout->addWidget(Summary);

    // The plot and the moves.
    Plot = new TPatternPlot(central);
    Plot->setObjectName(QStringLiteral("PatternPlot"));
    // Called with a row when the plot wants its text, so the details come from the model as it is
    // at that moment, not from a copy kept by the plot.
    Plot->setDetailsProvider([this](int row) { return holvane::row_details(*Model, row); });
    Moves = new QPlainTextEdit(central);
    Moves->setObjectName(QStringLiteral("PatternMoves"));
    Moves->setReadOnly(true);
    Moves->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Moves->setMinimumWidth(220);
    // The panes are read by keyboard too: Tab reaches them and leaves them again.
    Moves->setFocusPolicy(Qt::StrongFocus);
    Moves->setTabChangesFocus(true);
    // The working of the current row, step by step.
    RowWorking = new QPlainTextEdit(central);
    RowWorking->setObjectName(QStringLiteral("PatternRowWorking"));
    RowWorking->setReadOnly(true);
    RowWorking->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RowWorking->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RowWorking->setPlaceholderText(tr("The working of the current row"));
    RowWorking->setFocusPolicy(Qt::StrongFocus);
    RowWorking->setTabChangesFocus(true);
    auto *side = new QSplitter(Qt::Vertical, central);
    side->addWidget(Moves);
    side->addWidget(RowWorking);
    auto *bottom = new QSplitter(Qt::Horizontal, central);
    bottom->addWidget(Plot);
    bottom->addWidget(side);
    // The stretch factors share out later changes of the window's size, three parts to the plot
    // and one to the side; setSizes gives the division at the start.
    bottom->setStretchFactor(0, 3);
    bottom->setStretchFactor(1, 1);
    bottom->setSizes({800, 300});

    auto *split = new QSplitter(Qt::Vertical, central);
    split->addWidget(top);
    split->addWidget(bottom);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({380, 340});

    auto *layout = new QVBoxLayout(central);
    layout->addLayout(bar);
    layout->addLayout(ruleBar);
    layout->addWidget(split, 1);

    // Without this policy the header does not emit customContextMenuRequested and headerMenu would
    // not be called.
    Sheet->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Sheet->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &TPatternForm::headerMenu);

    // Slots run in the order they were connected: after a recompute the views are brought up to
    // date first, then the columns are shown or hidden.
    connect(Model, &TPatternModel::recomputed, this, &TPatternForm::updateViews);
    connect(Model, &TPatternModel::recomputed, this, &TPatternForm::applyHiddenColumns);
    connect(Model->undoStack(), &QUndoStack::cleanChanged, this, &TPatternForm::updateTitle);
    // Every change of the current cell arrives here, whether by key, mouse, a click in the plot or
    // setCurrentIndex in this class.
    connect(Sheet->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TPatternForm::currentRowChanged);
    connect(Sheet, &TPatternSheetView::clearRequested, this,
            [this] { holvane::runReported([this] { clearSelection(); }); });
    // moveDown emits this and then looks at the row count again, so the connection has to stay a
    // direct one. Only a last row with content gets a new row below it: with rows 0 to 4 and row 4
    // filled, a row is inserted at 5 and the cell moves there; with row 4 blank nothing is added,
    // so pressing Enter repeatedly does not pile up blank rows.
    connect(Sheet, &TPatternSheetView::rowWanted, this, [this] {
        const int last = Model->sheetRowCount() - 1;
        if (!Model->isBlank(last))
            Model->insertSheetRows(last + 1, {SheetRow{}}, tr("Add Row"));
    });
    connect(Plot, &TPatternPlot::rowClicked, this, [this](int row) {
        // The cell stays in its column. Without a current cell the column is -1, which becomes 0.
        const int column = std::max(0, Sheet->currentIndex().column());
        Sheet->setCurrentIndex(Model->index(row, column));
        Sheet->scrollTo(Model->index(row, column));
    });
    connect(FitMode, &QComboBox::currentIndexChanged, this, &TPatternForm::applyFitSettings);
    // textChanged, unlike textEdited, is also emitted for setText: that is how a shift worked out
    // in datumShift takes effect. It comes with each character typed as well, so applyFitSettings
    // also sees half-typed numbers.
    connect(MaxShift, &QLineEdit::textChanged, this, &TPatternForm::applyFitSettings);
    connect(DecisionRule, &QComboBox::currentIndexChanged, this, &TPatternForm::applyFitSettings);
    connect(Uncertainty, &QLineEdit::textChanged, this, &TPatternForm::applyFitSettings);
    connect(DatumShiftButton, &QPushButton::clicked, this,
            [this] { holvane::runReported([this] { datumShift(); }); });
    connect(BoltCircleButton, &QPushButton::clicked, this,
            [this] { holvane::runReported([this] { boltCircle(); }); });
    connect(FromMainButton, &QPushButton::clicked, this,
            [this] { holvane::runReported([this] { fromMainWindow(); }); });

    sizeColumns();
    // Done after the connections, so that currentRowChanged is called for the first cell too.
    Sheet->setCurrentIndex(Model->index(0, 0));
    // The window opens ready for typing into the sheet.
    Sheet->setFocus();
}

// Works from the texts the model shows at the time of the call and sets every column's width anew,
// so a width the user has dragged is replaced.
void TPatternForm::sizeColumns()
{
    // Each column as wide as its title and its widest cell (IDs, a size in plus/minus notation,
    // a long message), but no narrower than a typical value, so that a column does not jump as
    // its first values are typed, and no wider than MaxCellChars characters: a longer cell shows
    // its start. A long sheet is measured on its first and last rows.
    constexpr int MaxCellChars = 28;
    // A sheet of up to 400 rows is measured in full; a longer one costs no more than 400 rows for
    // each column, at the price that a wide cell in the middle may be cut off.
    constexpr int HeadRows = 300, TailRows = 100;
    const QFontMetrics cells = Sheet->fontMetrics();
    const QFontMetrics titles = Sheet->horizontalHeader()->fontMetrics();
    // The allowance is added once, after the widest text is known. With an average character of 7
    // pixels the padding is 14 and the limit for a cell's text 196, so a text of 300 pixels makes
    // a column of 210 if its title is no wider.
    const int padding = cells.averageCharWidth() * 2;
    const int widest = cells.averageCharWidth() * MaxCellChars;
    const int rows = Model->rowCount();
    for (int c = 0; c < Model->columnCount(); ++c) {
        // The sample is a typical text for the kind of column and sets its least width. Input
        // columns not named here take the default, a signed number with four decimals; for result
        // columns it depends on whether they show a percentage, a verdict or a length.
        QString sample = QStringLiteral("-000.0000");
        if (c == int(Column::Pattern) || c == int(Column::Id))
            sample = QStringLiteral("W000");
        else if (c == int(Column::Feature) || c == int(Column::Modifier))
            sample = QStringLiteral("hole");
        else if (const auto field = Model->resultField(c))
            sample = *field == holvane::ResultField::Used || *field == holvane::ResultField::FitUsed
                         ? QStringLiteral("100.0")
                     : *field == holvane::ResultField::Verdict ||
                             *field == holvane::ResultField::FitVerdict ||
                             *field == holvane::ResultField::Final
                         ? QStringLiteral("ERROR")
                         : QStringLiteral("-0.0000");
        // The title is not held to the limit for cells, so a long title is shown whole.
        int width = std::max(cells.horizontalAdvance(sample),
                             titles.horizontalAdvance(Model->columnTitle(c)));
        for (int r = 0; r < rows; ++r) {
            // Jumps over the middle rows. With 1000 rows, r goes from 300 to 900, so rows 0 to 299
            // and 900 to 999 are measured; with 400 rows, 400 - 100 is not above 300 and no row is
            // left out. The jump happens once, as r is past HeadRows afterwards.
            if (r == HeadRows && rows - TailRows > r)
                r = rows - TailRows;
            const QString text = Model->data(Model->index(r, c), Qt::DisplayRole).toString();
            if (!text.isEmpty())
                width = std::max(width, std::min(widest, cells.horizontalAdvance(text)));
        }
        Sheet->setColumnWidth(c, width + padding);
    }
    // The row headers as wide as their widest number and ID (the current row's is bold).
    QFont bold = Sheet->verticalHeader()->font();
    // Bold text is wider than regular text, so measuring the regular font would make the header
    // too narrow for the current row.
    bold.setBold(true);
    const QFontMetrics headers(bold);
    int headerWidth = 0;
    for (int r = 0; r < rows; ++r) {
        // The same jump as for the cells. The last rows matter here because their numbers have the
        // most digits.
        if (r == HeadRows && rows - TailRows > r)
            r = rows - TailRows;
        headerWidth = std::max(headerWidth,
                               headers.horizontalAdvance(
                                   Model->headerData(r, Qt::Vertical, Qt::DisplayRole).toString()));
    }
    Sheet->verticalHeader()->setMinimumWidth(headerWidth + padding);
}

void TPatternForm::headerMenu(const QPoint &at)
{
    // Gives -1 for a click beyond the last column, so isInputColumn is asked about -1 too.
    const int column = Sheet->horizontalHeader()->logicalIndexAt(at);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PatternHeaderMenu"));
    // Result columns get no entry for hiding; the two entries below are there for every column.
    if (Model->isInputColumn(column)) {
        QAction *hide = menu.addAction(tr("Hide Column %1").arg(Model->columnTitle(column)));
        hide->setObjectName(QStringLiteral("ActionHideColumn"));
        // The entry stays visible but disabled for a column with values, and its text then says
        // why. The condition is the one hideColumn checks again.
        hide->setEnabled(Model->columnEmpty(column));
        if (!hide->isEnabled())
            hide->setText(
                tr("Hide Column %1 (only an empty column)").arg(Model->columnTitle(column)));
        connect(hide, &QAction::triggered, this, [this, column] { hideColumn(column); });
    }
    QAction *empty = menu.addAction(tr("Hide Empty Columns"));
    empty->setObjectName(QStringLiteral("ActionHideEmptyColumns"));
    connect(empty, &QAction::triggered, this, &TPatternForm::hideEmptyColumns);
    QAction *all = menu.addAction(tr("Show All Columns"));
    all->setObjectName(QStringLiteral("ActionShowAllColumns"));
    // m_hidden is the whole record of what is hidden, so an empty list means that there is nothing
    // to show again.
    all->setEnabled(!m_hidden.isEmpty());
    connect(all, &QAction::triggered, this, &TPatternForm::showAllColumns);
    // The menu lives on the stack: exec returns only after it has closed, and its actions go with
    // it.
    menu.exec(Sheet->horizontalHeader()->mapToGlobal(at));
}

// Returns false, with nothing changed, for a result column or one that holds a value. A column
// already hidden gives true and is not listed a second time.
bool TPatternForm::hideColumn(int column)
{
    if (!Model->isInputColumn(column) || !Model->columnEmpty(column))
        return false;
    // Columns are remembered by their file name, not by index, and compared without regard to
    // case, so a name spelled differently still means the same column.
    const QString name = Model->fileName(column);
    if (!m_hidden.contains(name, Qt::CaseInsensitive))
        m_hidden << name;
    applyHiddenColumns();
    return true;
}

// Adds to the columns already hidden. Columns before Fit tolerance stay even when they are empty;
// hideColumn can still hide those one at a time.
void TPatternForm::hideEmptyColumns()
{
    // From Fit tolerance on: the columns a row may leave empty (an empty fit tolerance is the
    // tolerance), before them the ones a row is read from.
    for (int c = int(Column::FitTolerance); c < Model->inputColumnCount(); ++c)
        if (Model->columnEmpty(c) && !m_hidden.contains(Model->fileName(c), Qt::CaseInsensitive))
            m_hidden << Model->fileName(c);
    applyHiddenColumns();
}

void TPatternForm::showAllColumns()
{
    // With an empty list applyHiddenColumns finds no column named and shows them all.
    m_hidden.clear();
    applyHiddenColumns();
}

// Brings the sheet in line with m_hidden; the other methods here only change the list and then
// call this. It also runs after each recompute, so a column that gets a value by typing, pasting
// or undo appears again. A value is thus not left in a column nobody sees.
void TPatternForm::applyHiddenColumns()
{
    QStringList kept;
    for (int c = 0; c < Model->inputColumnCount(); ++c) {
        const bool named = m_hidden.contains(Model->fileName(c), Qt::CaseInsensitive);
        // Both conditions are needed. If a hidden column receives a value, it is shown and is
        // missing from kept, so it leaves the list for good: emptying it again does not hide it.
        const bool hidden = named && Model->columnEmpty(c);
        if (hidden)
            kept << Model->fileName(c);
        // The view is touched only where the state differs, as this runs after every recompute.
        if (Sheet->isColumnHidden(c) != hidden)
            Sheet->setColumnHidden(c, hidden);
    }
    // The hidden state belongs to the index, not to the column's content. If the number of input
    // columns changes, a result column can come to stand at an index that was hidden, and is shown
    // again here.
    for (int c = Model->inputColumnCount(); c < Model->columnCount(); ++c)
        if (Sheet->isColumnHidden(c))
            Sheet->setColumnHidden(c, false);
    // Names that match no input column are dropped here too, and the rest take the model's order
    // and spelling.
    if (kept != m_hidden) {
        m_hidden = kept;
    }
    // Typing goes into the current cell: it must be one that can be seen.
    const QModelIndex current = Sheet->currentIndex();
    if (current.isValid() && Sheet->isColumnHidden(current.column())) {
        // Looks for the nearest visible column to the right, then to the left only if there was
        // none. With column 3 current and 3 and 4 hidden, the cell goes to 5; if 5 were hidden and
        // the last one, it would go to 2. The row stays the same.
        int column = -1;
        for (int c = current.column() + 1; c < Model->columnCount() && column < 0; ++c)
            if (!Sheet->isColumnHidden(c))
                column = c;
        for (int c = current.column() - 1; c >= 0 && column < 0; --c)
            if (!Sheet->isColumnHidden(c))
                column = c;
        if (column >= 0)
            Sheet->setCurrentIndex(Model->index(current.row(), column));
    }
    updateTitle();
}

void TPatternForm::datumShift()
{
    TDatumShiftDialog dialog(this);
    // Rounded to 1e-10, so that 12.01 - 11.99 reads 0.01.
    if (dialog.exec() == QDialog::Accepted && dialog.shift())
        MaxShift->setText(numberText(std::round(*dialog.shift() * 1e10) / 1e10));
}

// Runs after buildControls and buildCapability: it uses Sheet, Moves and DatumShiftButton from the
// first and puts ActionCapability from the second into the Pattern menu.
void TPatternForm::buildMenus()
{
    // Makes one action, stores it in the member passed as out and connects it to a method of the
    // form without arguments. The slot is captured by value, because the action is triggered long
    // after this helper has returned. Every command made this way runs inside runReported.
    const auto action = [this](QAction *&out, const char *name, const QString &text,
                               const QList<QKeySequence> &keys, auto slot) {
        out = new QAction(text, this);
        out->setObjectName(QLatin1StringView(name));
        out->setShortcuts(keys);
        connect(out, &QAction::triggered, this,
                [this, slot] { holvane::runReported([this, slot] { (this->*slot)(); }); });
    };
    action(ActionNew, "ActionNew", tr("&New"), {QKeySequence::New}, &TPatternForm::newFile);
    action(ActionOpen, "ActionOpen", tr("&Open..."), {QKeySequence::Open}, &TPatternForm::open);
    action(ActionSave, "ActionSave", tr("&Save"), {QKeySequence::Save}, &TPatternForm::save);
    action(ActionSaveAs, "ActionSaveAs", tr("Save &As..."),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, &TPatternForm::saveAs);
    action(ActionImport, "ActionImport", tr("&Import..."), {}, &TPatternForm::importRows);
    action(ActionReport, "ActionReport", tr("&Report..."), {QKeySequence(Qt::CTRL | Qt::Key_R)},
           &TPatternForm::report);
    ActionClose = new QAction(tr("&Close"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(ActionClose, &QAction::triggered, this, &QWidget::close);

    // The undo stack makes these two itself and keeps them up to date: they are enabled only when
    // there is a step to undo or redo, and their text names that step. The helper above would give
    // neither.
    ActionUndo = Model->undoStack()->createUndoAction(this, tr("&Undo"));
    ActionUndo->setObjectName(QStringLiteral("ActionUndo"));
    ActionUndo->setShortcuts(QKeySequence::Undo);
    ActionRedo = Model->undoStack()->createRedoAction(this, tr("&Redo"));
    ActionRedo->setObjectName(QStringLiteral("ActionRedo"));
    // Both common key combinations are named outright, so they work alike on every platform.
    ActionRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

    action(ActionCopy, "ActionCopy", tr("&Copy"), {QKeySequence::Copy},
           &TPatternForm::copySelection);
    action(ActionPaste, "ActionPaste", tr("&Paste"), {QKeySequence::Paste}, &TPatternForm::paste);
    // The sheet's keyPressEvent handles Delete as well, and both ways end in clearSelection. A key
    // taken as a shortcut does not reach keyPressEvent, so the cells are cleared once.
    action(ActionClear, "ActionClear", tr("C&lear Cells"), {QKeySequence(Qt::Key_Delete)},
           &TPatternForm::clearSelection);
    // On many keyboards plus is the shifted equals key, so Ctrl+= spares the user the Shift.
    action(ActionInsertRows, "ActionInsertRows", tr("&Insert Rows"),
           {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
           &TPatternForm::insertRows);
    action(ActionDeleteRows, "ActionDeleteRows", tr("&Delete Rows"),
           {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &TPatternForm::deleteRows);
    action(ActionDuplicateRows, "ActionDuplicateRows", tr("Duplica&te Rows"),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)}, &TPatternForm::duplicateRows);
    action(ActionFillDown, "ActionFillDown", tr("&Fill Down"), {QKeySequence(Qt::CTRL | Qt::Key_D)},
           &TPatternForm::fillDown);
    action(ActionBoltCircle, "ActionBoltCircle", tr("&Bolt Circle..."), {},
           &TPatternForm::boltCircle);
    action(ActionFromMain, "ActionFromMain", tr("From &Main Window"), {},
           &TPatternForm::fromMainWindow);
    // Disabled to begin with, like FromMainButton.
    ActionFromMain->setEnabled(false);
    action(ActionDatumShift, "ActionDatumShift", tr("&Datum at MMB..."), {},
           &TPatternForm::datumShift);
    ActionDatumShift->setToolTip(DatumShiftButton->toolTip());
    ActionCopyMoves = new QAction(tr("&Copy Moves"), this);
    ActionCopyMoves->setObjectName(QStringLiteral("ActionCopyMoves"));
    // The text is read when the command is used, so it is the moves shown at that time, the whole
    // text whatever is selected.
    connect(ActionCopyMoves, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(Moves->toPlainText()); });

    // The sheet's commands act where the sheet has the focus (a cell being edited keeps its
    // own keys), the others in the whole window.
    for (QAction *a : {ActionCopy, ActionPaste, ActionClear, ActionInsertRows, ActionDeleteRows,
                       ActionDuplicateRows, ActionFillDown}) {
        // An action in the menu bar would otherwise answer its keys in the whole window, and
        // Ctrl+C in the moves or Delete in a text field would act on the sheet. This context looks
        // at the widgets the action was added to, so adding it to Sheet is needed as well.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Sheet->addAction(a);
    }

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("PatternFileMenu"));
    file->addActions({ActionNew, ActionOpen});
    // Added at this point so that it stands directly below Open.
    RecentMenu = file->addMenu(tr("Open R&ecent"));
    RecentMenu->setObjectName(QStringLiteral("PatternRecentMenu"));
    // The callback reads RecentFiles through this when an entry is chosen, by which time the
    // member has been assigned.
    RecentFiles = new TRecentFiles(
        RecentMenu, QStringLiteral("pattern/recentFiles"),
        [this](const QString &path) {
            holvane::runReported([this, path] {
                // The order matters: if the user does not agree to leave the present sheet,
                // openFile is not called and the entry stays in the list. It is removed only when
                // opening was tried and failed.
                if (maySaveOrDiscard() && !openFile(path))
                    RecentFiles->remove(path);
            });
        },
        this);
    file->addActions({ActionSave, ActionSaveAs});
    file->addSeparator();
    file->addAction(ActionImport);
    file->addAction(ActionReport);
    file->addSeparator();
    file->addAction(ActionClose);
    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("PatternEditMenu"));
    edit->addActions({ActionUndo, ActionRedo});
    edit->addSeparator();
    edit->addActions({ActionCopy, ActionPaste, ActionClear});
    edit->addSeparator();
    edit->addActions({ActionInsertRows, ActionDeleteRows, ActionDuplicateRows, ActionFillDown});
    QMenu *pattern = menuBar()->addMenu(tr("&Pattern"));
    pattern->setObjectName(QStringLiteral("PatternPatternMenu"));
    pattern->addActions({ActionBoltCircle, ActionFromMain, ActionDatumShift});
    pattern->addSeparator();
    pattern->addAction(ActionCopyMoves);
    // This is the dock's own toggle action, so its check mark follows the dock when that is closed
    // or shown in another way.
    pattern->addAction(ActionCapability);
}
