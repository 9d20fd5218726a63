// SPDX-License-Identifier: MIT
#include "patternwin/PatternModel.h"

#include "capability/Capability.h"
#include "compute/BoxText.h"
#include "pattern/CellNumber.h"
#include "pattern/PatternTable.h"
#include "pattern/Pipeline.h"
#include "pattern/RowWorking.h"
#include "pattern/SheetEvaluation.h"
#include "pattern/Words.h"
#include "patternwin/SheetUndoSteps.h"
#include "sheet/ShownText.h"
#include "text/NumberFormat.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <numbers>
#include <string>
#include <utility>

namespace holvane {

using pattern::Column;
using pattern::Verdict;

namespace {

// A pattern, serial or id cell as the key the pattern library groups rows by.
QString keyOf(const QString &cell)
{
    // Both lengths are in UTF-8 bytes. Equal lengths mean that key_text took nothing away, so the
    // cell itself is returned and shares its data. Otherwise the key is decoded while text, which
    // is declared here, is still alive.
    const std::string text = cell.toStdString();
    const std::string_view key = capability::key_text(text);
    return key.size() == text.size() ? cell : QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// A cell keeps what an input box of the main window keeps of a text (compute/BoxText.h): no
// control character ever reaches a cell, a file or the screen.
void keepAsBoxesDo(QString &text)
{
    // The test comes first so that a text without control characters, the usual case, is not
    // rebuilt and keeps sharing its data with the caller's copy.
    if (has_control_character(text))
        text = clean_box_text(text);
}

// The texts shown, translated where they are shown (tr()).
constexpr std::array<const char *, TPatternModel::FixedInputColumns> InputTitles = {
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Pattern"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "ID"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Feature"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Modifier"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Tolerance"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Size max"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Size min"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Size"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "X"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Y"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Measured X"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Measured Y"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Fit tolerance"),
};

// In the order of InputTitles: headerData indexes this list with the same column number that
// columnTitle uses for the titles, so a new column needs an entry at the same place in both.
constexpr std::array<const char *, TPatternModel::FixedInputColumns> InputHints = {
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "Rows with the same text form one pattern (empty: one pattern)"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "The feature's name (empty: the row's number)"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "hole or pin"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "RFS, MMC or LMC"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "The position tolerance, a diameter"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "The largest size; or the size with plus/minus, such as 10+.02-.01"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "The smallest size"),
    QT_TRANSLATE_NOOP(
        "holvane::TPatternModel",
        "The actual size: the actual mating size for MMC, the minimum material size for LMC"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "The basic X location"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "The basic Y location"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "The measured X location"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "The measured Y location"),
    QT_TRANSLATE_NOOP(
        "holvane::TPatternModel",
        "A composite frame's lower-segment tolerance, used by the fit (empty: Tolerance)"),
};

// Indexed by the value of ResultField, so the order here must be the enum's. The fields from
// PlainResultColumns on have a column only while a fit is chosen.
constexpr std::array<const char *, 14> ResultTitles = {
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "dX"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "dY"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Position"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Bonus"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Allowed"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Used %"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Verdict"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Fit dX"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Fit dY"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Fit position"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Fit allowed"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Fit used %"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Fit verdict"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Result"),
};

// In the order of ResultTitles, as headerData indexes it by ResultField too.
constexpr std::array<const char *, 14> ResultHints = {
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Measured X minus basic X"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Measured Y minus basic Y"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "The true position: twice the distance from the basic location"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "The bonus tolerance of MMC or LMC"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Tolerance plus bonus: the zone's diameter"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Position as a percentage of Allowed"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "PASS, FAIL, SIZE (size outside its limits) or ERROR"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "dX after the fit"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "dY after the fit"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Position after the fit"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Fit tolerance plus bonus"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Fit position as a percentage of Fit allowed"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "The verdict after the fit, against Fit allowed: with a composite frame, "
                      "its lower segment; not the result alone where a row must pass both"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "The final result, the one that decides: the verdict after the fit; "
                      "a row with its own fit tolerance (a composite frame) must pass both "
                      "segments; SIZE and ERROR as measured"),
};

// The optional columns every sheet shows (pattern::optional_sheet_column: a datum feature's, a
// row's uncertainty, and any later column of a row's rules), with their titles and hints in the
// order of pattern::Column from Datum on. A column without a title here shows its file name.
constexpr std::array<const char *, 6> OptionalTitles = {
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Datum"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Boundary"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Direction"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Engaged length"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Measured direction"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel", "Uncertainty"),
};

// optionalIndex checks an index against the size of OptionalTitles alone, and headerData then uses
// it here, so the two lists must have the same length and order.
constexpr std::array<const char *, 6> OptionalHints = {
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "A datum feature's letter (B, C): the row is a datum feature of its "
                      "pattern, whose mobility lets the pattern move in the datum-shift fit; "
                      "Feature is then hole, pin, slot or tab and Modifier MMB, LMB or RMB"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "A datum feature's simulator size where it is not its MMC (MMB) or LMC "
                      "(LMB) size, such as its virtual condition (empty: from the limits)"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "A datum slot's or tab's length direction, in degrees counter-clockwise "
                      "from +X"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "A datum slot's or tab's length over which it meets its simulator: both "
                      "ends of it are held, so the slot holds the turn (empty: only its centre "
                      "plane is held)"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "A datum slot's or tab's measured length direction, in degrees (empty: its "
                      "Direction)"),
    QT_TRANSLATE_NOOP("holvane::TPatternModel",
                      "The expanded uncertainty U of the row's position (empty: the window's U)"),
};

// The index of an optional column's title and hint, or -1 when it has none.
int optionalIndex(Column column)
{
    // The titles count from Column::Datum: Datum itself gives 0 and the column after it 1. An
    // index of 6 or more has no title and becomes -1. Callers test for >= 0 before they index the
    // lists.
    if (!pattern::optional_sheet_column(column))
        return -1;
    const int index = int(column) - int(Column::Datum);
    return index < int(OptionalTitles.size()) ? index : -1;
}

// A datum row's cells are tinted, so that the datum features stand apart from the features.
const QColor DatumRowBackground(0xe4, 0xee, 0xfb);

const QColor FailColour = QColor::fromRgb(FailColourRgb);
const QColor ResultBackground(0xf2, 0xf2, 0xf2);
const QColor ErrorCellBackground(0xfb, 0xdf, 0xdf);
// A verdict that is not the row's result (as measured, before a fit that decides).
const QColor NotDecidingColour(0x80, 0x80, 0x80);
const QColor CmmDisagreementBackground(0xff, 0xe8, 0xb0);

// Lower case without blanks and underscores: "Measured X" and "measured_x" compare equal.
QString squeezed(QStringView name)
{
    // Only blanks, tabs and underscores are dropped. Other characters count, so "Size-max" becomes
    // "size-max" and does not equal "sizemax".
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (c != u' ' && c != u'_' && c != u'\t')
            out.append(c.toLower());
    return out;
}

// Leans on the order of pattern::Column: what comes before Tolerance is text, what comes from it
// on is a number, except Datum, whose cell holds a letter. A new text column placed after
// Tolerance has to be excluded here as well.
bool numericColumn(Column column)
{
    // Tolerance to FitTolerance, MaxShift, Boundary, Direction, EngagedLength, MDirection and
    // Uncertainty.
    return column >= Column::Tolerance && column != Column::Datum;
}

