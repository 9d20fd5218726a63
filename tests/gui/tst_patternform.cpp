// SPDX-License-Identifier: MIT
// The Pattern window driven as a user drives it, offscreen: typing and pasting into the sheet
// and reading the results, colours and summary; undo and redo of every kind of change; the
// bolt-circle and main-window helpers; files (saved, then run through holvane-batch; opened;
// imported with a column mapping); the fit's moves; the plot's pixels and its selection; and
// the question about unsaved rows when the program quits.
#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "app/OpenFiles.h"
#include "csv/CsvReader.h"
#include "pattern/Columns.h"
#include "patternwin/dialogs/BoltCircle.h"
#include "patternwin/dialogs/DatumShift.h"
#include "patternwin/dialogs/ImportDialog.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/report/PatternReport.h"
#include "patternwin/views/PatternPlot.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "plot/PlotPainter.h"
#include "sheet/ImportGuess.h"
#include "support/GuiTest.h"
#include "widgets/ErrorReport.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

using namespace Qt::StringLiterals;
using holvane::ResultField;
using holvane::pattern::Column;
using holvane::pattern::FitMode;

namespace {

// The bolt circle of the README: six holes at MMC on a circle of 100, H4 out of its zone
// before the fit and every hole inside after it.
const QString boltCircleCsv =
    u"id\tfeature\tmodifier\ttolerance\tsize_max\tsize_min\tsize\tx\ty\tmx\tmy\n"
    "H1\thole\tMMC\t0.1\t10.1\t10\t10.012\t50\t0\t50.0140\t0.0085\n"
    "H2\thole\tMMC\t0.1\t10.1\t10\t10.008\t25\t43.3013\t24.9939\t43.3040\n"
    "H3\thole\tMMC\t0.1\t10.1\t10\t10.015\t-25\t43.3013\t-25.0021\t43.2875\n"
    "H4\thole\tMMC\t0.1\t10.1\t10\t10.010\t-50\t0\t-49.9430\t-0.0055\n"
    "H5\thole\tMMC\t0.1\t10.1\t10\t10.006\t-25\t-43.3013\t-24.9749\t-43.3200\n"
    "H6\thole\tMMC\t0.1\t10.1\t10\t10.011\t25\t-43.3013\t25.0301\t-43.2995\n"_s;

using testsupport::readFile;

using testsupport::writeFile;

using testsupport::whenModal;

} // namespace

class tst_PatternForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithOneEmptyRow();
    void typedRowsGiveResults_data();
    void typedRowsGiveResults();
    void spreadsheetKeys();
    void paste_data();
    void paste();
    void copyAsTabSeparated();
    void everyChangeUndoes_data();
    void everyChangeUndoes();
    void modelKeepsQtModelContract();
    void coloursTooltipsAndSummary();
    void boltCircleHelper();
    void fromMainWindow_data();
    void fromMainWindow();
    void rowExplainsItself();
    void savedFileGivesTheSameVerdictsInHolvaneBatch();
    void openingKeepsRowsSafe();
    void fileTextAndControlCharacters();
    void datumFitFileOpensWithTheDatumFit();
    void longCellsAreShownShort_data();
    void longCellsAreShownShort();
    void openQifFile();
    void importGuesses_data();
    void importGuesses();
    void importWithColumnMapping();
    void fitMoves_data();
    void fitMoves();
    void datumAtMmbLimitsTheShift();
    void plotPixels_data();
    void plotPixels();
    void plotSelectsAndHighlights();
    void mainWindowReachesTheSameWindow();
    void builtWhenFirstWanted();
    void quitAsksOnceAboutUnsavedRows_data();
    void quitAsksOnceAboutUnsavedRows();

private:
    holvane::TPatternModel *model() const { return m_form->Model; }
    TPatternSheetView *sheet() const { return m_form->Sheet; }
    QString display(int row, int column) const
    {
        return model()->data(model()->index(row, column), Qt::DisplayRole).toString();
    }
    QString result(int row, ResultField field) const
    {
        return display(row, model()->columnOf(field));
    }
    QVariant resultRole(int row, ResultField field, int role) const
    {
        return model()->data(model()->index(row, model()->columnOf(field)), role);
    }
    // "0.0100" with the locale's decimal separator, as the sheet shows numbers.
    QString num(QString text) const { return text.replace(u'.', model()->decimalPoint()); }
    // Keys go to the widget with the keyboard focus: the sheet, then the cell's editor.
    static void keys(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    // An edit ended with Enter is committed from the event loop, as with a real keyboard.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        QCoreApplication::processEvents();
    }
    void go(int row, int column) const
    {
        // After a dialog the window is made active again, as the window manager would.
        if (!m_form->isActiveWindow()) {
            m_form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        }
        sheet()->setFocus();
        sheet()->setCurrentIndex(model()->index(row, column));
    }
    // The current cell goes into a new row below the last, as Enter on the last row does.
    void goNewRow(int column) const
    {
        go(model()->rowCount() - 1, column);
        key(Qt::Key_Return);
        QCOMPARE(sheet()->currentIndex(), model()->index(model()->rowCount() - 1, column));
    }
    void pasteBoltCircle() const
    {
        go(0, 0);
        m_form->pasteText(boltCircleCsv);
    }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < model()->rowCount(); ++r)
            texts << model()->cellText(r, c);
        return texts;
    }

    std::unique_ptr<TPatternForm> m_form;
    QStringList m_reports;
    std::optional<testsupport::CapturedReports> m_capture;
};

void tst_PatternForm::initTestCase()
{
    holvane::setup_application();
}

void tst_PatternForm::init()
{
    m_reports.clear();
    m_capture.emplace(m_reports);
    m_form = std::make_unique<TPatternForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    sheet()->setFocus();
}

void tst_PatternForm::cleanup()
{
    holvane::setPatternFileOpener({});
    m_form.reset();
    m_capture.reset();
}

void tst_PatternForm::startsWithOneEmptyRow()
{
    QCOMPARE(m_form->objectName(), u"PatternForm"_s);
    for (const char *name :
         {"PatternSheet", "PatternSummary", "FitMode", "MaxShift", "PatternMoves", "PatternPlot"})
        QVERIFY2(m_form->findChild<QWidget *>(QLatin1StringView(name)), name);
    QCOMPARE(model()->rowCount(), 1);
    QVERIFY(model()->isBlank(0));
    QCOMPARE(sheet()->currentIndex(), model()->index(0, 0));
    QStringList titles;
    for (int c = 0; c < model()->columnCount(); ++c)
        titles << model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles, (QStringList{u"Pattern"_s,
                                  u"ID"_s,
                                  u"Feature"_s,
                                  u"Modifier"_s,
                                  u"Tolerance"_s,
                                  u"Size max"_s,
                                  u"Size min"_s,
                                  u"Size"_s,
                                  u"X"_s,
                                  u"Y"_s,
                                  u"Measured X"_s,
                                  u"Measured Y"_s,
                                  u"Fit tolerance"_s,
                                  u"Datum"_s,
                                  u"Boundary"_s,
                                  u"Direction"_s,
                                  u"Engaged length"_s,
                                  u"Measured direction"_s,
                                  u"Uncertainty"_s,
                                  u"dX"_s,
                                  u"dY"_s,
                                  u"Position"_s,
                                  u"Bonus"_s,
                                  u"Allowed"_s,
                                  u"Used %"_s,
                                  u"Verdict"_s}));
    QVERIFY(!m_form->isWindowModified());
    QVERIFY(m_form->windowTitle().startsWith(u"Untitled[*]"_s));
}

// A row typed cell by cell from Feature on, Tab between the cells and Enter at the end, as
// the batch tool's rules read it: numbers, expressions, the plus/minus notation, decimal
// commas, the size check and errors.
void tst_PatternForm::typedRowsGiveResults_data()
{
    QTest::addColumn<QStringList>("cells"); // Feature to Measured Y
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("verdict");

    QTest::newRow("a position equal to its tolerance passes")
        << QStringList{u"hole"_s, u"RFS"_s, u"0.1"_s, u""_s,      u""_s,
                       u""_s,     u"10"_s,  u"20"_s,  u"10.03"_s, u"20.04"_s}
        << u"0.1000"_s << u"0.0000"_s << u"0.1000"_s << u"PASS"_s;
    QTest::newRow("decimal commas read as points")
        << QStringList{u"hole"_s, u"RFS"_s, u"0,1"_s, u""_s,      u""_s,
                       u""_s,     u"10"_s,  u"20"_s,  u"10,03"_s, u"20,05"_s}
        << u"0.1166"_s << u"0.0000"_s << u"0.1000"_s << u"FAIL"_s;
    QTest::newRow("MMC hole: notation, expression, bonus")
        << QStringList{u"hole"_s,  u"MMC"_s,        u"0.1"_s, u"10+.02-.01"_s, u""_s,
                       u"10.01"_s, u"50*COS(60)"_s, u"0"_s,   u"25.05"_s,      u"0.02"_s}
        << u"0.1077"_s << u"0.0200"_s << u"0.1200"_s << u"PASS"_s;
    QTest::newRow("LMC pin: bonus clamped to the size tolerance")
        << QStringList{u"pin"_s, u"LMC"_s, u"0.05"_s, u"8"_s,    u"7.9"_s,
                       u"8.2"_s, u"0"_s,   u"0"_s,    u"0.03"_s, u"0"_s}
        << u"0.0600"_s << u"0.1000"_s << u"0.1500"_s << u"SIZE"_s;
    QTest::newRow("a text that is no number is an error, not 0")
        << QStringList{u"hole"_s, u"RFS"_s, u"0.1"_s, u""_s,  u""_s,
                       u""_s,     u"1/0"_s, u"0"_s,   u"0"_s, u"0"_s}
        << u""_s << u""_s << u""_s << u"ERROR"_s;
}

