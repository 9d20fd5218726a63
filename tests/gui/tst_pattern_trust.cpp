// SPDX-License-Identifier: MIT
// The Pattern window says what it did and what its results rest on: a paste of a CMM report's
// columns places every column (or says which it left, and offers Import), a file opens with the
// fit it names and no other, the verdict columns are named for what they are and only the
// deciding failure is red, the report states its basis, the moves name the rows in error, the
// max shift is greyed out without a fit, and the question about unsaved changes says which.
#include "patternwin/dialogs/ImportDialog.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/report/PatternReport.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "support/PatternWindowTest.h"
#include "traceability/ReportFields.h"

#include <QBrush>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace Qt::StringLiterals;
using holvane::ResultField;
using holvane::pattern::Column;
using holvane::pattern::FitMode;
using testsupport::boltCircleCsv;
using testsupport::whenModal;
using testsupport::writeFile;

class tst_PatternTrust : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void pasteOfCmmColumnsPlacesEveryColumn();
    void pasteSaysWhatItLeftAndOffersImport();
    void openedFileHasOnlyTheFitItNames();
    void verdictColumnsSayWhatTheyAre();
    void reportOfAFittedPatternStatesItsBasis();
    void movesNameTheRowsInError();
    void unsavedQuestionSaysWhatChanged_data();
    void unsavedQuestionSaysWhatChanged();

private:
    QString title(ResultField field) const
    {
        return model()->columnTitle(model()->columnOf(field));
    }
};

// "Tolerance" is a name of ours, the others a CMM report's: every column is placed, each row
// is evaluated, and the status line says where each name went.
void tst_PatternTrust::pasteOfCmmColumnsPlacesEveryColumn()
{
    pasteAt(0, 0,
            u"Name\tNominal X\tNominal Y\tMeas X\tMeas Y\tTolerance\tDiameter\n"
            "H1\t10\t20\t10.01\t20.02\t0.1\t5.01\n"
            "H2\t30\t20\t30.02\t19.99\t0.1\t5.02\n"_s);
    QCOMPARE(model()->rowCount(), 2);
    const QList<std::pair<Column, QString>> cells{
        {Column::Id, u"H2"_s},    {Column::X, u"30"_s},     {Column::Y, u"20"_s},
        {Column::Mx, u"30.02"_s}, {Column::My, u"19.99"_s}, {Column::Tolerance, u"0.1"_s},
        {Column::Size, u"5.02"_s}};
    for (const auto &[column, text] : cells)
        QCOMPARE(model()->cellText(1, int(column)), text);
    QCOMPARE(result(0, ResultField::Verdict), u"PASS"_s);
    QCOMPARE(result(1, ResultField::Verdict), u"PASS"_s);
    const QString status = m_form->PasteMessage->text();
    QVERIFY2(status.startsWith(u"Pasted by name: Name \u2192 ID, Nominal X \u2192 X, "_s),
             qPrintable(status));
    QVERIFY2(status.contains(u"Diameter \u2192 Size"_s), qPrintable(status));
    QVERIFY(m_form->PasteImportButton && !m_form->PasteImportButton->isVisible());
}

// A name no column takes is named in the status line; Import with These Columns shows the paste
// with its columns chosen, and its rows take the paste's place in one step.
void tst_PatternTrust::pasteSaysWhatItLeftAndOffersImport()
{
    pasteAt(0, 0,
            u"Point\tGroup name\tRemark\tX\tY\tMeas X\tMeas Y\tTol\n"
            "P1\tA\tfirst\t0\t0\t0.01\t0\t0.1\n"
            "P2\tA\tsecond\t10\t0\t10\t0.02\t0.1\n"_s);
    QCOMPARE(model()->cellText(0, int(Column::Pattern)), u"A"_s);
    const QString status = m_form->PasteMessage->text();
    QVERIFY2(status.startsWith(u"Not pasted: no column of the sheet took Remark."_s),
             qPrintable(status));
    QVERIFY(m_form->PasteImportButton->isVisible());
    const int steps = model()->undoStack()->count();

    QStringList offered;
    int header = -1;
    whenModal<TImportDialog>(m_form.get(), [&](TImportDialog *d) {
        header = d->headerRecord();
        for (const char *name : {"Map_id", "Map_pattern", "Map_mx", "Map_tolerance", "Map_size"})
            offered << d->findChild<QComboBox *>(QLatin1StringView(name))->currentText();
        d->setMapping(int(Column::Pattern), 2); // the remark becomes the pattern
        d->accept();
    });
    QTest::mouseClick(m_form->PasteImportButton, Qt::LeftButton);
    QCOMPARE(header, 0);
    QCOMPARE(offered, (QStringList{u"1: Point"_s, u"2: Group name"_s, u"6: Meas X"_s, u"8: Tol"_s,
                                   u"(none)"_s}));
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(model()->cellText(0, int(Column::Pattern)), u"first"_s);
    QCOMPARE(model()->cellText(1, int(Column::Pattern)), u"second"_s);
    QCOMPARE(model()->cellText(1, int(Column::My)), u"0.02"_s);
    QCOMPARE(model()->undoStack()->count(), steps); // the paste's step replaced
    QVERIFY(!m_form->PasteImportButton->isVisible());
    QVERIFY(m_reports.isEmpty());
}

