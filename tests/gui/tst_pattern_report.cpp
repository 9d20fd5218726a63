// SPDX-License-Identifier: MIT
// The Pattern window's report: a plate of 40 features as a PDF read back (its pages, real text
// with every feature's ID and verdict, the document's information), and Ctrl+R in the window
// with the sheet's own report fields, never another window's or file's.
#include "app/MainUnit.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/report/PatternReport.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "report/ReportCommand.h"
#include "report/ReportOutput.h"
#include "support/PatternWindowTest.h"
#include "traceability/ReportFields.h"
#include "version.h"
#include "widgets/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using holvane::pattern::FitMode;

namespace {

// A plate of 5 x 8 holes at a pitch of 20, tolerance 0.2 at MMC. P1-07 and P4-03 are out of
// their zones, P2-05 is out of size; the others are close to their basic points.
QString plateCsv()
{
    QString text = u"id\tfeature\tmodifier\ttolerance\tsize_max\tsize_min\tsize\tx\ty\tmx\tmy\n"_s;
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const QString id = u"P%1-%2"_s.arg(r).arg(c, 2, 10, QLatin1Char('0'));
            double dx = 0.01 * ((r * 3 + c) % 5 - 2), dy = 0.01 * ((r + c * 2) % 5 - 2);
            QString size = u"10.05"_s;
            if (id == u"P1-07"_s || id == u"P4-03"_s)
                dx = 0.19;
            if (id == u"P2-05"_s)
                size = u"10.2"_s;
            const double x = 20.0 * c, y = 20.0 * r;
            text += u"%1\thole\tMMC\t0.2\t10.1\t10\t%2\t%3\t%4\t%5\t%6\n"_s.arg(id, size)
                        .arg(x)
                        .arg(y)
                        .arg(x + dx, 0, 'f', 4)
                        .arg(y + dy, 0, 'f', 4);
        }
    }
    return text;
}

QString pdfTool(const QString &tool, const QString &path)
{
    QProcess process;
    QStringList arguments{path};
    if (tool == u"pdftotext"_s)
        arguments = QStringList{u"-enc"_s, u"UTF-8"_s, u"-layout"_s, path, u"-"_s};
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

using testsupport::whenModal;

} // namespace

class tst_PatternReport : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void init();

    void fortyFeaturesOverPages_data();
    void fortyFeaturesOverPages();
    void reportFromTheWindow();
    void longReportCanBeCancelled();
    void progressSaysPageOfPages();
    void fieldsInThePatternFile();
    void fieldsBelongToTheirDocument();
    void sectionHeadingNamesThePattern();
    void lotLeadsWithWhatFailed_data();
    void lotLeadsWithWhatFailed();
    void lotSaysHowFarOut();
};

// Each function starts with the plate in the sheet.
void tst_PatternReport::init()
{
    openWindow();
    pasteAt(0, 0, plateCsv());
}

void tst_PatternReport::fortyFeaturesOverPages_data()
{
    QTest::addColumn<FitMode>("fit");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QStringList>("failing");
    // Without a fit the two far holes fail where they were measured; moved as one body, the
    // plate brings them in, and only the hole out of size stays rejected.
    QTest::newRow("no fit") << FitMode::None << u"OUT OF TOLERANCE"_s
                            << QStringList{u"P1-07"_s, u"P2-05"_s, u"P4-03"_s};
    QTest::newRow("translate and rotate")
        << FitMode::Rotate << u"OUT OF TOLERANCE"_s << QStringList{u"P2-05"_s};
}