void tst_PatternForm::typedRowsGiveResults()
{
    QFETCH(QStringList, cells);
    go(0, int(Column::Feature));
    for (int i = 0; i < cells.size(); ++i) {
        if (!cells[i].isEmpty())
            keys(cells[i]);
        key(i + 1 < cells.size() ? Qt::Key_Tab : Qt::Key_Return);
    }
    QCOMPARE(model()->cellText(0, int(Column::Size)), cells[5]);
    QCOMPARE(model()->cellText(0, int(Column::My)), cells[9]);
    QTEST(result(0, ResultField::Position), "position");
    QTEST(result(0, ResultField::Bonus), "bonus");
    QTEST(result(0, ResultField::Allowed), "allowed");
    QTEST(result(0, ResultField::Verdict), "verdict");
    // Enter after the last cell moves down, into a new row.
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(sheet()->currentIndex().row(), 1);
}

// Enter moves down, Tab right; a number shows as "0.0000" with the locale's separator while
// the editor shows the text as typed.
void tst_PatternForm::spreadsheetKeys()
{
    go(0, int(Column::X));
    keys(u"50*COS(60)"_s);
    key(Qt::Key_Tab);
    QCOMPARE(sheet()->currentIndex(), model()->index(0, int(Column::Y)));
    keys(u"1,5"_s);
    key(Qt::Key_Return);
    QCOMPARE(sheet()->currentIndex(), model()->index(1, int(Column::Y)));
    QCOMPARE(display(0, int(Column::X)), num(u"25.0000"_s));
    QCOMPARE(display(0, int(Column::Y)), num(u"1.5000"_s));
    QCOMPARE(model()->data(model()->index(0, int(Column::X)), Qt::ToolTipRole).toString(),
             u"50*COS(60)"_s);

    go(0, int(Column::X));
    key(Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"50*COS(60)"_s);
    key(Qt::Key_Escape);

    // Enter outside an edit moves down too; on a blank last row it adds nothing.
    go(0, int(Column::Y));
    key(Qt::Key_Return);
    QCOMPARE(sheet()->currentIndex().row(), 1);
    key(Qt::Key_Return);
    QCOMPARE(sheet()->currentIndex().row(), 1);
    QCOMPARE(model()->rowCount(), 2);
}

void tst_PatternForm::paste_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("x"); // the X column afterwards
    QTest::addColumn<QStringList>("verdicts");

    QTest::newRow("a block at the current cell, rows added as needed")
        << u"0.1\t\t\t\t1\t2\t1.01\t2\n0.1\t\t\t\t3\t4\t3.2\t4\n"_s << int(Column::Tolerance) << 2
        << QStringList{u"1"_s, u"3"_s} << QStringList{u"PASS"_s, u"FAIL"_s};
    QTest::newRow("a header places the columns by name, in any order")
        << u"Measured Y\tmx\tTolerance\tX\tY\tunknown\n2\t1.01\t0,1\t1\t2\tz\n"_s << 0 << 1
        << QStringList{u"1"_s} << QStringList{u"PASS"_s};
    QTest::newRow("a CMM report's names")
        << u"Point\tNominal X\tNominal Y\tMeas X\tMeas Y\tTol\nP1\t5\t6\t5.1\t6\t0.3\n"_s
        << int(Column::Size) << 1 << QStringList{u"5"_s} << QStringList{u"PASS"_s};
    QTest::newRow("a header and rows with CR line ends")
        << u"Measured Y\tmx\tTolerance\tX\tY\r2\t1.01\t0.1\t1\t2\r2\t3.01\t0.1\t3\t2\r"_s << 0 << 2
        << QStringList{u"1"_s, u"3"_s} << QStringList{u"PASS"_s, u"PASS"_s};
    QTest::newRow("quoted spreadsheet cells")
        << u"\"0.1\"\t\t\t\t\"7\"\t8\t7\t8\r\n"_s << int(Column::Tolerance) << 1
        << QStringList{u"7"_s} << QStringList{u"PASS"_s};
}

void tst_PatternForm::paste()
{
    QFETCH(QString, text);
    QFETCH(int, startColumn);
    go(0, startColumn);
    QGuiApplication::clipboard()->setText(text);
    key(Qt::Key_V, Qt::ControlModifier);
    QTEST(int(model()->rowCount()), "rows");
    QStringList verdicts;
    for (int r = 0; r < model()->rowCount(); ++r)
        verdicts << result(r, ResultField::Verdict);
    QTEST(column(int(Column::X)), "x");
    QTEST(verdicts, "verdicts");
    // One paste, one step back.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(model()->rowCount(), 1);
    QVERIFY(model()->isBlank(0));
}

void tst_PatternForm::copyAsTabSeparated()
{
    pasteBoltCircle();
    go(0, int(Column::X));
    sheet()->selectionModel()->select(
        QItemSelection(model()->index(0, int(Column::X)), model()->index(1, int(Column::Mx))),
        QItemSelectionModel::ClearAndSelect);
    sheet()->selectionModel()->select(model()->index(3, model()->columnOf(ResultField::Verdict)),
                                      QItemSelectionModel::Select);
    key(Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(u'\n');
    QCOMPARE(lines.size(), 5); // four rows and the final line feed
    QVERIFY2(lines[0].startsWith(u"50\t0\t50.0140\t"_s), qPrintable(lines[0]));
    QVERIFY(lines[1].startsWith(u"25\t43.3013\t24.9939\t"_s));
    QVERIFY(lines[2].count(u'\t') == lines[0].count(u'\t'));
    QVERIFY(lines[3].endsWith(u"\tFAIL"_s));

    // Pasted back into a new row, it reads the same.
    goNewRow(int(Column::X));
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(model()->cellText(6, int(Column::Mx)), u"50.0140"_s);
    QCOMPARE(model()->cellText(7, int(Column::Y)), u"43.3013"_s);
}

// Each kind of change is one step: undone and redone whole.
void tst_PatternForm::everyChangeUndoes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("ids");        // the ID column afterwards
    QTest::addColumn<QStringList>("tolerances"); // the Tolerance column afterwards

    const QStringList tol = {u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s};
    QTest::newRow("typed") << u"typed"_s
                           << QStringList{u"H1"_s, u"H2"_s, u"X"_s, u"H4"_s, u"H5"_s, u"H6"_s}
                           << tol;
    QTest::newRow("cleared with Delete")
        << u"delete key"_s << QStringList{u"H1"_s, u""_s, u""_s, u"H4"_s, u"H5"_s, u"H6"_s}
        << QStringList{u"0.1"_s, u""_s, u""_s, u"0.1"_s, u"0.1"_s, u"0.1"_s};
    QTest::newRow("rows inserted")
        << u"insert"_s
        << QStringList{u"H1"_s, u""_s, u""_s, u"H2"_s, u"H3"_s, u"H4"_s, u"H5"_s, u"H6"_s}
        << QStringList{u"0.1"_s, u""_s, u""_s, u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s};
    QTest::newRow("rows deleted") << u"delete rows"_s
                                  << QStringList{u"H1"_s, u"H4"_s, u"H5"_s, u"H6"_s}
                                  << tol.mid(0, 4);
    QTest::newRow("rows duplicated")
        << u"duplicate"_s
        << QStringList{u"H1"_s, u"H2"_s, u"H3"_s, u"H2"_s, u"H3"_s, u"H4"_s, u"H5"_s, u"H6"_s}
        << (tol + QStringList{u"0.1"_s, u"0.1"_s});
    QTest::newRow("filled down") << u"fill down"_s << QStringList{u"H1"_s, u"H2"_s, u"H2"_s,
                                                                  u"H2"_s, u"H2"_s, u"H2"_s}
                                 << tol;
}