// "12", "-1.5", "1,5", ".5": a cell whose text is a plain number, which needs no tooltip.
bool plainNumberText(QString text)
{
    // The parameter is a copy, so turning "1,5" into "1.5" for the test does not touch the cell's
    // own text.
    return is_plain_number(text.replace(u',', u'.'));
}

} // namespace

// ---- The model ----

TPatternModel::TPatternModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_decimalPoint(decimal_point())
    , m_undo(new QUndoStack(this))
{
    // An empty sheet still gets one blank row and the optional columns, so the model has its full
    // shape from the start. setSheet clears the undo stack, which is why m_undo is created in the
    // initializer list above.
    setSheet({}, {});
}

TPatternModel::~TPatternModel() = default;

// A fixed column has the same number in the sheet and in pattern::Column. A later one is looked up
// in m_extraLibrary, whose entry is empty for a column that is kept but not read by the rules.
// Result columns give nothing.
std::optional<Column> TPatternModel::libraryColumn(int column) const
{
    if (column >= 0 && column < FixedInputColumns)
        return static_cast<Column>(column);
    const int extra = column - FixedInputColumns;
    if (extra >= 0 && extra < int(m_extraLibrary.size()))
        return m_extraLibrary[std::size_t(extra)];
    return std::nullopt;
}

// The reverse of libraryColumn. The extra columns stand in the order of the file, so they have to
// be searched. The answer is -1 when the sheet has no such column.
int TPatternModel::columnOf(Column column) const
{
    if (int(column) < FixedInputColumns)
        return static_cast<int>(column);
    for (std::size_t i = 0; i < m_extraLibrary.size(); ++i)
        if (m_extraLibrary[i] == column)
            return FixedInputColumns + int(i);
    return -1;
}

// A row with too few cells counts as empty in this column, and so does a cell of white space
// alone. A sheet without rows gives true.
bool TPatternModel::columnEmpty(int column) const
{
    return std::all_of(m_rows.begin(), m_rows.end(), [column](const SheetRow &row) {
        return column >= row.cells.size() || row.cells[column].trimmed().isEmpty();
    });
}

// The fixed columns and those the file brought lie before m_firstAddedColumn and count even when
// empty. The optional ones that setSheet appends, and any that addSheetColumn adds, count only
// once a cell in them has text.
bool TPatternModel::savedColumn(int column) const
{
    return column < m_firstAddedColumn || !columnEmpty(column);
}

// The result columns follow the input columns in the order of ResultField, so the number changes
// whenever an input column is added. Don't keep it over such a change.
int TPatternModel::columnOf(ResultField field) const
{
    const int index = static_cast<int>(field);
    // Without a fit the later fields have no column, and -1 says so.
    if (index >= PlainResultColumns && m_fitMode == pattern::FitMode::None)
        return -1;
    return inputColumnCount() + index;
}

// The reverse of columnOf(ResultField). The upper bound comes from columnCount, which leaves out
// the fit's columns when there is no fit, so a field that is not shown is never returned.
std::optional<ResultField> TPatternModel::resultField(int column) const
{
    const int index = column - inputColumnCount();
    if (index < 0 || index >= columnCount() - inputColumnCount())
        return std::nullopt;
    return static_cast<ResultField>(index);
}

QString TPatternModel::columnTitle(int column) const
{
    if (column >= 0 && column < FixedInputColumns)
        return tr(InputTitles[std::size_t(column)]);
    // Asked before the optional titles, because Max shift has no entry in that list and would
    // otherwise show its file name.
    if (column == m_maxShiftColumn)
        return tr("Max shift");
    if (isInputColumn(column)) {
        if (const auto library = libraryColumn(column); library && optionalIndex(*library) >= 0)
            return tr(OptionalTitles[std::size_t(optionalIndex(*library))]);
        return m_extraNames[column - FixedInputColumns];
    }
    if (const auto field = resultField(column)) {
        // With a fit, the two verdicts are named for what they are: where measured and after
        // the fit, a composite frame's upper and lower segment.
        if (*field == ResultField::Verdict && m_fitMode != pattern::FitMode::None)
            return m_composite ? tr("Upper segment") : tr("As measured");
        if (*field == ResultField::FitVerdict)
            return m_composite ? tr("Lower segment") : tr("After fit");
        return tr(ResultTitles[std::size_t(*field)]);
    }
    return {};
}

// The header name in a file, which does not depend on the language, unlike columnTitle. A result
// column has none and gives an empty text.
QString TPatternModel::fileName(int column) const
{
    if (column >= 0 && column < FixedInputColumns) {
        const std::string_view name = pattern::column_name(static_cast<Column>(column));
        return QString::fromLatin1(name.data(), qsizetype(name.size()));
    }
    if (isInputColumn(column))
        return m_extraNames[column - FixedInputColumns];
    return {};
}

int TPatternModel::inputColumnNamed(QStringView name) const
{
    // A name of nothing but blanks and underscores squeezes to an empty text and matches no
    // column. Other names are compared with the title as translated and with the file name, and
    // the first column from the left that fits is taken.
    const QString wanted = squeezed(name);
    if (wanted.isEmpty())
        return -1;
    for (int c = 0; c < inputColumnCount(); ++c)
        if (squeezed(columnTitle(c)) == wanted || squeezed(fileName(c)) == wanted)
            return c;
    return -1;
}

QString TPatternModel::cellText(int row, int column) const
{
    // The row must exist, as it is not checked. A column past the row's cells gives an empty text.
    const QStringList &cells = m_rows[std::size_t(row)].cells;
    return column < cells.size() ? cells[column] : QString();
}

bool TPatternModel::isBlank(int row) const
{
    return state(row).blank;
}

void TPatternModel::editCells(const QList<CellEdit> &edits, const QString &what)
{
    // Three kinds of edit are dropped: those outside the input columns, those with a negative row,
    // and those that would leave a cell's text as it is. When nothing is left, no undo step is
    // made.
    QList<CellEdit> changing;
    int lastRow = sheetRowCount() - 1;
    // While every edit is kept as it is (as a paste into new rows), nothing is copied: the step
    // then shares the given list rather than holding a copy of it.
    bool asGiven = true;
    for (qsizetype i = 0; i < edits.size(); ++i) {
        // A copy, so that cleaning its text below does not change the caller's list.
        CellEdit edit = edits[i];
        bool keep = isInputColumn(edit.column) && edit.row >= 0;
        bool same = true;
        if (keep) {
            // Cleaned before it is compared with the cell. A text that differs from the cell only
            // by control characters that are removed is therefore no change and gives no undo
            // step.
            if (has_control_character(edit.text)) {
                keepAsBoxesDo(edit.text);
                same = false;
            }
            // A row past the end has no text to compare with, so its edit is kept even when it is
            // empty.
            if (edit.row < sheetRowCount() && cellText(edit.row, edit.column) == edit.text)
                keep = false;
        }
        // Only an edit that is kept can make the sheet longer.
        if (keep)
            lastRow = std::max(lastRow, edit.row);
        if (asGiven && keep && same)
            continue;
        // The first edit that is dropped or cleaned ends the sharing. The i edits before it were
        // all kept unchanged, so they are copied in one go, and from here on the loop appends what
        // it keeps.
        if (asGiven) {
            asGiven = false;
            changing = edits.first(i); // all kept as given
        }
        if (keep)
            changing.append(edit);
    }
    if (asGiven)
        changing = edits;
    // Rows count from 0: with 10 rows and an edit in row 12, lastRow is 12 and 12 + 1 - 10 = 3
    // rows are added. With all edits inside the sheet it is 0.
    const int addRows = lastRow + 1 - sheetRowCount();
    if (changing.isEmpty() && addRows <= 0)
        return;
    // QUndoStack::push calls the command's redo at once, so the cells change during this call and
    // not in the code here.
    m_undo->push(new EditCellsCommand(this, std::move(changing), addRows, what));
}

