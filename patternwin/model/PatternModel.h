// SPDX-License-Identifier: MIT
#pragma once

#include "capability/Capability.h"
#include "pattern/CmmAgreement.h"
#include "pattern/Columns.h"
#include "pattern/PatternFit.h"
#include "pattern/Row.h"
#include "pattern/SheetPipeline.h"
#include "pattern/Summary.h"
#include "patternwin/model/SheetDocument.h"
#include "patternwin/model/SheetRowTexts.h"
#include "sheet/CellEdit.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QUndoStack;

// The Pattern window's sheet: the Qt table model over the document (SheetDocument.h: the cell
// texts of every row as typed and their undo history), evaluated through the pattern library's
// incremental driver (pattern/SheetPipeline.h) whenever they change, and shown in words, numbers
// and colours by SheetRowTexts.h. The rules live in the library alone; this model keeps the
// results of the last evaluation, the columns' names and roles, and answers the view.
//
// Columns, left to right: the thirteen input columns of the batch tool (Pattern ... Fit
// tolerance), then the other columns of an opened file (its max_shift, its datum, boundary,
// direction, engaged_length, mdirection and uncertainty, and columns the sheet does not know,
// kept so that a save loses nothing), then the optional columns Datum, Boundary, Direction,
// Engaged length, Measured direction and Uncertainty where the file had none (every sheet shows
// them; a save writes them only where a row uses them), then the results (dX ... Verdict), and
// with a fit the fitted results (Fit dX ... the verdict after the fit) and the final result.
//
// Rows are grouped into patterns by their Pattern cell and, when the file has a serial column,
// their serial: one part's pattern (SheetEvaluation::pattern_of). Each feature's samples over the
// parts give its capability through the capability library, brought up to date with the results.
//
// A row whose cells are all empty is blank: it has no results, belongs to no pattern and is not
// saved, as the batch tool skips blank lines. A row's default ID is its number among the rows
// that are not blank, as the batch tool numbers data rows.
namespace holvane {

// A result column of the sheet: the pattern library's one list of a row's results
// (pattern::ResultColumn), of which the sheet shows pattern::SheetResultColumns.
using ResultField = pattern::ResultColumn;

class TPatternModel : public QAbstractTableModel, private SheetObserver
{
    Q_OBJECT

public:
    // The batch tool's input columns shown in every sheet: pattern::Column::Pattern to
    // pattern::Column::FitTolerance.
    static constexpr int FixedInputColumns = 13;
    static constexpr int PlainResultColumns = int(pattern::SheetPlainResultCount);
    static constexpr int FitResultColumns =
        int(pattern::SheetResultColumns.size() - pattern::SheetPlainResultCount);

    explicit TPatternModel(QObject *parent = nullptr);
    ~TPatternModel() override;

    // ---- Columns ----
    int inputColumnCount() const { return FixedInputColumns + int(m_extraNames.size()); }
    bool isInputColumn(int column) const { return column >= 0 && column < inputColumnCount(); }
    // The library's column an input column is read as; none for an unknown extra column.
    std::optional<pattern::Column> libraryColumn(int column) const;
    // The input column read as the library's column, or -1 (max_shift without such a column).
    int columnOf(pattern::Column column) const;
    // -1 for a fitted field without a fit, and for Message (no column of the sheet).
    int columnOf(ResultField field) const;
    std::optional<ResultField> resultField(int column) const;
    // The header names of the extra columns, as the file had them (and the optional columns the
    // sheet added after them).
    const QStringList &extraNames() const { return m_extraNames; }
    // Whether a save writes the column: every column but an optional one the sheet added (the
    // file had no such column) while it is empty in every row, so that a file saves as it was.
    bool savedColumn(int column) const;
    // Whether every row's cell of the column is empty.
    bool columnEmpty(int column) const { return m_document.columnEmpty(column); }
    // The name a column is shown under ("Measured X"), and the name of an input column in a
    // file ("mx"; an extra column's own name).
    QString columnTitle(int column) const;
    QString fileName(int column) const;
    // The input column a name stands for: a title or a file name in any letter case, blanks
    // and underscores not counting ("Measured X", "measured_x", "MX"); -1 if none.
    int inputColumnNamed(QStringView name) const;
    // The title of an entry of pattern::sheet_columns(), the list every column of a sheet comes
    // from ("Serial" for serial), whether or not this sheet has the column.
    static QString sheetColumnTitle(int entry);
    // The input column of an entry of pattern::sheet_columns(), or -1 when the sheet lacks it.
    int sheetColumn(int entry) const;
    // The input column of an entry, added after the others when the sheet lacks it (an import
    // or a paste that fills it); no step of the undo history, and saved only once a row uses
    // it, as the optional columns are.
    int addSheetColumn(int entry);

