// SPDX-License-Identifier: MIT
#include "patternwin/PatternUnit.h"

#include "datafile/SafeFile.h"
#include "pattern/CellNumber.h"
#include "patternwin/BoltCircle.h"
#include "patternwin/DatumShift.h"
#include "patternwin/FromMainWindow.h"
#include "patternwin/ImportDialog.h"
#include "patternwin/ImportGuess.h"
#include "patternwin/PatternPlot.h"
#include "patternwin/PatternReport.h"
#include "patternwin/PatternTexts.h"
#include "patternwin/SheetFile.h"
#include "patternwin/SheetView.h"
#include "report/ReportCommand.h"
#include "report/ReportDialog.h"
#include "text/FixedFormat.h"
#include "text/NumberFormat.h"
#include "widgets/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <set>

using holvane::CellEdit;
using holvane::SheetRow;
using holvane::TPatternModel;
using holvane::pattern::Column;
using Fit = holvane::pattern::FitMode;

namespace {

// Used for numbers the program itself puts into the Max shift box, from the datum dialog and from
// a file. maxShift() reads them back from that text.
QString shortest(double value)
{
    return QString::fromStdString(holvane::shortest_text(value));
}

const char *fitHint(Fit mode)
{
    // There is no default label, so a compiler that checks switches over enums can point to a mode
    // added later without a hint. The return at the end serves a value that matches no case.
    switch (mode) {
    case Fit::None:
        return "Every feature is checked where it was measured, against its own zone.";
    case Fit::Translate:
        return "The pattern may shift as one body: a composite frame's lower segment that "
               "references the primary and secondary datums, or a pattern whose datum feature "
               "at MMB lets it shift.";
    case Fit::Rotate:
        return "The pattern may shift and turn as one body: a composite frame's lower segment "
               "that references the primary datum only.";
    case Fit::Datum:
        return "The pattern may shift and turn only as far as its datum features of size let "
               "the part move on its gauge (datum shift).";
    }
    return "";
}

// Tab-separated text split into cells; a cell in quotes (as spreadsheets write a cell that
// holds a tab, a quote or a line break) loses them.
QList<QStringList> splitTabText(const QString &text)
{
    QList<QStringList> grid;
    QStringList row;
    QString cell;
    // inQuotes holds while the scan is between the quotes. quoted stays set until the cell ends,
    // so a cell is opened by a quote at most once.
    bool quoted = false, inQuotes = false;
    // The loop runs one step past the end, where a made-up line feed closes the last cell and row.
    // "1\t2\n3" thus gives the rows {1, 2} and {3} without extra code after the loop.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const QChar c = end ? QChar(u'\n') : text[i];
        if (inQuotes) {
            // A quote that is never closed ends with the text. The step then goes on below as a
            // line end, so what was read so far is kept.
            if (end) {
                inQuotes = false;
            } else if (c == u'"') {
                // Two quotes in a row stand for one, and the second is skipped. The text "a""b" in
                // outer quotes gives a"b. A single quote closes the quoted part.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
                continue;
            } else {
                cell += c;
                continue;
            }
        }
        // A quote opens a quoted cell only as its first character. In a cell such as 3/8" it is
        // kept as text.
        if (c == u'"' && cell.isEmpty() && !quoted) {
            quoted = inQuotes = true;
        } else if (c == u'\t') {
            row << cell;
            cell.clear();
            quoted = false;
        } else if (c == u'\n') {
            // Windows line ends leave a carriage return at the end of the last cell, which would
            // otherwise become part of its value.
            if (cell.endsWith(u'\r'))
                cell.chop(1);
            row << cell;
            cell.clear();
            quoted = false;
            // Text that ends in a line feed would give one more row with a single empty cell at
            // the made-up end. That row is dropped, so "a\n" is one row and an empty text gives
            // none. Blank lines in the middle are kept and take up a row.
            if (!(end && row.size() == 1 && row.first().isEmpty()))
                grid << row;
            row.clear();
        } else {
            cell += c;
        }
    }
    return grid;
}

// The reverse of splitTabText(): the cell 3/8" becomes "3/8""" and is read back unchanged. Cells
// without a tab, line feed or quote go out as they are.
QString tabCell(const QString &text)
{
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Takes its text by value because it changes it: a decimal comma counts as a point, so "12,5" is a
// number. An empty cell is not one, and so does not stop pasteText() from taking a line as column
// titles.
bool plainNumber(QString text)
{
    text.replace(u',', u'.');
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

TPatternForm::TPatternForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("PatternForm"));
    // The order of these steps matters. The sheet view needs the model, the menus need the sheet
    // and the undo stack, and applyFitSettings() needs the controls as well as the model.
    Model = new TPatternModel(this);
    buildControls();
    buildMenus();
    applyFitSettings();
    // What the controls hold now is the saved state of a new window. hasUnsavedChanges() compares
    // with it, so without these two lines an untouched window could count as changed.
    m_savedFit = fitMode();
    m_savedMaxShift = MaxShift->text();
    updateTitle();
    // Wide enough for the inputs and the verdicts side by side, where the screen allows.
    QSize size(1240, 780);
    // There may be no screen at all. boundedTo() limits width and height separately: with 1280 x
    // 720 available the bound is 1216 x 684, and both sides are cut to it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
}