void tst_PatternForm::everyChangeUndoes()
{
    QFETCH(QString, change);
    pasteBoltCircle();
    const QStringList ids = column(int(Column::Id));
    const QStringList tolerances = column(int(Column::Tolerance));
    const QString positionBefore = result(2, ResultField::Position);
    const int steps = model()->undoStack()->count();

    // Rows 2 and 3 (H2, H3) of the ID and Tolerance columns selected, H2's ID current.
    go(1, int(Column::Id));
    sheet()->selectionModel()->select(QItemSelection(model()->index(1, int(Column::Id)),
                                                     model()->index(2, int(Column::Tolerance))),
                                      QItemSelectionModel::ClearAndSelect);
    if (change == u"typed") {
        go(2, int(Column::Id));
        keys(u"X"_s);
        key(Qt::Key_Return);
    } else if (change == u"delete key") {
        key(Qt::Key_Delete);
    } else if (change == u"insert") {
        key(Qt::Key_Equal, Qt::ControlModifier);
    } else if (change == u"delete rows") {
        key(Qt::Key_Minus, Qt::ControlModifier);
    } else if (change == u"duplicate") {
        key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (change == u"fill down") {
        go(1, int(Column::Id));
        key(Qt::Key_D, Qt::ControlModifier);
    }
    QTEST(column(int(Column::Id)), "ids");
    QTEST(column(int(Column::Tolerance)), "tolerances");
    QCOMPARE(model()->undoStack()->count(), steps + 1);
    QVERIFY(m_form->isWindowModified());

    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(column(int(Column::Id)), ids);
    QCOMPARE(column(int(Column::Tolerance)), tolerances);
    QCOMPARE(result(2, ResultField::Position), positionBefore); // results follow the undo
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTEST(column(int(Column::Id)), "ids");
    QTEST(column(int(Column::Tolerance)), "tolerances");
}

// The sheet's model keeps Qt's model contract through every kind of change, so that generic
// views, accessibility and scripts can use it: edits through setData, rows inserted and removed
// through insertRows and removeRows (each one step of the history), undo and redo.
void tst_PatternForm::modelKeepsQtModelContract()
{
    holvane::TPatternModel sheetModel;
    QAbstractItemModelTester tester(&sheetModel,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QUndoStack *undo = sheetModel.undoStack();
    const auto set = [&sheetModel](int row, Column column, const QString &text) {
        return sheetModel.setData(sheetModel.index(row, int(column)), text, Qt::EditRole);
    };
    QVERIFY(set(0, Column::Tolerance, u"0.1"_s));
    QVERIFY(set(0, Column::Mx, u"0.03"_s));
    for (const Column c : {Column::X, Column::Y, Column::My})
        QVERIFY(set(0, c, u"0"_s));
    QCOMPARE(sheetModel.finalVerdict(0), holvane::pattern::Verdict::Pass);

    // Rows through the model's own interface, each one step back.
    QVERIFY(sheetModel.insertRows(0, 2));
    QCOMPARE(sheetModel.rowCount(), 3);
    QVERIFY(sheetModel.isBlank(0) && sheetModel.isBlank(1));
    QCOMPARE(sheetModel.cellText(2, int(Column::Mx)), u"0.03"_s);
    QVERIFY(set(1, Column::Id, u"B"_s));
    QVERIFY(sheetModel.insertRows(3, 1)); // after the last
    QCOMPARE(sheetModel.rowCount(), 4);
    QVERIFY(sheetModel.removeRows(0, 2));
    QCOMPARE(sheetModel.rowCount(), 2);
    QCOMPARE(sheetModel.cellText(0, int(Column::Mx)), u"0.03"_s);
    undo->undo();
    QCOMPARE(sheetModel.rowCount(), 4);
    QCOMPARE(sheetModel.cellText(1, int(Column::Id)), u"B"_s);
    undo->redo();
    QCOMPARE(sheetModel.rowCount(), 2);
    // Removing every row leaves one blank row, as deleting them in the window does.
    QVERIFY(sheetModel.removeRows(0, 2));
    QCOMPARE(sheetModel.rowCount(), 1);
    QVERIFY(sheetModel.isBlank(0));
    while (undo->canUndo())
        undo->undo();
    QCOMPARE(sheetModel.rowCount(), 1);
    QVERIFY(sheetModel.isBlank(0));
    while (undo->canRedo())
        undo->redo();
    QCOMPARE(sheetModel.rowCount(), 1);
    QVERIFY(sheetModel.isBlank(0));
    undo->undo();
    QCOMPARE(sheetModel.rowCount(), 2);
    QCOMPARE(sheetModel.finalVerdict(0), holvane::pattern::Verdict::Pass);

    // What the model cannot do it refuses, changing nothing.
    const int steps = undo->count();
    QVERIFY(!sheetModel.insertRows(-1, 1));
    QVERIFY(!sheetModel.insertRows(3, 1));
    QVERIFY(!sheetModel.insertRows(0, 0));
    QVERIFY(!sheetModel.removeRows(1, 2));
    QVERIFY(!sheetModel.removeRows(0, 1, sheetModel.index(0, 0)));
    QVERIFY(!sheetModel.setData(sheetModel.index(0, sheetModel.columnOf(ResultField::Verdict)),
                                u"PASS"_s, Qt::EditRole));
    QCOMPARE(undo->count(), steps);
    QCOMPARE(sheetModel.rowCount(), 2);

    // A fit adds and removes its columns under the tester too.
    sheetModel.setFit(FitMode::Translate, std::nullopt);
    QVERIFY(sheetModel.columnOf(ResultField::FitVerdict) > 0);
    sheetModel.setFit(FitMode::None, std::nullopt);
}

void tst_PatternForm::coloursTooltipsAndSummary()
{
    pasteBoltCircle();
    goNewRow(int(Column::Tolerance)); // a seventh row without its measured Y
    m_form->pasteText(u"0.1\t\t\t\t0\t0\t0\n"_s);
    const QColor red(0xc0, 0x10, 0x10);
    QVERIFY(!resultRole(0, ResultField::Verdict, Qt::ForegroundRole).isValid());
    QCOMPARE(resultRole(3, ResultField::Verdict, Qt::ForegroundRole).value<QBrush>().color(), red);
    QCOMPARE(resultRole(6, ResultField::Verdict, Qt::ForegroundRole).value<QBrush>().color(), red);
    QCOMPARE(result(6, ResultField::Verdict), u"ERROR"_s);
    QCOMPARE(resultRole(6, ResultField::Verdict, Qt::ToolTipRole).toString(),
             u"Measured Y: empty, but a value is required"_s);
    QCOMPARE(model()->flags(model()->index(0, model()->columnOf(ResultField::Verdict))) &
                 Qt::ItemIsEditable,
             Qt::NoItemFlags);
    QCOMPARE(result(3, ResultField::Used), num(u"104.1"_s));

    QCOMPARE(m_form->Summary->text(),
             num(u"7 features: 5 pass, 1 fail, 0 size, 1 error; worst H4 at 104.1 %; ERROR"_s));
    go(6, 0);
    key(Qt::Key_Minus, Qt::ControlModifier); // the error row goes
    QCOMPARE(m_form->Summary->text(),
             num(u"6 features: 5 pass, 1 fail, 0 size, 0 error; worst H4 at 104.1 %; FAIL"_s));
    m_form->FitMode->setCurrentIndex(m_form->FitMode->findText(u"Translate and rotate"_s));
    QCOMPARE(m_form->Summary->text(),
             num(u"6 features, as measured: 5 pass, 1 fail, 0 size, 0 error; worst H4 at 104.1 "
                 "%; after the translate-and-rotate fit: worst 47.3 %; final: 6 pass, 0 fail, 0 "
                 "size, 0 error; result PASS"_s));
    QCOMPARE(result(3, ResultField::FitVerdict), u"PASS"_s);
    QCOMPARE(result(3, ResultField::FitUsed), num(u"47.3"_s));

    // Several patterns: the summary shows the current row's.
    go(1, int(Column::Pattern));
    keys(u"B"_s);
    key(Qt::Key_Return);
    go(1, 0);
    // The whole sheet's final results stay above it.
    QVERIFY2(m_form->Summary->text().startsWith(
                 u"Whole file, 2 patterns, 6 rows: 6 PASS, 0 FAIL, 0 SIZE, 0 ERROR, 0 UNDECIDED "
                 "(final results)\nPattern B (2 of 2 patterns): 1 feature, as measured: 1 pass"_s),
             qPrintable(m_form->Summary->text()));
    go(0, 0);
    QVERIFY(
        m_form->Summary->text().contains(u"\nPattern (no name) (1 of 2 patterns): 5 features"_s));
}

void tst_PatternForm::boltCircleHelper()
{
    whenModal<TBoltCircleDialog>(m_form.get(), [](TBoltCircleDialog *d) {
        d->Count->setValue(4);
        d->Diameter->setText(u"100"_s);
        d->StartAngle->setText(u"45"_s);
        d->CentreX->setText(u"10"_s);
        d->CentreY->setText(u"-20"_s);
        d->Modifier->setCurrentText(u"MMC"_s);
        d->Tolerance->setText(u"0.2"_s);
        d->SizeMax->setText(u"8+.1"_s);
        d->Size->setText(u"8.05"_s);
        d->accept();
    });
    QTest::mouseClick(m_form->BoltCircleButton, Qt::LeftButton);
    // The blank row the window started with gives way to the four.
    QCOMPARE(model()->rowCount(), 4);
    QCOMPARE(column(int(Column::X)), (QStringList{u"45.3553390593"_s, u"-25.3553390593"_s,
                                                  u"-25.3553390593"_s, u"45.3553390593"_s}));
    QCOMPARE(column(int(Column::Y)), (QStringList{u"15.3553390593"_s, u"15.3553390593"_s,
                                                  u"-55.3553390593"_s, u"-55.3553390593"_s}));
    QCOMPARE(column(int(Column::Id)), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QCOMPARE(column(int(Column::Modifier)), QStringList(4, u"MMC"_s));
    QCOMPARE(column(int(Column::SizeMax)), QStringList(4, u"8+.1"_s));
    // The measured location is the user's to type: until then the rows say so.
    QCOMPARE(resultRole(0, ResultField::Verdict, Qt::ToolTipRole).toString(),
             u"Measured X: empty, but a value is required"_s);
    go(0, int(Column::Mx));
    keys(u"45.3553390593"_s);
    key(Qt::Key_Tab);
    keys(u"15.4053390593"_s);
    key(Qt::Key_Return);
    QCOMPARE(result(0, ResultField::Position), num(u"0.1000"_s));
    QCOMPARE(result(0, ResultField::Allowed), num(u"0.2500"_s));

    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(model()->rowCount(), 1);
    QVERIFY(model()->isBlank(0));
}

// "From main window" with the main window's worked example: the row gives its 0.0100.
void tst_PatternForm::fromMainWindow_data()
{
    QTest::addColumn<QStringList>("boxes"); // the ten boxes in table order
    QTest::addColumn<bool>("diameter");
    QTest::addColumn<bool>("mmc");
    QTest::addColumn<QStringList>("cells"); // Modifier, Tolerance, X, Y, Measured X, Measured Y
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("note"); // in the Verdict tooltip; empty: none

    const QStringList example = {
        u"0.014"_s, u"0.2525+.01-.005"_s, u""_s,      u"1.000+-.005"_s, u""_s, u"2.000 +/- .005"_s,
        u""_s,      u"0.2515"_s,          u"1.003"_s, u"2.004"_s};
    QTest::newRow("the worked example")
        << example << true << false
        << QStringList{u"RFS"_s, u"0.014"_s, u"2"_s, u"1"_s, u"2.004"_s, u"1.003"_s} << u"0.0100"_s
        << u"0.0140"_s << u"PASS"_s << u""_s;
    QTest::newRow("the worked example at MMC")
        << example << true << true
        << QStringList{u"MMC"_s, u"0.014"_s, u"2"_s, u"1"_s, u"2.004"_s, u"1.003"_s} << u"0.0100"_s
        << u"0.0180"_s << u"PASS"_s << u""_s;
    QTest::newRow("radial mode doubles the tolerance")
        << example << false << false
        << QStringList{u"RFS"_s, u"0.028"_s, u"2"_s, u"1"_s, u"2.004"_s, u"1.003"_s} << u"0.0100"_s
        << u"0.0280"_s << u"PASS"_s << u""_s;
    QStringList shortCut = example;
    shortCut[3] = shortCut[5] = QString();
    shortCut[8] = u".003"_s;
    shortCut[9] = u".004"_s;
    QTest::newRow("short-cut method: deviations as measured")
        << shortCut << true << false
        << QStringList{u"RFS"_s, u"0.014"_s, u"0"_s, u"0"_s, u".004"_s, u".003"_s} << u"0.0100"_s
        << u"0.0140"_s << u"PASS"_s << u""_s;
    QStringList oversize = example;
    oversize[7] = u"0.27"_s;
    QTest::newRow("the sheet checks the size")
        << oversize << true << true
        << QStringList{u"MMC"_s, u"0.014"_s, u"2"_s, u"1"_s, u"2.004"_s, u"1.003"_s} << u"0.0100"_s
        << u"0.0290"_s << u"SIZE"_s
        << u"From the main window. The size 0.2700 is outside its limits 0.2475 to 0.2625: the "
           "sheet checks the size, the main window does not (main window: within tolerance). "
           "The bonus is clamped to the size tolerance: 0.0150 in the sheet, 0.0225 in the main "
           "window."_s;
}

void tst_PatternForm::fromMainWindow()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, diameter);
    QFETCH(bool, mmc);
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(main, help, about, m_form.get());
    const QList<QLineEdit *> edits = {
        main.Tolerance, main.MaxHoleDia, main.MinHoleDia,    main.MaxYDim,    main.MinYDim,
        main.MaxXDim,   main.MinXDim,    main.ActualHoleDia, main.ActualYDim, main.ActualXDim};
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(boxes[i]);
    main.DiaCheckbox->setChecked(diameter);
    main.MMCCheckbox->setChecked(mmc);
    if (diameter && !mmc)
        QCOMPARE(main.HolvaneLabel->text(), u"0.0100"_s);

    QTest::mouseClick(m_form->FromMainButton, Qt::LeftButton);
    QCOMPARE(model()->rowCount(), 1);
    QStringList cells;
    for (const Column c :
         {Column::Modifier, Column::Tolerance, Column::X, Column::Y, Column::Mx, Column::My})
        cells << model()->cellText(0, int(c));
    QTEST(cells, "cells");
    QCOMPARE(model()->cellText(0, int(Column::SizeMax)), boxes[1]);
    QCOMPARE(model()->cellText(0, int(Column::Size)), boxes[7]);
    QFETCH(QString, position);
    QFETCH(QString, allowed);
    QCOMPARE(result(0, ResultField::Position), num(position));
    QCOMPARE(result(0, ResultField::Allowed), num(allowed));
    QTEST(result(0, ResultField::Verdict), "verdict");
    QFETCH(QString, note);
    // The row's working, then why it differs from the main window, if it does.
    const QString tooltip = resultRole(0, ResultField::Verdict, Qt::ToolTipRole).toString();
    QVERIFY2(tooltip.startsWith(u"Deviation X = measured - basic = "_s), qPrintable(tooltip));
    if (note.isEmpty())
        QVERIFY2(!tooltip.contains(u"main window"_s), qPrintable(tooltip));
    else
        QVERIFY2(tooltip.endsWith(u'\n' + num(note)), qPrintable(tooltip));
}

// A row explains its verdict: the Verdict cell's tooltip and the pane beside the moves give the
// steps from the cells to the result, with the fit's transform and the final result.
void tst_PatternForm::rowExplainsItself()
{
    pasteBoltCircle();
    m_form->setFitMode(FitMode::Rotate);
    go(3, int(Column::Id)); // H4: out of its zone where measured, inside after the fit
    const QString tooltip = resultRole(3, ResultField::Verdict, Qt::ToolTipRole).toString();
    QCOMPARE(tooltip, model()->workingLines(3).join(u'\n'));
    for (const QString &piece :
         {u"Bonus (hole at MMC) = size - min = "_s + num(u"10.0100 - 10.0000 = 0.0100"_s),
          u"Allowed = tolerance + bonus = "_s + num(u"0.1000 + 0.0100 = 0.1100"_s),
          u": FAIL (104.1 % of the zone)"_s, u"Fit: the measured points turned by "_s,
          u"Result: PASS (after the fit)"_s})
        QVERIFY2(tooltip.contains(piece), qPrintable(piece + u" is missing from:\n"_s + tooltip));
    QCOMPARE(m_form->RowWorking->toPlainText(), u"H4 (row 4)\n"_s + tooltip);
    // The pane follows the current row.
    go(0, int(Column::Id));
    QVERIFY(m_form->RowWorking->toPlainText().startsWith(u"H1 (row 1)\n"_s));
}

// The saved file run through the built holvane-batch with the window's fit settings as options
// gives the same file: every verdict and fitted value the same.
void tst_PatternForm::savedFileGivesTheSameVerdictsInHolvaneBatch()
{
    pasteBoltCircle();
    goNewRow(int(Column::Tolerance));
    m_form->pasteText(u"0,1\t\t\t\t0\t0\t0,05\n"_s); // a decimal comma, and an error row
    m_form->setFitMode(FitMode::Rotate);
    m_form->MaxShift->setText(u"0.02"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bolt.csv"_s);
    QVERIFY(m_form->saveTo(path));
    QVERIFY(!m_form->isWindowModified());
    QVERIFY(m_form->windowTitle().startsWith(u"bolt.csv[*]"_s));
    QVERIFY(m_reports.isEmpty());

    QString program = QStringLiteral(HOLVANE_BATCH_PROGRAM);
    if (const QString dirEnv = qEnvironmentVariable("HOLVANE_BUILD_DIR"); !dirEnv.isEmpty())
        program = dirEnv + u"/holvane-batch"_s;
    QProcess batch;
    batch.start(program, {u"--fit"_s, u"rotate"_s, u"--max-shift"_s, u"0.02"_s, path});
    QVERIFY(batch.waitForFinished(30000));
    QCOMPARE(batch.exitCode(), 1); // a row fails: the error row
    const QByteArray saved = readFile(path);
    QCOMPARE(batch.readAllStandardOutput(), saved);
    QVERIFY(saved.startsWith("# holvane-batch --fit rotate --max-shift 0.02\n"
                             "pattern,id,feature,modifier,tolerance,"));

    // The verdicts in the file, read as CSV, are the sheet's.
    QList<QStringList> records;
    holvane::csv::CsvRecords reader(',');
    QVERIFY(reader.parse(std::string_view(saved.constData(), std::size_t(saved.size()))
                             .substr(std::size_t(saved.indexOf('\n') + 1)),
                         2, true, [&records](const holvane::csv::CsvRecord &record) {
                             QStringList fields;
                             for (const std::string_view f : record.fields)
                                 fields << QString::fromUtf8(f.data(), qsizetype(f.size()));
                             records << fields;
                             return true;
                         }));
    QCOMPARE(records.size(), 1 + 7);
    const qsizetype verdictAt = records[0].indexOf(u"verdict"_s);
    const qsizetype fitVerdictAt = records[0].indexOf(u"fit_verdict"_s);
    const qsizetype mxAt = records[0].indexOf(u"mx"_s);
    for (int r = 0; r < 7; ++r) {
        QCOMPARE(records[1 + r][verdictAt], result(r, ResultField::Verdict));
        QCOMPARE(records[1 + r][fitVerdictAt], result(r, ResultField::FitVerdict));
    }
    QCOMPARE(records[7][mxAt], u"0.05"_s); // the decimal comma written as a point

    // Opened again, the sheet and its fit settings come back, with nothing unsaved.
    TPatternForm again;
    QVERIFY(again.openFile(path));
    QCOMPARE(again.Model->rowCount(), 7);
    QCOMPARE(again.fitMode(), FitMode::Rotate);
    QCOMPARE(again.MaxShift->text(), u"0.02"_s);
    QVERIFY(!again.hasUnsavedChanges());
    for (int r = 0; r < 7; ++r)
        QCOMPARE(again.Model->data(
                     again.Model->index(r, again.Model->columnOf(ResultField::FitPosition)),
                     Qt::DisplayRole),
                 result(r, ResultField::FitPosition));
}

void tst_PatternForm::openingKeepsRowsSafe()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(u"good.csv"_s);
    QVERIFY(writeFile(good, "\xEF\xBB\xBF# a note\nx;y;mx;my;tolerance;max_shift;comment;verdict\n"
                            "1;2;1,01;2;0,1;0,5;first;FAIL\n3;4;3;4\n"));
    QVERIFY(m_form->openFile(good));
    QCOMPARE(model()->rowCount(), 2);
    // Columns the sheet does not show as its own stay, and max_shift counts, then the optional
    // columns the file did not have; the old verdict is recomputed, not read.
    QCOMPARE(model()->extraNames(),
             (QStringList{u"max_shift"_s, u"comment"_s, u"datum"_s, u"boundary"_s, u"direction"_s,
                          u"engaged_length"_s, u"mdirection"_s, u"uncertainty"_s}));
    QCOMPARE(model()->cellText(0, model()->inputColumnNamed(u"comment")), u"first"_s);
    QCOMPARE(result(0, ResultField::Verdict), u"PASS"_s);
    QCOMPARE(m_form->windowTitle(), u"good.csv[*] - Holvane Pattern"_s);

    go(1, int(Column::Id));
    keys(u"B"_s);
    key(Qt::Key_Return);
    QVERIFY(m_form->isWindowModified());

    // Open over unsaved changes asks first; Cancel keeps everything.
    int asked = 0;
    QString askedBy;
    whenModal<QMessageBox>(m_form.get(), [&asked, &askedBy](QMessageBox *box) {
        ++asked;
        askedBy = box->objectName();
        box->button(QMessageBox::Cancel)->click();
    });
    m_form->ActionOpen->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(askedBy, u"UnsavedChangesBox"_s);
    QCOMPARE(model()->cellText(1, int(Column::Id)), u"B"_s);

    // A file that cannot be read changes nothing and says why.
    const QString bad = dir.filePath(u"bad.csv"_s);
    QVERIFY(writeFile(bad, "x,y,mx,my,tolerance\n1,2,3,4,5,6\n"));
    QVERIFY(!m_form->openFile(bad));
    QVERIFY(!m_form->openFile(dir.filePath(u"missing.csv"_s)));
    QVERIFY(!m_form->openFile(dir.path()));
    QCOMPARE(m_reports.size(), 3);
    QVERIFY2(m_reports[0].contains(u"line 2: 6 fields, but the header has 5"_s),
             qPrintable(m_reports[0]));
    QCOMPARE(model()->cellText(1, int(Column::Id)), u"B"_s);
    QCOMPARE(m_form->filePath(), good);

    // Saved with the same delimiter, the comment and the kept columns.
    QVERIFY(m_form->saveTo(good));
    const QByteArray saved = readFile(good);
    QVERIFY2(saved.startsWith("# a note\n# holvane-batch\npattern;id;feature;modifier;"),
             saved.constData());
    QVERIFY(saved.contains(";max_shift;comment;dx;dy;"));
    QVERIFY(saved.contains(";0.5;first;"));

    // Lines that end in a lone CR, the comments before the header too, read as holvane-batch
    // reads them.
    const QString crOnly = dir.filePath(u"cr-only.csv"_s);
    QVERIFY(writeFile(crOnly, "# a note\r# holvane-batch --fit translate\r\rx,y,mx,my,tolerance\r"
                              "1,2,1.01,2,0.1\r3,4,3,4,0.1\r"));
    QVERIFY(m_form->openFile(crOnly));
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(m_form->fitMode(), FitMode::Translate);
    QCOMPARE(result(1, ResultField::Verdict), u"PASS"_s);
    QCOMPARE(m_reports.size(), 3);
}

// A file under the size limit with one very long ID (and a long pattern name) opens at once, and
// every place the window shows them (the sheet, the summary, the moves, the row's working, the
// plot, the report) shows them cut short, the window staying within the screen; the cells keep them
// whole. The 15 MiB case guards against a freeze (before, it laid out the moves for minutes).
void tst_PatternForm::longCellsAreShownShort_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("256 KiB") << 256 * 1024;
    QTest::newRow("15 MiB") << 15 * 1024 * 1024;
}

