// SPDX-License-Identifier: MIT
#pragma once

#include "compute/CalculateRun.h"
#include "pattern/BestFit.h"
#include "patternwin/model/PatternModel.h"
#include "traceability/ReportFields.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TCapabilityView;
class TPatternPlot;
class TPatternSheetView;
class TRecentFiles;

namespace holvane {
struct BoltCircle;
}

// The Pattern window: a sheet of features evaluated by the pattern library as they are typed,
// the summary of the current row's pattern, its fit and the moves that centre it, and the
// digital paper gauge. One instance lives as long as the program; closing it only hides it, so
// its rows stay until the program ends (which asks first when they are not saved).
class TPatternForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TPatternForm(QWidget *parent = nullptr);
    ~TPatternForm() override;

    // "From main window" reads the main window through this (set by the application).
    void setMainWindowSource(std::function<holvane::CalculateInputs()> source);

    // ---- Files ----
    QString filePath() const { return m_doc.path; }
    // Unsaved changes: the sheet's history is not at its saved point, or the fit settings
    // differ from the saved ones.
    bool hasUnsavedChanges() const;
    // What is not saved, in words: "rows", "fit settings", "report fields kept in the file".
    QStringList unsavedChanges() const;
    // With unsaved changes, asks whether to save them (Save, Discard, Cancel). True when the
    // caller may go on: nothing to save, saved, or discarded.
    bool maySaveOrDiscard();
    // Without dialogs: report what fails through holvane::reportError, return success.
    // A file of any size is read as a stream; one that takes longer than a moment (300 ms)
    // shows its progress ("FileProgress") with Cancel, which leaves the sheet as it was.
    bool openFile(const QString &path);
    // For tests: how long a file is read before its progress shows.
    static void setFileProgressDelay(int milliseconds);
    bool saveTo(const QString &path);
    // The commands of the menu, with their dialogs. New asks about unsaved changes first, then
    // leaves an empty sheet without a file, fit or report fields.
    void newFile();
    void open();
    bool save();
    bool saveAs();
    void importRows();
    // Reads the file and shows the column mapping dialog; true when rows were imported.
    bool importFile(const QString &path);

    // ---- Editing ----
    void copySelection();
    void paste();
    void pasteText(const QString &text);
    // The last paste's block through the Import dialog, its columns as the paste placed them;
    // the rows replace the paste's. True when they did.
    bool importPasted();
    void clearSelection();
    void insertRows();
    void deleteRows();
    void duplicateRows();
    void fillDown();
    void boltCircle();
    void addBoltCircle(const holvane::BoltCircle &circle);
    void fromMainWindow();

    // ---- The report ----
    // The Report command (Ctrl+R): the report dialog with the sheet's own fields, then a PDF
    // file or a printer.
    void report();
    // The report fields of the sheet's document: the ones its file's "#" lines hold when it was
    // opened (else empty: units unstated), then what the last report was given. Another
    // window's report never changes them.
    const holvane::ReportFields &reportFields() const { return m_doc.reportFields; }
    void setReportFields(const holvane::ReportFields &fields) { m_doc.reportFields = fields; }
    // Whether the file keeps report fields as comment lines before its header.
    bool fileHasReportFields() const;
    // Keeps the fields as the file's comment lines, or none (nullptr), from the next save on;
    // given fields become the sheet's report fields too.
    void setFileReportFields(const holvane::ReportFields *fields);

    // The fit settings (the controls' values).
    holvane::pattern::FitMode fitMode() const;
    void setFitMode(holvane::pattern::FitMode mode);
    // The maximum shift in MaxShift; none when empty or not a number (then maxShiftValid()
    // is false).
    std::optional<double> maxShift() const;
    bool maxShiftValid() const;
    // The decision rule and the expanded uncertainty U (none when empty or not a number not
    // below 0; then uncertaintyValid() is false for a text that is not empty).
    holvane::pattern::DecisionRule decisionRule() const;
    void setDecisionRule(holvane::pattern::DecisionRule rule);
    std::optional<double> uncertainty() const;
    bool uncertaintyValid() const;
    // ---- Columns shown ----
    // Hides an input column that is empty in every row (false, and nothing hidden, otherwise);
    // the hidden columns are kept with the file.
    bool hideColumn(int column);
    // Hides every optional or extra input column that is empty in every row.
    void hideEmptyColumns();
    void showAllColumns();
    // The hidden columns' file names.
    QStringList hiddenColumns() const { return m_hidden; }

    // The pattern the summary, the plot and the moves show (that of the current row), or -1.
    int shownPattern() const { return m_shownPattern; }

    // ---- Parts ----
    // The part the sheet shows (its serial), or none for all parts. Rows of other parts are
    // hidden; blank rows stay, so that rows can be added.
    std::optional<QString> shownPart() const;
    void showPart(const std::optional<QString> &serial);

    // ---- Controls ----
    holvane::TPatternModel *Model = nullptr;
    TPatternSheetView *Sheet = nullptr; // "PatternSheet"
    QLabel *Summary = nullptr;          // "PatternSummary"
    QComboBox *FitMode = nullptr;
    QLabel *FitHint = nullptr;
    QLineEdit *MaxShift = nullptr;
    QPushButton *DatumShiftButton = nullptr;
    QComboBox *DecisionRule = nullptr; // "DecisionRule": simple or guarded
    QLineEdit *Uncertainty = nullptr;  // "Uncertainty": U where a row gives none
    QPushButton *BoltCircleButton = nullptr;
    QPushButton *FromMainButton = nullptr;
    // In the status bar after a paste that left named columns: Import with its columns.
    QPushButton *PasteImportButton = nullptr;
    // What a paste with a line of names did, read whole: it wraps in the status bar.
    QLabel *PasteMessage = nullptr;       // "PasteMessage"
    TPatternPlot *Plot = nullptr;         // "PatternPlot"
    QPlainTextEdit *Moves = nullptr;      // "PatternMoves"
    QPlainTextEdit *RowWorking = nullptr; // "PatternRowWorking": the current row's working
    QComboBox *PartList = nullptr;        // "PartList": all parts, or one (with a serial column)
    QLabel *PartLabel = nullptr;
    QDockWidget *CapabilityDock = nullptr; // "CapabilityView"
    TCapabilityView *Capability = nullptr; // "CapabilityContent"

    QAction *ActionNew = nullptr;
    QAction *ActionOpen = nullptr;
    QMenu *RecentMenu = nullptr; // "PatternRecentMenu": File > Open Recent
    TRecentFiles *RecentFiles = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionSaveAs = nullptr;
    QAction *ActionImport = nullptr;
    QAction *ActionReport = nullptr;
    QAction *ActionClose = nullptr;
    QAction *ActionUndo = nullptr;
    QAction *ActionRedo = nullptr;
    QAction *ActionCopy = nullptr;
    QAction *ActionPaste = nullptr;
    QAction *ActionClear = nullptr;
    QAction *ActionInsertRows = nullptr;
    QAction *ActionDeleteRows = nullptr;
    QAction *ActionDuplicateRows = nullptr;
    QAction *ActionFillDown = nullptr;
    QAction *ActionBoltCircle = nullptr;
    QAction *ActionDatumShift = nullptr;
    QAction *ActionFromMain = nullptr;
    QAction *ActionCopyMoves = nullptr;
    QAction *ActionCapability = nullptr; // shows or hides the Capability view