// Lambdas connected with this as their context are cut off too, as disconnect() goes by the
// receiving object.
TPatternForm::~TPatternForm()
{
    // The base class's destructor deletes the children, which signal on the way (the sheet's
    // selection, the undo stack, an open editor committing): by then this is no TPatternForm,
    // so no signal may reach its handlers.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

// Makes and fills all widgets first and connects them last. The handlers read several widgets at
// once, so a signal that arrived halfway would meet pointers not yet set.
void TPatternForm::buildControls()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);

    // The helpers and the fit settings.
    BoltCircleButton = new QPushButton(QStringLiteral("Bolt Circle..."), central);
    BoltCircleButton->setObjectName(QStringLiteral("BoltCircleButton"));
    FromMainButton = new QPushButton(QStringLiteral("From Main Window"), central);
    FromMainButton->setObjectName(QStringLiteral("FromMainButton"));
    // Stays off until setMainWindowSource() is given a function to read the hole from. The menu
    // action is treated the same way.
    FromMainButton->setEnabled(false);
    FromMainButton->setToolTip(
        QStringLiteral("Adds a row with the main window's hole as it is typed there"));

    FitMode = new QComboBox(central);
    FitMode->setObjectName(QStringLiteral("FitMode"));
    // Each entry carries its mode as item data, and fitMode() and setFitMode() go by that alone.
    // The wording and the order of the entries can change without touching them.
    FitMode->addItem(QStringLiteral("None"), int(Fit::None));
    FitMode->addItem(QStringLiteral("Translate"), int(Fit::Translate));
    FitMode->addItem(QStringLiteral("Translate and rotate"), int(Fit::Rotate));
    MaxShift = new QLineEdit(central);
    MaxShift->setObjectName(QStringLiteral("MaxShift"));
    MaxShift->setPlaceholderText(QStringLiteral("no limit"));
    MaxShift->setMaximumWidth(110);
    // applyFitSettings() sets this tooltip again on every run, so a change of the wording has to
    // be made there too.
    MaxShift->setToolTip(QStringLiteral("The most the fit may move the pattern (empty: no limit)"));
    DatumShiftButton = new QPushButton(QStringLiteral("Datum at MMB..."), central);
    DatumShiftButton->setObjectName(QStringLiteral("DatumShiftButton"));
    DatumShiftButton->setToolTip(
        QStringLiteral("Works the maximum shift out from a datum feature referenced at MMB"));
    FitHint = new QLabel(central);
    FitHint->setObjectName(QStringLiteral("FitHint"));
    FitHint->setWordWrap(true);
    QPalette faint = FitHint->palette();
    faint.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
    FitHint->setPalette(faint);

    auto *bar = new QHBoxLayout;
    bar->addWidget(BoltCircleButton);
    bar->addWidget(FromMainButton);
    bar->addSpacing(16);
    auto *fitLabel = new QLabel(QStringLiteral("&Fit:"), central);
    fitLabel->setBuddy(FitMode);
    bar->addWidget(fitLabel);
    bar->addWidget(FitMode);
    auto *shiftLabel = new QLabel(QStringLiteral("Max &shift:"), central);
    shiftLabel->setBuddy(MaxShift);
    bar->addWidget(shiftLabel);
    bar->addWidget(MaxShift);
    bar->addWidget(DatumShiftButton);
    bar->addWidget(FitHint, 1);

    // The sheet and its summary.
    Sheet = new TPatternSheetView(central);
    Sheet->setObjectName(QStringLiteral("PatternSheet"));
    Sheet->setModel(Model);
    // A view does not take ownership of a column's delegate, so the delegates are given the sheet
    // as their parent.
    auto *features = new TChoiceDelegate({QStringLiteral("hole"), QStringLiteral("pin")}, Sheet);
    auto *modifiers = new TChoiceDelegate(
        {QStringLiteral("RFS"), QStringLiteral("MMC"), QStringLiteral("LMC")}, Sheet);
    Sheet->setItemDelegateForColumn(int(Column::Feature), features);
    Sheet->setItemDelegateForColumn(int(Column::Modifier), modifiers);
    Summary = new QLabel(central);
    Summary->setObjectName(QStringLiteral("PatternSummary"));
    Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
    // The plot hands back the sheet row that plot_content() stored with the feature. The text is
    // made when it is asked for, so it follows the model's present values.
    Plot->setDetailsProvider([this](int row) { return holvane::row_details(*Model, row); });
    Moves = new QPlainTextEdit(central);
    Moves->setObjectName(QStringLiteral("PatternMoves"));
    Moves->setReadOnly(true);
    // Must come after setReadOnly(), which sets these flags itself and leaves only selection by
    // mouse. The other way round, selecting with the keyboard would be lost.
    Moves->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Moves->setMinimumWidth(220);
    // The working of the current row, step by step.
    RowWorking = new QPlainTextEdit(central);
    RowWorking->setObjectName(QStringLiteral("PatternRowWorking"));
    RowWorking->setReadOnly(true);
    RowWorking->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RowWorking->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RowWorking->setPlaceholderText(QStringLiteral("The working of the current row"));
    auto *side = new QSplitter(Qt::Vertical, central);
    side->addWidget(Moves);
    side->addWidget(RowWorking);
    auto *bottom = new QSplitter(Qt::Horizontal, central);
    bottom->addWidget(Plot);
    bottom->addWidget(side);
    // The stretch factors say how space is shared when the window is resized, and setSizes() says
    // how it is shared at the start.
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
    layout->addWidget(split, 1);

    // Connecting starts only here because filling the controls already signals: the first entry
    // added to FitMode changes its current index and would have run applyFitSettings() too early.
    connect(Model, &TPatternModel::recomputed, this, &TPatternForm::updateViews);
    connect(Model->undoStack(), &QUndoStack::cleanChanged, this, &TPatternForm::updateTitle);
    // The selection model exists only once the sheet has its model. Another setModel() call would
    // bring a new selection model, and this connection would have to be made again.
    connect(Sheet->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TPatternForm::currentRowChanged);
    connect(Sheet, &TPatternSheetView::clearRequested, this,
            [this] { holvane::runReported([this] { clearSelection(); }); });
    connect(Sheet, &TPatternSheetView::rowWanted, this, [this] {
        // A new row is added only when the last one is in use, so asking again and again does not
        // pile up blank rows.
        const int last = Model->sheetRowCount() - 1;
        if (!Model->isBlank(last))
            Model->insertSheetRows(last + 1, {SheetRow{}}, QStringLiteral("Add Row"));
    });
    // Keeps the column the user was in. With no current cell column() is -1, which max() turns
    // into the first column. The change of the current cell then reaches the plot through
    // currentRowChanged().
    connect(Plot, &TPatternPlot::rowClicked, this, [this](int row) {
        const int column = std::max(0, Sheet->currentIndex().column());
        Sheet->setCurrentIndex(Model->index(row, column));
        Sheet->scrollTo(Model->index(row, column));
    });
    connect(FitMode, &QComboBox::currentIndexChanged, this, &TPatternForm::applyFitSettings);
    connect(MaxShift, &QLineEdit::textChanged, this, &TPatternForm::applyFitSettings);
    // The shift goes into the box and not straight to the model. The box's textChanged signal then
    // runs applyFitSettings(), just as if the number had been typed. A dialog accepted without a
    // value leaves the box alone.
    connect(DatumShiftButton, &QPushButton::clicked, this, [this] {
        TDatumShiftDialog dialog(this);
        // Rounded to 1e-10, so that 12.01 - 11.99 reads 0.01.
        if (dialog.exec() == QDialog::Accepted && dialog.shift())
            MaxShift->setText(shortest(std::round(*dialog.shift() * 1e10) / 1e10));
    });
    connect(BoltCircleButton, &QPushButton::clicked, this,
            [this] { holvane::runReported([this] { boltCircle(); }); });
    connect(FromMainButton, &QPushButton::clicked, this,
            [this] { holvane::runReported([this] { fromMainWindow(); }); });

    sizeColumns();
    // Runs currentRowChanged(), which writes to the plot and the text panes, so it has to stay
    // behind the making of all widgets and connections.
    Sheet->setCurrentIndex(Model->index(0, 0));
}

