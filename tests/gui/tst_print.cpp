// SPDX-License-Identifier: MIT
// The Print command on the real window: the page it prints into a PDF file, read back with
// poppler's tools, and how it reports what goes wrong.

#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "geometry/PrintGeometry.h"
#include "support/GuiTest.h"
#include "support/TmpfsMount.h"
#include "tools/PrintedPageCheck.h"
#include "widgets/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
namespace check = holvane::printcheck;

class TestPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pictureOnThePage_data();
    void pictureOnThePage();
    void minimumWindowOnA4();
    void printsVectorsOnWhitePaper();
    void unwritableFileIsReported();
    void failedPdfKeepsTheOldFile_data();
    void failedPdfKeepsTheOldFile();
    void pdfReplacesTheOldFile_data();
    void pdfReplacesTheOldFile();
    void cancelledDialogPrintsNothing();
    void confirmedDialogPrintsOnePage();

private:
    QString pdfPath(const QString &name) const { return m_dir->filePath(name + u".pdf"_s); }
    void printToPdf(QPrinter &printer, const QString &path, const QPageLayout &layout);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TMainForm> m_form;
    QStringList m_reports;
    std::optional<testsupport::CapturedReports> m_capture;
};

void TestPrint::initTestCase()
{
    holvane::setup_application();
    // A steady text cursor: the window looks the same when printed and when compared.
    QApplication::setCursorFlashTime(0);
    // No print service: the command must work on a machine with no printer configured, and a
    // test must never send a job to a real printer of the machine it runs on.
    qputenv("CUPS_SERVER", "/nonexistent/holvane-test-no-cups.sock");
    for (const auto &tool : {u"pdfinfo"_s, u"pdftoppm"_s, u"pdftotext"_s, u"pdfimages"_s}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QFAIL(qPrintable(tool + u" is missing (poppler-utils; run scripts/install-deps)"_s));
    }
}

void TestPrint::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // HOLVANE_KEEP_PRINTS=1 keeps the printed PDFs for a look.
    if (qEnvironmentVariableIntValue("HOLVANE_KEEP_PRINTS")) {
        m_dir->setAutoRemove(false);
        qInfo("printing into %s", qPrintable(m_dir->path()));
    }
    m_reports.clear();
    m_capture.emplace(m_reports);
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestPrint::cleanup()
{
    m_form.reset();
    m_capture.reset();
    m_dir.reset();
}

void TestPrint::printToPdf(QPrinter &printer, const QString &path, const QPageLayout &layout)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(layout);
    m_form->print_to(printer);
}

void TestPrint::pictureOnThePage_data()
{
    QTest::addColumn<QPageLayout>("layout");
    QTest::addColumn<QSize>("clientSize"); // of the window; empty: as built
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("symbolsSwapped"); // MMC ticked, diameter unticked

    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                         QMarginsF(10, 10, 10, 10));
    QTest::newRow("A4, out-of-tolerance result in red") << a4 << QSize() << true << false;
    QTest::newRow("A4, result in tolerance in black") << a4 << QSize() << false << false;
    // Uneven margins: the picture's corner is the printable area's, not the page's, nor centred.
    QTest::newRow("A4, uneven margins")
        << QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 30, 10, 15),
                       QPageLayout::Millimeter)
        << QSize() << true << false;
    // Landscape: the picture takes its width from the area's height, the shorter side.
    QTest::newRow("Letter landscape")
        << QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                       QMarginsF(0.5, 0.75, 0.25, 0.5), QPageLayout::Inch)
        << QSize() << true << false;
    // A resized window prints at the same width; its height follows from the new ratio.
    // The frame's symbols print as the check boxes show them: the M in, the diameter sign out.
    QTest::newRow("MMC symbol shown, diameter symbol hidden") << a4 << QSize() << true << true;
    QTest::newRow("window resized to 1128 x 500") << a4 << QSize(1128, 500) << true << false;
}

