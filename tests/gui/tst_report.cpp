// SPDX-License-Identifier: MIT
// The main window explains its numbers: the labels' tooltips after typing the worked example,
// shown where the user hovers.

#include "support/GuiTest.h"
#include "support/TmpfsMount.h"
#include "tst_mainform_driver.h"

#include "app/AppSetup.h"
#include "app/MainReport.h"
#include "app/MainUnit.h"
#include "report/ReportPage.h"
#include "version.h"
#include "widgets/ErrorReport.h"
#include "widgets/WrappedTip.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cerrno>
#include <cstring>
#include <functional>

#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace driver;
using namespace Qt::StringLiterals;

class tst_Report : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void labelsExplainThemselves();
    void reportAsPdf_data();
    void reportAsPdf();
    void controlFrameDrawnAsBoxes_data();
    void controlFrameDrawnAsBoxes();
    void reportFromTheMenu();
    void failedWriteKeepsTheOldFile();

private:
    void typeWorkedExample()
    {
        TMainForm *f = m_form.get();
        typeInto(f, f->Tolerance, u"0.014"_s);
        typeInto(f, f->MaxHoleDia, u"0.2525+.01-.005"_s);
        typeInto(f, f->MaxYDim, u"1.000+-.005"_s);
        typeInto(f, f->MaxXDim, u"2.000 +/- .005"_s);
        typeInto(f, f->ActualHoleDia, u"0.2515"_s);
        typeInto(f, f->ActualYDim, u"1.003"_s);
        typeInto(f, f->ActualXDim, u"2.004"_s);
        if (!f->MMCCheckbox->isChecked())
            click(f, f->MMCCheckbox);
        QVERIFY(f->MMCCheckbox->isChecked());
    }

    // The text of a PDF file (pdftotext), or its information (pdfinfo).
    static QString pdfTool(const QString &tool, const QString &path)
    {
        QProcess process;
        QStringList arguments{path};
        if (tool == u"pdftotext"_s)
            arguments = QStringList{u"-enc"_s, u"UTF-8"_s, path, u"-"_s};
        process.start(tool, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Runs step on the next modal dialog of the class, once it is up.
    void whenModal(const char *className, std::function<void(QWidget *)> step)
    {
        testsupport::whenModal(this, className, std::move(step));
    }

    std::unique_ptr<TMainForm> m_form;
    QStringList m_reports;
    std::optional<testsupport::CapturedReports> m_capture;
};

void tst_Report::initTestCase()
{
    holvane::setup_application();
}

void tst_Report::init()
{
    m_reports.clear();
    m_capture.emplace(m_reports);
    m_form = std::make_unique<TMainForm>();
    MainForm = m_form.get();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void tst_Report::cleanup()
{
    MainForm = nullptr;
    m_form.reset();
    m_capture.reset();
    QVERIFY(m_reports.isEmpty());
}

// The tooltip a label shows when asked for one (the working is worked out then).
QString tipOf(QLabel *label)
{
    const QPoint at = label->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    QCoreApplication::sendEvent(label, &help);
    QToolTip::hideText();
    return holvane::tooltip_plain_text(label->toolTip());
}

void tst_Report::labelsExplainThemselves()
{
    TMainForm *f = m_form.get();
    typeWorkedExample();
    // The labels read as they always have.
    QCOMPARE(f->HolvaneLabel->text(), u"0.0100"_s);
    QCOMPARE(f->BonusLabel->text(), u"0.0040"_s);
    QCOMPARE(f->TPMMCLabel->text(), u"0.0060"_s);

    const QString expected = u"Basic Y = (1.0050 + 0.9950) / 2 = 1.0000\n"
                             "Deviation Y = actual - basic = 1.0030 - 1.0000 = 0.0030\n"
                             "Basic X = (2.0050 + 1.9950) / 2 = 2.0000\n"
                             "Deviation X = actual - basic = 2.0040 - 2.0000 = 0.0040\n"
                             "True position = 2 x sqrt(0.0030² + 0.0040²) = 0.0100 (diameter "
                             "zone)\n"
                             "0.0100 ≤ 0.0140: in tolerance"_s;
    QCOMPARE(tipOf(f->HolvaneLabel), expected);
    QVERIFY(tipOf(f->TPMMCLabel)
                .contains(
                    u"True position at MMC = true position - bonus = 0.0100 - 0.0040 = 0.0060"_s));
    QVERIFY(tipOf(f->MidYLabel).endsWith(u"Basic Y = (1.0050 + 0.9950) / 2 = 1.0000"_s));

    // Hovering over the scaled label shows its working.
    const QPoint at = viewportPoint(f, f->HolvaneLabel, f->HolvaneLabel->rect().center());
    QTest::mouseMove(f->ScaledLayout1->viewport(), at);
    QHelpEvent help(QEvent::ToolTip, at, f->ScaledLayout1->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(f->ScaledLayout1->viewport(), &help);
    QTRY_COMPARE(holvane::tooltip_plain_text(QToolTip::text()), expected);
    QToolTip::hideText();

    // A reversed pair: the label shows "---" and says why.
    retype(f, f->MaxYDim, u"1.0"_s);
    retype(f, f->MinYDim, u"1.1"_s);
    QCOMPARE(f->HolvaneLabel->text(), u"---"_s);
    QCOMPARE(tipOf(f->HolvaneLabel),
             u"---: min Y 1.1000 is greater than max Y 1.0000; there is no result until the "
             "limits are corrected"_s);
}

void tst_Report::reportAsPdf_data()
{
    QTest::addColumn<QString>("actualY");
    QTest::addColumn<QString>("actualDia");
    QTest::addColumn<bool>("mmc");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QStringList>("values");

    // d = 0.0100 within 0.014, at MMC 0.0060; d = 0.0200, at MMC 0.0160 above it.
    QTest::newRow("worked example, in tolerance")
        << u"1.003"_s << u"0.2515"_s << true << u"IN TOLERANCE"_s
        << QStringList{u"0.0100"_s, u"0.0040"_s, u"0.0060"_s, u"(0.2550)"_s, u"0.2475"_s};
    QTest::newRow("out of tolerance") << u"1.009"_s << u"0.2515"_s << true << u"OUT OF TOLERANCE"_s
                                      << QStringList{u"0.0197"_s, u"0.0157"_s, u"0.0040"_s};
    // Under the 0.2475 minimum: the position is within its tolerance, the hole is rejected for
    // its size, and the results say so beside their numbers; the negative difference is no
    // bonus. With MMC ticked or not.
    QTest::newRow("out of size at MMC")
        << u"1.003"_s << u"0.2400"_s << true << u"OUT OF TOLERANCE (size)"_s
        << QStringList{u"0.0100  rejected: out of size"_s,
                       u"-0.0075  no bonus (under the minimum size); rejected: out of size"_s,
                       u"Out of size: actual hole diameter 0.2400 is outside its limits"_s};
    QTest::newRow("out of size, MMC not ticked")
        << u"1.003"_s << u"0.2700"_s << false << u"OUT OF TOLERANCE (size)"_s
        << QStringList{u"0.0100  rejected: out of size"_s,
                       u"Out of size: actual hole diameter 0.2700 is outside its limits"_s};
}

void tst_Report::reportAsPdf()
{
    QFETCH(QString, actualY);
    QFETCH(QString, actualDia);
    QFETCH(bool, mmc);
    QFETCH(QString, verdict);
    QFETCH(QStringList, values);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
        QSKIP("pdftotext and pdfinfo are missing (scripts/install-deps installs poppler-utils)");

    TMainForm *f = m_form.get();
    typeWorkedExample();
    retype(f, f->ActualYDim, actualY);
    retype(f, f->ActualHoleDia, actualDia);
    if (!mmc)
        click(f, f->MMCCheckbox);
    QCOMPARE(f->MMCCheckbox->isChecked(), mmc);

    holvane::ReportFields fields;
    fields.partNumber = u"4711-A"_s;
    fields.revision = u"C"_s;
    fields.drawing = u"DWG-100"_s;
    fields.balloon = u"17"_s;
    fields.featureControlFrame = u"\u2316 \u00d80.014 \u24c2 A B C"_s;
    fields.serial = u"SN-0042"_s;
    fields.operation = u"OP 30"_s;
    fields.inspector = u"J. Doe"_s;
    fields.instrument = u"CMM 2"_s;
    fields.notes = u"Checked after deburring."_s;
    fields.dateTime = u"2024-05-17T14:03:09+02:00"_s;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"report.pdf"_s);
    const holvane::ReportOutcome outcome =
        holvane::write_main_report_pdf(path, holvane::main_report(*f, fields));
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    if (const QString keep = qEnvironmentVariable("HOLVANE_KEEP_REPORT"); !keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(path, keep);
    }

    const QString info = pdfTool(u"pdfinfo"_s, path);
    QVERIFY2(
        info.contains(QRegularExpression(u"^Pages: +1$"_s, QRegularExpression::MultilineOption)),
        qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(u"^Title: +4711-A, SN-0042$"_s,
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(u"^Creator: +Holvane "_s +
                                                  QStringLiteral(HOLVANE_VERSION) + u"$"_s,
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));

    // Real text: the fields, the verdict in words, the boxes as typed and the values.
    const QString text = pdfTool(u"pdftotext"_s, path);
    QStringList expected{u"4711-A"_s,
                         u"SN-0042"_s,
                         u"J. Doe"_s,
                         u"DWG-100"_s,
                         u"CMM 2"_s,
                         u"OP 30"_s,
                         u"2024-05-17T14:03:09+02:00"_s,
                         u"Checked after deburring."_s,
                         u"0.2525+.01-.005"_s,
                         u"2.000 +/- .005"_s,
                         u"Holvane "_s + QStringLiteral(HOLVANE_VERSION),
                         u"page 1 of 1"_s,
                         verdict};
    expected << values;
    // Words as read from the page: a cell's text may wrap.
    const QString flat = text.simplified();
    for (const QString &piece : std::as_const(expected))
        QVERIFY2(flat.contains(piece.simplified()),
                 qPrintable(piece + u" is missing from:\n"_s + text));
    if (verdict == u"IN TOLERANCE"_s)
        QVERIFY(!text.contains(u"OUT OF TOLERANCE"_s));
    else
        QVERIFY2(!text.contains(u"IN TOLERANCE"_s), qPrintable(text));
    // Whatever the bonus, nothing calls a negative difference one.
    QVERIFY2(!text.contains(QRegularExpression(u"Bonus = [^\\n]*= -"_s)), qPrintable(text));
    // The window's picture is drawn as vectors: its captions are text too. Its buttons are
    // left out: they are nothing on paper.
    QVERIFY(text.contains(u"Apply Maximum Material"_s));
    for (const QString &button : {u"Clear"_s, u"Print"_s, u"Close"_s})
        QVERIFY2(!text.contains(QRegularExpression(u"\\b"_s + button + u"\\b"_s)),
                 qPrintable(button));
    // The results in the plain terms of the trade.
    QVERIFY2(text.contains(u"True position (diameter zone)"_s), qPrintable(text));
    QVERIFY(text.contains(u"Bonus tolerance"_s));
    // The frame's symbols are on the page as text (the font had them).
    QVERIFY(text.contains(u"\u2316"_s));
    QVERIFY(text.contains(u"\u24c2"_s));
}

void tst_Report::controlFrameDrawnAsBoxes_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("symbols") << u"\u2316 \u00d80.014 \u24c2 A B C"_s
                             << QStringList{u"\u2316"_s, u"\u00d80.014 \u24c2"_s, u"A"_s, u"B"_s,
                                            u"C"_s};
    QTest::newRow("words, a datum at MMB")
        << u"POS DIA 0.1 (M) A B(M) C"_s
        << QStringList{u"\u2316"_s, u"\u00d80.1 \u24c2"_s, u"A"_s, u"B\u24c2"_s, u"C"_s};
    QTest::newRow("no datums, RFS")
        << u"\u2316 \u00d8.005"_s << QStringList{u"\u2316"_s, u"\u00d8.005"_s};
}

// The frame as the drawing shows it: one box for each part, side by side; on the picture, a box
// border is a column dark from the frame's top to its bottom.
void tst_Report::controlFrameDrawnAsBoxes()
{
    QFETCH(QString, written);
    QFETCH(QStringList, boxes);
    const std::optional<holvane::ControlFrame> frame = holvane::parse_control_frame(written);
    QVERIFY(frame);
    QCOMPARE(holvane::control_frame_boxes(*frame), boxes);

    QImage image(600, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QSizeF size;
    {
        QPainter painter(&image);
        size = holvane::draw_control_frame(painter, QPointF(10.5, 10.5), *frame, 8.5);
        QCOMPARE(holvane::control_frame_size(painter, *frame, 8.5), size);
    }
    int borders = 0;
    bool inBorder = false;
    for (int x = 0; x < image.width(); ++x) {
        bool dark = true;
        for (int y = 13; y <= int(10.5 + size.height()) - 3 && dark; ++y)
            dark = qGray(image.pixel(x, y)) < 160;
        if (dark && !inBorder)
            ++borders;
        inBorder = dark;
    }
    QCOMPARE(borders, boxes.size() + 1);
}

// Ctrl+R: the dialog with the date filled in, a PDF file named after the part and serial, and
// the fields offered again by the next report.
void tst_Report::reportFromTheMenu()
{
    TMainForm *f = m_form.get();
    typeWorkedExample();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MyAppData = dir.path();

    QString dateTime, offered;
    whenModal("TReportDialog", [&](QWidget *dialog) {
        dateTime = dialog->findChild<QLineEdit *>(u"DateTime"_s)->text();
        dialog->findChild<QLineEdit *>(u"PartNumber"_s)->setText(u"P-1"_s);
        dialog->findChild<QLineEdit *>(u"Serial"_s)->setText(u"S-9"_s);
        dialog->findChild<QPushButton *>(u"PdfButton"_s)->click();
    });
    whenModal("QFileDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        offered = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::keyClick(f, Qt::Key_R, Qt::ControlModifier);
    QVERIFY2(holvane::is_iso_date_time(dateTime), qPrintable(dateTime));
    QCOMPARE(offered, u"P-1-S-9.pdf"_s);
    QFile written(dir.filePath(offered));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(holvane::is_complete_pdf(written.readAll()));

    // The next report offers the same fields; a date that is not ISO 8601 keeps the dialog
    // open and says so.
    QString part;
    bool stayedOpen = false;
    whenModal("TReportDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<QDialog *>(modal);
        part = dialog->findChild<QLineEdit *>(u"PartNumber"_s)->text();
        dialog->findChild<QLineEdit *>(u"DateTime"_s)->setText(u"yesterday"_s);
        dialog->findChild<QPushButton *>(u"PdfButton"_s)->click();
        stayedOpen =
            dialog->isVisible() && dialog->findChild<QLabel *>(u"Problem"_s)->isVisibleTo(dialog);
        dialog->reject();
    });
    f->MenuReport->trigger();
    QCOMPARE(part, u"P-1"_s);
    QVERIFY(stayedOpen);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{offered});
}

// A report that cannot be written says so, and what stood at the target stays as it was.
void tst_Report::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const holvane::MainReport report = holvane::main_report(*m_form, {});

    const QString missingFolder = dir.filePath(u"no-such-folder/report.pdf"_s);
    holvane::ReportOutcome outcome = holvane::write_main_report_pdf(missingFolder, report);
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.error.contains(missingFolder), qPrintable(outcome.error));
    QVERIFY(!QFile::exists(missingFolder));

    // A folder where the file should go: refused, the folder and its content untouched.
    const QString folder = dir.filePath(u"taken.pdf"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"taken.pdf"_s));
    QFile inside(folder + u"/keep"_s);
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("kept");
    inside.close();
    outcome = holvane::write_main_report_pdf(folder, report);
    QVERIFY(!outcome.ok());
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(inside.open(QIODevice::ReadOnly));
    QCOMPARE(inside.readAll(), QByteArray("kept"));

    // A named pipe at the name: refused, not waited on, and still a pipe.
    const QString pipe = dir.filePath(u"pipe.pdf"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    outcome = holvane::write_main_report_pdf(pipe, report);
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.error.contains(u"not a regular file"_s), qPrintable(outcome.error));
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    QVERIFY(QFile::remove(pipe));

    // An old report is replaced whole.
    const QString target = dir.filePath(u"old.pdf"_s);
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    QVERIFY(holvane::write_main_report_pdf(target, report).ok());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(holvane::is_complete_pdf(old.readAll()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"old.pdf"_s});

    // The disk fills up while the report is written: failed, and the old report byte for byte.
    testsupport::TmpfsMount disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    const QString onDisk = disk.filePath(u"report.pdf"_s);
    QFile previous(onDisk);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous report");
    previous.close();
    QVERIFY(disk.fill());
    outcome = holvane::write_main_report_pdf(onDisk, report);
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             qPrintable(outcome.error));
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("previous report"));
}

QTEST_MAIN(tst_Report)
#include "tst_report.moc"