// Sets each column to the wider of a sample text and its title, plus padding. This overrides
// widths the user has dragged, so it is called when the window is built, when the fit goes on or
// off and when a file is opened, not after each edit.
void TPatternForm::sizeColumns()
{
    // As narrow as a title or a typical number allows, so that the verdicts fit beside the
    // inputs on a common screen.
    const QFontMetrics cells = Sheet->fontMetrics();
    const QFontMetrics titles = Sheet->horizontalHeader()->fontMetrics();
    const int padding = cells.averageCharWidth() * 2;
    // The count includes the result columns. They differ with and without a fit, which is why
    // applyFitSettings() calls this again.
    for (int c = 0; c < Model->columnCount(); ++c) {
        // The sample for a plain number column. The branches below replace it for names, choices
        // and results, and a column that matches none of them keeps it.
        QString sample = QStringLiteral("-000.0000");
        if (c == int(Column::Pattern) || c == int(Column::Id))
            sample = QStringLiteral("W0000");
        else if (c == int(Column::Feature) || c == int(Column::Modifier))
            sample = QStringLiteral("hole");
        else if (const auto field = Model->resultField(c))
            sample = *field == holvane::ResultField::Used || *field == holvane::ResultField::FitUsed
                         ? QStringLiteral("100.0")
                     : *field == holvane::ResultField::Verdict ||
                             *field == holvane::ResultField::FitVerdict
                         ? QStringLiteral("ERROR")
                         : QStringLiteral("-0.0000");
        Sheet->setColumnWidth(c, std::max(cells.horizontalAdvance(sample),
                                          titles.horizontalAdvance(Model->columnTitle(c))) +
                                     padding);
    }
}

void TPatternForm::buildMenus()
{
    // Makes an action, stores it in the member passed by reference and runs the given method when
    // it is triggered. The method may return a value, as save() does, and it is dropped here. Each
    // command made this way goes through runReported().
    const auto action = [this](QAction *&out, const char *name, const QString &text,
                               const QList<QKeySequence> &keys, auto slot) {
        out = new QAction(text, this);
        out->setObjectName(QLatin1StringView(name));
        out->setShortcuts(keys);
        connect(out, &QAction::triggered, this,
                [this, slot] { holvane::runReported([this, slot] { (this->*slot)(); }); });
    };
    action(ActionOpen, "ActionOpen", QStringLiteral("&Open..."), {QKeySequence::Open},
           &TPatternForm::open);
    action(ActionSave, "ActionSave", QStringLiteral("&Save"), {QKeySequence::Save},
           &TPatternForm::save);
    action(ActionSaveAs, "ActionSaveAs", QStringLiteral("Save &As..."),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, &TPatternForm::saveAs);
    action(ActionImport, "ActionImport", QStringLiteral("&Import..."), {},
           &TPatternForm::importRows);
    action(ActionReport, "ActionReport", QStringLiteral("&Report..."),
           {QKeySequence(Qt::CTRL | Qt::Key_R)}, &TPatternForm::report);
    ActionClose = new QAction(QStringLiteral("&Close"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(ActionClose, &QAction::triggered, this, &QWidget::close);

    // The undo stack keeps the text and the enabled state of these two actions up to date by
    // itself, so no other code here has to.
    ActionUndo = Model->undoStack()->createUndoAction(this, QStringLiteral("&Undo"));
    ActionUndo->setObjectName(QStringLiteral("ActionUndo"));
    ActionUndo->setShortcuts(QKeySequence::Undo);
    ActionRedo = Model->undoStack()->createRedoAction(this, QStringLiteral("&Redo"));
    ActionRedo->setObjectName(QStringLiteral("ActionRedo"));
    ActionRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

    action(ActionCopy, "ActionCopy", QStringLiteral("&Copy"), {QKeySequence::Copy},
           &TPatternForm::copySelection);
    action(ActionPaste, "ActionPaste", QStringLiteral("&Paste"), {QKeySequence::Paste},
           &TPatternForm::paste);
    action(ActionClear, "ActionClear", QStringLiteral("C&lear Cells"),
           {QKeySequence(Qt::Key_Delete)}, &TPatternForm::clearSelection);
    // Where plus is typed as Shift and the equals key, Ctrl with the equals key gives the same
    // command without Shift.
    action(ActionInsertRows, "ActionInsertRows", QStringLiteral("&Insert Rows"),
           {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
           &TPatternForm::insertRows);
    action(ActionDeleteRows, "ActionDeleteRows", QStringLiteral("&Delete Rows"),
           {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &TPatternForm::deleteRows);
    action(ActionDuplicateRows, "ActionDuplicateRows", QStringLiteral("D&uplicate Rows"),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)}, &TPatternForm::duplicateRows);
    action(ActionFillDown, "ActionFillDown", QStringLiteral("&Fill Down"),
           {QKeySequence(Qt::CTRL | Qt::Key_D)}, &TPatternForm::fillDown);
    action(ActionBoltCircle, "ActionBoltCircle", QStringLiteral("&Bolt Circle..."), {},
           &TPatternForm::boltCircle);
    action(ActionFromMain, "ActionFromMain", QStringLiteral("From &Main Window"), {},
           &TPatternForm::fromMainWindow);
    // Switched on together with the button in setMainWindowSource().
    ActionFromMain->setEnabled(false);
    ActionCopyMoves = new QAction(QStringLiteral("Copy &Moves"), this);
    ActionCopyMoves->setObjectName(QStringLiteral("ActionCopyMoves"));
    // Copies the pane as it stands, so the clipboard gets the moves of the pattern shown at that
    // moment.
    connect(ActionCopyMoves, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(Moves->toPlainText()); });

    // The sheet's commands act where the sheet has the focus (a cell being edited keeps its
    // own keys), the others in the whole window.
    for (QAction *a : {ActionCopy, ActionPaste, ActionClear, ActionInsertRows, ActionDeleteRows,
                       ActionDuplicateRows, ActionFillDown}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // With this context a shortcut works only while the focus is within a widget that carries
        // the action. The menu entry alone would not make the keys work in the sheet.
        Sheet->addAction(a);
    }

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("PatternFileMenu"));
    file->addActions({ActionOpen, ActionSave, ActionSaveAs});
    file->addSeparator();
    file->addAction(ActionImport);
    file->addAction(ActionReport);
    file->addSeparator();
    file->addAction(ActionClose);
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("PatternEditMenu"));
    edit->addActions({ActionUndo, ActionRedo});
    edit->addSeparator();
    edit->addActions({ActionCopy, ActionPaste, ActionClear});
    edit->addSeparator();
    edit->addActions({ActionInsertRows, ActionDeleteRows, ActionDuplicateRows, ActionFillDown});
    QMenu *pattern = menuBar()->addMenu(QStringLiteral("&Pattern"));
    pattern->setObjectName(QStringLiteral("PatternPatternMenu"));
    pattern->addActions({ActionBoltCircle, ActionFromMain});
    pattern->addSeparator();
    pattern->addAction(ActionCopyMoves);
}