void TestPrint::pictureOnThePage()
{
    QFETCH(QPageLayout, layout);
    QFETCH(QSize, clientSize);
    QFETCH(bool, red);
    QFETCH(bool, symbolsSwapped);

    if (!clientSize.isEmpty()) {
        QWidget *client = m_form->centralWidget();
        m_form->resize(m_form->size() + clientSize - client->size());
        QTRY_COMPARE(client->size(), clientSize);
    }
    check::typeResult(*m_form, red);
    if (symbolsSwapped) {
        m_form->MMCCheckbox->setChecked(true);
        m_form->DiaCheckbox->setChecked(false);
    }

    QPrinter printer(QPrinter::HighResolution);
    const QString path = pdfPath(u"page"_s);
    printToPdf(printer, path, layout);
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
    QCOMPARE(printer.resolution(), 1200);

    // The expectation comes from the page asked for, not from what the printer reports after
    // printing, so a print that changed the page's margins or mode shows up.
    const check::Expectation e = check::expectationFor(layout, 1200, *m_form, red);
    const QImage reference = check::renderReference(
        m_form->Content, check::expectedPictureRect(e, check::checkDpi).size().toSize());
    const check::RenderedPage page = check::renderPdfPage(path);
    const QStringList failures = check::checkPage(page, e, reference);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

void TestPrint::minimumWindowOnA4()
{
    // The window as built, 564 x 334, has a layout of 564 x 329.92486572265625: ratio
    // float(330 / 564). A4 with 10 pt margins at 1200 dpi: (595.276 - 20) pt = 9589.6 and
    // (841.89 - 20) pt = 13698.2 device pixels, which the page layout gives as a 9583 x 13699
    // rectangle (it rounds the corners, not the size). P = 9583 - 1597 = 7986 and
    // Q = 7986 * 0.585106373 = 4672.66 -> 4673.
    const QObject *layout = m_form->findChild<const QObject *>(u"ScaledLayout1"_s);
    QCOMPARE(layout->property("Width").toFloat(), 564.0f);
    QCOMPARE(layout->property("Height").toFloat(), 329.92486572265625f);

    QPrinter printer(QPrinter::HighResolution);
    printToPdf(
        printer, pdfPath(u"a4"_s),
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
    QCOMPARE(printer.resolution(), 1200);
    QCOMPARE(printer.pageLayout().paintRectPixels(1200).size(), QSize(9583, 13699));
    const check::Expectation e =
        check::expectationFor(printer.pageLayout(), printer.resolution(), *m_form, false);
    QCOMPARE(e.picture, QSize(7986, 4673));
}

void TestPrint::printsVectorsOnWhitePaper()
{
    check::typeResult(*m_form, true);
    QPrinter printer(QPrinter::HighResolution);
    const QString path = pdfPath(u"vectors"_s);
    printToPdf(
        printer, path,
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));

    // Text is printed as text: the PDF holds the captions and the result, not a picture of them.
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    QVERIFY(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &caption : {u"Tolerance:"_s, u"Holvane of Hole:"_s, u"Actual Hole Dia."_s,
                                   u"Print"_s, m_form->HolvaneLabel->text()})
        QVERIFY2(printed.contains(caption), qPrintable(caption + u" not in:\n"_s + printed));

    // No bitmap of the window: at most small pictures the window itself shows as pictures
    // (the help button's), never one the size of the printed picture.
    QProcess images;
    images.start(u"pdfimages"_s, {u"-list"_s, path});
    QVERIFY(images.waitForFinished());
    const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split(u'\n');
    for (const QString &row : rows.mid(2)) {
        const QStringList cells = row.simplified().split(u' ');
        if (cells.size() < 5)
            continue;
        QVERIFY2(cells.at(3).toInt() < 200 && cells.at(4).toInt() < 200, qPrintable(row));
    }

    // The window's grey background stays off the paper: an empty stretch of the layout, above
    // the part's outline and right of the hole-diameter boxes, prints white.
    const check::Expectation e = check::expectationFor(printer.pageLayout(), 1200, *m_form, true);
    const check::RenderedPage page = check::renderPdfPage(path);
    QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
    const QRectF picture = check::expectedPictureRect(e, page.dpi);
    const double scale = picture.width() / e.contentSize.width();
    const QRect empty =
        QRectF(picture.x() + 240 * scale, picture.y() + 2 * scale, 120 * scale, 14 * scale)
            .toAlignedRect();
    QCOMPARE(check::countPixels(page.image, empty, [](QRgb c) { return qGray(c) < 250; }), 0);
    // ... while the picture's edges are where the controls' ink ends, checked in
    // pictureOnThePage(); here only that the picture is not blank.
    QVERIFY(check::countPixels(page.image, picture.toAlignedRect(), check::isInk) > 1000);
}

void TestPrint::unwritableFileIsReported()
{
    QPrinter printer(QPrinter::HighResolution);
    const QString path = m_dir->filePath(u"no-such-folder/page.pdf"_s);
    printToPdf(printer, path, printer.pageLayout());
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.first().contains(QDir::toNativeSeparators(path)),
             qPrintable(m_reports.first()));
    QVERIFY(!QFile::exists(path));
    // The window goes on: a second print to a good file works.
    m_reports.clear();
    printToPdf(printer, pdfPath(u"after"_s), printer.pageLayout());
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
    QVERIFY(QFileInfo(pdfPath(u"after"_s)).size() > 0);
}