private:
    void buildControls();
    void buildMenus();
    void applyFitSettings();
    void updateTitle();
    void updateViews();
    void currentRowChanged();
    void updateRowWorking();
    void addRows(const QList<holvane::SheetRow> &rows, const QString &what);
    QList<int> selectedRows() const;
    // Where the file dialogs start: the sheet's file's folder, else the folder the dialogs last
    // used (in this run or an earlier one), else the home folder. A file chosen in one of them
    // is remembered by rememberFolder.
    QString dialogFolder() const;
    static void rememberFolder(const QString &chosenFile);
    void datumShift();
    void sizeColumns();
    // Hides the columns named in m_hidden that are empty, shows the others; a column that a
    // paste or an undo fills is shown again and no longer kept hidden.
    void applyHiddenColumns();
    void headerMenu(const QPoint &at);
    void buildCapability();
    void updateParts();
    void applyPartFilter();

    // The shortest text that reads back as the value.
    static QString numberText(double value);

    // The window's file and what was last opened from it or saved into it: the window has
    // unsaved changes when its rows or settings differ from these.
    struct Document
    {
        QString path;
        QStringList comments; // the file's comment lines, kept for the next save
        char delimiter = ',';
        QStringList savedComments;
        holvane::pattern::FitMode savedFit = holvane::pattern::FitMode::None;
        QString savedMaxShift;
        int savedRule = 0;
        QString savedUncertainty;
        QStringList savedHidden;
        holvane::capability::CapabilityTarget savedTarget;
        holvane::ReportFields reportFields; // the document's, for its next report
    };
    Document m_doc;
    // The last paste with a line of names, while it is the last change.
    struct Pasted
    {
        QString text;
        int row = 0;
        int undoIndex = -1; // the history's index after it; -1: nothing to offer
        bool madeStep = false;
        QList<int> columns; // per name: the input column, or -1
    };
    Pasted m_pasted;
    void offerPastedImport(const QStringList &names, const QStringList &unplaced,
                           const QStringList &unusedDirection);
    void showPasteMessage(const QString &message);
    // The IDs of the edited rows whose Direction counts for nothing (holvane::direction_unused).
    QStringList unusedDirections(const QList<holvane::CellEdit> &edits) const;
    // Rows of the Import dialog (a cell for each entry of pattern::sheet_columns()) as the
    // sheet's rows, the columns the mapping fills added to the sheet where it lacks them.
    QList<holvane::SheetRow> sheetRows(const QList<holvane::SheetRow> &imported,
                                       const QList<int> &mapping);
    QString m_fileNote; // what the window says of the file opened (a QIF file's rows)
    std::function<holvane::CalculateInputs()> m_mainInputs;
    int m_shownPattern = -1;
    QStringList m_hidden;     // the hidden columns' file names
    bool m_hadSerial = false; // the sheet had a serial column at the last evaluation
    bool m_hadParts = false;  // and at least two parts
};