// An empty function is allowed and switches the button and the action off again. The function is
// kept and called at each use, so a row gets what the main window holds at that moment.
void TPatternForm::setMainWindowSource(std::function<holvane::CalculateInputs()> source)
{
    m_mainInputs = std::move(source);
    FromMainButton->setEnabled(bool(m_mainInputs));
    ActionFromMain->setEnabled(bool(m_mainInputs));
}

// ---- The fit settings ----

Fit TPatternForm::fitMode() const
{
    return static_cast<Fit>(FitMode->currentData().toInt());
}

// Changing the index signals and so runs applyFitSettings(). openFile() blocks that signal,
// because it sets the mode and the limit as a pair.
void TPatternForm::setFitMode(Fit mode)
{
    FitMode->setCurrentIndex(FitMode->findData(int(mode)));
}

// No value means no limit, and that is also the answer for text that is not a number and for a
// negative one. Zero is a real limit and does not mean the same as an empty box. maxShiftValid()
// tells the empty box from wrong input.
std::optional<double> TPatternForm::maxShift() const
{
    const holvane::pattern::CellNumber n =
        holvane::pattern::read_number(MaxShift->text().toStdString(), true);
    if (!n.ok() || n.value < 0)
        return std::nullopt;
    return n.value;
}

bool TPatternForm::maxShiftValid() const
{
    // Blanks alone count as empty and are valid. "-1" is not empty and gives no value from
    // maxShift(), so it is invalid and the box is coloured.
    return MaxShift->text().trimmed().isEmpty() || maxShift().has_value();
}

// Takes the fit settings from the controls to the model. It runs on every change of the mode and
// on every key typed in the Max shift box, so it has to cope with half-typed numbers.
void TPatternForm::applyFitSettings()
{
    const bool valid = maxShiftValid();
    QPalette palette = MaxShift->palette();
    palette.setColor(QPalette::Text, valid ? QApplication::palette().color(QPalette::Text)
                                           : QColor::fromRgb(holvane::FailColourRgb));
    MaxShift->setPalette(palette);
    MaxShift->setToolTip(valid ? QStringLiteral("The most the fit may move the pattern (empty: "
                                                "no limit)")
                               : QStringLiteral("Not a number not below 0: the fit has no "
                                                "limit until it is one"));
    FitHint->setText(QString::fromLatin1(fitHint(fitMode())));
    // Has to be read before setFit(), which overwrites the model's mode. Afterwards there would be
    // nothing left to compare with.
    const bool hadFit = Model->fitMode() != Fit::None;
    Model->setFit(fitMode(), maxShift());
    // True only when the fit goes on or off, since that changes the set of columns. Going from
    // Translate to Rotate leaves the widths and the scroll position alone.
    if (hadFit != (fitMode() != Fit::None)) {
        sizeColumns();
        // The fitted results come in at the right end of a wide sheet: bring them into view.
        if (!hadFit)
            Sheet->scrollTo(Model->index(std::max(0, Sheet->currentIndex().row()),
                                         Model->columnOf(holvane::ResultField::FitVerdict)));
    }
    // The mode and the limit are not on the undo stack, so cleanChanged does not report them. The
    // mark for unsaved changes has to be renewed here.
    updateTitle();
}

// ---- What the window shows ----

void TPatternForm::updateTitle()
{
    const QString name =
        m_path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_path).fileName();
    // Qt shows its mark for a changed document at "[*]" and hides it otherwise.
    // setWindowModified() needs that placeholder in the title.
    setWindowTitle(QStringLiteral("%1[*] - Holvane Pattern").arg(name));
    setWindowModified(hasUnsavedChanges());
}

