// SPDX-License-Identifier: MIT
#include "patternwin/model/PatternModel.h"

#include "capability/Capability.h"
#include "pattern/PatternTable.h"
#include "pattern/Pipeline.h"
#include "pattern/SheetEvaluation.h"
#include "pattern/Words.h"
#include "text/NumberFormat.h"

#include <QHash>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace holvane {

using pattern::Column;
using pattern::Verdict;

namespace {

// A pattern, serial or id cell as the key the pattern library groups rows by.
QString keyOf(const QString &cell)
{
    // Kept in a named variable because the key is a view and may point into it. When the key is as
    // long as the text, nothing was cut, and the cell itself is returned without converting it
    // back.
    const std::string text = cell.toStdString();
    const std::string_view key = capability::key_text(text);
    return key.size() == text.size() ? cell : QString::fromUtf8(key.data(), qsizetype(key.size()));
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

// Read by the same index as InputTitles, the value of Column, so a new fixed column needs its text
// at the same place in both. The array type fixes the length: a forgotten entry would compile and
// leave a null pointer.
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

// In the order of pattern::SheetResultColumns.
constexpr std::array<const char *, pattern::SheetResultColumns.size()> ResultTitles = {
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

// Runs parallel to ResultTitles, since headerData() and columnTitle() both index with
// sheet_result_index(). Changing the order of the result columns means changing both arrays.
constexpr std::array<const char *, pattern::SheetResultColumns.size()> ResultHints = {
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

// optionalIndex() checks its index against the length of OptionalTitles alone, so this array must
// be as long and in the same order.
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
    if (!pattern::optional_sheet_column(column))
        return -1;
    // Datum itself gives 0 and the column five places after it 5, the last title. A column past
    // the titles gives -1 and is then shown by its file name. Callers test for an index of at
    // least 0.
    const int index = int(column) - int(Column::Datum);
    return index < int(OptionalTitles.size()) ? index : -1;
}

// Lower case without blanks and underscores: "Measured X" and "measured_x" compare equal.
QString squeezed(QStringView name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (c != u' ' && c != u'_' && c != u'\t')
            out.append(c.toLower());
    return out;
}

} // namespace

// ---- The model ----

TPatternModel::TPatternModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_document(*this, this)
    , m_rows(m_document.rows())
    , m_decimalPoint(decimal_point())
{
    // Starts from an empty sheet by the same path as a loaded one, so the optional columns, the
    // column roles and the pipeline are set up before a view asks for anything.
    setSheet({}, {});
}

TPatternModel::~TPatternModel() = default;

std::optional<Column> TPatternModel::libraryColumn(int column) const
{
    // The first columns of the sheet are numbered as in Column, so the number converts directly.
    // For the others, entry i of m_extraLibrary belongs to column FixedInputColumns + i; it is
    // empty for a column the library does not read.
    if (column >= 0 && column < FixedInputColumns)
        return static_cast<Column>(column);
    const int extra = column - FixedInputColumns;
    if (extra >= 0 && extra < int(m_extraLibrary.size()))
        return m_extraLibrary[std::size_t(extra)];
    return std::nullopt;
}

int TPatternModel::columnOf(Column column) const
{
    // The reverse of libraryColumn(). A fixed column is at its own number, the others have to be
    // searched for, and -1 means the sheet has no such column.
    if (int(column) < FixedInputColumns)
        return static_cast<int>(column);
    for (std::size_t i = 0; i < m_extraLibrary.size(); ++i)
        if (m_extraLibrary[i] == column)
            return FixedInputColumns + int(i);
    return -1;
}

bool TPatternModel::savedColumn(int column) const
{
    // Columns the file came with are kept even when empty. Those put in by the model, from
    // m_firstAddedColumn on, count only once some cell is filled, so opening a file and saving it
    // does not add empty columns.
    return column < m_firstAddedColumn || !columnEmpty(column);
}

int TPatternModel::columnOf(ResultField field) const
{
    const int index = pattern::sheet_result_index(field);
    // The fit's results follow the plain ones in the list and have columns only while a fit is
    // chosen, so without a fit they give -1 like an unknown field.
    if (index < 0 || (index >= PlainResultColumns && m_fitMode == pattern::FitMode::None))
        return -1;
    return inputColumnCount() + index;
}

std::optional<ResultField> TPatternModel::resultField(int column) const
{
    const int index = column - inputColumnCount();
    // The bound comes from columnCount(), which leaves the fit's columns out when there is no fit.
    // The list of result columns is longer than what is shown then.
    if (index < 0 || index >= columnCount() - inputColumnCount())
        return std::nullopt;
    return pattern::SheetResultColumns[std::size_t(index)];
}

QString TPatternModel::columnTitle(int column) const
{
    if (column >= 0 && column < FixedInputColumns)
        return tr(InputTitles[std::size_t(column)]);
    if (column == m_maxShiftColumn)
        return tr("Max shift");
    // An input column the library reads may have a title of its own; otherwise the name from the
    // file is shown. This has to follow the test for the fixed columns, because m_extraNames
    // starts after them.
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
        return tr(ResultTitles[std::size_t(pattern::sheet_result_index(*field))]);
    }
    return {};
}

QString TPatternModel::fileName(int column) const
{
    // Result columns have no file name and give an empty text. Names for the extra columns are
    // returned as the file spelled them.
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
    // Compares against both the title and the file name, so "Measured X" and "measured_x" find the
    // same column. When several match, the leftmost wins.
    const QString wanted = squeezed(name);
    // A name of nothing but blanks finds no column, although an extra column may well have an
    // empty name that would compare equal.
    if (wanted.isEmpty())
        return -1;
    for (int c = 0; c < inputColumnCount(); ++c)
        if (squeezed(columnTitle(c)) == wanted || squeezed(fileName(c)) == wanted)
            return c;
    return -1;
}

bool TPatternModel::isBlank(int row) const
{
    return state(row).blank;
}

void TPatternModel::setSheet(const QStringList &extraNames, QList<SheetRow> rows)
{
    // Names, library columns, rows and the pipeline's states all change shape between here and
    // endResetModel(), so views drop what they hold and ask again afterwards.
    beginResetModel();
    m_extraNames = extraNames;
    m_maxShiftColumn = -1;
    m_extraLibrary.clear();
    for (int i = 0; i < m_extraNames.size(); ++i) {
        const QByteArray name = m_extraNames[i].toUtf8();
        // The header decides whether the library reads the column. The result may be emptied
        // below, and an entry is stored in either case, so that m_extraLibrary stays as long as
        // m_extraNames.
        std::optional<Column> column =
            pattern::column_from_header(std::string_view(name.data(), std::size_t(name.size())));
        // The first column of a name is read; a later one of the same name is kept as it is.
        if (column && (int(*column) < FixedInputColumns ||
                       std::find(m_extraLibrary.begin(), m_extraLibrary.end(), column) !=
                           m_extraLibrary.end()))
            column.reset();
        if (column == Column::MaxShift)
            m_maxShiftColumn = FixedInputColumns + i;
        m_extraLibrary.push_back(column);
    }
    // The optional columns the file did not have, after its own.
    m_firstAddedColumn = FixedInputColumns + int(m_extraNames.size());
    // Columns already found in the file are skipped, so an optional column is read from one place.
    // The added ones take the library's file name, by which they are recognised like columns from
    // a file.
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
    // Comes after the last column is added, as it reads the file name of each one, and before the
    // rows are evaluated, which needs the roles.
    findColumnRoles();
    m_document.reset(inputColumnCount(), std::move(rows));
    m_sheet.reset(m_rows.size());
    m_patterns.clear();
    endResetModel();
    // The recorded steps refer to the former rows and columns and cannot be undone on the new
    // ones.
    m_document.undoStack()->clear();
    // Stands outside the reset because it emits dataChanged and headerDataChanged, which refer to
    // the new shape of the model.
    recompute();
}

// Must be called after each change to the list of columns. The pipeline works out the roles from
// the file names in column order, and the column numbers kept here are copies that would otherwise
// point at the wrong cells.
void TPatternModel::findColumnRoles()
{
    std::vector<std::string> names;
    names.reserve(std::size_t(inputColumnCount()));
    for (int c = 0; c < inputColumnCount(); ++c)
        names.push_back(fileName(c).toStdString());
    m_sheet.set_columns(names);
    const pattern::HeaderRoles &roles = m_sheet.roles();
    m_serialColumn = roles.serial;
    // Taken from m_extraLibrary and not from the roles, so it is the same column that
    // libraryColumn() reports, or -1 when the sheet has none.
    m_maxShiftColumn = columnOf(Column::MaxShift);
    m_cmmPositionColumn = roles.cmmPosition;
    m_cmmStatusColumn = roles.cmmStatus;
}

QString TPatternModel::sheetColumnTitle(int entry)
{
    // The entry is an index into sheet_columns() and is not checked. It is not a column of this
    // sheet: the method is static, so the import dialog can name columns before they exist in a
    // sheet.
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
    // These have no value in Column and are told by their file name. One without a title here
    // falls through and is shown by that name.
    for (const auto &[name, title] : OtherTitles)
        if (column.name == name)
            return tr(title);
    return QString::fromLatin1(column.name.data(), qsizetype(column.name.size()));
}

int TPatternModel::sheetColumn(int entry) const
{
    const pattern::SheetColumn &column = pattern::sheet_columns()[std::size_t(entry)];
    // Where the library knows the column, the answer comes from columnOf(), which also covers the
    // fixed ones. The others are found by name among the extra columns, without regard to case or
    // surrounding blanks.
    if (column.column)
        return columnOf(*column.column);
    const QString name = QString::fromLatin1(column.name.data(), qsizetype(column.name.size()));
    for (int c = FixedInputColumns; c < inputColumnCount(); ++c)
        if (m_extraNames[c - FixedInputColumns].trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TPatternModel::addSheetColumn(int entry)
{
    // Asking for a column that is there returns it unchanged, so callers need not test first and
    // no column is added twice.
    if (const int column = sheetColumn(entry); column >= 0)
        return column;
    const pattern::SheetColumn &added = pattern::sheet_columns()[std::size_t(entry)];
    const int at = inputColumnCount();
    // The new column goes after the last input column, and so in front of the results, which move
    // one to the right. Name, library entry and cells have to grow together before
    // endInsertColumns(), when views start to read the column.
    beginInsertColumns({}, at, at);
    m_extraNames.append(QString::fromLatin1(added.name.data(), qsizetype(added.name.size())));
    m_extraLibrary.push_back(added.column);
    m_document.appendColumn();
    findColumnRoles();
    endInsertColumns();
    // A serial makes parts, a CMM's columns are compared: every row is evaluated again
    // (findColumnRoles).
    recompute();
    return at;
}

void TPatternModel::setFit(pattern::FitMode mode, std::optional<double> maxShift)
{
    // Nothing changed, so the evaluation and the signals to the views are spared.
    if (mode == m_fitMode && maxShift == m_maxShift)
        return;
    const bool hadFit = m_fitMode != pattern::FitMode::None;
    const bool hasFit = mode != pattern::FitMode::None;
    // The fit's columns start right after the input columns and the plain results. Computed before
    // m_fitMode changes, though neither part of the sum depends on it.
    const int first = inputColumnCount() + PlainResultColumns;
    // Columns come or go only between no fit and some fit. columnCount() follows m_fitMode, so the
    // mode has to change between the begin and end calls for views to see the old count before and
    // the new one after.
    if (hadFit && !hasFit) {
        beginRemoveColumns({}, first, first + FitResultColumns - 1);
        m_fitMode = mode;
        endRemoveColumns();
    } else if (!hadFit && hasFit) {
        beginInsertColumns({}, first, first + FitResultColumns - 1);
        m_fitMode = mode;
        endInsertColumns();
    }
    // Needed for a change from one fit to another, which takes neither branch above because the
    // columns stay.
    m_fitMode = mode;
    m_maxShift = maxShift;
    m_sheet.set_fit(mode, maxShift);
    recompute();
}

void TPatternModel::setDecisionRule(pattern::DecisionRule rule, std::optional<double> uncertainty)
{
    // As in setFit(), the same settings again cost no evaluation. A missing uncertainty and one of
    // 0 count as different here, though both reach the pipeline as 0.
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
    const pattern::SheetRowState &state = this->state(row);
    // Null for a blank row, so callers must test it. The pointer leads into the row's state in
    // place of a copy; fetch it again after a recompute.
    return state.blank ? nullptr : &state.result;
}

const pattern::FittedRow *TPatternModel::fitted(int row) const
{
    const pattern::SheetRowState &state = this->state(row);
    // Null also while no fit is chosen, so that callers do not take the unused fit part of the
    // state for a result.
    return state.blank || m_fitMode == pattern::FitMode::None ? nullptr : &state.fitted;
}

Verdict TPatternModel::finalVerdict(int row) const
{
    return state(row).final;
}

pattern::VerdictBasis TPatternModel::verdictBasis(int row) const
{
    const pattern::SheetRowState &state = this->state(row);
    // Without a fit, fitted() passes null, which is how verdict_basis() learns that the measured
    // verdict stands alone.
    return pattern::verdict_basis(state.result, fitted(row));
}

pattern::CmmAgreement TPatternModel::cmmAgreement(int row) const
{
    const pattern::SheetRowState &state = this->state(row);
    // With neither of the CMM's columns in the sheet there is nothing to compare and a default
    // value is returned. With just one of them, the other is passed on as an empty text.
    if (state.blank || (m_cmmPositionColumn < 0 && m_cmmStatusColumn < 0))
        return {};
    const auto cell = [&](int column) {
        return column < 0 ? std::string() : cellText(row, column).toStdString();
    };
    return pattern::compare_with_cmm(cell(m_cmmPositionColumn), cell(m_cmmStatusColumn),
                                     state.result, state.final);
}

QString TPatternModel::rowId(int row) const
{
    // Goes through keyOf(), so the ID shown is the one rows are grouped by. Without an ID the
    // row's number from the evaluation stands in, and a blank row has neither.
    const QString id = keyOf(cellText(row, int(Column::Id)));
    if (!id.isEmpty())
        return id;
    const pattern::SheetRowState &state = this->state(row);
    return state.blank ? QString() : QString::number(state.number);
}

int TPatternModel::patternOf(int row) const
{
    // The row is tested before state() is asked, so a caller may pass -1 for no row and gets -1
    // back.
    return row >= 0 && row < sheetRowCount() ? state(row).pattern : -1;
}

// ---- The document's changes ----

void TPatternModel::rowsAboutToBeInserted(int position, int count)
{
    // Qt wants the first and the last row, both included: 3 rows at position 5 are rows 5 to 7.
    beginInsertRows({}, position, position + count - 1);
}

void TPatternModel::rowsWereInserted(int position, int count)
{
    // The pipeline keeps one state for each row, so it must make room before endInsertRows().
    // Views may read the new rows at that moment, and the states behind them would otherwise
    // belong to their neighbours.
    m_sheet.insert_rows(std::size_t(position), std::size_t(count));
    endInsertRows();
}

void TPatternModel::rowsAboutToBeRemoved(int position, int count)
{
    beginRemoveRows({}, position, position + count - 1);
}

void TPatternModel::rowsWereRemoved(int position, int count)
{
    // The states leave the pipeline before views are told that the rows are gone, for the same
    // reason as on insertion: row numbers must mean the same in the document and in the pipeline.
    m_sheet.remove_rows(std::size_t(position), std::size_t(count));
    endRemoveRows();
}

void TPatternModel::rowEdited(int row)
{
    // Just marks the row. The evaluation waits for stepDone(), so a step that edits many cells
    // costs one recompute and one round of signals.
    m_sheet.mark_changed(std::size_t(row));
}

void TPatternModel::stepDone()
{
    recompute();
}

// The pipeline evaluates the rows that changed and fits the patterns they touch; the model keeps
// the patterns' and parts' texts and tells its views what changed.
void TPatternModel::recompute()
{
    const pattern::HeaderRoles &roles = m_sheet.roles();
    // Both live outside the callback because views points into texts, and the pipeline reads the
    // cells after the callback has returned. Their memory is also used again from row to row.
    std::vector<std::string> texts;
    std::vector<std::string_view> views;
    const pattern::SheetChanges changes =
        m_sheet.update([&](std::size_t i, pattern::SheetRowInput &input) {
            const QStringList &cells = m_rows[i].cells;
            // Cells with nothing but white space count as empty, and so does a row without cells.
            // Such a row takes no part in a pattern.
            input.blank = std::all_of(cells.begin(), cells.end(),
                                      [](const QString &t) { return t.trimmed().isEmpty(); });
            if (input.blank)
                return;
            texts.resize(std::size_t(cells.size()));
            // Resets each view, so a column skipped below reads as empty and not as the previous
            // row's text. texts has its final size by now; resizing it after views are taken could
            // leave them pointing at moved strings.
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

    // Built anew on each update, with texts converted once for the views. The finished list then
    // replaces the old one as a whole.
    std::vector<Pattern> next;
    next.reserve(m_sheet.patterns().size());
    for (const pattern::SheetPattern &p : m_sheet.patterns())
        next.push_back({QString::fromStdString(p.key), QString::fromStdString(p.serial), p.rows,
                        p.fit, p.summary});
    m_patterns = std::move(next);
    // The list of serials is rebuilt only when the pipeline reports a change, as most edits leave
    // it as it was.
    if (changes.partsChanged) {
        m_parts.clear();
        for (const std::string &serial : m_sheet.parts())
            m_parts << QString::fromStdString(serial);
    }
    // The capability figures are left until characteristics() is asked for them, so editing does
    // not pay for a view that may not be open.
    m_capabilityStale = true;

    // One row with its own fit tolerance is enough to name the verdicts after the segments of a
    // composite frame. Blank rows and rows in error do not count, and the search stops at the
    // first that does.
    bool composite = false;
    for (std::size_t i = 0; i < m_sheet.row_count() && !composite; ++i) {
        const pattern::SheetRowState &state = m_sheet.row(i);
        composite = !state.blank && !state.result.error() && state.result.ownFitTolerance;
    }
    if (composite != m_composite) {
        m_composite = composite;
        // The titles of the two verdict columns depend on this flag, so the headers are announced
        // when it flips and left alone otherwise.
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    // Covers the whole table because one edited row can change the fit, and with it the results of
    // other rows in its pattern. An empty sheet has no cell to name as a corner.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // Row headers are refreshed from the first to the last entry, rows in between included. This
    // relies on the list being in ascending order.
    if (!changes.rows.empty())
        emit headerDataChanged(Qt::Vertical, changes.rows.front(), changes.rows.back());
    // Sent last, so that whoever listens finds patterns, parts and headers already up to date.
    emit recomputed();
}

const std::vector<TPatternModel::Characteristic> &TPatternModel::characteristics() const
{
    // A const method that may refill the stored list, so the reference it returns should not be
    // kept over a change to the sheet.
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
        // The position c is kept from the pipeline's list, since characteristicOf gives that same
        // number for the rows below.
        m_characteristics[c].pattern = QString::fromStdString(set[c].pattern);
        m_characteristics[c].id = QString::fromStdString(set[c].id);
        m_characteristics[c].result = set[c].samples.result();
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int index = capability.characteristicOf[i];
        // A negative index marks a row that belongs to no characteristic; it adds no point.
        if (index < 0)
            continue;
        const pattern::SheetRowState &state = m_sheet.row(i);
        const capability::CapabilitySample &sample = capability.sampleOf[i];
        CapabilityPoint point;
        point.row = int(i);
        point.takesPart = capability::CapabilityAccumulator::takes_part(sample);
        // Offsets are given as shares of the zone's radius, so that points with different zones
        // fit one plot: a dx of 0.03 in a zone of radius 0.1 gives 0.3, and a distance of 1 lies
        // on the zone's edge. A sample that takes no part is not divided and keeps the point's
        // initial values.
        if (point.takesPart) {
            point.ux = sample.dx / sample.zone_radius;
            point.uy = sample.dy / sample.zone_radius;
        }
        // Follows the fit when there is one, so the share used belongs to the position after the
        // fit.
        point.used = m_fitMode != pattern::FitMode::None ? state.fitted.used : state.result.used;
        point.out = sample.out;
        m_characteristics[std::size_t(index)].samples.push_back(point);
    }
}

QString TPatternModel::serialOf(int row) const
{
    // Empty both for a sheet without a serial column and for an empty cell. keyOf() gives the text
    // in the form the parts are grouped by.
    return m_serialColumn < 0 ? QString() : keyOf(cellText(row, m_serialColumn));
}

int TPatternModel::characteristicOf(int row) const
{
    // The pipeline's list has one entry for each row and is not checked on access, so rows outside
    // the sheet are turned away here.
    if (row < 0 || row >= sheetRowCount())
        return -1;
    return m_sheet.capability().characteristicOf[std::size_t(row)];
}

// ---- What the view shows ----

int TPatternModel::rowCount(const QModelIndex &parent) const
{
    // In a table the cells have no children, so Qt expects 0 for a valid parent.
    return parent.isValid() ? 0 : sheetRowCount();
}

int TPatternModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // This sum fixes the layout that columnOf() and resultField() rely on: input columns, plain
    // results, then the fit's results if there is a fit.
    return inputColumnCount() + PlainResultColumns +
           (m_fitMode == pattern::FitMode::None ? 0 : FitResultColumns);
}

QStringList TPatternModel::workingLines(int row) const
{
    return m_texts.workingLines(row);
}

QVariant TPatternModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= sheetRowCount())
        return {};
    // Input and result columns have separate sources of text. A column that is neither gives an
    // empty value, which views take as nothing to show.
    if (isInputColumn(index.column()))
        return m_texts.inputData(index.row(), index.column(), role);
    if (const auto field = resultField(index.column()))
        return m_texts.resultData(index.row(), *field, role);
    return {};
}

bool TPatternModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Results are computed and cannot be typed in, so their columns are refused just as flags()
    // leaves them without the editable flag.
    if (!index.isValid() || role != Qt::EditRole || !isInputColumn(index.column()))
        return false;
    // The change is handed to editCells() with a text that names the column, such as "Edit
    // Tolerance", instead of being written into the cell here.
    editCells({{index.row(), index.column(), value.toString()}},
              tr("Edit %1").arg(columnTitle(index.column())));
    return true;
}

bool TPatternModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the row count is allowed and puts the new rows at the end.
    if (parent.isValid() || count < 1 || row < 0 || row > sheetRowCount())
        return false;
    insertSheetRows(row, QList<SheetRow>(count), tr("Insert Rows"));
    return true;
}