void TPatternModel::insertSheetRows(int position, const QList<SheetRow> &rows, const QString &what)
{
    if (rows.isEmpty())
        return;
    // The given rows are brought to the sheet's width in a copy. applyCells and inputData index a
    // row's cells without a check, so a row that enters the sheet needs one cell for each input
    // column.
    QList<SheetRow> fitted = rows;
    for (SheetRow &row : fitted) {
        while (row.cells.size() < inputColumnCount())
            row.cells.append(QString());
        // Cuts a row that came with more cells than the sheet has input columns. Shorter ones were
        // filled up just before.
        row.cells.resize(inputColumnCount());
        for (QString &cell : row.cells)
            keepAsBoxesDo(cell);
    }
    // With 10 rows, a position of 99 becomes 10, which appends, and -1 becomes 0.
    position = std::clamp(position, 0, sheetRowCount());
    m_undo->push(new InsertRowsCommand(this, position, std::move(fitted), what));
}

void TPatternModel::removeSheetRows(QList<int> rows, const QString &what)
{
    // std::unique removes only equal neighbours, hence the sort before it. The command gets the
    // rows in ascending order, each once and all inside the sheet, whatever order a selection had.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= sheetRowCount(); });
    if (rows.isEmpty())
        return;
    m_undo->push(new RemoveRowsCommand(this, std::move(rows), what));
}

void TPatternModel::setSheet(const QStringList &extraNames, QList<SheetRow> rows)
{
    // Rows and columns both change, so the views are told to drop everything they hold. The new
    // shape must be complete before endResetModel, as views may ask for it from there on.
    beginResetModel();
    m_extraNames = extraNames;
    m_maxShiftColumn = -1;
    m_extraLibrary.clear();
    for (int i = 0; i < m_extraNames.size(); ++i) {
        const QByteArray name = m_extraNames[i].toUtf8();
        // The view points into name, which lives until the end of this turn of the loop.
        std::optional<Column> column =
            pattern::column_from_header(std::string_view(name.data(), std::size_t(name.size())));
        // The first column of a name is read; a later one of the same name is kept as it is.
        if (column && (int(*column) < FixedInputColumns ||
                       std::find(m_extraLibrary.begin(), m_extraLibrary.end(), column) !=
                           m_extraLibrary.end()))
            column.reset();
        if (column == Column::MaxShift)
            m_maxShiftColumn = FixedInputColumns + i;
        // An entry is added for every extra name, an empty one where the rules do not read the
        // column, so m_extraLibrary and m_extraNames keep the same index.
        m_extraLibrary.push_back(column);
    }
    // The optional columns the file did not have, after its own.
    m_firstAddedColumn = FixedInputColumns + int(m_extraNames.size());
    // Every optional column is offered even if the file lacks it. One the file brought is skipped
    // and stays where the file had it, so no optional column is there twice as a column that is
    // read.
    for (std::size_t i = 0; i < pattern::ColumnCount; ++i) {
        const auto column = static_cast<Column>(i);
        if (!pattern::optional_sheet_column(column))
            continue;
        if (std::find(m_extraLibrary.begin(), m_extraLibrary.end(), column) != m_extraLibrary.end())
            continue;
        const std::string_view name = pattern::column_name(column);
        m_extraNames.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
        m_extraLibrary.push_back(column);
    }
    // Only now are all columns known. The roles are kept per column, and recompute looks one up
    // for every cell of a row.
    findColumnRoles();
    m_rows.clear();
    m_rows.reserve(std::size_t(rows.size()));
    for (SheetRow &row : rows) {
        // Short rows get empty cells and long ones lose their surplus, now that the last column
        // has been added.
        row.cells.resize(inputColumnCount());
        for (QString &cell : row.cells)
            keepAsBoxesDo(cell);
        m_rows.push_back(std::move(row));
    }
    rows.clear();
    // A file without data rows still gives a sheet with one row to type in.
    if (m_rows.empty())
        m_rows.push_back(blank_row(inputColumnCount()));
    // The pipeline keeps one state per sheet row and asks for cells by the same index, so its row
    // count must equal that of m_rows before recompute runs.
    m_sheet.reset(m_rows.size());
    m_patterns.clear();
    endResetModel();
    // The steps on the stack refer to rows and columns of the former sheet and could not be undone
    // in this one.
    m_undo->clear();
    // After endResetModel, since recompute emits dataChanged with indexes of the new shape.
    recompute();
}

// Must run after every change to the columns. The roles are found from the file names and not from
// the titles, so they do not change with the language. A role without a column is -1, which
// serialOf and cmmAgreement test for.
void TPatternModel::findColumnRoles()
{
    std::vector<std::string> names;
    names.reserve(std::size_t(inputColumnCount()));
    for (int c = 0; c < inputColumnCount(); ++c)
        names.push_back(fileName(c).toStdString());
    m_sheet.set_columns(names);
    const pattern::HeaderRoles &roles = m_sheet.roles();
    m_serialColumn = roles.serial;
    m_maxShiftColumn = columnOf(Column::MaxShift);
    m_cmmPositionColumn = roles.cmmPosition;
    m_cmmStatusColumn = roles.cmmStatus;
}

// entry is an index into pattern::sheet_columns() and is not checked. No sheet is needed for the
// title, so it can be asked for a column the sheet does not have yet.
QString TPatternModel::sheetColumnTitle(int entry)
{
    const pattern::SheetColumn &column = pattern::sheet_columns()[std::size_t(entry)];
    if (column.column) {
        if (int(*column.column) < FixedInputColumns)
            return tr(InputTitles[std::size_t(*column.column)]);
        if (*column.column == Column::MaxShift)
            return tr("Max shift");
        if (const int optional = optionalIndex(*column.column); optional >= 0)
            return tr(OptionalTitles[std::size_t(optional)]);
    }
    // The columns that are no column of a row's rules: the part's and the CMM's.
    static constexpr std::array<std::pair<std::string_view, const char *>, 3> OtherTitles = {{
        {"serial", QT_TRANSLATE_NOOP("holvane::TPatternModel", "Serial")},
        {"cmm_position", QT_TRANSLATE_NOOP("holvane::TPatternModel", "CMM position")},
        {"cmm_status", QT_TRANSLATE_NOOP("holvane::TPatternModel", "CMM status")},
    }};
    for (const auto &[name, title] : OtherTitles)
        if (column.name == name)
            return tr(title);
    // A column without a title here shows its file name.
    return QString::fromLatin1(column.name.data(), qsizetype(column.name.size()));
}