void tst_PatternForm::longCellsAreShownShort()
{
    QFETCH(int, length);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"long.csv"_s);
    const QByteArray id(length, 'W');
    const QByteArray name(100 * 1024, 'P');
    QVERIFY(writeFile(path, "pattern,id,tolerance,x,y,mx,my\n" + name + ',' + id +
                                ",0.1,0,0,0.3,0\n" + name + ",B,0.1,10,0,10.01,0\n"));
    QVERIFY(m_form->openFile(path));
    QCOMPARE(model()->cellText(0, int(Column::Id)).size(), length);
    QCOMPARE(result(0, ResultField::Verdict), u"FAIL"_s); // the worst, named in the summary
    go(0, int(Column::Id));
    m_form->grab(); // lays out and paints every pane, the sheet and the plot

    const auto isShort = [](const QString &text) {
        return text.size() < 1000;
    };
    const int screenWidth = m_form->screen()->availableGeometry().width();
    QVERIFY2(m_form->width() <= screenWidth, qPrintable(QString::number(m_form->width())));
    QVERIFY(m_form->minimumSizeHint().width() <= screenWidth);
    QVERIFY(isShort(m_form->Summary->text()));
    QVERIFY(isShort(m_form->Moves->toPlainText()));
    QVERIFY(isShort(m_form->RowWorking->toPlainText()));
    QVERIFY(isShort(m_form->windowTitle()));
    QVERIFY(isShort(display(0, int(Column::Id))));
    QVERIFY(isShort(display(0, int(Column::Pattern))));
    QVERIFY(isShort(m_form->Plot->content().title));
    for (const holvane::PlotFeature &f : m_form->Plot->content().features)
        QVERIFY(isShort(f.id));

    const holvane::PatternReport report = holvane::pattern_report(*model(), {}, path);
    for (const auto &section : report.sections) {
        QVERIFY(isShort(section.heading));
        QVERIFY(isShort(section.summary));
        QVERIFY(isShort(section.moves.join(u'\n')));
        QVERIFY(isShort(section.plot.title));
        for (const holvane::PlotFeature &f : section.plot.features)
            QVERIFY(isShort(f.id));
    }
    for (const holvane::ReportRow &row : report.rows)
        for (const holvane::ReportCell &cell : row)
            QVERIFY(isShort(cell.text));
}