// Runs for each change of the current cell, also within one row. The full update is made only when
// the row belongs to another pattern than the one shown. On a blank row the pattern stays and only
// the working is renewed.
void TPatternForm::currentRowChanged()
{
    const int row = Sheet->currentIndex().row();
    Plot->setSelectedRow(row);
    const int pattern = Model->patternOf(row);
    if (pattern >= 0 && pattern != m_shownPattern)
        updateViews();
    else
        updateRowWorking();
}

void TPatternForm::updateRowWorking()
{
    const int row = Sheet->currentIndex().row();
    QStringList lines;
    // A row without a result leaves the list empty. The pane is then cleared, and its placeholder
    // text shows.
    if (row >= 0 && Model->result(row)) {
        lines << QStringLiteral("%1 (row %2)").arg(Model->rowId(row)).arg(row + 1);
        lines << Model->workingLines(row);
        if (const QString &note = Model->sheetRow(row).note; !note.isEmpty())
            lines << note;
    }
    const QString text = lines.join(u'\n');
    // Setting the text again would drop the user's selection and scroll position, so equal text is
    // left alone. updateViews() does the same for the moves.
    if (RowWorking->toPlainText() != text)
        RowWorking->setPlainText(text);
}

// Brings the summary, the moves, the plot, the title and the row's working in line with the model.
// It follows each recomputation, and currentRowChanged() calls it when another pattern comes into
// view.
void TPatternForm::updateViews()
{
    const int row = Sheet->currentIndex().row();
    int pattern = Model->patternOf(row);
    const int count = int(Model->patterns().size());
    // With pattern 2 shown and only two patterns left, index 2 is out of range and the first one
    // is taken. With none left the result is -1, which the text and plot functions accept.
    if (pattern < 0) // a blank row: the pattern shown before, if it is still there
        pattern = m_shownPattern >= 0 && m_shownPattern < count ? m_shownPattern
                  : count > 0                                   ? 0
                                                                : -1;
    // currentRowChanged() compares with this value to decide whether a full update is needed, so
    // it must be set on every path.
    m_shownPattern = pattern;

    Summary->setText(holvane::summary_text(*Model, pattern));
    // With a fit, the fitted verdict decides the colour, so a pattern that fails as measured but
    // passes after the fit is not marked as failed.
    const bool pass =
        pattern >= 0 && (Model->patterns()[std::size_t(pattern)].summary.fitted
                             ? Model->patterns()[std::size_t(pattern)].summary.fitVerdict ==
                                   holvane::pattern::Verdict::Pass
                             : Model->patterns()[std::size_t(pattern)].summary.verdict ==
                                   holvane::pattern::Verdict::Pass);
    QPalette palette = Summary->palette();
    // An empty sheet counts neither as passed nor as failed and keeps the normal text colour.
    palette.setColor(QPalette::WindowText, pattern < 0 || pass
                                               ? QApplication::palette().color(QPalette::WindowText)
                                               : QColor::fromRgb(holvane::FailColourRgb));
    Summary->setPalette(palette);

    const QString moves = holvane::moves_text(*Model, pattern);
    if (Moves->toPlainText() != moves)
        Moves->setPlainText(moves);
    Plot->setContent(holvane::plot_content(*Model, pattern));
    // The row is a row of the sheet, like PlotFeature::row, and not a position in the pattern's
    // own list.
    Plot->setSelectedRow(row);
    updateTitle();
    updateRowWorking();
}

// ---- Files ----

bool TPatternForm::hasUnsavedChanges() const
{
    // The undo stack covers only changes made through it. The fit settings and the file's comment
    // lines are compared with copies from the last load or save. The limit is compared as text, so
    // "0.5" changed to "0.50" counts as a change.
    return !Model->undoStack()->isClean() || fitMode() != m_savedFit ||
           MaxShift->text() != m_savedMaxShift || m_comments != m_savedComments;
}

