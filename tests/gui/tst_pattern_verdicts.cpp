// SPDX-License-Identifier: MIT
// What the Pattern window says agrees with its verdicts and says what it counts: a guarded row's
// working follows its rule, the summary's counts are named as measured and final, a sheet of
// parts is counted by parts and patterns with a total over the whole file, the Capability view
// opens only for parts and closes without them, a datum row's offset and mobility have their
// own columns in the report; and the sheet's columns and current cell behave: a hidden column
// takes no typing, Hide Empty Columns hides an empty fit tolerance, a file opens at its first
// column; the modified flag survives a cancelled Open; the README quotes what the window shows.
#include "patternwin/model/PatternModel.h"
#include "patternwin/report/PatternReport.h"
#include "patternwin/views/PatternTexts.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "support/PatternWindowTest.h"
#include "traceability/ReportFields.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using holvane::pattern::Column;
using holvane::pattern::FitMode;
using testsupport::whenModal;

namespace {

QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("HOLVANE_SOURCE_DIR") + u'/' + relative;
}

using testsupport::writeFile;

// Three holes Ø0.21 RFS judged with U = 0.04: H1 passes, H2 fails, H3 (0.1887) is undecided.
const QByteArray guardedSheet = "# holvane-batch --decision-rule guarded --uncertainty 0.04\n"
                                "id,feature,modifier,tolerance,x,y,mx,my\n"
                                "H1,hole,RFS,0.21,0,0,0.01,0.02\n"
                                "H2,hole,RFS,0.21,10,0,10.12,0.1\n"
                                "H3,hole,RFS,0.21,20,0,20.08,0.05\n";

} // namespace

class tst_PatternVerdicts : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void guardedWorkingFollowsItsRule();
    void summaryCountsSayWhatTheyCount();
    void partsAndPatternsAreCounted();
    void capabilityOpensForPartsOnly();
    void datumRowsHaveTheirOwnReportColumns();
    void hiddenColumnTakesNoTyping();
    void hideEmptyColumnsHidesTheFitTolerance();
    void fileOpensAtItsFirstColumn();
    void modifiedFlagThroughOpen_data();
    void modifiedFlagThroughOpen();
    void readmeQuotesTheDatumShift();

private:
    QString openSheet(const QByteArray &content)
    {
        const QString path = m_dir->filePath(u"sheet%1.csv"_s.arg(++m_files));
        if (!writeFile(path, content) || !m_form->openFile(path))
            return {};
        return path;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_files = 0;
};

void tst_PatternVerdicts::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    openWindow(QSize(900, 700));
}

void tst_PatternVerdicts::cleanup()
{
    closeWindow();
    m_dir.reset();
}

// H3's cell says UNDECIDED, and so does its working: both sums, never "> 0.2100: FAIL".
void tst_PatternVerdicts::guardedWorkingFollowsItsRule()
{
    QVERIFY(!openSheet(guardedSheet).isEmpty());
    const int h3 = rowOf(u"H3"_s);
    QCOMPARE(model()->finalVerdict(h3), holvane::pattern::Verdict::Undecided);
    m_form->Sheet->setCurrentIndex(model()->index(h3, int(Column::Id)));
    const QString working = m_form->RowWorking->toPlainText();
    QVERIFY2(working.contains(u"0.1887 + U 0.0400 = 0.2287 > 0.2100, but 0.1887 - U 0.0400 = "
                              "0.1487 ≤ 0.2100: UNDECIDED, the measurement cannot tell"_s),
             qPrintable(working));
    QVERIFY2(!working.contains(u"FAIL"_s), qPrintable(working));
    // The verdict cell's tooltip is the same working.
    const QString tip =
        model()
            ->data(model()->index(h3, model()->columnOf(holvane::ResultField::Verdict)),
                   Qt::ToolTipRole)
            .toString();
    QVERIFY2(tip.contains(u"UNDECIDED, the measurement cannot tell"_s), qPrintable(tip));

    // After a fit the fitted comparison follows the rule too.
    m_form->setFitMode(FitMode::Translate);
    const QString fitted = m_form->RowWorking->toPlainText();
    const QString fitLine =
        fitted.split(u'\n').filter(QRegularExpression(u"^Fit: [0-9]"_s)).value(0);
    QVERIFY2(fitLine.contains(u" + U 0.0400 = "_s) || fitLine.contains(u" - U 0.0400 = "_s),
             qPrintable(fitted));
}