void tst_PatternForm::importGuesses_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("sample");
    QTest::addColumn<QStringList>("expected"); // the batch name each header cell is given, or -

    QTest::newRow("nominal and actual")
        << QStringList{u"Feature Name"_s, u"Nominal X"_s, u"Nominal Y"_s,
                       u"Actual X"_s,     u"Actual Y"_s,  u"Tol"_s}
        << QStringList{u"CIR1"_s, u"1"_s, u"2"_s, u"1"_s, u"2"_s, u"0.1"_s}
        << QStringList{u"id"_s, u"x"_s, u"y"_s, u"mx"_s, u"my"_s, u"tolerance"_s};
    QTest::newRow("short and glued names")
        << QStringList{u"ID"_s,      u"X_NOM"_s,   u"Y_NOM"_s,   u"MeasX"_s,      u"MeasY"_s,
                       u"Pos Tol"_s, u"Dia Max"_s, u"Dia Min"_s, u"Actual Dia"_s, u"Dev X"_s}
        << QStringList{}
        << QStringList{u"id"_s,        u"x"_s,        u"y"_s,        u"mx"_s,   u"my"_s,
                       u"tolerance"_s, u"size_max"_s, u"size_min"_s, u"size"_s, u"-"_s};
    QTest::newRow("a bare X is nominal, the measured one says so")
        << QStringList{u"Type"_s, u"X"_s, u"Y"_s, u"Meas. X"_s, u"Meas. Y"_s, u"Position"_s}
        << QStringList{u"pin"_s, u"1"_s, u"2"_s, u"1"_s, u"2"_s, u"0.01"_s}
        << QStringList{u"feature"_s, u"x"_s, u"y"_s, u"mx"_s, u"my"_s, u"-"_s};
    QTest::newRow("the sheet's own names")
        << QStringList{u"size_max"_s, u"MX"_s, u"fit_tolerance"_s, u"Modifier"_s} << QStringList{}
        << QStringList{u"size_max"_s, u"mx"_s, u"fit_tolerance"_s, u"modifier"_s};
}

