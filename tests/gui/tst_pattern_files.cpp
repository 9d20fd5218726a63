// SPDX-License-Identifier: MIT
// The Pattern window's files, offscreen: a saved file run through holvane-batch gives the same
// verdicts and opens again as it was; Open keeps unsaved rows safe and reads what holvane-batch
// reads (comments, lone CRs, Latin-1 bytes, control characters, the fit a file names); long
// cells are shown short; a QIF results file opens as a pattern file; Import with a column
// mapping.
#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "app/OpenFiles.h"
#include "csv/CsvReader.h"
#include "pattern/Columns.h"
#include "patternwin/dialogs/ImportDialog.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/report/PatternReport.h"
#include "patternwin/views/PatternPlot.h"
#include "patternwin/window/PatternUnit.h"
#include "plot/PlotPainter.h"
#include "support/PatternWindowTest.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

using namespace Qt::StringLiterals;
using holvane::ResultField;
using holvane::pattern::Column;
using holvane::pattern::FitMode;
using testsupport::readFile;
using testsupport::whenModal;
using testsupport::writeFile;

class tst_PatternFiles : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void savedFileGivesTheSameVerdictsInHolvaneBatch();
    void openingKeepsRowsSafe();
    void fileTextAndControlCharacters();
    void datumFitFileOpensWithTheDatumFit();
    void longCellsAreShownShort_data();
    void longCellsAreShownShort();
    void openQifFile();
    void importWithColumnMapping();
};

// The saved file run through the built holvane-batch with the window's fit settings as options
// gives the same file: every verdict and fitted value the same.
void tst_PatternFiles::savedFileGivesTheSameVerdictsInHolvaneBatch()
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

void tst_PatternFiles::openingKeepsRowsSafe()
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

// A file's bytes that are not UTF-8 are read as their Latin-1 characters, as a data file's
// are, and saved as the same characters; a cell never holds a control character, whether it
// came from a file (which the window then says) or was typed.
void tst_PatternFiles::fileTextAndControlCharacters()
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

// A file made with holvane-batch --fit datum opens with the datum fit; without a datum row the
// fit cannot be made, which the moves say.
void tst_PatternFiles::datumFitFileOpensWithTheDatumFit()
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

// A file under the size limit with one very long ID (and a long pattern name) opens at once, and
// every place the window shows them (the sheet, the summary, the moves, the row's working, the
// plot, the report) shows them cut short, the window staying within the screen; the cells keep them
// whole. The 15 MiB case guards against a freeze (before, it laid out the moves for minutes).
void tst_PatternFiles::longCellsAreShownShort_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("256 KiB") << 256 * 1024;
    QTest::newRow("15 MiB") << 15 * 1024 * 1024;
}

void tst_PatternFiles::longCellsAreShownShort()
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

// A QIF results file opens as a CSV file does, known by its content: one row a position
// characteristic, the CMM's columns kept, its comment lines (what was left aside) kept; a save
// never goes back over it; a file that is not well-formed says where; the program hands it to
// this window whatever its name. (That Import reads it too is tst_sheet_clipboard's to check.)
void tst_PatternFiles::openQifFile()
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

void tst_PatternFiles::importWithColumnMapping()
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

QTEST_MAIN(tst_PatternFiles)
#include "tst_pattern_files.moc"