// Counts beside a final result say which they are: as measured, and final.
void tst_PatternVerdicts::summaryCountsSayWhatTheyCount()
{
    QVERIFY(!openSheet(guardedSheet).isEmpty());
    QVERIFY2(m_form->Summary->text().startsWith(
                 u"3 features: 1 pass, 1 fail, 0 size, 0 error, 1 undecided; worst H2 at "
                 "148.8 %; FAIL"_s),
             qPrintable(m_form->Summary->text()));
    m_form->setFitMode(FitMode::Translate);
    const QString summary = m_form->Summary->text();
    const QRegularExpression named(
        u"^3 features, as measured: 1 pass, 1 fail, 0 size, 0 error, 1 undecided; worst H2 at "
        "148.8 %; after the translate fit: worst [0-9.]+ %; final: [0-9] pass, [0-9] fail, 0 "
        "size, 0 error, [0-9] undecided; result [A-Z]+"_s);
    QVERIFY2(named.match(summary).hasMatch(), qPrintable(summary));
    // The final counts are the Result column's.
    int pass = 0;
    for (int row = 0; row < 3; ++row)
        pass += model()->finalVerdict(row) == holvane::pattern::Verdict::Pass;
    QVERIFY2(summary.contains(u"final: %1 pass"_s.arg(pass)), qPrintable(summary));
}

// A QIF file of one part with two patterns: the summary counts the patterns of the part, not
// parts; the whole file's total stays in view whichever part or pattern is shown.
void tst_PatternVerdicts::partsAndPatternsAreCounted()
{
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/qif/QIF_Results_Sample.QIF"_s)));
    m_form->Sheet->setCurrentIndex(model()->index(0, 0));
    QString summary = m_form->Summary->text();
    QVERIFY2(summary.startsWith(u"Whole file, 1 part, 2 rows: 0 PASS, 1 FAIL, 1 SIZE, 0 ERROR, 0 "
                                "UNDECIDED (final results)\nPart 89, pattern A|B|C (1 of the "
                                "part's 2 patterns): 1 feature"_s),
             qPrintable(summary));
    QVERIFY(!summary.contains(u"(1 of 2)"_s));

    // Thirty parts: each part is counted among the parts; the total is the file's in every
    // part shown.
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/batch/capability.csv"_s)));
    const QString total = u"Whole file, 30 parts, 30 rows: 29 PASS, 1 FAIL, 0 SIZE, 0 ERROR, 0 "
                          "UNDECIDED (final results)"_s;
    summary = m_form->Summary->text();
    QVERIFY2(summary.startsWith(total + u"\nPart SN1001 (1 of 30 parts), pattern plate: "_s),
             qPrintable(summary));
    m_form->showPart(u"SN1007"_s);
    summary = m_form->Summary->text();
    QVERIFY2(summary.startsWith(total + u"\nPart SN1007 (7 of 30 parts)"_s), qPrintable(summary));
}

// The view opens by itself for two parts or more, not for one, and closes for a file without
// serials, even where it was opened by hand.
void tst_PatternVerdicts::capabilityOpensForPartsOnly()
{
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/qif/QIF_Results_Sample.QIF"_s)));
    QVERIFY(!m_form->CapabilityDock->isVisible());
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/batch/capability.csv"_s)));
    QVERIFY(m_form->CapabilityDock->isVisible());
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/batch/bolt-circle.csv"_s)));
    QVERIFY(!m_form->CapabilityDock->isVisible());
    m_form->ActionCapability->trigger();
    QVERIFY(m_form->CapabilityDock->isVisible());
    QVERIFY(m_form->openFile(sourceFile(u"docs/pattern-bolt-circle.csv"_s)));
    QVERIFY(!m_form->CapabilityDock->isVisible());
}