int TPatternModel::sheetColumn(int entry) const
{
    const pattern::SheetColumn &column = pattern::sheet_columns()[std::size_t(entry)];
    if (column.column)
        return columnOf(*column.column);
    const QString name = QString::fromLatin1(column.name.data(), qsizetype(column.name.size()));
    // Serial and the CMM's columns are no pattern::Column, so they are found by header alone:
    // letter case and blanks around the name do not matter, and " Serial" is found as "serial".
    // The fixed columns are left out of the search.
    for (int c = FixedInputColumns; c < inputColumnCount(); ++c)
        if (m_extraNames[c - FixedInputColumns].trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TPatternModel::addSheetColumn(int entry)
{
    // Adding a column that is already there changes nothing and gives its place.
    if (const int column = sheetColumn(entry); column >= 0)
        return column;
    const pattern::SheetColumn &added = pattern::sheet_columns()[std::size_t(entry)];
    // The place after the last input column, taken before the name is appended. The result columns
    // all move one to the right.
    const int at = inputColumnCount();
    beginInsertColumns({}, at, at);
    m_extraNames.append(QString::fromLatin1(added.name.data(), qsizetype(added.name.size())));
    m_extraLibrary.push_back(added.column);
    // Every row gets the new cell before the views are told, because inputData reads it without
    // checking the row's length.
    for (SheetRow &row : m_rows)
        row.cells.resize(inputColumnCount());
    // Before endInsertColumns, so that a view that asks for data in answer to the signal already
    // finds the new roles.
    findColumnRoles();
    endInsertColumns();
    // A serial makes parts, a CMM's columns are compared: every row is evaluated again
    // (findColumnRoles).
    recompute();
    return at;
}

void TPatternModel::setFit(pattern::FitMode mode, std::optional<double> maxShift)
{
    if (mode == m_fitMode && maxShift == m_maxShift)
        return;
    const bool hadFit = m_fitMode != pattern::FitMode::None;
    const bool hasFit = mode != pattern::FitMode::None;
    const int first = inputColumnCount() + PlainResultColumns;
    // columnCount depends on m_fitMode, so the mode is switched between begin and end: before it
    // the views must find the old count, after it the new one. Going from one fit to another keeps
    // the columns, and neither branch runs.
    if (hadFit && !hasFit) {
        beginRemoveColumns({}, first, first + FitResultColumns - 1);
        m_fitMode = mode;
        endRemoveColumns();
    } else if (!hadFit && hasFit) {
        beginInsertColumns({}, first, first + FitResultColumns - 1);
        m_fitMode = mode;
        endInsertColumns();
    }
    // Needed again for a change from one fit to another, where neither branch above has set it.
    m_fitMode = mode;
    m_maxShift = maxShift;
    // Must come before recompute, which fits the patterns with the pipeline's own mode and limit.
    m_sheet.set_fit(mode, maxShift);
    recompute();
}

void TPatternModel::setDecisionRule(pattern::DecisionRule rule, std::optional<double> uncertainty)
{
    // An uncertainty that is not set and one of 0 are different here, though both are passed on as
    // 0 below. Changing one into the other evaluates the sheet again without a different outcome.
    if (rule == m_rule && uncertainty == m_uncertainty)
        return;
    m_rule = rule;
    m_uncertainty = uncertainty;
    // Every row is judged again by the rule; the fits do not change, but are made again with
    // their rows.
    m_sheet.set_row_options(
        {.decimalComma = true, .rule = m_rule, .uncertainty = m_uncertainty.value_or(0)});
    recompute();
}

const pattern::RowResult *TPatternModel::result(int row) const
{
    // The pointer leads into the row's evaluated state and is null for a blank row, so callers
    // test it first. Ask again after a change to the sheet and don't keep it.
    const pattern::SheetRowState &state = this->state(row);
    return state.blank ? nullptr : &state.result;
}

const pattern::FittedRow *TPatternModel::fitted(int row) const
{
    // Null when there is no fit as well, even though the state still has a fitted member then.
    const pattern::SheetRowState &state = this->state(row);
    return state.blank || m_fitMode == pattern::FitMode::None ? nullptr : &state.fitted;
}

Verdict TPatternModel::finalVerdict(int row) const
{
    return state(row).final;
}

pattern::VerdictBasis TPatternModel::verdictBasis(int row) const
{
    const pattern::SheetRowState &state = this->state(row);
    // fitted(row) is null without a fit, which is how verdict_basis is told that only the measured
    // result exists.
    return pattern::verdict_basis(state.result, fitted(row));
}

pattern::CmmAgreement TPatternModel::cmmAgreement(int row) const
{
    const pattern::SheetRowState &state = this->state(row);
    // Without either CMM column there is nothing to compare, and the default agreement is
    // returned. One of the two is enough: the missing one is passed as an empty text.
    if (state.blank || (m_cmmPositionColumn < 0 && m_cmmStatusColumn < 0))
        return {};
    const auto cell = [&](int column) {
        return column < 0 ? std::string() : cellText(row, column).toStdString();
    };
    return pattern::compare_with_cmm(cell(m_cmmPositionColumn), cell(m_cmmStatusColumn),
                                     state.result, state.final);
}

// How the CMM's position or status differs from Holvane's; empty when it does not.
QString TPatternModel::cmmToolTip(int row, int column) const
{
    // inputData tints a CMM cell exactly when this text is not empty, so a return of an empty text
    // here also takes away the colour.
    const pattern::CmmAgreement agreement = cmmAgreement(row);
    const pattern::RowResult &r = state(row).result;
    const Verdict final = state(row).final;
    const auto number = [this](double value) {
        return strnum(value, m_decimalPoint);
    };
    // Positions with the digits that tell them apart; 1e-6 and less may be the difference.
    const auto digits = [this](double value, int precision) {
        return QString::number(value, 'g', precision).replace(u'.', m_decimalPoint);
    };
    // Asked first, because a value that could not be read has no difference to show.
    if (column == m_cmmPositionColumn && agreement.valueUnread())
        return agreement.value == pattern::CmmValue::BeyondRange
                   ? tr("The CMM's value is beyond the range of numbers: Holvane cannot compare "
                        "its position %1 with it.")
                         .arg(number(r.position))
                   : tr("The CMM's value is not a number: Holvane cannot compare its position %1 "
                        "with it.")
                         .arg(number(r.position));
    // The difference is the CMM's position minus Holvane's: 0.30 against 0.25 gives 0.05, and a
    // smaller value from the CMM gives a negative one.
    if (column == m_cmmPositionColumn && agreement.positionDiffers)
        return QStringLiteral("The CMM gives position %1, Holvane %2: they differ by %3.")
            .arg(digits(agreement.cmmPosition, 12), digits(r.position, 12),
                 digits(agreement.cmmPosition - r.position, 3));
    // From here on the cell is the CMM's status and the two disagree, so one side passes the row
    // and the other does not.
    if (column != m_cmmStatusColumn || !agreement.statusDiffers)
        return {};
    const QString ours = QString::fromLatin1(pattern::verdict_text(final));
    // Several causes can hold at once and the first one is told: the size, which the CMM's
    // position does not cover, then a fit that changed the verdict, and last the position itself.
    if (agreement.cmmPasses) {
        if (r.sizeOut)
            return QStringLiteral("The CMM passes the position; Holvane also checks the size, "
                                  "which is outside its limits (%1).")
                .arg(ours);
        if (final != r.verdict)
            return QStringLiteral("The CMM passes it; after the fit Holvane gives %1.").arg(ours);
        return QStringLiteral("The CMM passes it; Holvane's position %1 is beyond the allowed %2 "
                              "(%3).")
            .arg(number(r.position), number(r.allowed), ours);
    }
    // The row passes only thanks to the bonus. With tolerance 0.2, bonus 0.1 and position 0.25, it
    // is beyond 0.2 but within the allowed 0.3, so a CMM that ignores the bonus fails it.
    if (r.bonus > 0 && r.position > r.tolerance)
        return QStringLiteral("The CMM gave no bonus: the position %1 is beyond the tolerance "
                              "%2 but within the allowed %3 with the bonus %4 (PASS).")
            .arg(number(r.position), number(r.tolerance), number(r.allowed), number(r.bonus));
    if (final != r.verdict)
        return QStringLiteral("The CMM fails it; the fit passes it (PASS).");
    return QStringLiteral("The CMM fails it; Holvane's position %1 is within the allowed %2 "
                          "(PASS).")
        .arg(number(r.position), number(r.allowed));
}

QString TPatternModel::rowId(int row) const
{
    // Reduced to its key like the pattern library's, so the same ID is found however the cell is
    // padded. The row's number stands in for an empty ID, and a blank row has neither.
    const QString id = keyOf(cellText(row, int(Column::Id)));
    if (!id.isEmpty())
        return id;
    const pattern::SheetRowState &state = this->state(row);
    return state.blank ? QString() : QString::number(state.number);
}

int TPatternModel::patternOf(int row) const
{
    return row >= 0 && row < sheetRowCount() ? state(row).pattern : -1;
}

// ---- The primitive changes ----

void TPatternModel::applyCells(const QList<CellEdit> &edits, const QList<QString> *notes)
{
    // Changes the cells and marks their rows, but emits nothing: the caller has to run recompute
    // afterwards, which evaluates the rows and tells the views. Rows past the end must have been
    // added with applyInsert before, as edit.row is not checked.
    for (int i = 0; i < edits.size(); ++i) {
        const CellEdit &edit = edits[i];
        SheetRow &row = m_rows[std::size_t(edit.row)];
        row.cells[edit.column] = edit.text;
        // A note belongs to the text it came with, so a new text without notes clears it. notes
        // runs parallel to edits, and where several edits hit one row the last one's note stays.
        row.note = notes ? (*notes)[i] : QString();
        m_sheet.mark_changed(std::size_t(edit.row));
    }
}

void TPatternModel::applyInsert(int position, const QList<SheetRow> &rows)
{
    // Qt wants the last row and not the one after it: 2 rows at position 3 are rows 3 to 4. An
    // empty list would give a last row before the first, so it must not come here.
    beginInsertRows({}, position, position + int(rows.size()) - 1);
    m_rows.insert(m_rows.begin() + position, rows.begin(), rows.end());
    // m_rows and the pipeline's states go by the same index, so both are changed before the views
    // are told.
    m_sheet.insert_rows(std::size_t(position), std::size_t(rows.size()));
    endInsertRows();
}

void TPatternModel::applyRemove(int position, int count)
{
    // Removes one run of neighbouring rows. Rows that are scattered over the sheet need one call
    // per run.
    beginRemoveRows({}, position, position + count - 1);
    m_rows.erase(m_rows.begin() + position, m_rows.begin() + position + count);
    m_sheet.remove_rows(std::size_t(position), std::size_t(count));
    endRemoveRows();
}

// The pipeline evaluates the rows that changed and fits the patterns they touch; the model keeps
// the patterns' and parts' texts and tells its views what changed.
void TPatternModel::recompute()
{
    const pattern::HeaderRoles &roles = m_sheet.roles();
    // texts owns the bytes that views points to, so both stand outside the callback and are still
    // alive when it returns. They are also used again from row to row, which saves allocating them
    // anew.
    std::vector<std::string> texts;
    std::vector<std::string_view> views;
    const pattern::SheetChanges changes =
        m_sheet.update([&](std::size_t i, pattern::SheetRowInput &input) {
            const QStringList &cells = m_rows[i].cells;
            // All columns count, also those the rules do not read: a row with text in nothing but
            // a remark column is not blank.
            input.blank = std::all_of(cells.begin(), cells.end(),
                                      [](const QString &t) { return t.trimmed().isEmpty(); });
            if (input.blank)
                return;
            texts.resize(std::size_t(cells.size()));
            // Sets every view back to empty. A column that is skipped below would otherwise still
            // show the text of the row before.
            views.assign(std::size_t(cells.size()), {});
            for (int c = 0; c < cells.size(); ++c) {
                // Only the cells the evaluation reads.
                const pattern::ColumnRole role = roles.columns[std::size_t(c)].role;
                if (role != pattern::ColumnRole::Rule && role != pattern::ColumnRole::Serial &&
                    role != pattern::ColumnRole::ReaderError)
                    continue;
                texts[std::size_t(c)] = cells[c].toStdString();
                views[std::size_t(c)] = texts[std::size_t(c)];
            }
            input.cells = views;
        });

    std::vector<Pattern> next;
    next.reserve(m_sheet.patterns().size());
    for (const pattern::SheetPattern &p : m_sheet.patterns())
        next.push_back({QString::fromStdString(p.key), QString::fromStdString(p.serial), p.rows,
                        p.fit, p.summary});
    m_patterns = std::move(next);
    // The list of serials is built again only when the pipeline says that it changed.
    if (changes.partsChanged) {
        m_parts.clear();
        for (const std::string &serial : m_sheet.parts())
            m_parts << QString::fromStdString(serial);
    }
    // Capability is not computed here but when it is first asked for, so editing does not wait for
    // it.
    m_capabilityStale = true;

    bool composite = false;
    // One row with its own fit tolerance makes the whole sheet composite, and the search ends
    // there. Blank rows and rows with an error do not count.
    for (std::size_t i = 0; i < m_sheet.row_count() && !composite; ++i) {
        const pattern::SheetRowState &state = m_sheet.row(i);
        composite = !state.blank && !state.result.error() && state.result.ownFitTolerance;
    }
    // The titles of the two verdict columns depend on this, "As measured" against "Upper segment"
    // for one, so the header is announced only when it changes.
    if (composite != m_composite) {
        m_composite = composite;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    // All cells are announced, not just those of the changed rows, because one changed row can
    // move its pattern's fit and with it the results of the pattern's other rows.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // The row header shows the ID and whether a row is a datum feature. It is announced as one
    // range from the first to the last changed row, which includes unchanged rows between them.
    if (!changes.rows.empty())
        emit headerDataChanged(Qt::Vertical, changes.rows.front(), changes.rows.back());
    // Emitted last, when patterns, parts and titles are all up to date, so that a receiver can
    // read any of them.
    emit recomputed();
}

const std::vector<TPatternModel::Characteristic> &TPatternModel::characteristics() const
{
    // The first call after a recompute pays for the work and later ones return the kept list. The
    // reference shows other contents after the next change to the sheet.
    if (m_capabilityStale)
        recomputeCapability();
    return m_characteristics;
}

// The pipeline's characteristics with their samples as the Capability view shows them.
void TPatternModel::recomputeCapability() const
{
    m_capabilityStale = false;
    m_characteristics.clear();
    const pattern::SheetPipeline::Capability &capability = m_sheet.capability();
    const auto &set = capability.samples.set().characteristics();
    m_characteristics.resize(set.size());
    for (std::size_t c = 0; c < set.size(); ++c) {
        m_characteristics[c].pattern = QString::fromStdString(set[c].pattern);
        m_characteristics[c].id = QString::fromStdString(set[c].id);
        m_characteristics[c].result = set[c].samples.result();
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int index = capability.characteristicOf[i];
        // The row belongs to no characteristic and is left out.
        if (index < 0)
            continue;
        const pattern::SheetRowState &state = m_sheet.row(i);
        const capability::CapabilitySample &sample = capability.sampleOf[i];
        CapabilityPoint point;
        point.row = int(i);
        point.takesPart = capability::CapabilityAccumulator::takes_part(sample);
        // Scaled by the zone's radius, so that samples with different zones fit one picture: a dx
        // of 0.05 in a zone of radius 0.1 gives 0.5, and a length of 1 is the zone's edge. A
        // sample that takes no part keeps the point's default place.
        if (point.takesPart) {
            point.ux = sample.dx / sample.zone_radius;
            point.uy = sample.dy / sample.zone_radius;
        }
        // With a fit, the value after the fit is taken, even where it is empty.
        point.used = m_fitMode != pattern::FitMode::None ? state.fitted.used : state.result.used;
        point.out = sample.out;
        m_characteristics[std::size_t(index)].samples.push_back(point);
    }
}

QString TPatternModel::serialOf(int row) const
{
    return m_serialColumn < 0 ? QString() : keyOf(cellText(row, m_serialColumn));
}

int TPatternModel::characteristicOf(int row) const
{
    // Checked before the pipeline is asked, so a row outside the sheet does not set off the
    // capability computation.
    if (row < 0 || row >= sheetRowCount())
        return -1;
    return m_sheet.capability().characteristicOf[std::size_t(row)];
}

// ---- What the view shows ----

int TPatternModel::rowCount(const QModelIndex &parent) const
{
    // In a table no cell has children, so a valid parent has no rows. Qt's views rely on this.
    return parent.isValid() ? 0 : sheetRowCount();
}

int TPatternModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return inputColumnCount() + PlainResultColumns +
           (m_fitMode == pattern::FitMode::None ? 0 : FitResultColumns);
}

QString TPatternModel::displayName(std::string_view libraryName) const
{
    // A name that is no column of the rules is returned unchanged, so messageText can hand over
    // whatever stands before a colon.
    const auto column = pattern::column_from_header(libraryName);
    if (!column)
        return QString::fromUtf8(libraryName.data(), qsizetype(libraryName.size()));
    return columnTitle(columnOf(*column));
}

// A row's message with the column named as the sheet names it: "Measured X: empty, but a value
// is required".
QString TPatternModel::messageText(std::string_view message) const
{
    // Split at the first colon, which stays with the rest: "measured_x: empty" becomes "Measured
    // X" and ": empty". A message without a colon is shown as it is.
    const std::size_t colon = message.find(':');
    if (colon == std::string_view::npos)
        return QString::fromUtf8(message.data(), qsizetype(message.size()));
    const std::string_view rest = message.substr(colon);
    return displayName(message.substr(0, colon)) +
           QString::fromUtf8(rest.data(), qsizetype(rest.size()));
}

QStringList TPatternModel::workingLines(int row) const
{
    const pattern::RowResult *r = result(row);
    if (!r)
        return {};
    // The order counts: an error row has no numbers to show, so it goes first, and a datum row
    // gets its own working, as row_working is for features.
    if (r->error())
        return {tr("ERROR: ") + messageText(r->message)};
    const int p = patternOf(row);
    const pattern::PatternFit *fit = p >= 0 ? &m_patterns[std::size_t(p)].fit : nullptr;
    if (r->is_datum())
        return datumWorkingLines(row);
    QStringList lines =
        pattern::row_working_lines(pattern::row_working(*r, fit, fitted(row)), m_decimalPoint);
    // Which datum binds can be told only for a datum fit that succeeded.
    if (fit && fit->mode == pattern::FitMode::Datum && fit->result.ok)
        lines << bindingText(p);
    return lines;
}

// Which datum stops the datum shift: those that use all of their mobility.
QString TPatternModel::bindingText(int pattern) const
{
    QStringList binding;
    // Feature rows and datum rows without a valid fit are passed over. The limit below is 99.9999
    // percent: 99.99995 counts as all of the mobility, 99.99 does not.
    for (const int row : m_patterns[std::size_t(pattern)].rows) {
        const pattern::SheetRowState &state = this->state(row);
        if (!state.result.is_datum() || !state.fitted.valid)
            continue;
        const QString name = shown_text(QString::fromStdString(state.result.datum->datum));
        // All of its mobility, to the fit's rounding; a datum without mobility always binds.
        if (!state.fitted.used || *state.fitted.used >= 100 - 1e-4)
            binding << name;
    }
    if (binding.isEmpty())
        return tr("The constraint that binds: none of the datum features; the features' own "
                  "zones stop the shift.");
    return tr("The constraint that binds: datum %1 at the limit of its mobility (the shift "
              "can go no further that way).")
        .arg(binding.join(tr(" and datum ")));
}

// A datum row's working: its mobility, its offset as measured and after the datum shift.
QStringList TPatternModel::datumWorkingLines(int row) const
{
    // Only for a datum row without an error, as workingLines makes sure: r.datum is dereferenced
    // below without a test.
    const pattern::SheetRowState &state = this->state(row);
    const pattern::RowResult &r = state.result;
    const pattern::DatumRow &d = *r.datum;
    const auto n = [this](double value) {
        return fixed_text(value, 4, m_decimalPoint);
    };
    // Indexed by the values of the feature and modifier enums, so the order of both lists must
    // follow theirs.
    static const char *const Kinds[] = {"hole", "pin", "slot", "tab"};
    static const char *const Modifiers[] = {"RMB", "MMB", "LMB"};
    QStringList lines;
    lines << tr("Datum feature %1: %2 at %3")
                 .arg(shown_text(QString::fromStdString(d.datum)),
                      QString::fromLatin1(Kinds[int(d.feature)]),
                      QString::fromLatin1(Modifiers[int(d.modifier)]));
    if (d.modifier == pattern::DatumModifier::Rmb) {
        lines << tr("Mobility r = 0 (RMB: the simulator closes on the feature)");
    } else {
        // Tells which way round the difference is positive. A hole or slot at MMB has room when it
        // is larger than its boundary, a pin or tab when it is smaller, and LMB turns both round.
        // For a hole at MMB of size 10.2 and boundary 10.0, r = (10.2 - 10.0) / 2 = 0.1.
        const bool sizeFirst =
            (d.modifier == pattern::DatumModifier::Mmb) == pattern::is_internal(d.feature);
        const double size = d.size.value_or(0);
        lines << tr("Boundary = %1%2")
                     .arg(n(d.boundary),
                          d.boundaryCell ? tr(" (the Boundary cell)") : tr(" (from the limits)"));
        lines << (sizeFirst ? tr("Mobility r = (size - boundary) / 2 = (%1 - %2) / 2 = %3")
                                  .arg(n(size), n(d.boundary), n(d.r))
                            : tr("Mobility r = (boundary - size) / 2 = (%1 - %2) / 2 = %3")
                                  .arg(n(d.boundary), n(size), n(d.r)));
    }
    // With an engaged length the tilt counts too: for L = 20 and phi = 0.1° the second term is 20
    // x 0.001745 = 0.0349. The sum is not worked out here, as the line ends with the position
    // already evaluated.
    if (pattern::is_width(d.feature) && d.engagedLength > 0)
        lines << tr("Offset = 2 x |n . (dX, dY)| + L x |sin(phi)| = 2 x |(%1, %2) . (%3, %4)| + "
                    "%5 x |sin(%6°)| = %7 (both ends of the engaged length L)")
                     .arg(n(d.nx), n(d.ny), n(d.dx), n(d.dy), n(d.engagedLength),
                          n(d.phi * 180 / std::numbers::pi), n(d.position));
    else
        lines
            << (pattern::is_width(d.feature)
                    ? tr("Offset = 2 x |n . (dX, dY)| = 2 x |(%1, %2) . (%3, %4)| = %5")
                          .arg(n(d.nx), n(d.ny), n(d.dx), n(d.dy), n(d.position))
                    : tr("Offset = 2 x sqrt(%1² + %2²) = %3").arg(n(d.dx), n(d.dy), n(d.position)));
    // Verdict::Datum means that the datum row can be used. With another verdict its message says
    // why not, and an empty message stands for a size outside its limits.
    if (r.verdict == Verdict::Datum)
        lines << tr("DATUM: its mobility (%1 across) lets the pattern move in the datum-shift "
                    "fit; it is no bonus to any feature")
                     .arg(n(d.allowed));
    else
        lines << QStringLiteral("%1: %2").arg(
            QString::fromLatin1(pattern::verdict_text(r.verdict)),
            QString::fromStdString(d.message.empty() ? std::string("size outside its limits")
                                                     : d.message));
    const pattern::FittedRow &f = state.fitted;
    // The other fits do not use datum features, so these lines are left out for them.
    if (m_fitMode == pattern::FitMode::Datum) {
        if (!f.valid) {
            lines << tr("The datum fit was not made: %1")
                         .arg(QString::fromUtf8(f.message.data(), qsizetype(f.message.size())));
        } else {
            lines << tr("After the datum shift: dX %1, dY %2, offset %3 of %4")
                         .arg(n(f.dx), n(f.dy), n(f.position), n(f.allowed));
            // used is empty when the datum has no mobility, as there is nothing to take a
            // percentage of.
            if (f.used)
                lines << (*f.used >= 100 - 1e-4
                              ? tr("%1 of its mobility used: this datum binds, the shift can go "
                                   "no further that way")
                              : tr("%1 of its mobility used"))
                             .arg(fixed_text(*f.used, 1, m_decimalPoint) + QStringLiteral(" %"));
            else
                lines << tr("No mobility: it holds the pattern where it is");
        }
    }
    return lines;
}

QVariant TPatternModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= sheetRowCount())
        return {};
    // Input columns come first in the sheet, then the results. A column that is neither gives an
    // empty value.
    if (isInputColumn(index.column()))
        return inputData(index.row(), index.column(), role);
    if (const auto field = resultField(index.column()))
        return resultData(index.row(), *field, role);
    return {};
}

