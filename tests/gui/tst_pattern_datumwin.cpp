// SPDX-License-Identifier: MIT
// Datum features of size in the Pattern window: the hole-and-slot case typed into the sheet and
// fitted with the datum shift (every hole in, datum B at the limit of its mobility, C not), its
// moves, working, plot and report; the optional columns (hidden when empty, kept with the file,
// a file without them saved as it was); the decision rule and U.
#include "patternwin/model/PatternModel.h"
#include "patternwin/model/SheetFile.h"
#include "patternwin/report/PatternReport.h"
#include "patternwin/views/PatternTexts.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "plot/PlotPainter.h"
#include "support/PatternWindowTest.h"
#include "widgets/ErrorReport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using holvane::ResultField;
using holvane::pattern::Column;
using holvane::pattern::FitMode;
using holvane::pattern::Verdict;

namespace {

// Four holes at (±20, ±20), Ø0.3 RFS, each out of its zone as measured; datum B a hole at MMB
// at the origin (r = 0.08), datum C a slot at MMB at (50, 0) across Y (r = 0.05).
const QString holeAndSlotCsv =
    u"id\tfeature\tmodifier\ttolerance\tsize_max\tsize_min\tsize\tx\ty\tmx\tmy\tdatum\tdirection\n"
    "H1\thole\t\t0.3\t\t\t\t20\t20\t20.10\t20.16\t\t\n"
    "H2\thole\t\t0.3\t\t\t\t20\t-20\t20.12\t-19.86\t\t\n"
    "H3\thole\t\t0.3\t\t\t\t-20\t20\t-19.90\t20.15\t\t\n"
    "H4\thole\t\t0.3\t\t\t\t-20\t-20\t-19.88\t-19.84\t\t\n"
    "DB\thole\tMMB\t\t10.2\t10.0\t10.16\t0\t0\t0\t0\tB\t\n"
    "DC\tslot\tMMB\t\t8.2\t8.0\t8.10\t50\t0\t50\t0\tC\t0\n"_s;

using testsupport::readFile;

using testsupport::writeFile;

} // namespace

class tst_PatternDatumWindow : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void holeAndSlotWithTheDatumShift();
    void datumRowsStandApart();
    void reportOfTheDatumShift();
    void datumFitFileRoundTrip();
    void engagedLengthInTheWindow();
    void fileWithoutTheColumnsSavesAsItWas();
    void emptyColumnsHideAndStayHidden();
    void guardedRuleInTheWindow_data();
    void guardedRuleInTheWindow();

private:
    void enterHoleAndSlot()
    {
        pasteAt(0, 0, holeAndSlotCsv);
        // C's letter typed into its Datum cell, as the user would after the paste.
        type(5, model()->columnOf(Column::Datum), u"C"_s);
    }
};

