// SPDX-License-Identifier: MIT
// Large files in the Pattern window: a CSV file over 16 MiB opens (from Open, Import and the
// command line alike) and saves, a QIF file with a large point cloud opens with only its rows
// kept, a slow read shows its progress and Cancel leaves the sheet as it was, and rows that
// would not fit into memory are refused with a message that names holvane-batch.
#include "app/MainUnit.h"
#include "app/OpenFiles.h"
#include "patternwin/dialogs/ImportDialog.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/model/SheetFile.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "support/PatternWindowTest.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using holvane::pattern::Column;
using testsupport::whenModal;

namespace {

constexpr qint64 SixteenMiB = 16 * 1024 * 1024;

// A pattern file just over 16 MiB: rows with a long note each (a CMM's remark), so that the
// file is large while its rows stay few enough to be quick.
int writeLargeCsv(const QString &path, qint64 atLeast)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write("# holvane-batch\npattern,id,feature,tolerance,x,y,mx,my,note\n");
    int rows = 0;
    const QByteArray note(400, 'n');
    while (file.size() < atLeast) {
        const QByteArray n = QByteArray::number(rows);
        file.write("plate,H" + n + ",hole,0.1," + n + ",0," + n + ".01,0.02," + note + n + "\n");
        ++rows;
    }
    return rows;
}

using testsupport::readFile;

using testsupport::writeFile;

} // namespace

class tst_PatternLarge : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void csvOver16MiBOpensAndSaves();
    void commandLineHandsOnALargeFile();
    void qifWithPointCloudKeepsOnlyItsRows();
    void cancelLeavesTheSheetAsItWas();
    void rowsTooLargeForMemoryAreRefused();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_PatternLarge::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    openWindow();
}

void tst_PatternLarge::cleanup()
{
    TPatternForm::setFileProgressDelay(300);
    holvane::set_sheet_memory_limit(-1);
    closeWindow();
    m_dir.reset();
}

// Over the 16 MiB a data file may have: it opens whole, it saves (the file written as it is
// made, replacing the old one whole, no file left beside it) and it opens again the same.
void tst_PatternLarge::csvOver16MiBOpensAndSaves()
{
    const QString path = m_dir->filePath(u"large.csv"_s);
    const int rows = writeLargeCsv(path, SixteenMiB + 1024 * 1024);
    QVERIFY(QFileInfo(path).size() > SixteenMiB);
    QVERIFY(m_form->openFile(path));
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->rowCount(), rows);
    const int last = rows - 1;
    QCOMPARE(model()->cellText(last, int(Column::Id)), u"H%1"_s.arg(last));
    QCOMPARE(model()->result(last)->verdict, holvane::pattern::Verdict::Pass);

    // Saved over itself, then opened again.
    QVERIFY(m_form->saveTo(path));
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"large.csv"_s});
    const QByteArray saved = readFile(path);
    QVERIFY(saved.size() > SixteenMiB);
    QVERIFY(saved.startsWith("# holvane-batch\npattern,id,feature,modifier,tolerance,"));
    QVERIFY(saved.left(200).contains(",note,dx,dy,"));
    QCOMPARE(saved.count('\n'), qsizetype(rows + 2));
    auto again = std::make_unique<TPatternForm>();
    QVERIFY(again->openFile(path));
    QCOMPARE(again->Model->rowCount(), rows);

    // Import reads it too.
    whenModal<TImportDialog>(m_form.get(), [](TImportDialog *d) {
        d->Replace->setChecked(true);
        d->accept();
    });
    QVERIFY(m_form->importFile(path));
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->rowCount(), rows);
}

// "holvane large.csv" and a file dropped: the file goes to the Pattern window whatever its
// size; only its first bytes are read to know it.
void tst_PatternLarge::commandLineHandsOnALargeFile()
{
    const QString path = m_dir->filePath(u"large.csv"_s);
    writeLargeCsv(path, SixteenMiB + 4096);
    TMainForm main;
    QStringList opened;
    holvane::setPatternFileOpener([&opened](const QString &file) { opened << file; });
    const bool ok = holvane::open_file(main, path);
    holvane::setPatternFileOpener({});
    QVERIFY(ok);
    QCOMPARE(opened, QStringList{path});
    QCOMPARE(m_reports, QStringList());
}

