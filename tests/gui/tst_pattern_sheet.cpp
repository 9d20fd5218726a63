// SPDX-License-Identifier: MIT
// The Pattern window's sheet driven as a user drives it, offscreen: typing and pasting into it
// and reading the results, colours, tooltips and summary; undo and redo of every kind of change;
// the model's Qt contract; the bolt-circle helper; a row's working.
#include "pattern/Columns.h"
#include "patternwin/dialogs/BoltCircle.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "support/PatternWindowTest.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using holvane::ResultField;
using holvane::pattern::Column;
using holvane::pattern::FitMode;
using testsupport::whenModal;

// Drives the sheet through key presses, the clipboard and dialogs, then compares what the model,
// the summary and the row's pane show. The inherited helpers move the current cell, type and read
// results, and all of them act on the one window in m_form. The tests count rows from a window
// holding a single blank row, so they rely on that starting state. The contract test is the
// exception: it builds a model of its own and changes it without a window. Several tests begin
// with a pasted six-hole bolt circle, H1 to H6, in which H4 alone fails as measured.
class tst_PatternSheet : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void startsWithOneEmptyRow();
    // Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for
    // each row added there, so the two names must stay in step.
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
    void rowExplainsItself();
};

void tst_PatternSheet::startsWithOneEmptyRow()
{
    // The object names are checked because findChild looks widgets up by them: a renamed widget
    // would still work on screen but could no longer be found by name.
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
    // The whole list is compared, so a column added, renamed or moved fails here. Inputs run from
    // Pattern to Uncertainty and results from dX to Verdict. With no fit chosen there are no fit
    // columns at the end.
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
    // A new sheet must not count as changed. The "[*]" is Qt's placeholder for the modified mark,
    // and windowTitle() returns it as it was set, which is why it appears in the expected text.
    QVERIFY(!m_form->isWindowModified());
    QVERIFY(m_form->windowTitle().startsWith(u"Untitled[*]"_s));
}

// A row typed cell by cell from Feature on, Tab between the cells and Enter at the end, as
// the batch tool's rules read it: numbers, expressions, the plus/minus notation, decimal
// commas, the size check and errors.
void tst_PatternSheet::typedRowsGiveResults_data()
{
    // Ten cells in sheet order: Feature, Modifier, Tolerance, Size max, Size min, Size, X, Y,
    // Measured X, Measured Y. The test reads index 5 as Size and index 9 as Measured Y, so the
    // order and the count matter.
    QTest::addColumn<QStringList>("cells"); // Feature to Measured Y
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("verdict");

    // Position is twice the distance from nominal: the deviations 0.03 and 0.04 give 2 * 0.05 =
    // 0.1, just the tolerance. The limit itself belongs to the zone.
    QTest::newRow("a position equal to its tolerance passes")
        << QStringList{u"hole"_s, u"RFS"_s, u"0.1"_s, u""_s,      u""_s,
                       u""_s,     u"10"_s,  u"20"_s,  u"10.03"_s, u"20.04"_s}
        << u"0.1000"_s << u"0.0000"_s << u"0.1000"_s << u"PASS"_s;
    // Deviations of 0.03 and 0.05 give 2 * sqrt(0.0034) = 0.1166, above 0.1. The allowed value of
    // 0.1000 shows that "0,1" was read as a tenth.
    QTest::newRow("decimal commas read as points")
        << QStringList{u"hole"_s, u"RFS"_s, u"0,1"_s, u""_s,      u""_s,
                       u""_s,     u"10"_s,  u"20"_s,  u"10,03"_s, u"20,05"_s}
        << u"0.1166"_s << u"0.0000"_s << u"0.1000"_s << u"FAIL"_s;
    // "10+.02-.01" gives both limits, 10.02 and 9.99, so Size min stays empty. The bonus is 10.01
    // - 9.99 = 0.02 and the allowed value 0.12. COS takes degrees, so X is 25, and the deviations
    // 0.05 and 0.02 give 0.1077.
    QTest::newRow("MMC hole: notation, expression, bonus")
        << QStringList{u"hole"_s,  u"MMC"_s,        u"0.1"_s, u"10+.02-.01"_s, u""_s,
                       u"10.01"_s, u"50*COS(60)"_s, u"0"_s,   u"25.05"_s,      u"0.02"_s}
        << u"0.1077"_s << u"0.0200"_s << u"0.1200"_s << u"PASS"_s;
    // Size minus the lower limit would be 8.2 - 7.9 = 0.3, but the bonus stops at the size
    // tolerance, 8 - 7.9 = 0.1. Position 0.06 is well within 0.15, yet the verdict is SIZE because
    // 8.2 is over the upper limit of 8.
    QTest::newRow("LMC pin: bonus clamped to the size tolerance")
        << QStringList{u"pin"_s, u"LMC"_s, u"0.05"_s, u"8"_s,    u"7.9"_s,
                       u"8.2"_s, u"0"_s,   u"0"_s,    u"0.03"_s, u"0"_s}
        << u"0.0600"_s << u"0.1000"_s << u"0.1500"_s << u"SIZE"_s;
    // Dividing by zero gives no number, so the results stay empty and the verdict alone reports
    // the error. Reading X as 0 would have made this row a perfect PASS.
    QTest::newRow("a text that is no number is an error, not 0")
        << QStringList{u"hole"_s, u"RFS"_s, u"0.1"_s, u""_s,  u""_s,
                       u""_s,     u"1/0"_s, u"0"_s,   u"0"_s, u"0"_s}
        << u""_s << u""_s << u""_s << u"ERROR"_s;
}