void tst_PatternForm::importGuesses()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, sample);
    const auto mapping = holvane::guess_import_columns(
        header, sample.isEmpty() ? QList<QStringList>{} : QList<QStringList>{sample});
    QStringList given(header.size(), u"-"_s);
    for (int c = 0; c < holvane::import_column_count(); ++c) {
        if (mapping[c] >= 0) {
            const std::string_view name = holvane::pattern::sheet_columns()[std::size_t(c)].name;
            given[mapping[c]] = QString::fromLatin1(name.data(), qsizetype(name.size()));
        }
    }
    QTEST(given, "expected");
}

void tst_PatternForm::importWithColumnMapping()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cmm.txt"_s);
    QVERIFY(writeFile(path, "CMM report;part 7\n"
                            "Feature Name;Nominal X;Nominal Y;Meas X;Meas Y;Tol;Dia\n"
                            "CIR1;10;20;10,02;20;0,05;5.01\n"
                            "CIR2;30;20;30;19,99;0,05;5.02\n"));
    pasteBoltCircle(); // imported rows come after the sheet's
    QStringList guessed;
    int headerRecord = -1;
    whenModal<TImportDialog>(m_form.get(), [&guessed, &headerRecord](TImportDialog *d) {
        headerRecord = d->headerRecord();
        for (const char *name : {"Map_id", "Map_x", "Map_mx", "Map_tolerance", "Map_size"})
            guessed << d->findChild<QComboBox *>(QLatin1StringView(name))->currentText();
        // The user takes the size away and the ID from the first column.
        d->setMapping(int(Column::Size), -1);
        d->accept();
    });
    QVERIFY(m_form->importFile(path));
    QCOMPARE(headerRecord, 1);
    QCOMPARE(guessed, (QStringList{u"1: Feature Name"_s, u"2: Nominal X"_s, u"4: Meas X"_s,
                                   u"6: Tol"_s, u"7: Dia"_s}));
    QCOMPARE(model()->rowCount(), 8);
    QCOMPARE(model()->cellText(6, int(Column::Id)), u"CIR1"_s);
    QCOMPARE(model()->cellText(6, int(Column::Mx)), u"10,02"_s);
    QCOMPARE(model()->cellText(6, int(Column::Size)), QString());
    QCOMPARE(result(6, ResultField::Position), num(u"0.0400"_s));
    QCOMPARE(result(7, ResultField::Verdict), u"PASS"_s);
    // One step undoes the import.
    m_form->ActionUndo->trigger();
    QCOMPARE(model()->rowCount(), 6);

    QVERIFY(!m_form->importFile(dir.filePath(u"missing.txt"_s)));
    QCOMPARE(m_reports.size(), 1);
}

// The machinist's answer: a pattern moved and turned by a known amount gives that move back.
void tst_PatternForm::fitMoves_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<double>("turn"); // degrees, counter-clockwise about (50, 20)
    QTest::addColumn<QString>("moves");

    QTest::newRow("none: each feature's own move")
        << int(FitMode::None) << 0.0
        << u"Moves that would centre each feature (X right, Y up):\n"
           "1: X -0.0100, Y 0.0200\n2: X -0.0100, Y 0.0200\n3: X -0.0100, Y 0.0200\n"
           "4: X -0.0100, Y 0.0200"_s;
    QTest::newRow("translate")
        << int(FitMode::Translate) << 0.0
        << u"Move the pattern by X -0.0100, Y 0.0200.\n"
           "(X right, Y up, as the move is applied to the measured centres.)\n"
           "Then the worst feature uses 0.0 % of its zone: PASS."_s;
    QTest::newRow("rotate")
        << int(FitMode::Rotate) << 0.05
        << u"Turn the pattern by 0.0500° clockwise about (50.0000, 20.0000), then move it by "
           "X -0.0100, Y 0.0200.\n"
           "(X right, Y up, as the move is applied to the measured centres.)\n"
           "Then the worst feature uses 0.0 % of its zone: PASS."_s;
}

void tst_PatternForm::fitMoves()
{
    QFETCH(int, fit);
    QFETCH(double, turn);
    // Four holes about (50, 20), turned by turn degrees about it, then moved by (0.01, -0.02).
    const double basics[4][2] = {{0, 20}, {100, 20}, {50, 60}, {50, -20}};
    const double a = turn * std::numbers::pi / 180;
    QString text;
    for (const auto &b : basics) {
        const double x = b[0] - 50, y = b[1] - 20;
        const double mx = 50 + x * std::cos(a) - y * std::sin(a) + 0.01;
        const double my = 20 + x * std::sin(a) + y * std::cos(a) - 0.02;
        text += QStringLiteral("0.2\t\t\t\t%1\t%2\t%3\t%4\n")
                    .arg(b[0])
                    .arg(b[1])
                    .arg(mx, 0, 'g', 17)
                    .arg(my, 0, 'g', 17);
    }
    go(0, int(Column::Tolerance));
    m_form->pasteText(text);
    m_form->setFitMode(static_cast<FitMode>(fit));
    QFETCH(QString, moves);
    QCOMPARE(m_form->Moves->toPlainText(), num(moves));
    m_form->ActionCopyMoves->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), m_form->Moves->toPlainText());
}

void tst_PatternForm::datumAtMmbLimitsTheShift()
{
    QVERIFY(std::abs(holvane::datum_shift(true, 10.05, 10) - 0.025) < 1e-12);
    QVERIFY(std::abs(holvane::datum_shift(false, 9.9, 10) - 0.05) < 1e-12);
    QCOMPARE(holvane::datum_shift(true, 9.98, 10), 0.0); // never below 0
    QCOMPARE(holvane::datum_shift(false, 10.02, 10), 0.0);

    go(0, int(Column::Tolerance));
    m_form->pasteText(u"0.2\t\t\t\t0\t0\t0.03\t0\n0.2\t\t\t\t10\t0\t10.03\t0\n"_s);
    m_form->setFitMode(FitMode::Translate);
    QString shown;
    whenModal<TDatumShiftDialog>(m_form.get(), [&shown](TDatumShiftDialog *d) {
        d->Feature->setCurrentText(u"pin"_s);
        d->ActualSize->setText(u"11.99"_s);
        d->MmbSize->setText(u"12,01"_s);
        shown = d->Result->text();
        d->accept();
    });
    QTest::mouseClick(m_form->DatumShiftButton, Qt::LeftButton);
    QCOMPARE(shown, u"0.0100"_s.replace(u'.', QLocale().decimalPoint()));
    QCOMPARE(m_form->MaxShift->text(), u"0.01"_s);
    QVERIFY2(
        m_form->Moves->toPlainText().contains(num(u"Move the pattern by X -0.0100, Y 0.0000."_s)),
        qPrintable(m_form->Moves->toPlainText()));
    QVERIFY(m_form->Moves->toPlainText().contains(num(u"The shift may be at most 0.0100."_s)));
    QCOMPARE(result(0, ResultField::FitPosition), num(u"0.0400"_s));

    // Not a number: said in the box, and the fit has no limit.
    m_form->MaxShift->setText(u"abc"_s);
    QVERIFY(!m_form->maxShiftValid());
    QCOMPARE(result(0, ResultField::FitPosition), num(u"0.0000"_s));
}

// The plot is checked by its pixels: a failing feature's zone and overlay dot are red, a
// passing one's green, at device pixel ratios 1 and 2.
void tst_PatternForm::plotPixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("features"); // 6: the bolt circle; else a grid of that many
    QTest::addColumn<int>("passing");
    QTest::addColumn<int>("failing");
    // Many features are drawn from stamps rather than shapes: both ways are checked.
    for (const qreal ratio : {1.0, 2.0}) {
        const QByteArray x = QByteArray::number(ratio) + "x";
        QTest::newRow(x + ", bolt circle") << ratio << 6 << 0 << 3;
        QTest::newRow(x + ", 120 features") << ratio << 120 << 56 << 57;
    }
}

