// SPDX-License-Identifier: MIT
// Files that open from outside the window: named on the command line or dropped on it. Data
// files load as Open loads them, once the window is up; pattern files go to the Pattern window
// through its seam; a file that cannot be read is reported and the program goes on.

#include "app/AppSetup.h"
#include "app/CommandLine.h"
#include "app/MainUnit.h"
#include "app/OpenFiles.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "support/GuiTest.h"
#include "widgets/ErrorReport.h"
#include "widgets/ScaledLayout.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class tst_OpenFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileKind_data();
    void fileKind();
    void commandLine_data();
    void commandLine();

    void dataFileOpensOnceShown();
    void unreadableFileIsReported_data();
    void unreadableFileIsReported();
    void patternFileGoesToItsWindow();
    void droppedFiles();
    void patternFileOpensInThePatternWindow();
    void droppedOnThePatternWindow();

private:
    QString writeDataFile(const QString &name)
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("\xEF\xBB\xBF[Holvane]\nTolerance=0.014\nMaxHoleDia=0.2525+.01-.005\n"
                   "MinHoleDia=\nMaxYDim=1.000+-.005\nMinYDim=\nMaxXDim=2.000 +/- .005\n"
                   "MinXDim=\nActualHoleDia=0.2515\nActualYDim=1.003\nActualXDim=2.004\n"
                   "DiaCheckBox=1\nMMCCheckbox=1\n\n");
        return path;
    }
    void verifyWorkedExampleLoaded()
    {
        QCOMPARE(m_form->Tolerance->text(), u"0.014"_s);
        QCOMPARE(m_form->MaxHoleDia->text(), u"0.2525+.01-.005"_s);
        QCOMPARE(m_form->ActualXDim->text(), u"2.004"_s);
        QVERIFY(m_form->MMCCheckbox->isChecked());
        QCOMPARE(m_form->TPMMCLabel->text(), u"0.0060"_s);
    }
    QString writePatternFile(const QString &name)
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("id,tolerance,x,y,mx,my\nA1,0.1,0,0,0.03,0.04\nA2,0.1,10,0,10.05,0\n");
        return path;
    }
    // Sends a drag of mime over a widget (the main window's layout) and drops it; answers
    // whether the window took the drag.
    bool drop(QMimeData *mime, QWidget *onto = nullptr)
    {
        QWidget *viewport = onto ? onto : m_form->ScaledLayout1->viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropped);
        return dropped.isAccepted();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TMainForm> m_form;
    QStringList m_reports;
    std::optional<testsupport::CapturedReports> m_capture;
};

void tst_OpenFiles::initTestCase()
{
    holvane::setup_application();
}

void tst_OpenFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_reports.clear();
    m_capture.emplace(m_reports);
    m_form = std::make_unique<TMainForm>();
    MainForm = m_form.get();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void tst_OpenFiles::cleanup()
{
    holvane::setPatternFileOpener({});
    MainForm = nullptr;
    m_form.reset();
    m_capture.reset();
    m_dir.reset();
}

void tst_OpenFiles::fileKind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("pattern");

    QTest::newRow("data file") << u"/parts/a.hvfile"_s << false;
    QTest::newRow("comma-separated") << u"/parts/holes.csv"_s << true;
    QTest::newRow("tab-separated, capitals") << u"HOLES.TSV"_s << true;
    QTest::newRow("text") << u"holes.txt"_s << true;
    QTest::newRow("any other name is a data file, as Open takes it") << u"part.ini"_s << false;
    QTest::newRow("no suffix") << u"part"_s << false;
    QTest::newRow("csv in a folder name only") << u"/x.csv/part"_s << false;
}

void tst_OpenFiles::fileKind()
{
    QFETCH(QString, path);
    QFETCH(bool, pattern);
    QCOMPARE(holvane::file_kind(path) == holvane::FileKind::PatternFile, pattern);
}