QVariant TPatternModel::inputData(int row, int column, int role) const
{
    // Indexed without a check, which holds because every way into m_rows brings the row to the
    // full width first.
    const QString &text = m_rows[std::size_t(row)].cells[column];
    const auto library = libraryColumn(column);
    const bool numeric = library && numericColumn(*library);
    const pattern::SheetRowState &state = this->state(row);
    // Only the cell whose column caused the error is marked. A column the rules do not read has no
    // library column and can't be it.
    const bool errorCell =
        !state.blank && state.result.error() && library && state.result.errorColumn == *library;
    switch (role) {
    // The editor gets the text as typed, not the number shown, so opening a cell and closing it
    // again does not replace an expression by its value.
    case Qt::EditRole:
        return text;
    case Qt::DisplayRole: {
        if (!numeric || text.isEmpty())
            return shown_text(text);
        const QByteArray utf8 = text.toUtf8();
        const std::string_view cell(utf8.constData(), std::size_t(utf8.size()));
        pattern::CellNumber number;
        // Size max alone may also hold the plus/minus notation, such as 10+.02-.01. That gives two
        // limits, which a single number could not show.
        if (*library == Column::SizeMax) {
            const pattern::SizeMaxReading reading = pattern::read_size_max(cell, true);
            if (reading.notationMin)
                return shown_text(text); // the plus/minus notation is shown as typed
            number = reading.max;
        } else {
            number = pattern::read_number(cell, true);
        }
        // A text that can't be read as a number stays visible as typed.
        return number.ok() ? strnum(number.value, m_decimalPoint) : shown_text(text);
    }
    case Qt::TextAlignmentRole:
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The order is the rank: an error hides a CMM disagreement, and both hide the tint of a
        // datum row.
        if (errorCell)
            return QBrush(ErrorCellBackground);
        if (!state.blank && (column == m_cmmPositionColumn || column == m_cmmStatusColumn) &&
            !cmmToolTip(row, column).isEmpty())
            return QBrush(CmmDisagreementBackground);
        if (!state.blank && state.result.is_datum())
            return QBrush(DatumRowBackground);
        return {};
    case Qt::ToolTipRole:
        if (errorCell)
            return messageText(state.result.message);
        if (!state.blank && (column == m_cmmPositionColumn || column == m_cmmStatusColumn)) {
            const QString how = cmmToolTip(row, column);
            if (!how.isEmpty())
                return how;
        }
        // Tells what was typed where the cell shows a computed value. A plain number such as "1,5"
        // says nothing new and gets no tooltip.
        if (numeric && !text.isEmpty() && !plainNumberText(text))
            return shown_text(text,
                              400); // an expression or the notation: the text behind the value
        return {};
    default:
        return {};
    }
}