void tst_PatternReport::fortyFeaturesOverPages()
{
    QFETCH(FitMode, fit);
    QFETCH(QString, verdict);
    QFETCH(QStringList, failing);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
        QSKIP("pdftotext and pdfinfo are missing (scripts/install-deps installs poppler-utils)");
    m_form->setFitMode(fit);
    const holvane::TPatternModel &model = *m_form->Model;

    holvane::ReportFields fields;
    fields.partNumber = u"PL-40"_s;
    fields.serial = u"L-7"_s;
    fields.inspector = u"A. Inspector"_s;
    fields.dateTime = u"2024-05-17T14:03:09+02:00"_s;
    const holvane::PatternReport report = holvane::pattern_report(model, fields);
    QCOMPARE(report.rows.size(), 40);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"plate.pdf"_s);
    int drawn = 0;
    const holvane::ReportOutcome outcome = holvane::write_report_pdf(
        path, holvane::pattern_report_document(report), [&](holvane::ReportCanvas &canvas) {
            drawn = holvane::draw_pattern_report(canvas, report);
        });
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    if (const QString keep = qEnvironmentVariable("HOLVANE_KEEP_REPORT"); !keep.isEmpty()) {
        const QString copy =
            keep + u"-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s;
        QFile::remove(copy);
        QFile::copy(path, copy);
    }

    // The header, the plots and the moves take the first page; the 40 rows run onto more.
    const QString info = pdfTool(u"pdfinfo"_s, path);
    const QRegularExpressionMatch pages =
        QRegularExpression(u"^Pages: +(\\d+)$"_s, QRegularExpression::MultilineOption).match(info);
    QVERIFY2(pages.hasMatch(), qPrintable(info));
    const int pageCount = pages.captured(1).toInt();
    QVERIFY2(pageCount >= 2 && pageCount <= 4, qPrintable(info));
    QCOMPARE(drawn, pageCount);
    QVERIFY2(info.contains(QRegularExpression(u"^Title: +PL-40, L-7$"_s,
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(u"^Creator: +Holvane "_s +
                                                  QStringLiteral(HOLVANE_VERSION) + u"$"_s,
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));

    const QString text = pdfTool(u"pdftotext"_s, path);
    QVERIFY2(text.contains(verdict), qPrintable(text));
    // The sheet's header names the size limits.
    for (const QString &title : {u"Size.max"_s, u"Size.min"_s})
        QVERIFY2(text.contains(QRegularExpression(title)), qPrintable(title));
    // Without a fit the page has room for every header on one line.
    if (fit == FitMode::None) {
        for (const auto &cell : report.header) {
            QStringList words;
            for (const QString &word :
                 cell.text.split(QRegularExpression(u"[ \\x{00a0}]"_s), Qt::SkipEmptyParts))
                words << QRegularExpression::escape(word);
            const QRegularExpression oneLine(words.join(u"[ \\x{00a0}]"_s));
            QVERIFY2(text.contains(oneLine), qPrintable(cell.text + u" is not on one line"_s));
        }
    }
    QVERIFY(text.contains(u"A. Inspector"_s));
    // Every page's foot: its number of the whole, and the part and serial.
    const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pageCount);
    for (int page = 1; page <= pageCount; ++page) {
        const QString &onPage = pageTexts[page - 1];
        QVERIFY2(onPage.contains(u"page %1 of %2"_s.arg(page).arg(pageCount)), qPrintable(onPage));
        QVERIFY2(onPage.contains(u"PL-40, L-7"_s), qPrintable(onPage));
    }
    // Every feature's row once, with its own final result.
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const QString id = u"P%1-%2"_s.arg(r).arg(c, 2, 10, QLatin1Char('0'));
            // The kind, the modifier, the tolerance and the size limits before the size.
            const QRegularExpression row(
                u"^ *"_s + id +
                    u" +hole +MMC +0\\.2000 +10\\.1000 +10\\.0000 +10\\.(0500|2000) .*$"_s,
                QRegularExpression::MultilineOption);
            const QRegularExpressionMatch match = row.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(id + u" is missing from:\n"_s + text));
            const QString expected = !failing.contains(id) ? u"PASS"_s
                                     : id == u"P2-05"_s    ? u"SIZE"_s
                                                           : u"FAIL"_s;
            QVERIFY2(match.captured(0).trimmed().endsWith(expected),
                     qPrintable(match.captured(0) + u" should end with "_s + expected));
        }
    }
}