// Every hole fails where it was measured; the datum shift (the pattern turned and moved only as
// far as B and C allow) brings every hole in, with B at the limit of its mobility.
void tst_PatternDatumWindow::holeAndSlotWithTheDatumShift()
{
    QVERIFY(m_form->FitMode->findData(int(FitMode::Datum)) >= 0);
    QCOMPARE(m_form->FitMode->itemText(m_form->FitMode->findData(int(FitMode::Datum))),
             u"Datum shift"_s);
    enterHoleAndSlot();
    QCOMPARE(model()->cellText(5, model()->columnOf(Column::Datum)), u"C"_s);
    for (const QString &id : {u"H1"_s, u"H2"_s, u"H3"_s, u"H4"_s})
        QCOMPARE(model()->result(rowOf(id))->verdict, Verdict::Fail);

    m_form->setFitMode(FitMode::Datum);
    QCOMPARE(model()->fitMode(), FitMode::Datum);
    QVERIFY(!m_form->MaxShift->isEnabled()); // the datums bound the shift themselves
    for (const QString &id : {u"H1"_s, u"H2"_s, u"H3"_s, u"H4"_s}) {
        const int row = rowOf(id);
        QCOMPARE(model()->finalVerdict(row), Verdict::Pass);
        QVERIFY2(model()->fitted(row)->used.value() < 79.0 + 1e-6, qPrintable(id));
    }
    const holvane::TPatternModel::Pattern &p = model()->patterns().front();
    QVERIFY(std::abs(p.fit.result.worstRatio - 0.78994) < 1e-5);
    QVERIFY(std::abs(*model()->fitted(rowOf(u"DB"_s))->used - 100) < 1e-4);
    QVERIFY(std::abs(*model()->fitted(rowOf(u"DC"_s))->used - 70.95) < 0.1);

    // The moves say what the shift means, and which datum uses how much of its mobility.
    const QString moves = m_form->Moves->toPlainText();
    QVERIFY2(moves.contains(u"The datum features let the pattern move by X"_s), qPrintable(moves));
    QVERIFY2(moves.contains(u"datum B uses 100"_s), qPrintable(moves));
    QVERIFY2(moves.contains(QRegularExpression(u"datum C 7[01].[0-9] %"_s)), qPrintable(moves));
    QVERIFY2(moves.contains(u"not bonus"_s), qPrintable(moves));
    QVERIFY2(!m_form->Summary->palette()
                  .color(QPalette::WindowText)
                  .
                  operator==(QColor::fromRgb(holvane::FailColourRgb)),
             qPrintable(m_form->Summary->text()));

    // A hole's working names the constraint that binds: datum B.
    m_form->Sheet->setCurrentIndex(model()->index(rowOf(u"H2"_s), 0));
    const QString working = m_form->RowWorking->toPlainText();
    QVERIFY2(working.contains(u"binds: datum B at the limit"_s), qPrintable(working));
    // The datum's own working: its mobility and the part used.
    m_form->Sheet->setCurrentIndex(model()->index(rowOf(u"DC"_s), 0));
    const QString datum = m_form->RowWorking->toPlainText();
    QVERIFY2(datum.contains(u"Mobility r = (size - boundary) / 2"_s), qPrintable(datum));
    QVERIFY2(datum.contains(QRegularExpression(u"7[01].[0-9] % of its mobility used"_s)) &&
                 !datum.contains(u"this datum binds"_s),
             qPrintable(datum));

    // The plot has both datums, after the shift, and no datum among the features.
    const holvane::PlotContent plot = holvane::plot_content(*model(), 0);
    QCOMPARE(plot.features.size(), std::size_t(4));
    QCOMPARE(plot.datums.size(), std::size_t(2));
    QVERIFY(!plot.datums[0].width && plot.datums[1].width);
    QVERIFY(plot.datums[0].fitted && plot.datums[1].fitted);
    QVERIFY(std::abs(plot.datums[0].r - 0.08) < 1e-12);
    QCOMPARE(m_reports, QStringList());
}

// A datum row: its cells tinted, its letter in the row header, its verdict DATUM (not red).
void tst_PatternDatumWindow::datumRowsStandApart()
{
    enterHoleAndSlot();
    const int b = rowOf(u"DB"_s), h = rowOf(u"H1"_s);
    QCOMPARE(model()
                 ->data(model()->index(b, model()->columnOf(ResultField::Verdict)), Qt::DisplayRole)
                 .toString(),
             u"DATUM"_s);
    QVERIFY(
        !model()
             ->data(model()->index(b, model()->columnOf(ResultField::Verdict)), Qt::ForegroundRole)
             .isValid());
    QVERIFY(model()->data(model()->index(b, int(Column::X)), Qt::BackgroundRole).isValid());
    QVERIFY(!model()->data(model()->index(h, int(Column::X)), Qt::BackgroundRole).isValid());
    QVERIFY(model()->headerData(b, Qt::Vertical, Qt::DisplayRole).toString().endsWith(u"B"_s));
    QCOMPARE(model()->headerData(h, Qt::Vertical, Qt::DisplayRole).toString(), u"1  H1"_s);
}