QVariant TPatternModel::resultData(int row, ResultField field, int role) const
{
    const pattern::SheetRowState &state = this->state(row);
    const bool finalField = field == ResultField::Final;
    // Final comes after the fit's fields in the enum but is no value of the fit, so it is taken
    // out of the range.
    const bool fittedField = field >= ResultField::FitDx && !finalField;
    const bool verdictField = field == ResultField::Verdict || field == ResultField::FitVerdict;
    // Answered before the blank test, so that the result columns are shaded in empty rows too.
    if (role == Qt::BackgroundRole)
        return QBrush(ResultBackground);
    if (state.blank)
        return {};
    const pattern::RowResult &r = state.result;
    const pattern::FittedRow &f = state.fitted;
    const Verdict verdict = finalField ? state.final : fittedField ? f.verdict : r.verdict;
    // Red only where a failure decides the row: with a fit, the verdict as measured counts only
    // for an error, a size out of its limits and a composite frame's upper segment.
    const pattern::VerdictBasis basis = verdictBasis(row);
    // Final always decides. For the others the basis says whether the measured or the fitted side
    // counts, and for a row with its own fit tolerance both can.
    const bool decides = finalField || (fittedField ? basis.fitted : basis.measured);
    switch (role) {
    case Qt::ForegroundRole:
        if (pattern::passes(verdict))
            return {};
        if (decides)
            return QBrush(FailColour);
        // A failed verdict that does not decide is grey. The numbers beside it keep the normal
        // colour.
        return verdictField ? QVariant(QBrush(NotDecidingColour)) : QVariant();
    case Qt::TextAlignmentRole:
        return verdictField || finalField ? QVariant(Qt::AlignCenter)
                                          : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
        QStringList lines;
        if (field == ResultField::Verdict) {
            if (r.error())
                lines << messageText(r.message);
            else
                lines << workingLines(row);
            // The row's note stands under the working, and also under an error.
            if (!m_rows[std::size_t(row)].note.isEmpty())
                lines << m_rows[std::size_t(row)].note;
        } else if (field == ResultField::FitVerdict) {
            if (r.error())
                lines << messageText(r.message);
            else if (!f.message.empty())
                lines << QString::fromUtf8(f.message.data(), qsizetype(f.message.size()));
            // The two differ when something besides the fit decided the row.
            if (state.final != f.verdict)
                lines << tr("Final result %1: the row has its own fit tolerance, so "
                            "it must pass both segments.")
                             .arg(QString::fromLatin1(pattern::verdict_text(state.final)));
        } else if (finalField) {
            const QString word = QString::fromLatin1(pattern::verdict_text(state.final));
            // An error comes first because nothing was evaluated. Then a basis without the fitted
            // side means that the measured verdict stands, and one with both sides means that the
            // row had to pass twice.
            if (r.error())
                lines << tr("%1: %2").arg(word, messageText(r.message));
            else if (!basis.fitted)
                lines << tr("%1 as measured: the size decides before the fit.").arg(word);
            else if (basis.measured)
                lines << tr("%1: the row has its own fit tolerance, so it must pass both "
                            "segments (upper as measured, lower after the fit).")
                             .arg(word);
            else
                lines << tr("%1 after the fit.").arg(word);
        }
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(u'\n'));
    }
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Display and edit go on below the switch and get the same value.
        break;
    default:
        return {};
    }

    // Before the test for an error, as the verdict is shown for such a row too while its numbers
    // are not.
    if (finalField || verdictField)
        return QString::fromLatin1(pattern::verdict_text(verdict));
    // The fit's fields stay empty when the fit gave the row nothing, the measured ones when the
    // row has an error. Zeros here would look like results.
    if (fittedField ? !f.valid : r.error())
        return QString();
    const auto used = [this](std::optional<double> value) -> QVariant {
        // An empty cell and not 0: a percentage that does not exist is no perfect position.
        if (!value)
            return QString();
        return fixed_text(*value, 1, m_decimalPoint);
    };
    switch (field) {
    case ResultField::Dx:
        return strnum(r.dx, m_decimalPoint);
    case ResultField::Dy:
        return strnum(r.dy, m_decimalPoint);
    case ResultField::Position:
        return strnum(r.position, m_decimalPoint);
    case ResultField::Bonus: // a datum feature has none
        return r.is_datum() ? QString() : strnum(r.bonus, m_decimalPoint);
    case ResultField::Allowed:
        return strnum(r.allowed, m_decimalPoint);
    case ResultField::Used:
        return used(r.used);
    case ResultField::FitDx:
        return strnum(f.dx, m_decimalPoint);
    case ResultField::FitDy:
        return strnum(f.dy, m_decimalPoint);
    case ResultField::FitPosition:
        return strnum(f.position, m_decimalPoint);
    case ResultField::FitAllowed:
        return strnum(f.allowed, m_decimalPoint);
    case ResultField::FitUsed:
        return used(f.used);
    default:
        return {};
    }
}