namespace {

using testsupport::readFile;

using testsupport::writeFile;

QStringList entries(const QString &folder, const QStringList &nameFilter = {})
{
    return QDir(folder).entryList(
        nameFilter, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name);
}

const QByteArray oldPdf = "%PDF-1.4\n% the previous print\n%%EOF\n";

} // namespace

void TestPrint::failedPdfKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("/dev/full") << u"/dev/full"_s;
    QTest::newRow("full file system") << u"full"_s;
    QTest::newRow("read-only folder") << u"read-only"_s;
    QTest::newRow("read-only file") << u"read-only file"_s;
}

// A PDF that cannot be written whole is reported, and whatever the chosen name held before
// stays as it was, with nothing left beside it.
void TestPrint::failedPdfKeepsTheOldFile()
{
    QFETCH(QString, kind);

    std::unique_ptr<testsupport::TmpfsMount> disk;
    QString folder;
    QString path;
    if (kind == u"/dev/full") {
        folder = u"/dev"_s;
        path = u"/dev/full"_s;
    } else if (kind == u"read-only file") {
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root from replacing a file");
        folder = m_dir->path();
        path = pdfPath(u"page"_s);
        QVERIFY(writeFile(path, oldPdf));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    } else if (kind == u"full" || ::geteuid() == 0) {
        // Root writes into any folder whatever its permissions: only a read-only mount stops it.
        disk = std::make_unique<testsupport::TmpfsMount>();
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->skipReason()));
        folder = disk->path();
        path = disk->filePath(u"page.pdf"_s);
        QVERIFY(writeFile(path, oldPdf));
        QVERIFY(kind == u"full" ? disk->fill() : disk->makeReadOnly());
    } else {
        // The folder and the file read-only, as on a read-only mount. (A writable file in a
        // locked folder is written in place, its old bytes kept to be put back on failure.)
        folder = m_dir->filePath(u"locked"_s);
        path = folder + u"/page.pdf"_s;
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(writeFile(path, oldPdf));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // Unlocked again, whatever the test's outcome, so that the temporary folder can go.
    const auto unlock = qScopeGuard([&] {
        if (folder.startsWith(m_dir->path()))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    });
    // In /dev only the names a print beside /dev/full could have made.
    const QStringList nameFilter = kind == u"/dev/full" ? QStringList{u"full*"_s} : QStringList();
    const QStringList entriesBefore = entries(folder, nameFilter);
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    check::typeResult(*m_form, true);

    QPrinter printer(QPrinter::HighResolution);
    printToPdf(
        printer, path,
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.first().contains(QDir::toNativeSeparators(path)),
             qPrintable(m_reports.first()));
    QCOMPARE(entries(folder, nameFilter), entriesBefore);
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
    if (kind != u"/dev/full")
        QCOMPARE(readFile(path), oldPdf);
    // The printer still names the chosen file for the next Print.
    QCOMPARE(printer.outputFileName(), path);
}

