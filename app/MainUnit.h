// SPDX-License-Identifier: MIT
#pragma once

#include "traceability/ReportFields.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <exception>
#include <functional>

class QAction;
class QCheckBox;
class QCloseEvent;
class QEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QShowEvent;
class QWidget;
class TRecentFiles;
class TScaledLayout;
class TShape;

namespace holvane {
struct CalculateInputs;
}

// The calculator window. Its controls are the program's data model: the ten input boxes and
// the two check boxes hold everything the user entered, the labels show what calculate() made
// of it. Every control is a child QObject named as in the design (findChild reaches each one,
// shapes included); the pointers below are the same objects, for the code of the window.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // ---- The computation (app/MainCalculate.cpp over compute/CalculateRun.h) ----
    // Reads every box and check box afresh and rewrites every result, basic value, style and
    // the message line. May run again, nested, when it empties a min box. Throws
    // MCPARSER::FloatingPointOverflow after showing "---" for the results; the handlers below
    // catch it.
    void calculate();
    // The ten box texts and the two check boxes as they are now.
    holvane::CalculateInputs current_inputs() const;
    // HolvaneLabel and TPMMCLabel show "---" in the red style; nothing else changes.
    void error_result();
    // Label6 shows s, then error_result().
    void error_message(const QString &s);

    // Gives the sixteen focusable controls their Tab order, Tolerance first, HelpButton last.
    void set_tab_order();

    // ---- Data file (app/MainFileCommands.cpp over datafile/) ----
    void GetMyAppData();
    void save_file();
    void load_file();
    bool save_to(const QString &path);
    bool load_from(const QString &path);
    void MenuOpenClick();
    void MenuSaveClick();

    // ---- Printing (app/MainPrintCommands.cpp over print/) ----
    void PrintButtonClick();
    void print_to(QPrinter &printer);

    // ---- Report (app/MainReport.cpp over report/) ----
    void MenuReportClick();
    // The window's own report fields: the last report's, offered by the next one (no other
    // window's report changes them).
    holvane::ReportFields &reportFields() { return m_reportFields; }

    // ---- Event handlers of the window ----
    void FormCreate();
    void FormResize();
    // All ten input boxes: text changed (typed or set by the program).
    void ToleranceChangeTracking(QLineEdit *sender);
    // All ten input boxes: Enter pressed, or the box left after an edit (not the whole window
    // giving way to another window or a menu: the box keeps its place then).
    void ToleranceChange(QLineEdit *sender);
    // All ten input boxes: the box takes the focus by click, Tab or the program.
    void ToleranceCanFocus(QLineEdit *sender);
    void DiaCheckboxClick();
    void MMCCheckboxChange();
    void HelpButtonClick();
    void ClearButtonClick();
    void CloseButtonClick();
    void MenuPatternClick();
    void MenuHelpClick();
    void MenuAboutClick();
    void MenuOnTopClick();
    void MenuQuitClick();

    // The window's top-most state, mirrored by MenuOnTop's check mark.
    bool stayOnTop() const { return m_stayOnTop; }
    // Asked before the window closes (Quit, Ctrl+Q, Close, the title bar): false keeps it open.
    // The application asks the Pattern window whether its unsaved rows may go.
    void setCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }

    // How many runs of calculate() have started since the window was built (nested ones too).
    quint64 calculateRuns() const { return m_calculateRuns; }

    // ---- Controls, by their design names ----
    TScaledLayout *ScaledLayout1 = nullptr;
    QWidget *Content = nullptr; // the 559 x 327 design surface inside ScaledLayout1

    QLineEdit *Tolerance = nullptr;
    QLineEdit *MaxHoleDia = nullptr;
    QLineEdit *MinHoleDia = nullptr;
    QLineEdit *MaxYDim = nullptr;
    QLineEdit *MinYDim = nullptr;
    QLineEdit *MaxXDim = nullptr;
    QLineEdit *MinXDim = nullptr;
    QLineEdit *ActualHoleDia = nullptr;
    QLineEdit *ActualYDim = nullptr;
    QLineEdit *ActualXDim = nullptr;

    QCheckBox *DiaCheckbox = nullptr;
    QCheckBox *MMCCheckbox = nullptr;

    QLabel *MidDiaLabel = nullptr;
    QLabel *MidYLabel = nullptr;
    QLabel *MidXLabel = nullptr;
    QLabel *HolvaneLabel = nullptr;
    QLabel *BonusLabel = nullptr;
    QLabel *TPMMCLabel = nullptr;
    QLabel *Label6 = nullptr;

    QPushButton *HelpButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *CloseButton = nullptr;

    TShape *DiaRectangle = nullptr;
    TShape *MMCRectangle = nullptr;

    QMenu *MenuItem1 = nullptr;
    QAction *MenuOpen = nullptr;
    QMenu *MenuRecent = nullptr; // "Open Recent": the data files last opened or saved
    TRecentFiles *RecentFiles = nullptr;
    QAction *MenuSave = nullptr;
    QAction *MenuReport = nullptr;
    QAction *MenuPattern = nullptr;
    QAction *MenuHelp = nullptr;
    QAction *MenuAbout = nullptr;
    QAction *MenuOnTop = nullptr;
    QAction *MenuQuit = nullptr;

signals:
    // The window has closed; the program ends.
    void closed();
    // Help (the "?" button or the menu) and About: the application shows its windows for them.
    void helpRequested();
    void aboutRequested();
    // "Pattern...": the application shows the Pattern window.
    void patternRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class WindowSink;

    void build_controls();
    void build_menu();
    void wire_events();
    // Runs one computation from a handler: catches what it throws, hands a failure inside a
    // nested run to the outermost run, and reports a failure of the outermost run once.
    void run_calculate();
    // Rethrows, in the outer run, a failure that a nested run (started by emptying a min box)
    // caught; the outer run stops there.
    void take_nested_failure();
    void report_failure(const QString &text);

    QList<QLineEdit *> m_boxes;
    QString m_decimalPoint; // the locale's, read once when the window is built
    int m_runDepth = 0;     // calculate() frames on the stack
    std::exception_ptr m_nestedFailure;
    bool m_reportQueued = false;
    bool m_placed = false;
    bool m_windowLosingFocus = false;
    bool m_stayOnTop = false;
    quint64 m_calculateRuns = 0;
    std::function<bool()> m_closeQuery;
    holvane::ReportFields m_reportFields;
};

// The main window, built first by main().
extern TMainForm *MainForm;
// The folder in which the Open and Save dialogs start; chosen by GetMyAppData at start-up.
extern QString MyAppData;