// Types the cells as a user would, then checks the stored texts before the results, so that keys
// landing in the wrong column show up as such and not as a wrong position.
void tst_PatternSheet::typedRowsGiveResults()
{
    QFETCH(QStringList, cells);
    // Pattern and ID are left empty: a row gets its verdict without them.
    go(0, int(Column::Feature));
    for (int i = 0; i < cells.size(); ++i) {
        // For an empty cell only the Tab is sent, so no edit is started there and the cell keeps
        // its blank.
        if (!cells[i].isEmpty())
            keys(cells[i]);
        key(i + 1 < cells.size() ? Qt::Key_Tab : Qt::Key_Return);
    }
    // Stored text is what was typed, not the number read from it: "0.02" stays "0.02". These two
    // cells also prove that the Tabs visited the columns one by one.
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
void tst_PatternSheet::spreadsheetKeys()
{
    go(0, int(Column::X));
    keys(u"50*COS(60)"_s);
    key(Qt::Key_Tab);
    // Tab commits the edit and stays in the row, while Enter below commits it and keeps the
    // column, making row 1 on the way because the sheet had only one row.
    QCOMPARE(sheet()->currentIndex(), model()->index(0, int(Column::Y)));
    keys(u"1,5"_s);
    key(Qt::Key_Return);
    QCOMPARE(sheet()->currentIndex(), model()->index(1, int(Column::Y)));
    // num() puts the expected text in the form the locale shows. The expression comes out as 50 *
    // 0.5 = 25 and "1,5" as one and a half, both with four decimals.
    QCOMPARE(display(0, int(Column::X)), num(u"25.0000"_s));
    QCOMPARE(display(0, int(Column::Y)), num(u"1.5000"_s));
    // The cell shows only the value, so the tooltip is where the typed expression can be read
    // without opening the editor.
    QCOMPARE(model()->data(model()->index(0, int(Column::X)), Qt::ToolTipRole).toString(),
             u"50*COS(60)"_s);

    // F2 opens the editor on the present text, and the open editor is then the widget with the
    // focus. Escape leaves it again without a change, so the key presses that follow go to the
    // sheet.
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

void tst_PatternSheet::paste_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("x"); // the X column afterwards
    QTest::addColumn<QStringList>("verdicts");

    // The four tabs after 0.1 step over Size max, Size min and Size to reach X. Row one is off by
    // 0.01, so its position is 0.02 and passes; row two is off by 0.2, giving 0.4, and fails. The
    // last line feed adds no third row.
    QTest::newRow("a block at the current cell, rows added as needed")
        << u"0.1\t\t\t\t1\t2\t1.01\t2\n0.1\t\t\t\t3\t4\t3.2\t4\n"_s << int(Column::Tolerance) << 2
        << QStringList{u"1"_s, u"3"_s} << QStringList{u"PASS"_s, u"FAIL"_s};
    // The header line is used for placing and does not become a row. A column whose name is not
    // known is dropped, here the one holding "z".
    QTest::newRow("a header places the columns by name, in any order")
        << u"Measured Y\tmx\tTolerance\tX\tY\tunknown\n2\t1.01\t0,1\t1\t2\tz\n"_s << 0 << 1
        << QStringList{u"1"_s} << QStringList{u"PASS"_s};
    // The current cell is in Size on purpose: with a header the names decide, not the cell, so
    // "P1" does not end up there. Position is 2 * 0.1 = 0.2, within 0.3.
    QTest::newRow("a CMM report's names")
        << u"Point\tNominal X\tNominal Y\tMeas X\tMeas Y\tTol\nP1\t5\t6\t5.1\t6\t0.3\n"_s
        << int(Column::Size) << 1 << QStringList{u"5"_s} << QStringList{u"PASS"_s};
    QTest::newRow("a header and rows with CR line ends")
        << u"Measured Y\tmx\tTolerance\tX\tY\r2\t1.01\t0.1\t1\t2\r2\t3.01\t0.1\t3\t2\r"_s << 0 << 2
        << QStringList{u"1"_s, u"3"_s} << QStringList{u"PASS"_s, u"PASS"_s};
    // The quotes are taken off before the cells are read, and the CR of the line end does not
    // stick to the last number, which would turn the row into an error.
    QTest::newRow("quoted spreadsheet cells")
        << u"\"0.1\"\t\t\t\t\"7\"\t8\t7\t8\r\n"_s << int(Column::Tolerance) << 1
        << QStringList{u"7"_s} << QStringList{u"PASS"_s};
}

// Goes through the clipboard and Ctrl+V, so the shortcut is tested along with the reading of the
// text. The paste starts in the blank first row and fills it, so two pasted lines make two rows,
// not three.
void tst_PatternSheet::paste()
{
    QFETCH(QString, text);
    QFETCH(int, startColumn);
    go(0, startColumn);
    QGuiApplication::clipboard()->setText(text);
    key(Qt::Key_V, Qt::ControlModifier);
    QTEST(int(model()->rowCount()), "rows");
    QStringList verdicts;
    // Verdicts are gathered for all rows present, so a stray row at the end would make the list
    // too long and fail.
    for (int r = 0; r < model()->rowCount(); ++r)
        verdicts << result(r, ResultField::Verdict);
    QTEST(column(int(Column::X)), "x");
    QTEST(verdicts, "verdicts");
    // One paste, one step back.
    key(Qt::Key_Z, Qt::ControlModifier);
    // The step back takes away the rows the paste added as well as the texts it wrote.
    QCOMPARE(model()->rowCount(), 1);
    QVERIFY(model()->isBlank(0));
}

void tst_PatternSheet::copyAsTabSeparated()
{
    pasteBoltCircle();
    go(0, int(Column::X));
    // Two separate selections are made: X to Measured X in rows 0 and 1, then the Verdict cell of
    // row 3. The second call uses Select without clearing, or the first block would be lost.
    sheet()->selectionModel()->select(
        QItemSelection(model()->index(0, int(Column::X)), model()->index(1, int(Column::Mx))),
        QItemSelectionModel::ClearAndSelect);
    sheet()->selectionModel()->select(model()->index(3, model()->columnOf(ResultField::Verdict)),
                                      QItemSelectionModel::Select);
    key(Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(u'\n');
    // The copy is the rectangle around both selections, rows 0 to 3 and X to Verdict. Row 2 has
    // nothing selected but still gets its line; without it the later rows would move up when
    // pasted.
    QCOMPARE(lines.size(), 5); // four rows and the final line feed
    QVERIFY2(lines[0].startsWith(u"50\t0\t50.0140\t"_s), qPrintable(lines[0]));
    QVERIFY(lines[1].startsWith(u"25\t43.3013\t24.9939\t"_s));
    // Equal numbers of tabs keep the columns lined up even where a row has no selected cells.
    QVERIFY(lines[2].count(u'\t') == lines[0].count(u'\t'));
    QVERIFY(lines[3].endsWith(u"\tFAIL"_s));

    // Pasted back into a new row, it reads the same.
    goNewRow(int(Column::X));
    key(Qt::Key_V, Qt::ControlModifier);
    // The bolt circle fills rows 0 to 5, so the copied rows land from row 6 on.
    QCOMPARE(model()->cellText(6, int(Column::Mx)), u"50.0140"_s);
    QCOMPARE(model()->cellText(7, int(Column::Y)), u"43.3013"_s);
}

// Each kind of change is one step: undone and redone whole.
void tst_PatternSheet::everyChangeUndoes_data()
{
    // The text in "change" picks a branch in the test. A name with no branch there changes nothing
    // and fails at the check of the step count, so a new kind needs both.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("ids");        // the ID column afterwards
    QTest::addColumn<QStringList>("tolerances"); // the Tolerance column afterwards

    const QStringList tol = {u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s};
    QTest::newRow("typed") << u"typed"_s
                           << QStringList{u"H1"_s, u"H2"_s, u"X"_s, u"H4"_s, u"H5"_s, u"H6"_s}
                           << tol;
    // The selection runs from ID to Tolerance in rows 1 and 2, so both columns are emptied there,
    // but the rows themselves stay.
    QTest::newRow("cleared with Delete")
        << u"delete key"_s << QStringList{u"H1"_s, u""_s, u""_s, u"H4"_s, u"H5"_s, u"H6"_s}
        << QStringList{u"0.1"_s, u""_s, u""_s, u"0.1"_s, u"0.1"_s, u"0.1"_s};
    // Two rows are selected, so two blank rows go in, above the selection.
    QTest::newRow("rows inserted")
        << u"insert"_s
        << QStringList{u"H1"_s, u""_s, u""_s, u"H2"_s, u"H3"_s, u"H4"_s, u"H5"_s, u"H6"_s}
        << QStringList{u"0.1"_s, u""_s, u""_s, u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s, u"0.1"_s};
    QTest::newRow("rows deleted") << u"delete rows"_s
                                  << QStringList{u"H1"_s, u"H4"_s, u"H5"_s, u"H6"_s}
                                  << tol.mid(0, 4);
    // The copies go in as a block right below the selected rows, H2 H3 H2 H3, and not each next to
    // its original.
    QTest::newRow("rows duplicated")
        << u"duplicate"_s
        << QStringList{u"H1"_s, u"H2"_s, u"H3"_s, u"H2"_s, u"H3"_s, u"H4"_s, u"H5"_s, u"H6"_s}
        << (tol + QStringList{u"0.1"_s, u"0.1"_s});
    // The fill starts from H2 and runs to the last row, so H3 to H6 all take its ID while H1 above
    // is untouched.
    QTest::newRow("filled down") << u"fill down"_s << QStringList{u"H1"_s, u"H2"_s, u"H2"_s,
                                                                  u"H2"_s, u"H2"_s, u"H2"_s}
                                 << tol;
}

// Keeps a copy of both columns and of one result, makes the change, undoes it and redoes it. The
// undo is compared with the copies and the redo with the same expected lists as the change itself.
void tst_PatternSheet::everyChangeUndoes()
{
    QFETCH(QString, change);
    pasteBoltCircle();
    const QStringList ids = column(int(Column::Id));
    const QStringList tolerances = column(int(Column::Tolerance));
    const QString positionBefore = result(2, ResultField::Position);
    // The sheet was filled by a paste, so steps are counted from here and not from zero.
    const int steps = model()->undoStack()->count();

    // Rows 2 and 3 (H2, H3) of the ID and Tolerance columns selected, H2's ID current.
    go(1, int(Column::Id));
    // The selection is made after go(), because select() leaves the current cell where it is,
    // while moving the current cell could alter the selection.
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
    // One step more, however many cells or rows the change touched: two cleared rows must not need
    // two undos.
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
void tst_PatternSheet::modelKeepsQtModelContract()
{
    holvane::TPatternModel sheetModel;
    // The tester listens to the model's signals and checks its answers during the changes that
    // follow, so it is made before the first edit. In this mode a breach counts as a failure of
    // the test.
    QAbstractItemModelTester tester(&sheetModel,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QUndoStack *undo = sheetModel.undoStack();
    const auto set = [&sheetModel](int row, Column column, const QString &text) {
        return sheetModel.setData(sheetModel.index(row, int(column)), text, Qt::EditRole);
    };
    // The smallest row that gets a verdict: a tolerance and the four coordinates, with feature and
    // modifier empty. Position is 2 * 0.03 = 0.06, within 0.1.
    QVERIFY(set(0, Column::Tolerance, u"0.1"_s));
    QVERIFY(set(0, Column::Mx, u"0.03"_s));
    for (const Column c : {Column::X, Column::Y, Column::My})
        QVERIFY(set(0, c, u"0"_s));
    QCOMPARE(sheetModel.finalVerdict(0), holvane::pattern::Verdict::Pass);

    // Rows through the model's own interface, each one step back.
    QVERIFY(sheetModel.insertRows(0, 2));
    // Rows go in above the given one, so the filled row moves from 0 to 2.
    QCOMPARE(sheetModel.rowCount(), 3);
    QVERIFY(sheetModel.isBlank(0) && sheetModel.isBlank(1));
    QCOMPARE(sheetModel.cellText(2, int(Column::Mx)), u"0.03"_s);
    // The mark shows later that undoing a removal brings back the rows' contents, not just their
    // number.
    QVERIFY(set(1, Column::Id, u"B"_s));
    QVERIFY(sheetModel.insertRows(3, 1)); // after the last
    QCOMPARE(sheetModel.rowCount(), 4);
    // Rows 0 and 1 go, among them the one marked B. The filled row is first again, with the blank
    // row added at the end after it.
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
    // Walks the whole history back to the first blank row and forward to the removal of all rows.
    // Both ends look the same, so the single undo after it checks that the filled row was really
    // rebuilt on the way.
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
    // With two rows, 0 to 2 are the places where rows can go in, so -1 and 3 are refused, as is a
    // count of zero. Removing two rows from row 1 would run past the end. A cell has no rows under
    // it, so a valid parent is refused too, and result cells take no text.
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
    // Fit columns exist only while a fit is chosen, so the column count changes here and the views
    // must be told of it.
    QVERIFY(sheetModel.columnOf(ResultField::FitVerdict) > 0);
    sheetModel.setFit(FitMode::None, std::nullopt);
}

void tst_PatternSheet::coloursTooltipsAndSummary()
{
    pasteBoltCircle();
    goNewRow(int(Column::Tolerance)); // a seventh row without its measured Y
    // The text ends after Measured X, which leaves Measured Y empty: the row has data, so it
    // counts as an error and not as blank.
    m_form->pasteText(u"0.1\t\t\t\t0\t0\t0\n"_s);
    const QColor red(0xc0, 0x10, 0x10);
    // A passing row sets no colour of its own and is drawn in the view's normal text colour. FAIL
    // and ERROR share the one red.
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

    // One error outranks a fail in the overall result: it reads ERROR here and FAIL once the error
    // row is deleted. The worst feature is chosen among rows that have a percentage.
    QCOMPARE(m_form->Summary->text(),
             num(u"7 features: 5 pass, 1 fail, 0 size, 1 error; worst H4 at 104.1 %; ERROR"_s));
    go(6, 0);
    key(Qt::Key_Minus, Qt::ControlModifier); // the error row goes
    QCOMPARE(m_form->Summary->text(),
             num(u"6 features: 5 pass, 1 fail, 0 size, 0 error; worst H4 at 104.1 %; FAIL"_s));
    m_form->FitMode->setCurrentIndex(m_form->FitMode->findText(u"Translate and rotate"_s));
    // The counts as measured stay as they were, with H4 still failing. The fit brings H4 from
    // 104.1 % to 47.3 %, and the final counts and the result are taken after it.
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
    // Enter moved the current cell down to row 2, which is in the unnamed pattern, so the test
    // returns to row 1 for the summary of B.
    go(1, 0);
    // The whole sheet's final results stay above it.
    QVERIFY2(m_form->Summary->text().startsWith(
                 u"Whole file, 2 patterns, 6 rows: 6 PASS, 0 FAIL, 0 SIZE, 0 ERROR, 0 UNDECIDED "
                 "(final results)\nPattern B (2 of 2 patterns): 1 feature, as measured: 1 pass"_s),
             qPrintable(m_form->Summary->text()));
    // Rows without a pattern name form a pattern of their own. It is numbered first because it
    // comes first in the sheet, and it has five features since H2 moved to B.
    go(0, 0);
    QVERIFY(
        m_form->Summary->text().contains(u"\nPattern (no name) (1 of 2 patterns): 5 features"_s));
}

void tst_PatternSheet::boltCircleHelper()
{
    // The handler is set up before the click because the click does not return while the modal
    // dialog is open. It fills the fields and accepts, which lets the click finish.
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
    // Radius 50 at 45 degrees gives 35.3553 both ways, so the first hole is at 10 + 35.3553 =
    // 45.3553 and -20 + 35.3553 = 15.3553. The others follow at 90 degree steps,
    // counter-clockwise.
    QCOMPARE(column(int(Column::X)), (QStringList{u"45.3553390593"_s, u"-25.3553390593"_s,
                                                  u"-25.3553390593"_s, u"45.3553390593"_s}));
    QCOMPARE(column(int(Column::Y)), (QStringList{u"15.3553390593"_s, u"15.3553390593"_s,
                                                  u"-55.3553390593"_s, u"-55.3553390593"_s}));
    QCOMPARE(column(int(Column::Id)), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QCOMPARE(column(int(Column::Modifier)), QStringList(4, u"MMC"_s));
    // The size is written as it was typed, not worked out into limits, so the user can still read
    // and edit the notation.
    QCOMPARE(column(int(Column::SizeMax)), QStringList(4, u"8+.1"_s));
    // The measured location is the user's to type: until then the rows say so.
    QCOMPARE(resultRole(0, ResultField::Verdict, Qt::ToolTipRole).toString(),
             u"Measured X: empty, but a value is required"_s);
    go(0, int(Column::Mx));
    keys(u"45.3553390593"_s);
    key(Qt::Key_Tab);
    keys(u"15.4053390593"_s);
    key(Qt::Key_Return);
    // Measured Y is 0.05 above nominal and X is exact, so position is 0.1. "8+.1" has 8 as its
    // lower limit: the bonus is 8.05 - 8 = 0.05 and the allowed value 0.2 + 0.05 = 0.25.
    QCOMPARE(result(0, ResultField::Position), num(u"0.1000"_s));
    QCOMPARE(result(0, ResultField::Allowed), num(u"0.2500"_s));

    // Three steps back: the two typed cells, then the helper's four rows as one step, which also
    // returns the blank row they replaced.
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(model()->rowCount(), 1);
    QVERIFY(model()->isBlank(0));
}

// A row explains its verdict: the Verdict cell's tooltip and the pane beside the moves give the
// steps from the cells to the result, with the fit's transform and the final result.
void tst_PatternSheet::rowExplainsItself()
{
    pasteBoltCircle();
    m_form->setFitMode(FitMode::Rotate);
    go(3, int(Column::Id)); // H4: out of its zone where measured, inside after the fit
    const QString tooltip = resultRole(3, ResultField::Verdict, Qt::ToolTipRole).toString();
    // The tooltip is the model's working lines joined, and the pane adds a heading to the same
    // text, so the two cannot tell different stories.
    QCOMPARE(tooltip, model()->workingLines(3).join(u'\n'));
    // Only fixed wording and the exact figures are looked for. The angle the fit found is left
    // out, so the check does not hang on its last digits.
    for (const QString &piece :
         {u"Bonus (hole at MMC) = size - min = "_s + num(u"10.0100 - 10.0000 = 0.0100"_s),
          u"Allowed = tolerance + bonus = "_s + num(u"0.1000 + 0.0100 = 0.1100"_s),
          u": FAIL (104.1 % of the zone)"_s, u"Fit: the measured points turned by "_s,
          u"Result: PASS (after the fit)"_s})
        QVERIFY2(tooltip.contains(piece), qPrintable(piece + u" is missing from:\n"_s + tooltip));
    // The heading counts rows from 1, so row index 3 reads as row 4.
    QCOMPARE(m_form->RowWorking->toPlainText(), u"H4 (row 4)\n"_s + tooltip);
    // The pane follows the current row.
    go(0, int(Column::Id));
    QVERIFY(m_form->RowWorking->toPlainText().startsWith(u"H1 (row 1)\n"_s));
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_PatternSheet)
#include "tst_pattern_sheet.moc"