void TestPrint::pdfReplacesTheOldFile_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("the file itself") << false;
    QTest::newRow("a symbolic link to it") << true;
}

// Printing over an existing PDF replaces its content; the file keeps its permissions, a link
// stays a link, and no temporary file is left.
void TestPrint::pdfReplacesTheOldFile()
{
    QFETCH(bool, throughLink);

    const QString target = pdfPath(u"target"_s);
    const QString chosen = throughLink ? pdfPath(u"link"_s) : target;
    QVERIFY(writeFile(target, oldPdf));
    const auto permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(target, permissions));
    if (throughLink)
        QVERIFY(QFile::link(target, chosen));
    const QStringList entriesBefore = entries(m_dir->path());

    QPrinter printer(QPrinter::HighResolution);
    printToPdf(
        printer, chosen,
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
    QCOMPARE(entries(m_dir->path()), entriesBefore);
    QCOMPARE(QFileInfo(chosen).isSymLink(), throughLink);
    const QByteArray printed = readFile(target);
    QVERIFY(printed.startsWith("%PDF-"));
    QVERIFY(printed.trimmed().endsWith("%%EOF"));
    QVERIFY(printed.size() > 1000);
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(target).permissions() & ~userBits, permissions);
    QCOMPARE(printer.outputFileName(), chosen);
}

namespace {

// Answers the print dialog once it is shown: sets its printer to write a PDF file at path,
// then closes it as confirmed or cancelled. Closing with done() keeps the dialog from applying
// its own widgets' settings over the printer's. The watch ends with owner.
void answerPrintDialog(QObject *owner, const QString &path, bool confirm, bool *seen)
{
    testsupport::whenModal<QPrintDialog>(owner, [=](QPrintDialog *dialog) {
        *seen = true;
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path);
        dialog->done(confirm ? QDialog::Accepted : QDialog::Rejected);
    });
}

} // namespace

void TestPrint::cancelledDialogPrintsNothing()
{
    bool seen = false;
    const QString path = pdfPath(u"cancelled"_s);
    answerPrintDialog(m_form.get(), path, false, &seen);
    m_form->PrintButtonClick();
    QVERIFY(seen);
    QVERIFY(!QFile::exists(path));
    QVERIFY(m_reports.isEmpty());
}

void TestPrint::confirmedDialogPrintsOnePage()
{
    // With no print service the dialog still offers printing to a file.
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    check::typeResult(*m_form, true);

    bool seen = false;
    const QString path = pdfPath(u"confirmed"_s);
    answerPrintDialog(m_form.get(), path, true, &seen);
    m_form->PrintButtonClick();
    QVERIFY(seen);
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));

    const auto *dialog = m_form->findChild<QPrintDialog *>(u"PrintDialog1"_s);
    QVERIFY(dialog);
    const check::Expectation e =
        check::expectationFor(dialog->printer()->pageLayout(), 1200, *m_form, true);
    const QImage reference = check::renderReference(
        m_form->Content, check::expectedPictureRect(e, check::checkDpi).size().toSize());
    const check::RenderedPage page = check::renderPdfPage(path);
    const QStringList failures = check::checkPage(page, e, reference);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));

    // The dialog belongs to the window: the next Print shows the same one.
    answerPrintDialog(m_form.get(), path, false, &seen);
    m_form->PrintButtonClick();
    QCOMPARE(m_form->findChildren<QPrintDialog *>().size(), 1);
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