bool TPatternModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row + count > sheetRowCount())
        return false;
    QList<int> rows;
    // removeSheetRows() takes single row numbers, so the range is written out: 3 rows from row 2
    // become 2, 3 and 4.
    for (int r = row; r < row + count; ++r)
        rows << r;
    removeSheetRows(rows, tr("Delete Rows"));
    return true;
}

Qt::ItemFlags TPatternModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isInputColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TPatternModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return m_texts.rowHeader(section, role);
    switch (role) {
    case Qt::DisplayRole:
        return columnTitle(section);
    case Qt::ToolTipRole:
        // The tests run from the particular to the general, and the first that fits gives the tip.
        // Fixed columns come first because their hints are indexed directly by the section.
        if (section >= 0 && section < FixedInputColumns)
            return tr("%1 (%2 in a file)")
                .arg(tr(InputHints[std::size_t(section)]), fileName(section));
        // Has to come before the general case for input columns, which would describe this column
        // as one that is merely kept.
        if (section == m_maxShiftColumn)
            return tr("The most the pattern may move in a fit (max_shift in a file)");
        if (const auto library = libraryColumn(section); library && optionalIndex(*library) >= 0)
            return tr("%1 (%2 in a file)")
                .arg(tr(OptionalHints[std::size_t(optionalIndex(*library))]), fileName(section));
        if (isInputColumn(section))
            return tr("A column of the file, kept as it is");
        if (const auto field = resultField(section)) {
            // The plain hint for the verdict would mislead while a fit is on, since the result
            // then mostly rests on the fitted position.
            if (*field == ResultField::Verdict && m_fitMode != pattern::FitMode::None)
                return tr("The verdict where measured (a composite frame's upper segment): with "
                          "a fit it decides only for SIZE, ERROR and a row with its own fit "
                          "tolerance, and is grey where it does not decide");
            return tr(ResultHints[std::size_t(pattern::sheet_result_index(*field))]);
        }
        return {};
    default:
        return {};
    }
}

} // namespace holvane