    // ---- Rows ----
    int sheetRowCount() const { return m_document.rowCount(); }
    const SheetRow &sheetRow(int row) const { return m_document.row(row); }
    QString cellText(int row, int column) const { return m_document.cellText(row, column); }
    bool isBlank(int row) const;

    // ---- Editing: each call is one step of the document's undo history ----
    // Sets cells; rows beyond the last are added as needed. Edits that change nothing are
    // dropped; when nothing changes no step is made.
    void editCells(const QList<CellEdit> &edits, const QString &what)
    {
        m_document.editCells(edits, what);
    }
    // Inserts rows at position (cells padded or cut to the input columns).
    void insertSheetRows(int position, const QList<SheetRow> &rows, const QString &what)
    {
        m_document.insertRows(position, rows, what);
    }
    // Removes the given rows; removing every row leaves one blank row.
    void removeSheetRows(QList<int> rows, const QString &what)
    {
        m_document.removeRows(std::move(rows), what);
    }
    QUndoStack *undoStack() const { return m_document.undoStack(); }

    // Replaces the whole sheet (a file opened): not a step of the history, which is cleared.
    void setSheet(const QStringList &extraNames, QList<SheetRow> rows);

    // ---- The fit ----
    void setFit(pattern::FitMode mode, std::optional<double> maxShift);
    pattern::FitMode fitMode() const { return m_fitMode; }
    std::optional<double> maxShift() const { return m_maxShift; }
    // The decision rule the rows are judged by, and the expanded uncertainty U of the rows whose
    // Uncertainty cell is empty (none: 0, as holvane-batch without --uncertainty).
    void setDecisionRule(pattern::DecisionRule rule, std::optional<double> uncertainty);
    pattern::DecisionRule decisionRule() const { return m_rule; }
    std::optional<double> uncertainty() const { return m_uncertainty; }
    // Whether the rule or a U was chosen: results and reports then state them.
    bool decisionRuleSet() const
    {
        return m_rule != pattern::DecisionRule::Simple || m_uncertainty.has_value();
    }

    // ---- Results of the last evaluation ----
    // nullptr for a blank row.
    const pattern::RowResult *result(int row) const;
    // nullptr for a blank row and without a fit.
    const pattern::FittedRow *fitted(int row) const;
    // The row's final result (pattern::final_verdict).
    pattern::Verdict finalVerdict(int row) const;
    // Which verdicts the row's final result is made of (pattern::verdict_basis).
    pattern::VerdictBasis verdictBasis(int row) const;
    // Whether a row that is no error has its own fit tolerance (a composite frame's lower
    // segment): with a fit, the verdict columns are then the upper and the lower segment's.
    bool hasCompositeRows() const { return m_composite; }
    // How the row agrees with the CMM's own position and status, when the sheet has the
    // cmm_position or cmm_status column of a QIF file (pattern/CmmAgreement.h).
    pattern::CmmAgreement cmmAgreement(int row) const;
    // How the row's results follow from its cells (pattern/RowWorking.h), one step a line, in
    // the locale's decimal point; an error row's message; nothing for a blank row.
    QStringList workingLines(int row) const;
    // The ID cell, or the row's number among the rows that are not blank.
    QString rowId(int row) const;

    struct Pattern
    {
        QString key;           // the Pattern cell's text
        QString serial;        // the serial cell's text: rows of one pattern and serial are a part
        std::vector<int> rows; // in sheet order
        pattern::PatternFit fit;
        pattern::PatternSummary summary;
    };
    const std::vector<Pattern> &patterns() const { return m_patterns; }
    // The index in patterns() of a row's pattern, or -1 for a blank row.
    int patternOf(int row) const;
    // How many patterns were fitted by the last evaluation (the others kept their fit).
    int lastRefits() const { return m_sheet.last_refits(); }