// A datum row's offset and mobility are under "Offset" and "Mobility"; the true position,
// bonus and allowed columns are the controlled features'.
void tst_PatternVerdicts::datumRowsHaveTheirOwnReportColumns()
{
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/batch/datum-hole-and-slot.csv"_s)));
    const holvane::PatternReport report = holvane::pattern_report(*model(), {}, {});
    const auto column = [&report](const QString &title) {
        for (qsizetype i = 0; i < report.header.size(); ++i)
            if (report.header[i].text == title)
                return int(i);
        return -1;
    };
    const int position = column(u"True position"_s), allowed = column(u"Allowed"_s);
    const int offset = column(u"Offset"_s), mobility = column(u"Mobility"_s);
    QVERIFY(position >= 0 && allowed >= 0 && offset >= 0 && mobility >= 0);
    const auto text = [&](const QString &id, int field) {
        return report.rows[rowOf(id)][field].text;
    };
    // B: a hole at MMB, size 10.16 above its 10.0 boundary: mobility Ø0.16.
    QCOMPARE(text(u"B"_s, offset), u"0.0000"_s);
    QCOMPARE(text(u"B"_s, mobility), u"0.1600"_s);
    QCOMPARE(text(u"B"_s, position), QString());
    QCOMPARE(text(u"B"_s, allowed), QString());
    QCOMPARE(text(u"C"_s, mobility), u"0.1000"_s);
    QCOMPARE(text(u"1"_s, position), u"0.3774"_s);
    QCOMPARE(text(u"1"_s, allowed), u"0.3000"_s);
    QCOMPARE(text(u"1"_s, offset), QString());
    QCOMPARE(text(u"1"_s, mobility), QString());

    // A sheet without datum rows has no such columns.
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/batch/bolt-circle.csv"_s)));
    const holvane::PatternReport plain = holvane::pattern_report(*model(), {}, {});
    for (const holvane::ReportCell &cell : plain.header)
        QVERIFY(cell.text != u"Offset"_s && cell.text != u"Mobility"_s);
}