// Returns true when the caller may go on and replace or drop the sheet: nothing was changed, the
// save worked, or the user gave the changes up.
bool TPatternForm::maySaveOrDiscard()
{
    if (!hasUnsavedChanges())
        return true;
    // The question is about this window's rows: show them.
    show();
    raise();
    activateWindow();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Holvane Pattern"),
                    QStringLiteral("The pattern sheet has changes that are not saved."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("UnsavedChangesBox"));
    box.setInformativeText(QStringLiteral("Save them first?"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        // save() returns false when the file dialog is cancelled or the writing fails. The caller
        // then stops, and the changes are not lost.
        return save();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

// Goes from the best choice to the last resort: the folder of the open file, then the home folder
// if it really is a folder, then the current folder.
QString TPatternForm::dialogFolder() const
{
    if (!m_path.isEmpty())
        return QFileInfo(m_path).absolutePath();
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QDir::currentPath();
}

// Replaces the sheet without asking about unsaved changes. open() asks through maySaveOrDiscard()
// before it gets here, and another caller has to do the same.
bool TPatternForm::openFile(const QString &path)
{
    // The whole file is read before the sheet changes, so a failure leaves it as it was.
    const holvane::SheetReadResult read = holvane::read_sheet_file(path);
    if (!read.ok()) {
        holvane::reportError(read.error);
        return false;
    }
    const holvane::SheetFileContent &content = read.content;
    // The window's state changes only from here on, after the last return that reports a failure.
    m_path = path;
    m_comments = content.comments;
    m_savedComments = m_comments;
    // Report fields the file keeps are offered by the next report.
    if (fileHasReportFields())
        holvane::remembered_report_fields() = holvane::from_comment_lines(m_comments);
    // Kept for saveTo(), so that a file is written with the delimiter it was read with.
    m_delimiter = content.delimiter;
    Model->setSheet(content.extraNames, content.rows);
    {
        // The settings the file was saved with; a file without them keeps the window's.
        const QSignalBlocker quietFit(FitMode);
        // Without the blockers each control would run applyFitSettings() on its own, the first
        // time with the new mode and the old limit. One call after both are set takes their place.
        const QSignalBlocker quietShift(MaxShift);
        if (content.fit) {
            setFitMode(*content.fit);
            // A file that names a fit but no limit clears the box, so the limit of the sheet
            // before does not live on.
            MaxShift->setText(content.maxShift ? shortest(*content.maxShift) : QString());
        }
    }
    // The controls now hold what counts as saved. This comes before applyFitSettings(), which
    // renews the title and would otherwise compare with the old values.
    m_savedFit = fitMode();
    m_savedMaxShift = MaxShift->text();
    applyFitSettings();
    sizeColumns();
    Sheet->setCurrentIndex(Model->index(0, 0));
    // Called outright because currentRowChanged() may not be enough: when the old and the new
    // sheet both show pattern 0, it would renew only the row's working.
    updateViews();
    // This is a notice and not a failure. The sheet is loaded at this point, so the method still
    // returns true.
    if (content.cellsCleaned > 0)
        holvane::reportError(
            QStringLiteral("File %1 held control characters in %2 cells. A cell keeps what an "
                           "input box keeps: the text before a line break or tab, without "
                           "other control characters; a save writes the cells as shown.")
                .arg(QDir::toNativeSeparators(path))
                .arg(content.cellsCleaned));
    return true;
}

bool TPatternForm::saveTo(const QString &path)
{
    holvane::SheetSaveSettings settings;
    settings.comments = m_comments;
    settings.delimiter = m_delimiter;
    settings.fit = fitMode();
    settings.maxShift = maxShift();
    // An empty text means success. Everything below is done only then, so after a failed Save As
    // the window keeps its old path and its mark for unsaved changes.
    const QString error = holvane::write_sheet_file(path, *Model, settings);
    if (!error.isEmpty()) {
        holvane::reportError(error);
        return false;
    }
    m_path = path;
    m_savedFit = fitMode();
    m_savedMaxShift = MaxShift->text();
    m_savedComments = m_comments;
    // The saved copies are set before this, because setClean() can run updateTitle() through
    // cleanChanged. If the stack was clean already and only the fit or the comments had changed,
    // no signal comes, hence the direct call after it.
    Model->undoStack()->setClean();
    updateTitle();
    return true;
}

void TPatternForm::open()
{
    // Asked before the file dialog appears, so nobody picks a file only to be stopped afterwards.
    if (!maySaveOrDiscard())
        return;
    QFileDialog dialog(this, QStringLiteral("Open Pattern"), dialogFolder());
    dialog.setObjectName(QStringLiteral("PatternOpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    openFile(dialog.selectedFiles().constFirst());
}

bool TPatternForm::save()
{
    // A sheet without a path has not been opened from or saved to a file yet and needs a name
    // first. The result is passed on because maySaveOrDiscard() relies on it.
    return m_path.isEmpty() ? saveAs() : saveTo(m_path);
}

bool TPatternForm::saveAs()
{
    QFileDialog dialog(this, QStringLiteral("Save Pattern"), dialogFolder());
    dialog.setObjectName(QStringLiteral("PatternSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "plate" is saved as "plate.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    if (!m_path.isEmpty())
        dialog.selectFile(QFileInfo(m_path).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    return saveTo(dialog.selectedFiles().constFirst());
}

// Unlike open(), this does not ask about unsaved changes: the imported rows are added to the
// sheet, and addRows() makes that a single undo step.
void TPatternForm::importRows()
{
    QFileDialog dialog(this, QStringLiteral("Import Features"), dialogFolder());
    dialog.setObjectName(QStringLiteral("PatternImportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("CSV and text files (*.csv *.txt *.tsv)"),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    importFile(dialog.selectedFiles().constFirst());
}

// Problems with reading, with the content and with an empty table are gathered in one text and
// reported in one place. Returns true only when rows were really added.
bool TPatternForm::importFile(const QString &path)
{
    const holvane::FileReadResult file = holvane::readRegularFile(path);
    QString error;
    holvane::ImportTable table;
    if (file.status == holvane::FileReadResult::Status::Read) {
        table = holvane::read_import_table(file.bytes);
        error = table.error;
        if (error.isEmpty() && table.records.isEmpty())
            error = QStringLiteral("the file holds no rows");
    } else {
        // A missing file gets its own wording, and for other failures the reader's message is
        // passed on.
        error = file.status == holvane::FileReadResult::Status::Missing
                    ? QStringLiteral("there is no such file")
                    : file.error;
    }
    if (!error.isEmpty()) {
        holvane::reportError(QStringLiteral("Cannot import file %1:\n%2.")
                                 .arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    // Only the fixed input columns are offered as targets, not the extra columns a sheet may have.
    QStringList titles;
    for (int c = 0; c < TPatternModel::FixedInputColumns; ++c)
        titles << Model->columnTitle(c);
    // The table is moved into the dialog and must not be used after this line.
    TImportDialog dialog(path, std::move(table), titles, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<SheetRow> rows = dialog.rows(Model->inputColumnCount());
    if (rows.isEmpty())
        return false;
    addRows(rows, QStringLiteral("Import"));
    return true;
}

// ---- Editing ----

QList<int> TPatternForm::selectedRows() const
{
    // The set removes duplicates and sorts: cells picked in rows 5, 2 and 5 give {2, 5}. Callers
    // rely on the order, as they take first() and last() for the top and bottom rows.
    std::set<int> rows;
    for (const QModelIndex &index : Sheet->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    if (rows.empty() && Sheet->currentIndex().isValid())
        rows.insert(Sheet->currentIndex().row());
    return QList<int>(rows.begin(), rows.end());
}

void TPatternForm::copySelection()
{
    QModelIndexList indexes = Sheet->selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && Sheet->currentIndex().isValid())
        indexes << Sheet->currentIndex();
    if (indexes.isEmpty())
        return;
    // The extremes are set so that the first cell replaces all four. The result is the smallest
    // rectangle around the selection, which may have gaps.
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    std::set<std::pair<int, int>> chosen;
    for (const QModelIndex &index : std::as_const(indexes)) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
        chosen.emplace(index.row(), index.column());
    }
    QString text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            // The tab is written before the test for gaps, so a cell that is not selected still
            // takes up its column. With only the corners of a 2 x 2 block chosen, the lines are
            // "a", tab, and tab, "d".
            if (c > left)
                text += u'\t';
            if (!chosen.count({r, c}))
                continue;
            // Input cells as typed, results as shown.
            const int role = Model->isInputColumn(c) ? Qt::EditRole : Qt::DisplayRole;
            text += tabCell(Model->data(Model->index(r, c), role).toString());
        }
        // The last line ends in a line feed too. splitTabText() drops the empty row this would
        // make, so copying and pasting keeps the number of rows.
        text += u'\n';
    }
    QGuiApplication::clipboard()->setText(text);
}

void TPatternForm::paste()
{
    pasteText(QGuiApplication::clipboard()->text());
}

// Places the text in one of three ways: by column name when the first line holds titles, as one
// value into all selected input cells, or as a block from the current cell on. The first way that
// fits is taken.
void TPatternForm::pasteText(const QString &text)
{
    const QList<QStringList> grid = splitTabText(text);
    if (grid.isEmpty())
        return;
    const QModelIndex current = Sheet->currentIndex();
    const int startRow = current.isValid() ? current.row() : 0;
    const int startColumn = current.isValid() ? current.column() : 0;
    QList<CellEdit> edits;

    // A first line that names columns (and holds no number) places the block by name.
    QList<int> named;
    bool header = true;
    int found = 0;
    // named gets one entry for each cell of the first line, the sheet's column or -1, so its
    // positions match those in the lines below. A single number in the line makes it data, even if
    // other cells are column names.
    for (const QString &cell : grid.first()) {
        const int column = Model->inputColumnNamed(cell.trimmed());
        named << column;
        found += column >= 0;
        if (plainNumber(cell))
            header = false;
    }
    // Guessing is tried only when not one cell is the exact name of an input column.
    if (header && found == 0) {
        // Names a CMM report would use: "Nominal X", "Meas X", "Tol".
        const auto guess = holvane::guess_import_columns(grid.first(), grid.mid(1));
        named = QList<int>(grid.first().size(), -1);
        for (int c = 0; c < holvane::ImportColumns; ++c) {
            if (guess[std::size_t(c)] >= 0) {
                // The guess goes from the sheet's column to the position in the line, and named
                // needs the reverse: guess[3] = 0 becomes named[0] = 3.
                named[guess[std::size_t(c)]] = c;
                ++found;
            }
        }
        // A guess is weaker than an exact name, so two columns have to be recognised before the
        // line is taken as titles. One exact name is enough.
        header = found >= 2;
    }
    header = header && found > 0;

    if (header) {
        for (int r = 1; r < grid.size(); ++r)
            for (int i = 0; i < grid[r].size() && i < named.size(); ++i)
                if (named[i] >= 0)
                    edits.append({startRow + r - 1, named[i], grid[r][i]});
    } else if (grid.size() == 1 && grid.first().size() == 1 &&
               Sheet->selectionModel()->selectedIndexes().size() > 1) {
        // One value into a selection of cells: every selected input cell takes it.
        for (const QModelIndex &index : Sheet->selectionModel()->selectedIndexes())
            if (Model->isInputColumn(index.column()))
                edits.append({index.row(), index.column(), grid.first().first()});
    } else {
        // Cells that would fall on a column that is not an input are left out without moving the
        // rest, so the following cells keep their columns.
        for (int r = 0; r < grid.size(); ++r)
            for (int i = 0; i < grid[r].size(); ++i)
                if (Model->isInputColumn(startColumn + i))
                    edits.append({startRow + r, startColumn + i, grid[r][i]});
    }
    Model->editCells(edits, QStringLiteral("Paste"));
}

// Empties the selected cells and keeps the rows, which deleteRows() would remove. Result cells in
// the selection are passed over, since they are not input.
void TPatternForm::clearSelection()
{
    QList<CellEdit> edits;
    QModelIndexList indexes = Sheet->selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && Sheet->currentIndex().isValid())
        indexes << Sheet->currentIndex();
    for (const QModelIndex &index : std::as_const(indexes))
        if (Model->isInputColumn(index.column()))
            edits.append({index.row(), index.column(), QString()});
    Model->editCells(edits, QStringLiteral("Clear"));
}

void TPatternForm::insertRows()
{
    const QList<int> rows = selectedRows();
    // The new rows go above the first selected one, as many as are selected: with rows 3 and 7
    // selected, two blank rows are put in at 3. With no row to go by, one is added at the end.
    const int at = rows.isEmpty() ? Model->sheetRowCount() : rows.first();
    Model->insertSheetRows(at, QList<SheetRow>(std::max<qsizetype>(1, rows.size())),
                           QStringLiteral("Insert Rows"));
    Sheet->setCurrentIndex(Model->index(at, std::max(0, Sheet->currentIndex().column())));
}

void TPatternForm::deleteRows()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // Read before the rows go, because the removal can move the current cell or leave none.
    const int column = std::max(0, Sheet->currentIndex().column());
    Model->removeSheetRows(rows, QStringLiteral("Delete Rows"));
    // The cursor goes to the row that moved up into the gap. If the end was deleted, it goes to
    // the new last row: deleting from row 8 with 8 rows left gives row 7.
    const int row = std::min(rows.first(), Model->sheetRowCount() - 1);
    Sheet->setCurrentIndex(Model->index(row, column));
}

void TPatternForm::duplicateRows()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QList<SheetRow> copies;
    for (const int row : rows)
        copies << Model->sheetRow(row);
    // The copies go in as one block after the last selected row, in sheet order: rows 2 and 5 are
    // copied to 6 and 7, and nothing is put between them.
    Model->insertSheetRows(rows.last() + 1, copies, QStringLiteral("Duplicate Rows"));
    Sheet->setCurrentIndex(
        Model->index(rows.last() + 1, std::max(0, Sheet->currentIndex().column())));
}

void TPatternForm::fillDown()
{
    // Per column: the selected cells below the top one take its text; with one cell
    // selected, every row below it down to the last row that is not blank.
    std::map<int, std::set<int>> columns;
    // Grouped by column, with sorted rows, so each column has its own top cell as the source and
    // columns with different selections do not affect each other.
    for (const QModelIndex &index : Sheet->selectionModel()->selectedIndexes())
        columns[index.column()].insert(index.row());
    const QModelIndex current = Sheet->currentIndex();
    if (columns.empty() && current.isValid())
        columns[current.column()].insert(current.row());
    int lastUsed = -1;
    // Searches from the bottom and stops at the first row in use. On a sheet of blank rows
    // lastUsed stays -1, and a single cell fills nothing.
    for (int r = Model->sheetRowCount() - 1; r >= 0 && lastUsed < 0; --r)
        if (!Model->isBlank(r))
            lastUsed = r;
    QList<CellEdit> edits;
    for (const auto &[column, rows] : columns) {
        if (!Model->isInputColumn(column))
            continue;
        const int top = *rows.begin();
        const QString text = Model->cellText(top, column);
        // The count is per column, so one row selected across several columns fills each of them
        // down. With rows 2, 4 and 6 selected, rows 4 and 6 take the text of row 2, and 3 and 5
        // stay as they are.
        if (rows.size() > 1) {
            for (const int r : rows)
                if (r != top)
                    edits.append({r, column, text});
        } else {
            for (int r = top + 1; r <= lastUsed; ++r)
                edits.append({r, column, text});
        }
    }
    Model->editCells(edits, QStringLiteral("Fill Down"));
}

// New rows go after the last row that is not blank; blank rows after them are dropped, so
// that the helpers fill the empty sheet a new window starts with.
void TPatternForm::addRows(const QList<SheetRow> &rows, const QString &what)
{
    if (rows.isEmpty())
        return;
    // Walks up over the blank rows at the end. With 10 rows and the last entry in row 2 the
    // position is 3, and on a sheet of blank rows it is 0.
    int position = Model->sheetRowCount();
    while (position > 0 && Model->isBlank(position - 1))
        --position;
    QUndoStack *undo = Model->undoStack();
    // The macro joins the insertion and the removal into one undo step under this name.
    // beginMacro() and endMacro() have to be paired.
    undo->beginMacro(what);
    Model->insertSheetRows(position, rows, what);
    QList<int> trailing;
    // After the insertion, the rows from here to the end are the blank ones counted above. With
    // position 3, four new rows and 14 rows now, these are rows 7 to 13.
    for (int r = position + int(rows.size()); r < Model->sheetRowCount(); ++r)
        trailing << r;
    Model->removeSheetRows(trailing, what);
    undo->endMacro();
    Sheet->setCurrentIndex(Model->index(position, 0));
    Sheet->scrollTo(Model->index(position, 0));
}

void TPatternForm::boltCircle()
{
    TBoltCircleDialog dialog(this);
    // An accepted dialog must also hold a valid circle before it is read.
    if (dialog.exec() != QDialog::Accepted || !dialog.valid())
        return;
    addBoltCircle(dialog.circle());
}

void TPatternForm::addBoltCircle(const holvane::BoltCircle &circle)
{
    // IDs go on from the rows the pattern has already.
    int existing = 0;
    // The pattern is looked up by its key. A name the sheet does not have yet leaves the count at
    // 0, so numbering starts at 1; with 4 rows there it goes on at 5.
    for (const TPatternModel::Pattern &p : Model->patterns())
        if (p.key == circle.pattern)
            existing = int(p.rows.size());
    addRows(holvane::bolt_circle_rows(circle, Model->inputColumnCount(), existing + 1),
            QStringLiteral("Bolt Circle"));
}

void TPatternForm::fromMainWindow()
{
    // The button and the action are off without a source, but the method can also be called
    // directly, and calling an empty std::function throws.
    if (!m_mainInputs)
        return;
    addRows({holvane::row_from_main_window(m_mainInputs(), Model->inputColumnCount())},
            QStringLiteral("From Main Window"));
}

// ---- The report ----

void TPatternForm::report()
{
    // Hands over three steps as functions: making the report from the chosen fields, preparing the
    // dialog, and taking over its choices.
    holvane::run_report_command(
        *this, dialogFolder(),
        [this](const holvane::ReportFields &fields) {
            // The drawing function shares ownership of the report, because it can run after this
            // lambda has returned, when a local object would be gone.
            auto report = std::make_shared<const holvane::PatternReport>(
                holvane::pattern_report(*Model, fields, m_path));
            return holvane::ReportJob{holvane::pattern_report_document(*report),
                                      [report](holvane::ReportCanvas &canvas) {
                                          holvane::draw_pattern_report(canvas, *report);
                                      }};
        },
        [this](TReportDialog &dialog) { dialog.offerFieldsInFile(fileHasReportFields()); },
        [this](const TReportDialog &dialog) {
            const holvane::ReportFields fields = dialog.fields();
            // The pointer refers to a local value and is used only during the call. A null pointer
            // takes the report fields out of the file's comments.
            setFileReportFields(dialog.fieldsInFile() ? &fields : nullptr);
        });
}

bool TPatternForm::fileHasReportFields() const
{
    return std::any_of(m_comments.begin(), m_comments.end(),
                       [](const QString &line) { return holvane::is_field_comment_line(line); });
}

// Changes only the comment lines kept in memory, and the next save writes them. Until then the
// window counts as changed.
void TPatternForm::setFileReportFields(const holvane::ReportFields *fields)
{
    // The new field lines come first, and the file's other comments follow in their old order. Old
    // field lines are left out, so repeated reports do not pile them up.
    QStringList comments = fields ? holvane::to_comment_lines(*fields) : QStringList();
    for (const QString &line : std::as_const(m_comments))
        if (!holvane::is_field_comment_line(line))
            comments << line;
    m_comments = comments;
    // Comments are not on the undo stack, so no signal renews the title after this change.
    updateTitle();
}