// Ctrl+R in the Pattern window: the same dialog as the main window's report with the sheet's
// own fields, a PDF named after them; the answers stay the sheet's.
void tst_PatternReport::reportFromTheWindow()
{
    holvane::ReportFields own;
    own.partNumber = u"PL-40"_s;
    m_form->setReportFields(own);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString part, offered;
    bool offeredUnticked = false;
    whenModal(m_form.get(), "TReportDialog", [&](QWidget *dialog) {
        part = dialog->findChild<QLineEdit *>(u"PartNumber"_s)->text();
        // The sheet has no file with fields yet: keeping them there is offered, not ticked.
        auto *inFile = dialog->findChild<QCheckBox *>(u"FieldsInFile"_s);
        offeredUnticked = inFile->isVisible() && !inFile->isChecked() &&
                          !dialog->findChild<QComboBox *>(u"Plots"_s)->isVisible();
        inFile->setChecked(true);
        dialog->findChild<QLineEdit *>(u"Serial"_s)->setText(u"L-8"_s);
        dialog->findChild<QPushButton *>(u"PdfButton"_s)->click();
    });
    whenModal(m_form.get(), "QFileDialog", [&](QWidget *modal) {
        auto *files = static_cast<QFileDialog *>(modal);
        offered = files->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
        files->setDirectory(dir.path());
        files->selectFile(dir.filePath(offered));
        static_cast<QDialog *>(files)->accept();
    });
    m_form->activateWindow();
    QTest::keyClick(m_form.get(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(part, u"PL-40"_s);
    QCOMPARE(offered, u"PL-40-L-8.pdf"_s);
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
    QFile written(dir.filePath(offered));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(holvane::is_complete_pdf(written.readAll()));
    QCOMPARE(m_form->reportFields().serial, u"L-8"_s);
    QVERIFY(offeredUnticked);
    // The fields go into the file at its next save: until then the sheet has unsaved changes.
    QVERIFY(m_form->fileHasReportFields());
    QVERIFY(m_form->hasUnsavedChanges());
}

// A report that takes a while shows its progress; Cancel stops it, the old file stays as it was
// and no error is shown.
void tst_PatternReport::longReportCanBeCancelled()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"old.pdf"_s);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old report");
    }
    holvane::set_report_progress_delay(0);
    whenModal(m_form.get(), "TReportDialog",
              [&](QWidget *dialog) { dialog->findChild<QPushButton *>(u"PdfButton"_s)->click(); });
    whenModal(m_form.get(), "QFileDialog", [&](QWidget *modal) {
        auto *files = static_cast<QFileDialog *>(modal);
        files->setOption(QFileDialog::DontConfirmOverwrite); // the old file is meant
        files->setDirectory(dir.path());
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();
    });
    // The progress dialog is not run modally: it is found and cancelled as soon as it shows.
    bool sawProgress = false;
    QTimer canceller;
    canceller.setInterval(0);
    QObject::connect(&canceller, &QTimer::timeout, m_form.get(), [&] {
        if (auto *progress = m_form->findChild<QProgressDialog *>(u"ReportProgress"_s);
            progress && progress->isVisible() && !progress->wasCanceled()) {
            sawProgress = true;
            progress->cancel();
        }
    });
    canceller.start();
    m_form->activateWindow();
    QTest::keyClick(m_form.get(), Qt::Key_R, Qt::ControlModifier);
    canceller.stop();
    holvane::set_report_progress_delay(300);

    QVERIFY(sawProgress);
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("the old report"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"old.pdf"_s});
}

// The progress of a report says how far the counting of its pages has come, then which page
// of how many it draws; the total is the PDF's.
void tst_PatternReport::progressSaysPageOfPages()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext is missing (scripts/install-deps installs poppler-utils)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"plate.pdf"_s);
    holvane::set_report_progress_delay(0);
    whenModal(m_form.get(), "TReportDialog",
              [&](QWidget *dialog) { dialog->findChild<QPushButton *>(u"PdfButton"_s)->click(); });
    whenModal(m_form.get(), "QFileDialog", [&](QWidget *modal) {
        auto *files = static_cast<QFileDialog *>(modal);
        files->setDirectory(dir.path());
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();
    });
    QStringList labels;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, m_form.get(), [&] {
        if (auto *progress = m_form->findChild<QProgressDialog *>(u"ReportProgress"_s);
            progress && progress->isVisible() && !labels.contains(progress->labelText()))
            labels << progress->labelText();
    });
    watcher.start();
    m_form->report();
    watcher.stop();
    holvane::set_report_progress_delay(300);
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
    const qsizetype pages = pdfTool(u"pdftotext"_s, path).split(u'\f', Qt::SkipEmptyParts).size();
    QVERIFY(pages >= 2);
    QVERIFY2(labels.contains(u"Making the report: counting the pages, 2 so far..."_s),
             qPrintable(labels.join(u" | "_s)));
    QVERIFY2(labels.contains(u"Making the report: page 2 of %1..."_s.arg(pages)),
             qPrintable(labels.join(u" | "_s)));
}