// The report of a datum fit: each datum's mobility and the part used, every feature as
// measured and after the shift, and the sentence that the shift is not bonus.
void tst_PatternDatumWindow::reportOfTheDatumShift()
{
    enterHoleAndSlot();
    m_form->setFitMode(FitMode::Datum);
    const holvane::PatternReport report = holvane::pattern_report(*model(), {});
    QCOMPARE(report.verdict, holvane::Verdict::InTolerance);
    QCOMPARE(report.sections.size(), std::size_t(1));
    const holvane::PatternReport::Section &section = report.sections.front();
    QCOMPARE(section.datums.size(), 2);
    QVERIFY2(section.datums[0].contains(u"Datum B: hole MMB, size 10.1600, boundary 10.0000"_s),
             qPrintable(section.datums[0]));
    QVERIFY2(section.datums[0].contains(u"100.0 % of it used"_s), qPrintable(section.datums[0]));
    QVERIFY2(section.datums[1].contains(QRegularExpression(u"7[01].[0-9] % of it used"_s)),
             qPrintable(section.datums[1]));
    QVERIFY(section.moves.contains(holvane::not_bonus_text()));
    QCOMPARE(report.rows.size(), 6);
    // As measured FAIL, after the shift PASS.
    const QStringList header = [&] {
        QStringList titles;
        for (const auto &cell : report.header)
            titles << cell.text;
        return titles;
    }();
    const qsizetype verdict = header.indexOf(u"As measured"_s),
                    result = header.indexOf(u"Result"_s);
    QVERIFY(verdict >= 0 && result > verdict);
    QCOMPARE(report.rows[0][verdict].text, u"FAIL"_s);
    QCOMPARE(report.rows[0][result].text, u"PASS"_s);

    // The page as drawn holds the sentence (into an image, as a printer would get it).
    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    holvane::ReportCanvas canvas{painter, QRectF(40, 40, 770, 1020), [] { return false; }, {}};
    QVERIFY(holvane::draw_pattern_report(canvas, report) >= 1);
    painter.end();
    if (const QString keep = qEnvironmentVariable("HOLVANE_KEEP_SHOTS"); !keep.isEmpty())
        page.save(keep + u"/h19-report-page.png"_s);
}

// Saved with the datum fit, the file has the datum column and the command line; opened again,
// the window takes the datum fit back without a word.
void tst_PatternDatumWindow::datumFitFileRoundTrip()
{
    enterHoleAndSlot();
    m_form->setFitMode(FitMode::Datum);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"datum.csv"_s);
    QVERIFY(m_form->saveTo(path));
    const QByteArray bytes = readFile(path);
    QVERIFY2(bytes.startsWith("# holvane-batch --fit datum\n"), bytes.constData());
    QVERIFY2(bytes.contains(",datum,direction,dx,"), bytes.constData());
    // The unused optional columns are not written.
    QVERIFY2(!bytes.contains("boundary") && !bytes.contains("uncertainty"), bytes.constData());

    m_form = std::make_unique<TPatternForm>();
    m_form->setFitMode(FitMode::Rotate);
    QVERIFY(m_form->openFile(path));
    QCOMPARE(m_form->fitMode(), FitMode::Datum);
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->finalVerdict(rowOf(u"H1"_s)), Verdict::Pass);
    QVERIFY(!m_form->hasUnsavedChanges());
}