    // ---- Parts and capability ----
    // The file's serial column (an extra column named serial), or -1. Rows with the same
    // pattern and serial are one part's pattern; without the column every pattern is one part.
    int serialColumn() const { return m_serialColumn; }
    // A row's serial cell ("" without the column).
    QString serialOf(int row) const;
    // The serials of the rows that are not blank, in order of first appearance.
    const QStringList &parts() const { return m_parts; }

    // One sample of a characteristic: a row of one part, and where its final deviation lies in
    // its own zone (the unit circle).
    struct CapabilityPoint
    {
        int row = -1;
        bool takesPart = false;     // in the statistics (capability::CapabilityAccumulator)
        double ux = 0, uy = 0;      // the final deviation over the final zone radius
        std::optional<double> used; // the final Used %
        bool out = false;           // FAIL, SIZE or UNDECIDED
    };
    // A pattern's feature over the parts (pattern and ID), as holvane-batch --capability gives
    // it: its result from the capability library, its samples in sheet order.
    struct Characteristic
    {
        QString pattern, id;
        capability::CapabilityResult result;
        std::vector<CapabilityPoint> samples;
    };
    // In order of first appearance, for the results of the last evaluation. Worked out when first
    // asked for after it, so that an edit costs nothing for a capability nobody looks at.
    const std::vector<Characteristic> &characteristics() const;
    // The target the characteristics are judged against (the Capability view's settings, kept
    // with the file).
    const capability::CapabilityTarget &capabilityTarget() const { return m_capabilityTarget; }
    void setCapabilityTarget(const capability::CapabilityTarget &target)
    {
        m_capabilityTarget = target;
    }
    // The characteristic a row is a sample of, or -1 (a blank row, a datum row).
    int characteristicOf(int row) const;

    // The locale's decimal separator numbers are shown with.
    const QString &decimalPoint() const { return m_decimalPoint; }
    // The columns of a QIF file that hold the CMM's own position and status, or -1.
    int cmmPositionColumn() const { return m_cmmPositionColumn; }
    int cmmStatusColumn() const { return m_cmmStatusColumn; }

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // Blank rows inserted and rows removed, each call one step of the history (as the window's
    // Insert Rows and Delete Rows); removing every row leaves one blank row.
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The results have been brought up to date after a change.
    void recomputed();

private:
    // The document's changes, told as they happen (SheetObserver).
    void rowsAboutToBeInserted(int position, int count) override;
    void rowsWereInserted(int position, int count) override;
    void rowsAboutToBeRemoved(int position, int count) override;
    void rowsWereRemoved(int position, int count) override;
    void rowEdited(int row) override;
    void stepDone() override;

    const pattern::SheetRowState &state(int row) const { return m_sheet.row(std::size_t(row)); }

    void recompute();
    void findColumnRoles();
    void recomputeCapability() const;

    // The rows as typed and their history; m_rows is its rows, read by the evaluation.
    SheetDocument m_document;
    const std::vector<SheetRow> &m_rows;
    // The evaluation of the rows: their results, patterns, parts and capability samples.
    pattern::SheetPipeline m_sheet;
    QStringList m_extraNames;
    int m_maxShiftColumn = -1;
    // The library's column of each extra column, where it names one (max_shift, datum, ...).
    std::vector<std::optional<pattern::Column>> m_extraLibrary;
    // The first optional column the sheet added after the file's columns (inputColumnCount()
    // when it added none).
    int m_firstAddedColumn = FixedInputColumns;
    // Columns of a QIF file: the CMM's position and status.
    int m_cmmPositionColumn = -1;
    int m_cmmStatusColumn = -1;
    pattern::FitMode m_fitMode = pattern::FitMode::None;
    std::optional<double> m_maxShift;
    pattern::DecisionRule m_rule = pattern::DecisionRule::Simple;
    std::optional<double> m_uncertainty;
    bool m_composite = false;
    std::vector<Pattern> m_patterns;
    int m_serialColumn = -1;
    QStringList m_parts;
    // The capability of the last evaluation, worked out on demand (characteristics()).
    mutable bool m_capabilityStale = true;
    mutable std::vector<Characteristic> m_characteristics;
    capability::CapabilityTarget m_capabilityTarget;
    QString m_decimalPoint;
    // What a row shows in words, numbers and colours (data() and the row headers).
    SheetRowTexts m_texts{*this};
};

} // namespace holvane