// Fields kept in the pattern file: "#" lines before the header, which holvane-batch skips and
// copies to the top of its output (the same bytes, so the same verdicts), and which opening the
// file brings back as the fields the next report offers.
void tst_PatternReport::fieldsInThePatternFile()
{
    holvane::ReportFields fields;
    fields.partNumber = u"PL-40"_s;
    fields.serial = u"L-9"_s;
    fields.units = holvane::Units::Millimetre;
    fields.notes = u"two lines,\nwith a comma"_s;
    m_form->setFitMode(FitMode::Translate);
    m_form->setFileReportFields(&fields);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"plate.csv"_s);
    QVERIFY(m_form->saveTo(path));
    QVERIFY(!m_form->hasUnsavedChanges());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    const QByteArray comments = holvane::to_comment_lines(fields).join(u'\n').toUtf8() + '\n';
    QVERIFY2(saved.startsWith(comments + "# holvane-batch --fit translate\npattern,id,"),
             saved.left(600).constData());

    QString program = QStringLiteral(HOLVANE_BATCH_PROGRAM);
    if (const QString dirEnv = qEnvironmentVariable("HOLVANE_BUILD_DIR"); !dirEnv.isEmpty())
        program = dirEnv + u"/holvane-batch"_s;
    QProcess batch;
    batch.start(program, {u"--fit"_s, u"translate"_s, path});
    QVERIFY(batch.waitForFinished(30000));
    QCOMPARE(batch.exitCode(), 1); // P2-05 is out of size
    QCOMPARE(batch.readAllStandardOutput(), saved);

    // Opened again: the fields are the ones the next report offers, and stay in the file.
    TPatternForm again;
    QVERIFY(again.openFile(path));
    QVERIFY(again.fileHasReportFields());
    QVERIFY(!again.hasUnsavedChanges());
    QCOMPARE(again.reportFields(), fields);
    // Given up in a later report, they leave the file at its next save; other comments stay.
    again.setFileReportFields(nullptr);
    QVERIFY(again.hasUnsavedChanges());
    QVERIFY(again.saveTo(path));
    QFile resaved(path); // a new file replaced the old one
    QVERIFY(resaved.open(QIODevice::ReadOnly));
    QVERIFY(resaved.readAll().startsWith("# holvane-batch --fit translate\npattern,id,"));
}

// A single pattern's section is headed with its name from the Pattern column, as the plot is.
void tst_PatternReport::sectionHeadingNamesThePattern()
{
    TPatternForm form;
    QVERIFY(form.openFile(qEnvironmentVariable("HOLVANE_SOURCE_DIR") +
                          u"/tests/fixtures/batch/bolt-circle.csv"_s));
    const holvane::PatternReport report = holvane::pattern_report(*form.Model, {});
    QCOMPARE(report.sections.size(), std::size_t(1));
    QCOMPARE(report.sections[0].heading, u"Pattern flange"_s);
    QVERIFY(!report.lot); // one part: no lot tables, every pattern plotted
    // The plain sheet of the other tests has no pattern name.
    QCOMPARE(holvane::pattern_report(*m_form->Model, {}).sections[0].heading, u"Pattern"_s);
}