// Hiding the current cell's column moves the current cell to a column that can be seen, so
// that typing never goes into a cell nobody sees.
void tst_PatternVerdicts::hiddenColumnTakesNoTyping()
{
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/batch/bolt-circle.csv"_s)));
    const int boundary = model()->columnOf(Column::Boundary);
    m_form->Sheet->setFocus();
    m_form->Sheet->setCurrentIndex(model()->index(1, boundary));
    QVERIFY(m_form->hideColumn(boundary));
    QVERIFY(m_form->Sheet->isColumnHidden(boundary));
    const QModelIndex current = m_form->Sheet->currentIndex();
    QCOMPARE(current.row(), 1);
    QVERIFY(!m_form->Sheet->isColumnHidden(current.column()));
    const int rows = model()->sheetRowCount();
    QTest::keyClicks(m_form->Sheet, u"7"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // an edit ended with Enter commits from the event loop
    QVERIFY(model()->columnEmpty(boundary));
    QVERIFY(m_form->Sheet->isColumnHidden(boundary));
    QCOMPARE(model()->cellText(1, current.column()), u"7"_s);
    QCOMPARE(model()->sheetRowCount(), rows);
}

void tst_PatternVerdicts::hideEmptyColumnsHidesTheFitTolerance()
{
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/batch/bolt-circle.csv"_s)));
    const int fitTolerance = model()->columnOf(Column::FitTolerance);
    QVERIFY(model()->columnEmpty(fitTolerance));
    m_form->hideEmptyColumns();
    QVERIFY(m_form->Sheet->isColumnHidden(fitTolerance));
    QVERIFY(m_form->Sheet->isColumnHidden(model()->columnOf(Column::Uncertainty)));
    // The columns a row is read from stay, empty or not.
    for (const Column shown : {Column::Pattern, Column::Tolerance, Column::Mx})
        QVERIFY(!m_form->Sheet->isColumnHidden(model()->columnOf(shown)));
    QVERIFY(m_form->hiddenColumns().contains(u"fit_tolerance"_s));
}

// A file with a fit opens with its first columns in view, not scrolled to the results.
void tst_PatternVerdicts::fileOpensAtItsFirstColumn()
{
    for (const QString &file :
         {u"docs/pattern-bolt-circle.csv"_s, u"tests/fixtures/batch/datum-hole-and-slot.csv"_s}) {
        QVERIFY(m_form->openFile(sourceFile(file)));
        QCoreApplication::processEvents();
        QVERIFY(m_form->Sheet->horizontalScrollBar()->maximum() > 0); // wider than its view
        QTRY_COMPARE(m_form->Sheet->horizontalScrollBar()->value(),
                     m_form->Sheet->horizontalScrollBar()->minimum());
        QCOMPARE(m_form->Sheet->columnViewportPosition(int(Column::Id)),
                 m_form->Sheet->columnWidth(int(Column::Pattern)));
        QCOMPARE(m_form->Sheet->currentIndex(), model()->index(0, 0));
    }
}

void tst_PatternVerdicts::modifiedFlagThroughOpen_data()
{
    QTest::addColumn<bool>("editorOpen"); // the edit's text still in its cell editor
    QTest::addColumn<QString>("answer");  // to the question about unsaved changes
    QTest::addColumn<QString>("dialog");  // then the file dialog: cancel, bad (a file that
                                          // cannot be read), good
    QTest::addColumn<bool>("modified");   // afterwards
    for (const bool open : {false, true}) {
        const QString editor = open ? u", the editor open"_s : QString();
        QTest::newRow(qPrintable(u"cancel"_s + editor)) << open << u"cancel"_s << QString() << true;
        QTest::newRow(qPrintable(u"discard, then no file"_s + editor))
            << open << u"discard"_s << u"cancel"_s << true;
        QTest::newRow(qPrintable(u"discard, then a file that cannot be read"_s + editor))
            << open << u"discard"_s << u"bad"_s << true;
        // The sheet has its file: Save writes it, and nothing is left to lose.
        QTest::newRow(qPrintable(u"save, then no file"_s + editor))
            << open << u"save"_s << u"cancel"_s << false;
        QTest::newRow(qPrintable(u"discard, then a file"_s + editor))
            << open << u"discard"_s << u"good"_s << false;
    }
}

// Through Open and every answer: the title's "*" and the question at Quit stay as long as
// the edits are there, and go only with them.
void tst_PatternVerdicts::modifiedFlagThroughOpen()
{
    QFETCH(bool, editorOpen);
    QFETCH(QString, answer);
    QFETCH(QString, dialog);
    QFETCH(bool, modified);
    const QString good = openSheet(guardedSheet);
    QVERIFY(!good.isEmpty());
    QVERIFY(!m_form->isWindowModified());
    // An edit typed into a cell: entered, or with its editor still open when Open is chosen.
    m_form->Sheet->setFocus();
    m_form->Sheet->setCurrentIndex(model()->index(0, int(Column::Tolerance)));
    QTest::keyClick(m_form->Sheet, Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"0.3"_s);
    if (!editorOpen) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QCOMPARE(m_form->isWindowModified(), !editorOpen);
    const QString bad = m_dir->filePath(u"bad.csv"_s);
    QVERIFY(writeFile(bad, "id,x\n\"unclosed,1\n"));

    bool asked = false, offered = false;
    whenModal<QMessageBox>(m_form.get(), [&](QMessageBox *box) {
        asked = true;
        box->button(answer == u"save"_s      ? QMessageBox::Save
                    : answer == u"discard"_s ? QMessageBox::Discard
                                             : QMessageBox::Cancel)
            ->click();
    });
    whenModal<QFileDialog>(m_form.get(), [&](QFileDialog *files) {
        offered = true;
        if (dialog != u"bad"_s && dialog != u"good"_s) {
            files->reject();
            return;
        }
        // The whole name typed, as a user may: nothing waits for the folder to be listed.
        files->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(dialog == u"bad"_s ? bad : good);
        static_cast<QDialog *>(files)->accept();
    });
    m_form->open();
    QVERIFY(asked);
    QCOMPARE(offered, !dialog.isEmpty());
    if (dialog == u"bad"_s) {
        QCOMPARE(m_reports.size(), 1);
        m_reports.clear();
    }
    QCOMPARE(m_form->isWindowModified(), modified);
    QCOMPARE(m_form->hasUnsavedChanges(), modified);
    QCOMPARE(model()->cellText(0, int(Column::Tolerance)) == u"0.3"_s, dialog != u"good"_s);
    if (answer == u"save"_s) { // the edit went into the file, the text being typed too
        QFile saved(good);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY2(bytes.contains(",H1,hole,RFS,0.3,"), bytes.constData());
    }

    // Quit asks exactly when there is something to lose.
    bool quitAsked = false;
    whenModal<QMessageBox>(m_form.get(), [&](QMessageBox *box) {
        quitAsked = true;
        box->button(QMessageBox::Cancel)->click();
    });
    QCOMPARE(m_form->maySaveOrDiscard(), !modified);
    QCOMPARE(quitAsked, modified);
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
}

// The README's Pattern-window section quotes the datum shift as the window shows it.
void tst_PatternVerdicts::readmeQuotesTheDatumShift()
{
    QVERIFY(m_form->openFile(sourceFile(u"tests/fixtures/batch/datum-hole-and-slot.csv"_s)));
    m_form->setFitMode(FitMode::Datum);
    const QString shown = holvane::datum_shift_text(*model(), 0);
    const QRegularExpressionMatch datums =
        QRegularExpression(u"datum B uses [0-9.]+ % of its mobility, datum C [0-9.]+ %"_s)
            .match(shown);
    QVERIFY2(datums.hasMatch(), qPrintable(shown));
    QFile readme(sourceFile(u"README.md"_s));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    QVERIFY2(text.contains(u"The datum features let the pattern move by X "_s), "no quote");
    QVERIFY2(text.contains(datums.captured(0)), qPrintable(datums.captured(0)));
}

QTEST_MAIN(tst_PatternVerdicts)
#include "tst_pattern_verdicts.moc"