void tst_PatternForm::plotPixels()
{
    QFETCH(qreal, ratio);
    QFETCH(int, features);
    QFETCH(int, passing);
    QFETCH(int, failing);
    if (features == 6) {
        pasteBoltCircle();
    } else {
        // A grid with a pitch of 20; one feature out of its zone of 0.1.
        QString text = u"tolerance\tx\ty\tmx\tmy\n"_s;
        for (int i = 0; i < features; ++i)
            text += QStringLiteral("0.1\t%1\t%2\t%3\t%2\n")
                        .arg(20 * (i % 12))
                        .arg(20 * (i / 12))
                        .arg(20 * (i % 12) + (i == failing ? 0.08 : 0.01));
        go(0, 0);
        m_form->pasteText(text);
    }
    const holvane::PlotContent &content = m_form->Plot->content();
    QCOMPARE(content.features.size(), std::size_t(features));
    const QSize size(720, 320);
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setFont(m_form->Plot->font());
    holvane::paint_pattern_plot(painter, QRectF(QPointF(), QSizeF(size)), content);
    painter.end();
    const holvane::PlotLayout layout = holvane::layout_pattern_plot(
        content, QRectF(QPointF(), QSizeF(size)), QFontMetricsF(m_form->Plot->font()).height());
    QVERIFY(layout.magnification >= 100);

    const auto pixel = [&](QPointF p) {
        return image.pixelColor((p * ratio).toPoint());
    };
    const auto reddish = [](QColor c) {
        return c.red() > c.green() + 8;
    };
    const auto greenish = [](QColor c) {
        return c.green() > c.red() + 8;
    };
    for (const int i : {passing, failing}) {
        const holvane::PlotFeature &f = content.features[std::size_t(i)];
        const double r = f.allowed / 2 * layout.magnification * layout.scale;
        // Inside the zone, up and left of its centre (clear of the cross, the dot and the
        // label); on its outline; the overlay's dot.
        const QPointF centre = layout.patternPoint(f.x, f.y);
        const QColor fill = pixel(centre + QPointF(-r * 0.55, -r * 0.55));
        const QColor outline = pixel(centre + QPointF(0, -r));
        const QColor dot = pixel(layout.overlayPoint(f.dx, f.dy, f.allowed));
        if (i == failing) {
            QVERIFY2(reddish(fill) && reddish(outline) && reddish(dot),
                     qPrintable(fill.name() + outline.name() + dot.name()));
        } else {
            QVERIFY2(greenish(fill) && greenish(outline) && greenish(dot),
                     qPrintable(fill.name() + outline.name() + dot.name()));
        }
    }
    // Crisp at 2x: the zone's outline is drawn with the device's pixels, so the pixel just
    // outside it is plain paper.
    const holvane::PlotFeature &f = content.features[std::size_t(passing)];
    const double r = f.allowed / 2 * layout.magnification * layout.scale;
    const QPointF centre = layout.patternPoint(f.x, f.y);
    QCOMPARE(pixel(centre + QPointF(0, -r - 2.5)), QColor(Qt::white));
}

void tst_PatternForm::plotSelectsAndHighlights()
{
    pasteBoltCircle();
    TPatternPlot *plot = m_form->Plot;
    // Clicking a feature's dot selects its row; selecting a row highlights its feature.
    QTest::mouseClick(plot, Qt::LeftButton, {}, plot->measuredPoint(4).toPoint());
    QCOMPARE(sheet()->currentIndex().row(), 4);
    QCOMPARE(plot->selectedRow(), 4);
    go(2, 0);
    QCOMPARE(plot->selectedRow(), 2);
    // The pointer over a feature hovers it (and shows its row's values).
    QTest::mouseMove(plot, plot->measuredPoint(3).toPoint());
    QTRY_COMPARE(plot->hoveredRow(), 3);
    const holvane::PlotFeature *hovered = plot->featureAt(plot->measuredPoint(3));
    QVERIFY(hovered);
    QCOMPARE(hovered->id, u"H4"_s);
}

// One Pattern window for the program's life: closing hides it with its rows, the main window's
// Pattern... (Ctrl+T) shows it again, and pattern files handed to the program open in it.
void tst_PatternForm::mainWindowReachesTheSameWindow()
{
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(main, help, about, m_form.get());
    pasteBoltCircle();
    m_form->close();
    QVERIFY(!m_form->isVisible());
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(m_form->isVisible());
    QCOMPARE(model()->rowCount(), 6);
    QCOMPARE(main.MenuPattern->text(), u"Pattern..."_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"holes.csv"_s);
    QVERIFY(writeFile(path, "x,y,mx,my,tolerance\n1,2,1,2,0.1\n"));
    m_form->hide();
    int asked = 0;
    whenModal<QMessageBox>(m_form.get(), [&asked](QMessageBox *box) {
        ++asked;
        box->button(QMessageBox::Discard)->click();
    });
    QVERIFY(holvane::open_file(main, path));
    QCOMPARE(asked, 1); // the pasted rows were not saved
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->filePath(), path);
    QCOMPARE(model()->rowCount(), 1);
    QCOMPARE(result(0, ResultField::Verdict), u"PASS"_s);
}

// A QIF results file opens as a CSV file does, known by its content: one row a position
// characteristic, the CMM's columns kept, its comment lines (what was left aside) kept; a save
// never goes back over it; a file that is not well-formed says where; Import reads it too; the
// program hands it to this window whatever its name.
void tst_PatternForm::openQifFile()
{
    const QString sample = qEnvironmentVariable("HOLVANE_SOURCE_DIR") +
                           u"/tests/fixtures/qif/WIDGET_QIF_RESULTS.QIF"_s;
    QVERIFY(m_form->openFile(sample));
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->rowCount(), 8);
    for (const QString &name : {u"cmm_position"_s, u"cmm_status"_s, u"qif_id"_s, u"qif_error"_s})
        QVERIFY2(model()->extraNames().contains(name), qPrintable(name));
    QStringList verdicts;
    for (int r = 0; r < 8; ++r)
        verdicts << result(r, ResultField::Verdict);
    QCOMPARE(verdicts, (QStringList{u"PASS"_s, u"PASS"_s, u"SIZE"_s, u"SIZE"_s, u"PASS"_s,
                                    u"PASS"_s, u"PASS"_s, u"ERROR"_s}));
    QCOMPARE(model()->cellText(0, int(Column::Pattern)), u"B|A|C"_s);
    QCOMPARE(model()->cellText(0, model()->inputColumnNamed(u"cmm_status")), u"PASS"_s);
    QVERIFY(m_form->filePath().isEmpty());
    const QString summary = m_form->findChild<QLabel *>(u"PatternSummary"_s)->text();
    QVERIFY2(summary.contains(u"8 position characteristics are rows. Other characteristics are "
                              "not rows: Flatness 5, Perpendicularity 2, Diameter 7,"_s),
             qPrintable(summary));
    // The file's reason is the ERROR row's message.
    QVERIFY2(resultRole(7, ResultField::Verdict, Qt::ToolTipRole)
                 .toString()
                 .contains(u"not diametrical"_s),
             qPrintable(resultRole(7, ResultField::Verdict, Qt::ToolTipRole).toString()));

    // Every evaluated row agrees with the CMM: no mark. A changed CMM value or status, or a
    // tolerance the CMM would have given no bonus on, is marked and says how.
    const int cmmPosition = model()->inputColumnNamed(u"cmm_position");
    const int cmmStatus = model()->inputColumnNamed(u"cmm_status");
    const auto mark = [&](int row, int column) {
        const QModelIndex index = model()->index(row, column);
        return std::pair(model()->data(index, Qt::BackgroundRole).isValid(),
                         model()->data(index, Qt::ToolTipRole).toString());
    };
    for (int r = 0; r < 7; ++r) {
        QVERIFY(model()->cmmAgreement(r).statusCompared);
        QVERIFY(model()->cmmAgreement(r).agrees());
        QCOMPARE(mark(r, cmmPosition), std::pair(false, QString()));
        QCOMPARE(mark(r, cmmStatus), std::pair(false, QString()));
    }
    QVERIFY(!model()->cmmAgreement(7).compared());
    QVERIFY(model()->setData(model()->index(0, cmmPosition), u"0.36"_s, Qt::EditRole));
    QVERIFY(mark(0, cmmPosition).first);
    QVERIFY2(mark(0, cmmPosition).second.startsWith(u"The CMM gives position 0.36, Holvane 0.35"_s),
             qPrintable(mark(0, cmmPosition).second));
    QVERIFY(!mark(0, cmmStatus).first);
    // A CMM value that is no number is marked and says so; it is no disagreement.
    QVERIFY(model()->setData(model()->index(1, cmmPosition), u"nan"_s, Qt::EditRole));
    QVERIFY(mark(1, cmmPosition).first);
    QVERIFY2(mark(1, cmmPosition).second.startsWith(u"The CMM's value is not a number"_s),
             qPrintable(mark(1, cmmPosition).second));
    QVERIFY(model()->cmmAgreement(1).agrees());
    QVERIFY(!mark(1, cmmStatus).first);
    QVERIFY(model()->setData(model()->index(0, int(Column::Tolerance)), u"0.3"_s, Qt::EditRole));
    QVERIFY(model()->setData(model()->index(0, cmmStatus), u"FAIL"_s, Qt::EditRole));
    QVERIFY(mark(0, cmmStatus).first);
    QVERIFY2(mark(0, cmmStatus).second.startsWith(u"The CMM gave no bonus"_s),
             qPrintable(mark(0, cmmStatus).second));
    QVERIFY(model()->setData(model()->index(2, cmmStatus), u"PASS"_s, Qt::EditRole)); // a SIZE row
    QVERIFY2(mark(2, cmmStatus).second.contains(u"Holvane also checks the size"_s),
             qPrintable(mark(2, cmmStatus).second));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = dir.filePath(u"widget.csv"_s);
    QVERIFY(m_form->saveTo(saved));
    const QByteArray csv = readFile(saved);
    QVERIFY2(csv.startsWith("# Units: mm\n# Source: WIDGET_QIF_RESULTS.QIF, QIF 3.0.0\n"
                            "# Other characteristics, not rows: Flatness 5,"),
             csv.constData());

    const QString broken = dir.filePath(u"broken.qif"_s);
    QVERIFY(writeFile(broken, "<?xml version=\"1.0\"?>\n"
                              "<QIFDocument xmlns=\"http://qifstandards.org/xsd/qif3\">\n"
                              "  <Header>\n</QIFDocument>\n"));
    QVERIFY(!m_form->openFile(broken));
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports[0].contains(u"line 4, column 3"_s), qPrintable(m_reports[0]));
    QCOMPARE(model()->rowCount(), 8);

    QFile file(sample);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const holvane::ImportTable imported = holvane::read_import_table(file.readAll());
    QCOMPARE(imported.error, QString());
    QCOMPARE(imported.records.size(), 9); // the header and the rows, no comment line
    QCOMPARE(imported.records[0].mid(0, 3), (QStringList{u"pattern"_s, u"serial"_s, u"id"_s}));

    QCOMPARE(holvane::file_kind(u"part.QIF"_s), holvane::FileKind::PatternFile);
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(main, help, about, m_form.get());
    const QString named = dir.filePath(u"results.xml"_s);
    QVERIFY(QFile::copy(sample, named));
    QVERIFY(m_form->saveTo(saved)); // nothing unsaved
    m_form->hide();
    QVERIFY(holvane::open_file(main, named));
    QVERIFY(m_form->isVisible());
    QCOMPARE(model()->rowCount(), 8);
    QCOMPARE(m_reports.size(), 1);
}

