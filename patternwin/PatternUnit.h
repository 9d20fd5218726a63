// SPDX-License-Identifier: MIT
#pragma once

#include "compute/CalculateRun.h"
#include "pattern/BestFit.h"
#include "patternwin/PatternModel.h"
#include "traceability/ReportFields.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCapabilityView;
class TPatternPlot;
class TPatternSheetView;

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
    // With unsaved changes, asks whether to save them (Save, Discard, Cancel). True when the
    // caller may go on: nothing to save, saved, or discarded.
    bool maySaveOrDiscard();
    // Without dialogs: report what fails through holvane::reportError, return success.
    bool openFile(const QString &path);
    bool saveTo(const QString &path);
    // The commands of the menu, with their dialogs.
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
    void clearSelection();
    void insertRows();
    void deleteRows();
    void duplicateRows();
    void fillDown();
    void boltCircle();
    void addBoltCircle(const holvane::BoltCircle &circle);
    void fromMainWindow();

    // ---- The report ----
    // The Report command (Ctrl+R): the report dialog with the program's remembered fields, then
    // a PDF file or a printer.
    void report();
    // Whether the file keeps report fields as comment lines before its header.
    bool fileHasReportFields() const;
    // Keeps the fields as the file's comment lines, or none (nullptr), from the next save on.
    void setFileReportFields(const holvane::ReportFields *fields);

    // The fit settings (the controls' values).
    holvane::pattern::FitMode fitMode() const;
    void setFitMode(holvane::pattern::FitMode mode);
    // The maximum shift in MaxShift; none when empty or not a number (then maxShiftValid()
    // is false).
    std::optional<double> maxShift() const;
    bool maxShiftValid() const;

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
    QPushButton *BoltCircleButton = nullptr;
    QPushButton *FromMainButton = nullptr;
    TPatternPlot *Plot = nullptr;         // "PatternPlot"
    QPlainTextEdit *Moves = nullptr;      // "PatternMoves"
    QPlainTextEdit *RowWorking = nullptr; // "PatternRowWorking": the current row's working
    QComboBox *PartList = nullptr;        // "PartList": all parts, or one (with a serial column)
    QLabel *PartLabel = nullptr;
    QDockWidget *CapabilityDock = nullptr; // "CapabilityView"
    TCapabilityView *Capability = nullptr; // "CapabilityContent"

    QAction *ActionOpen = nullptr;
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
    QString dialogFolder() const;
    void sizeColumns();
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
    };
    Document m_doc;
    QString m_fileNote; // what the window says of the file opened (a QIF file's rows)
    std::function<holvane::CalculateInputs()> m_mainInputs;
    int m_shownPattern = -1;
    bool m_hadSerial = false; // the sheet had a serial column at the last evaluation
};