void tst_OpenFiles::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("early");       // exit code answered before the application, -1: none
    QTest::addColumn<QString>("printed"); // the start of what is printed
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("later"); // exit code answered after the application, -1: none

    const QString exe = u"holvane"_s;
    QTest::newRow("nothing") << QStringList{exe} << -1 << QString() << QStringList() << -1;
    QTest::newRow("--help") << QStringList{exe, u"--help"_s} << 0 << u"Usage: holvane"_s
                            << QStringList() << -1;
    QTest::newRow("-h with a file") << QStringList{exe, u"a.hvfile"_s, u"-h"_s} << 0
                                    << u"Usage: holvane"_s << QStringList() << -1;
    QTest::newRow("--version") << QStringList{exe, u"--version"_s} << 0 << u"Holvane 1."_s
                               << QStringList() << -1;
    QTest::newRow("files") << QStringList{exe, u"a.hvfile"_s, u"holes.csv"_s} << -1 << QString()
                           << QStringList{u"a.hvfile"_s, u"holes.csv"_s} << -1;
    // Qt's own options are the application's: no help nor version read into them.
    QTest::newRow("Qt's options before the application")
        << QStringList{exe, u"-reverse"_s, u"-platformtheme"_s, u"x"_s} << -1 << QString()
        << QStringList{u"x"_s} << 2;
    QTest::newRow("unknown option")
        << QStringList{exe, u"--bogus"_s, u"a.hvfile"_s} << -1 << QString() << QStringList() << 2;
    QTest::newRow("a file named like an option, after --")
        << QStringList{exe, u"--"_s, u"--odd.hvfile"_s} << -1 << QString()
        << QStringList{u"--odd.hvfile"_s} << -1;
}

void tst_OpenFiles::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, early);
    QFETCH(QString, printed);
    QFETCH(QStringList, files);
    QFETCH(int, later);

    const auto answer = holvane::early_answer(arguments);
    QCOMPARE(answer ? answer->exitCode : -1, early);
    if (answer) {
        QVERIFY2(answer->text.startsWith(printed), qPrintable(answer->text));
        return;
    }
    const holvane::StartRequest request = holvane::start_request(arguments);
    QCOMPARE(request.answer ? request.answer->exitCode : -1, later);
    if (!request.answer)
        QCOMPARE(request.files, files);
}

void tst_OpenFiles::dataFileOpensOnceShown()
{
    const QString path = writeDataFile(u"worked example.hvfile"_s);
    holvane::open_files_when_shown(*m_form, {path});
    // Nothing happens before the event loop runs, that is before the window is up.
    QCOMPARE(m_form->Tolerance->text(), QString());
    QTRY_COMPARE(m_form->Tolerance->text(), u"0.014"_s);
    verifyWorkedExampleLoaded();
    QCOMPARE(m_reports, QStringList());
}

void tst_OpenFiles::unreadableFileIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing data file") << u"missing.hvfile"_s << u"No such file or directory"_s;
    QTest::newRow("missing pattern file") << u"missing.csv"_s << u"No such file or directory"_s;
    QTest::newRow("a folder") << u"folder.hvfile"_s << u"Not a regular file but a folder"_s;
    QTest::newRow("a named pipe, not waited on")
        << u"pipe.hvfile"_s << u"Not a regular file but a named pipe (FIFO)"_s;
}

void tst_OpenFiles::unreadableFileIsReported()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder.hvfile"_s));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(u"pipe.hvfile"_s)).constData(), 0600), 0);
    m_form->Tolerance->setText(u"0.5"_s);
    const QString path = m_dir->filePath(name);

    holvane::open_files_when_shown(*m_form, {path});
    QTRY_COMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.first(),
             u"Cannot read file %1:\n%2."_s.arg(QDir::toNativeSeparators(path), reason));
    // Reported once; the window is up and its boxes are as they were.
    QTest::qWait(50);
    QCOMPARE(m_reports.size(), 1);
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->Tolerance->text(), u"0.5"_s);
}

void tst_OpenFiles::patternFileGoesToItsWindow()
{
    const QString path = m_dir->filePath(u"holes.csv"_s);
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("name,x,y\nH1,1,2\n");
    csv.close();

    // No Pattern window yet: the user is told where such files open; the main window is left.
    QVERIFY(!holvane::open_file(*m_form, path));
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.first().startsWith(u"Pattern files open in the Pattern window"_s),
             qPrintable(m_reports.first()));
    QCOMPARE(m_form->Tolerance->text(), QString());

    // A Pattern window connected to the seam gets the file.
    QStringList opened;
    holvane::setPatternFileOpener([&opened](const QString &file) { opened << file; });
    QVERIFY(holvane::open_file(*m_form, path));
    QCOMPARE(opened, QStringList{path});
    QCOMPARE(m_reports.size(), 1);
}