// The report fields are the document's: the main window's balloon, frame and units never reach
// the Pattern window's report; a metric file's report says mm (its "# Units:" line), a file
// that states nothing leaves the units empty, never "in"; File > New starts with none.
void tst_PatternReport::fieldsBelongToTheirDocument()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext is missing (scripts/install-deps installs poppler-utils)");
    // The main window's report: balloon 17, its frame, inch; the PDF is not written.
    TMainForm main;
    MainForm = &main;
    whenModal(&main, "TReportDialog", [](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(u"Balloon"_s)->setText(u"17"_s);
        dialog->findChild<QLineEdit *>(u"FeatureControlFrame"_s)->setText(u"POS DIA 0.1 (M) A"_s);
        auto *units = dialog->findChild<QComboBox *>(u"Units"_s);
        units->setCurrentIndex(units->findText(u"in"_s));
        dialog->findChild<QPushButton *>(u"PdfButton"_s)->click();
    });
    whenModal(&main, "QFileDialog",
              [](QWidget *files) { static_cast<QDialog *>(files)->reject(); });
    main.MenuReportClick();
    MainForm = nullptr;
    QCOMPARE(main.reportFields().balloon, u"17"_s);
    QCOMPARE(main.reportFields().units, holvane::Units::Inch);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString metric = dir.filePath(u"metric.csv"_s);
    const QString plain = dir.filePath(u"plain.csv"_s);
    const QByteArray rows = "id,tolerance,x,y,mx,my\nH1,0.2,10,10,10.02,10\n";
    for (const auto &[path, bytes] :
         {std::pair{metric, "# Units: mm\n# Source: cmm\n" + rows}, std::pair{plain, rows}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const auto offered = [this] {
        QString balloon, frame, units;
        whenModal(m_form.get(), "TReportDialog", [&](QWidget *dialog) {
            balloon = dialog->findChild<QLineEdit *>(u"Balloon"_s)->text();
            frame = dialog->findChild<QLineEdit *>(u"FeatureControlFrame"_s)->text();
            units = dialog->findChild<QComboBox *>(u"Units"_s)->currentText();
            static_cast<QDialog *>(dialog)->reject();
        });
        m_form->report();
        return QStringList{balloon, frame, units};
    };
    QVERIFY(m_form->openFile(metric));
    QCOMPARE(offered(), (QStringList{QString(), QString(), u"mm"_s}));
    QCOMPARE(m_form->reportFields().units, holvane::Units::Millimetre);

    // The metric file's report page says mm.
    const QString pdf = dir.filePath(u"metric.pdf"_s);
    const holvane::PatternReport report =
        holvane::pattern_report(*m_form->Model, m_form->reportFields(), metric);
    const holvane::ReportOutcome outcome = holvane::write_report_pdf(
        pdf, holvane::pattern_report_document(report),
        [&](holvane::ReportCanvas &canvas) { holvane::draw_pattern_report(canvas, report); });
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    if (const QString keep = qEnvironmentVariable("HOLVANE_KEEP_REPORT"); !keep.isEmpty()) {
        QFile::remove(keep + u"-metric.pdf"_s);
        QFile::copy(pdf, keep + u"-metric.pdf"_s);
    }
    // The fields stand in a grid, each value under its label.
    const QStringList lines = pdfTool(u"pdftotext"_s, pdf).split(u'\n');
    const auto valueOf = [&lines](const QString &label) {
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (const qsizetype at = lines[i].indexOf(label); at >= 0)
                return lines[i + 1].mid(at).section(u' ', 0, 0);
        return u"<no label>"_s;
    };
    QCOMPARE(valueOf(u"Units"_s), u"mm"_s);
    QCOMPARE(valueOf(u"Balloon"_s), u"\u2013"_s); // empty

    // A file that states nothing: nothing carried over from the file before.
    QVERIFY(m_form->openFile(plain));
    QCOMPARE(offered(), (QStringList{QString(), QString(), QString()}));
    QCOMPARE(m_form->reportFields(), holvane::ReportFields{});

    // New: no fields either, whatever the last report was given.
    holvane::ReportFields given;
    given.balloon = u"9"_s;
    given.units = holvane::Units::Millimetre;
    m_form->setReportFields(given);
    m_form->newFile();
    QCOMPARE(m_form->reportFields(), holvane::ReportFields{});
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
}

// The 30 parts of the capability example (tests/fixtures/batch/capability.csv), reported from
// the window: page 1 gives the lot's counts and names SN1006, the part that failed, with its
// feature and how far it is out, then a line per part; the dialog's Plots choice decides which
// parts get a plot. A sheet of one part offers no such choice (reportFromTheWindow's plate).
void tst_PatternReport::lotLeadsWithWhatFailed_data()
{
    QTest::addColumn<int>("plots");
    QTest::addColumn<QStringList>("plotted");
    QStringList all;
    for (int part = 1001; part <= 1030; ++part)
        all << u"SN%1"_s.arg(part);
    // SN1006 is the part that failed and the worst part too.
    QTest::newRow("failing and worst") << 0 << QStringList{u"SN1006"_s};
    QTest::newRow("all") << 1 << all;
    QTest::newRow("none") << 2 << QStringList{};
}

void tst_PatternReport::lotLeadsWithWhatFailed()
{
    QFETCH(int, plots);
    QFETCH(QStringList, plotted);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext is missing (scripts/install-deps installs poppler-utils)");
    QVERIFY(m_form->openFile(qEnvironmentVariable("HOLVANE_SOURCE_DIR") +
                             u"/tests/fixtures/batch/capability.csv"_s));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"lot.pdf"_s);
    bool offered = false;
    whenModal(m_form.get(), "TReportDialog", [&](QWidget *dialog) {
        auto *choice = dialog->findChild<QComboBox *>(u"Plots"_s);
        offered = choice->isVisible() && choice->currentIndex() == 0;
        choice->setCurrentIndex(plots);
        dialog->findChild<QPushButton *>(u"PdfButton"_s)->click();
    });
    whenModal(m_form.get(), "QFileDialog", [&](QWidget *modal) {
        auto *files = static_cast<QFileDialog *>(modal);
        files->setDirectory(dir.path());
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();
    });
    m_form->report();
    QVERIFY(offered);
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
    if (const QString keep = qEnvironmentVariable("HOLVANE_KEEP_REPORT"); !keep.isEmpty()) {
        const QString copy = keep + u"-lot-%1.pdf"_s.arg(plots);
        QFile::remove(copy);
        QFile::copy(path, copy);
    }
    const QStringList pages = pdfTool(u"pdftotext"_s, path).split(u'\f', Qt::SkipEmptyParts);
    QVERIFY(!pages.isEmpty());
    const QString first = pages.front();
    QVERIFY2(first.contains(u"30 parts: 29 pass, 1 fail, 0 size, 0 error"_s), qPrintable(first));
    QVERIFY2(first.contains(u"Parts that failed"_s), qPrintable(first));
    // SN1006's H1: FAIL, and by how much (its position beyond its zone of 1.5).
    QVERIFY2(first.contains(QRegularExpression(
                 u"SN1006 +H1 +FAIL +position [0-9.]+, [0-9.]+ beyond its zone of 1\\.5"_s)),
             qPrintable(first));
    QVERIFY2(first.contains(QRegularExpression(
                 u"Part +Features +Pass +Fail +Size +Undecided +Worst feature +Used %"_s)),
             qPrintable(first));
    QVERIFY2(first.contains(QRegularExpression(u"SN1001 +1 +1 +0 +0 +0 +H1"_s)), qPrintable(first));

    // The plots: one section per part chosen, headed with its serial.
    const holvane::PatternReport report =
        holvane::pattern_report(*m_form->Model, {}, {}, holvane::ReportPlots(plots));
    QStringList headed;
    for (const holvane::PatternReport::Section &section : report.sections)
        headed << section.heading.section(u"part "_s, 1);
    QCOMPARE(headed, plotted);
    // In the PDF: those parts' sections and plots, no other part's.
    QStringList inPdf;
    static const QRegularExpression named(u"Pattern plate, part (SN[0-9]+)"_s);
    for (const QRegularExpressionMatch &match : named.globalMatch(pages.join(u'\n')))
        if (!inPdf.contains(match.captured(1)))
            inPdf << match.captured(1);
    QCOMPARE(inPdf, plotted);
}