// A QIF results file whose measured feature carries a point cloud of tens of MB: it opens (by
// Open and by Import) with its eight rows, and the cloud is passed over, not kept.
void tst_PatternLarge::qifWithPointCloudKeepsOnlyItsRows()
{
    QByteArray qif = readFile(qEnvironmentVariable("HOLVANE_SOURCE_DIR") +
                              u"/tests/fixtures/qif/WIDGET_QIF_RESULTS.QIF"_s);
    const QByteArray after = "<PlaneFeatureMeasurement id=\"11\">";
    const qsizetype at = qif.indexOf(after);
    QVERIFY(at > 0);
    QByteArray cloud = "<MeasuredPointList count=\"1000000\">";
    cloud.reserve(24 * 1024 * 1024);
    for (int i = 0; cloud.size() < SixteenMiB + 4 * 1024 * 1024; ++i)
        cloud += "-29.763 " + QByteArray::number(i * 0.001, 'f', 3) + " -42.578\n";
    cloud += "</MeasuredPointList>";
    qif.insert(at + after.size(), cloud);
    cloud.clear();
    const QString path = m_dir->filePath(u"cloud.qif"_s);
    QVERIFY(writeFile(path, qif));
    qif.clear();

    QVERIFY(m_form->openFile(path));
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->rowCount(), 8);
    QCOMPARE(model()->cellText(0, int(Column::Pattern)), u"B|A|C"_s);

    m_form->newFile();
    whenModal<TImportDialog>(m_form.get(), [](TImportDialog *d) {
        d->Replace->setChecked(true);
        d->accept();
    });
    QVERIFY(m_form->importFile(path));
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->rowCount(), 8);
}

// A read that takes longer than the delay shows its progress; Cancel stops it, and the sheet,
// its file, its unsaved edit and its history stay as they were.
void tst_PatternLarge::cancelLeavesTheSheetAsItWas()
{
    const QString small = m_dir->filePath(u"small.csv"_s);
    QVERIFY(writeFile(small, "id,tolerance,x,y,mx,my\nA,0.1,0,0,0.01,0\nB,0.1,5,0,5,0.02\n"));
    QVERIFY(m_form->openFile(small));
    QVERIFY(model()->setData(model()->index(1, int(Column::Mx)), u"5.03"_s, Qt::EditRole));
    QVERIFY(m_form->hasUnsavedChanges());
    const QString title = m_form->windowTitle();
    const int steps = model()->undoStack()->count();

    const QString large = m_dir->filePath(u"large.csv"_s);
    writeLargeCsv(large, SixteenMiB + 1024 * 1024);
    TPatternForm::setFileProgressDelay(0);
    QString shownTitle;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto *progress = m_form->findChild<QProgressDialog *>(u"FileProgress"_s);
            progress && progress->isVisible()) {
            shownTitle = progress->windowTitle();
            progress->cancel();
        }
    });
    cancel.start(0);
    const bool opened = m_form->openFile(large);
    cancel.stop();
    QVERIFY(!opened);
    QCOMPARE(shownTitle, u"Open"_s);
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(model()->cellText(1, int(Column::Mx)), u"5.03"_s);
    QCOMPARE(m_form->filePath(), small);
    QCOMPARE(m_form->windowTitle(), title);
    QVERIFY(m_form->hasUnsavedChanges());
    QCOMPARE(model()->undoStack()->count(), steps);
    QVERIFY(!m_form->findChild<QProgressDialog *>(u"FileProgress"_s));
}

// Rows that would need more memory than is free: refused before they fill it, with a message
// that says so and names holvane-batch; the sheet stays.
void tst_PatternLarge::rowsTooLargeForMemoryAreRefused()
{
    const QString path = m_dir->filePath(u"large.csv"_s);
    writeLargeCsv(path, 2 * 1024 * 1024);
    holvane::set_sheet_memory_limit(512 * 1024);
    QVERIFY(!m_form->openFile(path));
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.first().contains(u"more memory than this computer has free"_s) &&
                 m_reports.first().contains(u"holvane-batch"_s),
             qPrintable(m_reports.first()));
    QCOMPARE(model()->rowCount(), 1);
    QVERIFY(m_form->filePath().isEmpty());
}

QTEST_MAIN(tst_PatternLarge)
#include "tst_pattern_large.moc"