// Slot C's engaged length typed into its cell: the slot holds the turn (0.80917 where it let the
// pattern turn to 0.78994), the file keeps the column, and a second B makes the fit an error.
void tst_PatternDatumWindow::engagedLengthInTheWindow()
{
    enterHoleAndSlot();
    m_form->setFitMode(FitMode::Datum);
    const int c = rowOf(u"DC"_s);
    type(c, model()->columnOf(Column::EngagedLength), u"100"_s);
    QCOMPARE(model()->columnTitle(model()->columnOf(Column::EngagedLength)), u"Engaged length"_s);
    const holvane::TPatternModel::Pattern &p = model()->patterns().front();
    QVERIFY2(std::abs(p.fit.result.worstRatio - 0.809170316) < 1e-8,
             qPrintable(QString::number(p.fit.result.worstRatio, 'g', 12)));
    QVERIFY(std::abs(p.fit.result.transform.rotation - 0.00038011) < 1e-7);
    // Both ends of C's engaged length within its mobility (to the fit's 1e-9).
    QVERIFY(model()->fitted(c)->position <= model()->fitted(c)->allowed + 2.1e-9);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"engaged.csv"_s);
    QVERIFY(m_form->saveTo(path));
    const QByteArray bytes = readFile(path);
    QVERIFY2(bytes.contains(",datum,direction,engaged_length,dx,"), bytes.constData());
    m_form = std::make_unique<TPatternForm>();
    QVERIFY(m_form->openFile(path));
    QCOMPARE(model()->cellText(rowOf(u"DC"_s), model()->columnOf(Column::EngagedLength)), u"100"_s);
    QVERIFY(std::abs(model()->patterns().front().fit.result.worstRatio - 0.809170316) < 1e-8);

    // C's letter changed to B: datum B twice, the fit is not made and every row says why.
    QVERIFY(model()->setData(model()->index(rowOf(u"DC"_s), model()->columnOf(Column::Datum)),
                             u"B"_s, Qt::EditRole));
    QVERIFY(!model()->patterns().front().fit.result.ok);
    QCOMPARE(model()->finalVerdict(rowOf(u"H1"_s)), Verdict::Error);
    QCOMPARE(model()->finalVerdict(rowOf(u"DB"_s)), Verdict::Error);
    const QString moves = m_form->Moves->toPlainText();
    QVERIFY2(moves.contains(QRegularExpression(u"datum B is given on rows [0-9]+ and [0-9]+"_s)),
             qPrintable(moves));
    QCOMPARE(m_reports, QStringList());
}

// A file without the optional columns (and with an extra column of its own) saves byte for byte
// as before while none is used; typing into one writes it.
void tst_PatternDatumWindow::fileWithoutTheColumnsSavesAsItWas()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"plain.csv"_s);
    // As the window wrote it before it knew these columns.
    const QByteArray original =
        "# Part number: 4711-A\n"
        "# holvane-batch --fit rotate\n"
        "pattern,id,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my,fit_tolerance,"
        "note,dx,dy,position,bonus,allowed,used,verdict,message,fit_dx,fit_dy,fit_position,"
        "fit_allowed,fit_used,fit_verdict\n"
        ",A,,,0.1,,,,0,0,0.01,0,,n1,0.0100,0.0000,0.0200,0.0000,0.1000,20.0,PASS,,0.0000,0.0000,"
        "0.0000,0.1000,0.0,PASS\n";
    QVERIFY(writeFile(path, original));
    QVERIFY(m_form->openFile(path));
    QVERIFY(model()->columnOf(Column::Datum) >= 0);
    const QString copy = dir.filePath(u"copy.csv"_s);
    QVERIFY(m_form->saveTo(copy));
    QCOMPARE(readFile(copy), original);

    type(0, model()->columnOf(Column::Uncertainty), u"0.01"_s);
    QVERIFY(m_form->saveTo(copy));
    QVERIFY2(readFile(copy).contains(",note,uncertainty,dx,"), readFile(copy).constData());
}

// Empty columns hide from the header's menu; the file keeps which in a comment that
// holvane-batch passes over; a column that gets a value shows again.
void tst_PatternDatumWindow::emptyColumnsHideAndStayHidden()
{
    enterHoleAndSlot();
    const int boundary = model()->columnOf(Column::Boundary);
    const int datum = model()->columnOf(Column::Datum);
    QVERIFY(!m_form->hideColumn(datum)); // it has values
    m_form->hideEmptyColumns();
    QVERIFY(m_form->Sheet->isColumnHidden(boundary));
    QVERIFY(m_form->Sheet->isColumnHidden(model()->columnOf(Column::Uncertainty)));
    QVERIFY(!m_form->Sheet->isColumnHidden(datum));
    QVERIFY(!m_form->Sheet->isColumnHidden(int(Column::SizeMax)));
    QVERIFY(m_form->hasUnsavedChanges());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"hidden.csv"_s);
    QVERIFY(m_form->saveTo(path));
    QVERIFY2(readFile(path).startsWith("# holvane-sheet hidden columns: fit_tolerance, boundary, "
                                       "engaged_length, mdirection, uncertainty\n"
                                       "# holvane-batch\n"),
             readFile(path).constData());
    m_form = std::make_unique<TPatternForm>();
    QVERIFY(m_form->openFile(path));
    QVERIFY(m_form->Sheet->isColumnHidden(model()->columnOf(Column::Boundary)));
    QVERIFY(!m_form->hasUnsavedChanges());
    QVERIFY(!model()->extraNames().isEmpty());

    // A value pasted into a hidden column shows it again.
    m_form->Sheet->setCurrentIndex(model()->index(0, 0));
    m_form->pasteText(u"id\tboundary\nH1\t1\n"_s);
    QVERIFY(!m_form->Sheet->isColumnHidden(model()->columnOf(Column::Boundary)));
    QVERIFY(!m_form->hiddenColumns().contains(u"boundary"_s));
    m_form->showAllColumns();
    QVERIFY(!m_form->Sheet->isColumnHidden(model()->columnOf(Column::Uncertainty)));
}