// A file opens with the fit its command line names and none when it names none, as
// holvane-batch reads it; the title names the fit; the max shift is greyed out without one.
void tst_PatternTrust::openedFileHasOnlyTheFitItNames()
{
    QTemporaryDir dir;
    const QString fitted = dir.filePath(u"fitted.csv"_s);
    const QString plain = dir.filePath(u"plain.csv"_s);
    QVERIFY(writeFile(fitted, "# holvane-batch --fit rotate --max-shift 0.05\n"
                              "x,y,mx,my,tolerance\n0,0,0.03,0.04,0.1\n"));
    QVERIFY(writeFile(plain, "x,y,mx,my,tolerance\n0,0,0.03,0.04,0.1\n"));
    QVERIFY(!m_form->MaxShift->isEnabled()); // a new window has no fit

    QVERIFY(m_form->openFile(fitted));
    QCOMPARE(m_form->fitMode(), FitMode::Rotate);
    QCOMPARE(m_form->MaxShift->text(), u"0.05"_s);
    QVERIFY(m_form->MaxShift->isEnabled());
    QVERIFY2(m_form->windowTitle().startsWith(u"fitted.csv[*] (translate and rotate fit)"_s),
             qPrintable(m_form->windowTitle()));
    // Saved without a fit, the file's command line says so.
    m_form->setFitMode(FitMode::None);
    const QString saved = dir.filePath(u"saved.csv"_s);
    QVERIFY(m_form->saveTo(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("# holvane-batch\npattern,id,"));
    QVERIFY(m_form->openFile(fitted));
    QCOMPARE(m_form->fitMode(), FitMode::Rotate);

    QVERIFY(m_form->openFile(plain));
    QCOMPARE(m_form->fitMode(), FitMode::None);
    QCOMPARE(m_form->MaxShift->text(), QString());
    QVERIFY(!m_form->MaxShift->isEnabled());
    QVERIFY(!m_form->DatumShiftButton->isEnabled());
    QCOMPARE(model()->columnOf(ResultField::FitVerdict), -1);
    QVERIFY2(m_form->windowTitle().startsWith(u"plain.csv[*] - "_s),
             qPrintable(m_form->windowTitle()));
    QVERIFY(!m_form->hasUnsavedChanges());
    QVERIFY(m_reports.isEmpty());
}

// With a fit: "As measured", "After fit" and the Result that decides; H4's FAIL where measured
// is not the result and is not red. A row with its own fit tolerance makes them the upper and
// lower segment, and its failure where measured decides.
void tst_PatternTrust::verdictColumnsSayWhatTheyAre()
{
    pasteAt(0, 0, boltCircleCsv);
    QCOMPARE(title(ResultField::Verdict), u"Verdict"_s);
    m_form->setFitMode(FitMode::Rotate);
    QCOMPARE(title(ResultField::Verdict), u"As measured"_s);
    QCOMPARE(title(ResultField::FitVerdict), u"After fit"_s);
    QCOMPARE(title(ResultField::Final), u"Result"_s);
    QCOMPARE(model()->columnOf(ResultField::Final), model()->columnCount() - 1);

    const QColor red = QColor::fromRgb(holvane::FailColourRgb);
    QCOMPARE(result(3, ResultField::Verdict), u"FAIL"_s);
    QCOMPARE(result(3, ResultField::Final), u"PASS"_s);
    QVERIFY(resultRole(3, ResultField::Verdict, Qt::ForegroundRole).value<QBrush>().color() != red);
    QVERIFY(!resultRole(3, ResultField::Used, Qt::ForegroundRole).isValid());
    const QString summary = m_form->Summary->text();
    QVERIFY2(summary.contains(u", as measured: "_s) &&
                 summary.contains(u"; after the translate-and-rotate fit: worst "_s) &&
                 summary.contains(u"; final: 6 pass, 0 fail, 0 size, 0 error; "_s) &&
                 summary.endsWith(u"; result PASS"_s) && !summary.contains(u"FAIL"_s),
             qPrintable(summary));

    // H4 with its own fit tolerance: a composite frame, whose upper segment it fails.
    pasteAt(3, int(Column::FitTolerance), u"0.05\n"_s);
    QCOMPARE(title(ResultField::Verdict), u"Upper segment"_s);
    QCOMPARE(title(ResultField::FitVerdict), u"Lower segment"_s);
    QCOMPARE(result(3, ResultField::Final), u"FAIL"_s);
    QCOMPARE(resultRole(3, ResultField::Verdict, Qt::ForegroundRole).value<QBrush>().color(), red);
    QCOMPARE(resultRole(3, ResultField::Final, Qt::ForegroundRole).value<QBrush>().color(), red);
    QVERIFY2(m_form->Summary->text().endsWith(u"; result FAIL (both segments)"_s),
             qPrintable(m_form->Summary->text()));
}

// The report's banner says what IN TOLERANCE rests on; the column beside the Result is named as
// measured and its FAIL is not red.
void tst_PatternTrust::reportOfAFittedPatternStatesItsBasis()
{
    pasteAt(0, 0, boltCircleCsv);
    m_form->setFitMode(FitMode::Rotate);
    const holvane::PatternReport report = holvane::pattern_report(*model(), {});
    QCOMPARE(report.verdict, holvane::Verdict::InTolerance);
    QVERIFY2(report.verdictDetail.endsWith(
                 u"final results after a translate-and-rotate fit (the pattern shifted and "
                 "turned as one body), as a composite frame's lower segment allows."_s),
             qPrintable(report.verdictDetail));
    QStringList header;
    for (const holvane::ReportCell &cell : report.header)
        header << cell.text;
    QVERIFY2(!header.contains(u"Verdict"_s) && header.contains(u"As measured"_s) &&
                 header.last() == u"Result"_s,
             qPrintable(header.join(u", "_s)));
    const qsizetype measured = header.indexOf(u"As measured"_s);
    const holvane::ReportRow &h4 = report.rows[3];
    QCOMPARE(h4[measured].text, u"FAIL"_s);
    QVERIFY(h4[measured].colour != holvane::out_of_tolerance_colour());
    QCOMPARE(h4.last().text, u"PASS"_s);
    QVERIFY2(!report.sections.front().summary.contains(u"FAIL"_s),
             qPrintable(report.sections.front().summary));

    // Without a fit the basis is the measured positions.
    m_form->setFitMode(FitMode::None);
    QVERIFY(
        holvane::pattern_report(*model(), {})
            .verdictDetail.endsWith(u"final results as measured, each feature in its own zone."_s));
}

// After a fit, the worst zone's verdict leaves the error rows out, and they are counted and
// named.
void tst_PatternTrust::movesNameTheRowsInError()
{
    pasteAt(0, 0,
            boltCircleCsv + u"H7\thole\tMMC\t0.1\t10.1\t10\t10.01\t0\t0\t0\t\n"
                            "H8\thole\tMMC\t\t10.1\t10\t10.01\t0\t0\t0\t0\n"_s);
    m_form->setFitMode(FitMode::Rotate);
    const QString moves = m_form->Moves->toPlainText();
    QVERIFY2(moves.contains(u" of its zone: PASS.\n2 rows are in error and have no result: H7 "
                            "(row 7), H8 (row 8)."_s),
             qPrintable(moves));
    QVERIFY2(!moves.contains(u"zone: ERROR"_s), qPrintable(moves));
}

void tst_PatternTrust::unsavedQuestionSaysWhatChanged_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<bool>("fields");
    QTest::addColumn<QString>("question");

    QTest::newRow("rows") << true << false << false
                          << u"The pattern sheet's rows have changes that are not saved."_s;
    QTest::newRow("only the fit settings")
        << false << true << false
        << u"Only the pattern sheet's fit settings have changed since it was saved; its rows "
           "have not."_s;
    QTest::newRow("only the report fields")
        << false << false << true
        << u"Only the pattern sheet's report fields kept in the file have changed since it was "
           "saved; its rows have not."_s;
    QTest::newRow("all three")
        << true << true << true
        << u"The pattern sheet's rows, fit settings and report fields kept in the file have "
           "changes that are not saved."_s;
}

void tst_PatternTrust::unsavedQuestionSaysWhatChanged()
{
    QFETCH(bool, rows);
    QFETCH(bool, fit);
    QFETCH(bool, fields);
    QTemporaryDir dir;
    pasteAt(0, 0, boltCircleCsv);
    QVERIFY(m_form->saveTo(dir.filePath(u"bolt.csv"_s)));
    if (rows)
        pasteAt(0, int(Column::Tolerance), u"0.2\n"_s);
    if (fit)
        m_form->setFitMode(FitMode::Translate);
    if (fields) {
        holvane::ReportFields report;
        report.partNumber = u"P-1"_s;
        m_form->setFileReportFields(&report);
    }
    QString asked;
    whenModal<QMessageBox>(m_form.get(), [&asked](QMessageBox *box) {
        asked = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(!m_form->maySaveOrDiscard());
    QTEST(asked, "question");
}

QTEST_MAIN(tst_PatternTrust)
#include "tst_pattern_trust.moc"