// A file made with holvane-batch --fit datum opens with the datum fit; without a datum row the
// fit cannot be made, which the moves say.
void tst_PatternForm::datumFitFileOpensWithTheDatumFit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"datum.csv"_s);
    QVERIFY(
        writeFile(path, "# holvane-batch --fit datum\nx,y,mx,my,tolerance\n0,0,0.03,0.04,0.1\n"));
    m_form->setFitMode(FitMode::Rotate);
    QVERIFY(m_form->openFile(path));
    QCOMPARE(model()->rowCount(), 1);
    QCOMPARE(m_form->fitMode(), FitMode::Datum);
    QCOMPARE(model()->fitMode(), FitMode::Datum);
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->finalVerdict(0), holvane::pattern::Verdict::Error);
    QVERIFY2(m_form->Moves->toPlainText().startsWith(u"The datum fit cannot be made: "_s),
             qPrintable(m_form->Moves->toPlainText()));
}

// A file's bytes that are not UTF-8 are read as their Latin-1 characters, as a data file's
// are, and saved as the same characters; a cell never holds a control character, whether it
// came from a file (which the window then says) or was typed.
void tst_PatternForm::fileTextAndControlCharacters()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"bytes.csv"_s);
    QVERIFY(writeFile(path, "# caf\xE9\nid,x,y,mx,my,tolerance,n\xF6te\n"
                            "H\xE9,0,0,0.03,0.04,0.1,\xFF\n"));
    QVERIFY(m_form->openFile(path));
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->cellText(0, int(Column::Id)), u"H\u00e9"_s);
    QCOMPARE(model()->columnTitle(holvane::TPatternModel::FixedInputColumns), u"n\u00f6te"_s);
    QCOMPARE(model()->cellText(0, holvane::TPatternModel::FixedInputColumns), u"\u00ff"_s);
    QVERIFY(m_form->saveTo(path));
    QByteArray saved = readFile(path);
    QVERIFY2(saved.startsWith("# caf\xC3\xA9\n"), saved.constData());
    QVERIFY2(saved.contains(",n\xC3\xB6te,") && saved.contains(",H\xC3\xA9,") &&
                 saved.contains(",\xC3\xBF,"),
             saved.constData());

    const QByteArray withControls = "id,x,y,mx,my,tolerance\n\"A" + QByteArray(1, '\0') +
                                    "B\",0,0,0.03,0.04,0.1\n\"C\nD\",0,0,0.03,0.04,0.1\n"
                                    "E,0,0,0.03,0.04,0.1\n";
    QVERIFY(writeFile(path, withControls));
    QVERIFY(m_form->openFile(path));
    QCOMPARE(model()->cellText(0, int(Column::Id)), u"AB"_s);
    QCOMPARE(model()->cellText(1, int(Column::Id)), u"C"_s);
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports[0].contains(u"control characters in 2 cells"_s), qPrintable(m_reports[0]));
    QCOMPARE(display(0, int(Column::Id)), u"AB"_s);
    QVERIFY(m_form->saveTo(path));
    saved = readFile(path);
    QVERIFY2(!saved.contains('\0') && saved.contains("\n,AB,") && saved.contains("\n,C,"),
             saved.constData());

    // Typed or set: as an input box keeps it.
    QVERIFY(model()->setData(model()->index(2, int(Column::Id)), u"F\u0001G\tH"_s, Qt::EditRole));
    QCOMPARE(model()->cellText(2, int(Column::Id)), u"FG"_s);
}

// The program builds the Pattern window when it is first wanted, not at start-up: then it is
// wired as one built at once (From Main Window, pattern files), and built only once.
void tst_PatternForm::builtWhenFirstWanted()
{
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    int built = 0;
    std::unique_ptr<TPatternForm> later;
    holvane::connect_windows(main, help, about, [&built, &later] {
        ++built;
        later = std::make_unique<TPatternForm>();
        return later.get();
    });
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCOMPARE(built, 0);

    QTest::keyClick(&main, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(built, 1);
    QVERIFY(later->isVisible());
    QVERIFY(later->FromMainButton->isEnabled());
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(built, 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"holes.csv"_s);
    QVERIFY(writeFile(path, "x,y,mx,my,tolerance\n1,2,1,2,0.1\n"));
    QVERIFY(holvane::open_file(main, path));
    QCOMPARE(built, 1);
    QCOMPARE(later->filePath(), path);
    QCOMPARE(m_reports, QStringList());
}

// Quitting asks once about unsaved rows, however the main window is closed; Cancel keeps the
// program running, Discard ends it; with nothing unsaved nothing is asked.
void tst_PatternForm::quitAsksOnceAboutUnsavedRows_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Quit") << u"menu"_s;
    QTest::newRow("Ctrl+Q") << u"keys"_s;
    QTest::newRow("Close") << u"button"_s;
    QTest::newRow("the title bar") << u"title bar"_s;
}

void tst_PatternForm::quitAsksOnceAboutUnsavedRows()
{
    QFETCH(QString, how);
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(main, help, about, m_form.get());
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QSignalSpy closed(&main, &TMainForm::closed);
    const auto quit = [&] {
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        if (how == u"menu")
            main.MenuQuit->trigger();
        else if (how == u"keys")
            QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
        else if (how == u"button")
            main.CloseButton->click();
        else
            main.windowHandle()->close();
    };

    quit(); // nothing unsaved
    QCOMPARE(closed.size(), 1);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    pasteBoltCircle();
    m_form->hide();
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
        int asked = 0;
        whenModal<QMessageBox>(m_form.get(), [&asked, answer](QMessageBox *box) {
            ++asked;
            box->button(answer)->click();
        });
        quit();
        QCOMPARE(asked, 1);
        // Asked in the Pattern window, shown for the question.
        QVERIFY(m_form->isVisible());
        QCOMPARE(closed.size(), answer == QMessageBox::Cancel ? 1 : 2);
        QCOMPARE(main.isVisible(), answer == QMessageBox::Cancel);
    }
}

QTEST_MAIN(tst_PatternForm)
#include "tst_patternform.moc"