void tst_PatternDatumWindow::guardedRuleInTheWindow_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("simple");
    QTest::addColumn<QString>("guarded");
    // Tolerance 0.2, U = 0.02: the measured x offset is half the position.
    QTest::newRow("0.17") << u"0.085"_s << u"PASS"_s << u"PASS"_s;
    QTest::newRow("0.19") << u"0.095"_s << u"PASS"_s << u"UNDECIDED"_s;
    QTest::newRow("0.21") << u"0.105"_s << u"FAIL"_s << u"UNDECIDED"_s;
    QTest::newRow("0.23") << u"0.115"_s << u"FAIL"_s << u"FAIL"_s;
}

// The decision rule and U chosen in the window judge every row, are stated in the window and
// the report, and are saved in the command line.
void tst_PatternDatumWindow::guardedRuleInTheWindow()
{
    QFETCH(QString, position);
    QFETCH(QString, simple);
    QFETCH(QString, guarded);
    m_form->Sheet->setCurrentIndex(model()->index(0, 0));
    m_form->pasteText(u"id\ttolerance\tx\ty\tmx\tmy\nA\t0.2\t0\t0\t"_s + position + u"\t0\n"_s);
    const int verdict = model()->columnOf(ResultField::Verdict);
    QCOMPARE(model()->data(model()->index(0, verdict), Qt::DisplayRole).toString(), simple);
    m_form->Uncertainty->setText(u"0.02"_s);
    m_form->DecisionRule->setCurrentIndex(
        m_form->DecisionRule->findData(int(holvane::pattern::DecisionRule::Guarded)));
    QCOMPARE(model()->data(model()->index(0, verdict), Qt::DisplayRole).toString(), guarded);
    QVERIFY2(m_form->Summary->text().contains(u"guarded acceptance"_s) &&
                 m_form->Summary->text().contains(u"U = 0.02, expanded uncertainty (k = 2)"_s),
             qPrintable(m_form->Summary->text()));

    holvane::ReportFields fields;
    fields.notes = u"Uncertainty stated with k = 3"_s;
    const holvane::PatternReport report = holvane::pattern_report(*model(), fields);
    const QString about = report.about.join(u'\n');
    QVERIFY2(about.contains(u"U = 0.02, expanded uncertainty (k = 3)"_s), qPrintable(about));
    QVERIFY2(about.contains(u"%1 features UNDECIDED"_s.arg(guarded == u"UNDECIDED"_s ? 1 : 0)),
             qPrintable(about));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"rule.csv"_s);
    QVERIFY(m_form->saveTo(path));
    const QByteArray bytes = readFile(path);
    QVERIFY2(bytes.startsWith("# holvane-batch --decision-rule guarded --uncertainty 0.02\n# "
                              "Decision rule: guarded"),
             bytes.constData());
    m_form = std::make_unique<TPatternForm>();
    QVERIFY(m_form->openFile(path));
    QCOMPARE(m_form->decisionRule(), holvane::pattern::DecisionRule::Guarded);
    QCOMPARE(m_form->Uncertainty->text(), u"0.02"_s);
    QVERIFY(!m_form->hasUnsavedChanges());
    QVERIFY(m_form->saveTo(path));
    QCOMPARE(readFile(path), bytes); // the statement is not kept twice
}

QTEST_MAIN(tst_PatternDatumWindow)
#include "tst_pattern_datumwin.moc"