void tst_OpenFiles::droppedFiles()
{
    // Text dragged over a box is the box's, not the window's.
    auto text = std::make_unique<QMimeData>();
    text->setText(u"0.25"_s);
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(!enter.isAccepted());

    // A data file dropped on the layout opens into the window.
    auto file = std::make_unique<QMimeData>();
    file->setUrls({QUrl::fromLocalFile(writeDataFile(u"dropped.hvfile"_s))});
    file->setText(u"not this text"_s);
    QVERIFY(drop(file.get()));
    QTRY_COMPARE(m_form->Tolerance->text(), u"0.014"_s);
    verifyWorkedExampleLoaded();

    // A CSV file dropped on the main window goes where pattern files go.
    QStringList opened;
    holvane::setPatternFileOpener([&opened](const QString &path) { opened << path; });
    const QString csvPath = m_dir->filePath(u"holes.csv"_s);
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.close();
    auto pattern = std::make_unique<QMimeData>();
    pattern->setUrls({QUrl::fromLocalFile(csvPath)});
    QVERIFY(drop(pattern.get()));
    QTRY_COMPARE(opened, QStringList{csvPath});
    QCOMPARE(m_reports, QStringList());
}

// "holvane holes.csv": the Pattern window comes up with the file's rows; a missing pattern file
// is reported once, and both windows stay as they were.
void tst_OpenFiles::patternFileOpensInThePatternWindow()
{
    TPatternForm pattern;
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(*m_form, help, about, &pattern);

    const QString missing = m_dir->filePath(u"missing.csv"_s);
    holvane::open_files_when_shown(*m_form, {missing});
    QTRY_COMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.first(), u"Cannot read file %1:\nNo such file or directory."_s.arg(
                                    QDir::toNativeSeparators(missing)));
    QVERIFY(m_form->isVisible());
    QVERIFY(!pattern.isVisible());
    QCOMPARE(pattern.filePath(), QString());

    const QString path = writePatternFile(u"plate.csv"_s);
    holvane::open_files_when_shown(*m_form, {path});
    QTRY_VERIFY(pattern.isVisible());
    QCOMPARE(pattern.filePath(), path);
    const holvane::TPatternModel &model = *pattern.Model;
    QCOMPARE(model.rowId(0), u"A1"_s);
    QCOMPARE(model.rowId(1), u"A2"_s);
    QCOMPARE(model.finalVerdict(0), holvane::pattern::Verdict::Pass);
    QCOMPARE(model.finalVerdict(1), holvane::pattern::Verdict::Pass);
    QCOMPARE(m_reports.size(), 1);
    QVERIFY(m_form->isVisible());
}

// On the Pattern window too, a dropped file opens where it belongs: a data file in the main
// window, a pattern file in the Pattern window.
void tst_OpenFiles::droppedOnThePatternWindow()
{
    TPatternForm pattern;
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(*m_form, help, about, &pattern);
    pattern.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pattern));

    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(writeDataFile(u"dropped.hvfile"_s))});
    QVERIFY(drop(data.get(), pattern.Sheet->viewport()));
    QTRY_COMPARE(m_form->Tolerance->text(), u"0.014"_s);
    verifyWorkedExampleLoaded();
    QCOMPARE(pattern.filePath(), QString());

    const QString csv = writePatternFile(u"dropped.csv"_s);
    auto rows = std::make_unique<QMimeData>();
    rows->setUrls({QUrl::fromLocalFile(csv)});
    QVERIFY(drop(rows.get(), pattern.Sheet->viewport()));
    QTRY_COMPARE(pattern.filePath(), csv);
    QCOMPARE(pattern.Model->rowId(1), u"A2"_s);
    QCOMPARE(m_reports, QStringList());
}

QTEST_MAIN(tst_OpenFiles)
#include "tst_openfiles.moc"