bool TPatternModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !isInputColumn(index.column()))
        return false;
    // Goes through editCells, so that typing into a cell is checked, cleaned and undone like a
    // paste. It returns true even if the text did not change and no step was made.
    editCells({{index.row(), index.column(), value.toString()}},
              tr("Edit %1").arg(columnTitle(index.column())));
    return true;
}

bool TPatternModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal the number of rows, which appends. The new rows are given without cells, and
    // insertSheetRows fills them up.
    if (parent.isValid() || count < 1 || row < 0 || row > sheetRowCount())
        return false;
    insertSheetRows(row, QList<SheetRow>(count), tr("Insert Rows"));
    return true;
}

bool TPatternModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // A range that reaches past the end is refused as a whole and not cut short.
    if (parent.isValid() || count < 1 || row < 0 || row + count > sheetRowCount())
        return false;
    QList<int> rows;
    for (int r = row; r < row + count; ++r)
        rows << r;
    removeSheetRows(rows, tr("Delete Rows"));
    return true;
}

Qt::ItemFlags TPatternModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Result cells can be selected and copied but not edited, which matches setData refusing them.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isInputColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TPatternModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row's number and its ID, so that a row is known when the sheet is scrolled right.
        if (section < 0 || section >= sheetRowCount())
            return {};
        const pattern::SheetRowState &state = this->state(section);
        const bool datum = !state.blank && state.result.is_datum();
        // A datum row has the same tint in the header as in its cells, so it stays recognizable
        // when the sheet is scrolled.
        if (datum && role == Qt::BackgroundRole)
            return QBrush(DatumRowBackground);
        if (datum && role == Qt::ToolTipRole)
            return tr("Datum feature %1: it is no feature of the pattern; its mobility lets the "
                      "pattern move in the datum-shift fit")
                .arg(shown_text(QString::fromStdString(state.result.datum->datum)));
        if (role != Qt::DisplayRole)
            return {};
        if (datum) // the datum's letter, as the frame names it
            return QStringLiteral("%1  \u25c6 %2")
                .arg(section + 1)
                .arg(shown_text(QString::fromStdString(state.result.datum->datum)).left(8));
        // Cut to 64 characters before simplified() goes over it, so an ID of any length costs
        // little. Line breaks and runs of blanks become single blanks, as the header has one line.
        QString id =
            cellText(section, int(Column::Id)).left(64).simplified(); // a long ID: its start
        if (id.isEmpty())
            return QString::number(section + 1);
        // Up to 16 characters are shown whole. A longer ID keeps 15 and gets an ellipsis, which
        // makes 16 again.
        if (id.size() > 16) // a CMM's feature names whole ("FLANGE-HOLE-01"), within reason
            id = id.left(15) + u'\u2026';
        return QStringLiteral("%1  %2").arg(section + 1).arg(id);
    }
    switch (role) {
    case Qt::DisplayRole:
        return columnTitle(section);
    case Qt::ToolTipRole:
        if (section >= 0 && section < FixedInputColumns)
            return tr("%1 (%2 in a file)")
                .arg(tr(InputHints[std::size_t(section)]), fileName(section));
        // Asked before the optional hints, which have no entry for Max shift, just as in
        // columnTitle.
        if (section == m_maxShiftColumn)
            return tr("The most the pattern may move in a fit (max_shift in a file)");
        if (const auto library = libraryColumn(section); library && optionalIndex(*library) >= 0)
            return tr("%1 (%2 in a file)")
                .arg(tr(OptionalHints[std::size_t(optionalIndex(*library))]), fileName(section));
        if (isInputColumn(section))
            return tr("A column of the file, kept as it is");
        if (const auto field = resultField(section)) {
            // With a fit, this column no longer decides for most rows, so its general hint is
            // replaced.
            if (*field == ResultField::Verdict && m_fitMode != pattern::FitMode::None)
                return tr("The verdict where measured (a composite frame's upper segment): with "
                          "a fit it decides only for SIZE, ERROR and a row with its own fit "
                          "tolerance, and is grey where it does not decide");
            return tr(ResultHints[std::size_t(*field)]);
        }
        return {};
    default:
        return {};
    }
}

} // namespace holvane