// Each failed result of a lot says how far it is out: a size beyond its limit, a position
// beyond its zone with the Used %; the line of each part counts its results and names its
// worst feature.
void tst_PatternReport::lotSaysHowFarOut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"lot.csv"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("pattern,serial,id,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my\n"
                   "p,A,H1,hole,MMC,0.2,10.1,10,10.2,0,0,0.01,0\n"
                   "p,A,H2,hole,RFS,0.2,,,,20,0,20.05,0\n"
                   "p,B,H1,hole,RFS,0.2,,,,0,0,0.15,0\n"
                   "p,B,H2,hole,RFS,0.2,,,,20,0,20.01,0\n");
    }
    TPatternForm form;
    QVERIFY(form.openFile(path));
    QCOMPARE(form.Model->parts(), (QStringList{u"A"_s, u"B"_s}));
    const holvane::PatternReport report = holvane::pattern_report(*form.Model, {});
    QVERIFY(report.lot);
    const auto texts = [](const QList<holvane::ReportRow> &rows) {
        QList<QStringList> out;
        for (const holvane::ReportRow &row : rows) {
            QStringList cells;
            for (const holvane::ReportCell &cell : row)
                cells << cell.text;
            out << cells;
        }
        return out;
    };
    QCOMPARE(texts(report.lot->failures),
             (QList<QStringList>{
                 {u"A"_s, u"H1"_s, u"SIZE"_s, u"size 10.2000, 0.1000 above its max 10.1000"_s},
                 {u"B"_s, u"H1"_s, u"FAIL"_s,
                  u"position 0.3000, 0.1000 beyond its zone of 0.2000 (150.0 % used)"_s}}));
    const QList<QStringList> parts = texts(report.lot->parts);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].mid(0, 8),
             (QStringList{u"A"_s, u"2"_s, u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"H2"_s, u"50.0"_s}));
    QCOMPARE(parts[1].mid(0, 8),
             (QStringList{u"B"_s, u"2"_s, u"1"_s, u"1"_s, u"0"_s, u"0"_s, u"H1"_s, u"150.0"_s}));
    QVERIFY2(report.verdictDetail.startsWith(u"2 parts: 0 pass, 1 fail, 1 size, 0 error; "_s),
             qPrintable(report.verdictDetail));
}

QTEST_MAIN(tst_PatternReport)
#include "tst_pattern_report.moc"
