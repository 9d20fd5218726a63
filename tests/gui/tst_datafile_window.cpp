// SPDX-License-Identifier: MIT
// Open and Save on the real main window: the twelve values between the controls and a file,
// the recomputation while a file is opened, what happens to the file, the starting folder and
// the dialogs, and how failures reach the user.
#include "app/MainUnit.h"
#include "support/GuiTest.h"
#include "support/TmpfsMount.h"
#include "text/NumberFormat.h"
#include "widgets/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Object names of the ten text boxes, in the order in which a saved file lists their keys.
// setInputs() and texts() both go by this order, so a list passed to one can be compared with the
// result of the other; changing it shifts the values in the tests.
const QStringList boxNames = {u"Tolerance"_s,  u"MaxHoleDia"_s, u"MinHoleDia"_s, u"MaxYDim"_s,
                              u"MinYDim"_s,    u"MaxXDim"_s,    u"MinXDim"_s,    u"ActualHoleDia"_s,
                              u"ActualYDim"_s, u"ActualXDim"_s};

// N counts the closing zero of the literal, hence N - 1. Taking the length from the type keeps
// zero bytes inside the data, where a plain const char pointer would end at the first one; the
// UTF-16 and PNG rows depend on this.
template <std::size_t N> QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, qsizetype(N - 1));
}

using testsupport::writeFile;

using testsupport::readFile;

// Root passes the permission checks that several tests use to provoke a failure, so those tests
// skip themselves when this is true.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// What the user sees of a file: its bytes, permissions and modification time.
struct FileState
{
    QByteArray data;
    QFileDevice::Permissions permissions;
    QDateTime modified;
    // Compares member by member, so a change in the bytes, the permissions or the time is enough
    // to make two states differ.
    friend bool operator==(const FileState &, const FileState &) = default;
};

// Reading a file does not alter its modification time, so taking a snapshot does not disturb what
// it records.
FileState stateOf(const QString &path)
{
    const QFileInfo info(path);
    return {readFile(path), info.permissions(), info.lastModified()};
}

} // namespace

// Each test works on a fresh form, temporary folder and list of reports, made by init() and torn
// down by cleanup(). Both run around each data row as well, so rows do not see one another's
// files. HOME, MyAppData and MainForm are shared by the whole process and are put back or cleared
// between tests.
class TestDataFileWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveThenOpen();
    void openRecomputesBetweenAssignments();
    void openingTheShownValuesRecomputesNothing();
    void openLeavesTheFileUntouched_data();
    void openLeavesTheFileUntouched();
    void openMissingFileGivesDefaults();
    void openUnreadableFileChangesNothing_data();
    void openUnreadableFileChangesNothing();
    void saveKeepsOtherSectionsPermissionsAndLinks();
    void saveFailureIsReported_data();
    void saveFailureIsReported();
    void saveWritesInPlaceWhereNoTemporaryFileFits();
    void saveOnAFullDiskKeepsTheOldFile();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void startingFolder_data();
    void startingFolder();
    void saveDialog();
    void openDialog();
    void menuCommands_data();
    void menuCommands();

private:
    // Gives null for an unknown name, and the tests dereference the result at once, so a misspelt
    // name crashes the test and does not fail it.
    QLineEdit *box(const QString &name) const { return m_form->findChild<QLineEdit *>(name); }
    // The object name is DiaCheckbox while the key in the file is DiaCheckBox; the two spellings
    // are not interchangeable here.
    QCheckBox *check(const QString &name) const { return m_form->findChild<QCheckBox *>(name); }
    void setInputs(const QStringList &texts, bool dia, bool mmc);
    QStringList texts() const;
    // Only builds the name inside the temporary folder and creates nothing.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Runs `step` with the modal widget of the given class once it is the active one.
    void whenModal(const char *className, std::function<void(QWidget *)> step);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TMainForm> m_form;
    // Failure messages of the current test, one entry per report; an empty list is the proof that
    // nothing was reported.
    QStringList m_reports;
    // Optional so that capturing can begin in init() and end in cleanup(). It is declared after
    // the list it is given, so it would also be destroyed before it.
    std::optional<testsupport::CapturedReports> m_capture;
    QByteArray m_home;
    // Needed besides the value because qgetenv() gives an empty array both for an unset variable
    // and for an empty one, and cleanup() has to restore the right case.
    bool m_hadHome = false;
    QString m_appData;
};

// Runs once before the first init(), so it records HOME and MyAppData before a test or a form can
// change them.
void TestDataFileWindow::initTestCase()
{
    m_hadHome = qEnvironmentVariableIsSet("HOME");
    m_home = qgetenv("HOME");
    m_appData = MyAppData;
}

void TestDataFileWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_reports.clear();
    // Capturing begins before the form is built, so a report made during its construction is
    // recorded too.
    m_capture.emplace(m_reports);
    m_form = std::make_unique<TMainForm>();
    // The global only points at the form; m_form keeps the ownership.
    MainForm = m_form.get();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestDataFileWindow::cleanup()
{
    // Cleared before the form is destroyed, so the global never points at a dead form. The capture
    // ends after that, which still covers reports made during destruction.
    MainForm = nullptr;
    m_form.reset();
    m_capture.reset();
    if (m_hadHome)
        qputenv("HOME", m_home);
    else
        qunsetenv("HOME");
    // startingFolder() and the dialog tests change this global, which outlives the form.
    MyAppData = m_appData;
    if (m_dir) {
        // Make everything removable again after the permission tests.
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        m_dir.reset();
    }
}

// value(i) gives an empty string past the end of the list, so {"0.014"} sets Tolerance and empties
// the nine other boxes. The boxes are set one after another and a change can run the computation,
// which may empty a box again when plus/minus notation is used; the tests that compare the boxes
// afterwards avoid that notation.
void TestDataFileWindow::setInputs(const QStringList &texts, bool dia, bool mmc)
{
    for (int i = 0; i < boxNames.size(); ++i)
        box(boxNames[i])->setText(texts.value(i));
    check(u"DiaCheckbox"_s)->setChecked(dia);
    check(u"MMCCheckbox"_s)->setChecked(mmc);
}

QStringList TestDataFileWindow::texts() const
{
    QStringList list;
    for (const QString &name : boxNames)
        list << box(name)->text();
    return list;
}

// Must be called before the command that opens the dialog, because that command does not return
// until the step has closed it. Steps capture local variables by reference, so the dialog has to
// be over before the test function ends.
void TestDataFileWindow::whenModal(const char *className, std::function<void(QWidget *)> step)
{
    testsupport::whenModal(this, className, std::move(step));
}

void TestDataFileWindow::saveThenOpen()
{
    // No plus/minus notation, so no box is emptied by the computation.
    const QStringList saved = {u"0.014"_s, u"0.26"_s, u"0.25"_s,  u"1.5"_s,    u"1.49"_s,
                               u"2.0"_s,   u"1.99"_s, u"0.256"_s, u"1.4952"_s, u"a=b"_s};
    // Both check boxes are set to the opposite of their defaults, which are on for DiaCheckbox and
    // off for MMCCheckbox. Opening the file therefore cannot pass by falling back on defaults.
    setInputs(saved, false, true);
    const QString file = path(u"part.hvfile"_s);
    QVERIFY(m_form->save_to(file));
    // Compares the whole file byte by byte: the UTF-8 mark, LF line ends, the order of the keys
    // and the blank line after the section. The value a=b is written as it is and must be split at
    // the first equals sign when it is read back.
    QCOMPARE(readFile(file),
             bytes("\xEF\xBB\xBF[Holvane]\nTolerance=0.014\nMaxHoleDia=0.26\nMinHoleDia=0.25\n"
                   "MaxYDim=1.5\nMinYDim=1.49\nMaxXDim=2.0\nMinXDim=1.99\nActualHoleDia=0.256\n"
                   "ActualYDim=1.4952\nActualXDim=a=b\nDiaCheckBox=0\nMMCCheckbox=1\n\n"));

    // Gives every control another value than the saved one, so a control that opening leaves out
    // would show.
    setInputs(QStringList(boxNames.size(), u"9"_s), true, false);
    QVERIFY(m_form->load_from(file));
    QCOMPARE(texts(), saved);
    QCOMPARE(check(u"DiaCheckbox"_s)->isChecked(), false);
    QCOMPARE(check(u"MMCCheckbox"_s)->isChecked(), true);
    QCOMPARE(m_reports, QStringList());
}

// The file lists MinHoleDia first, but the values are assigned in table order: MaxHoleDia's
// plus/minus notation is set, then MinHoleDia's own value, whose change runs the computation,
// which empties MinHoleDia again and so runs once more, nested.
void TestDataFileWindow::openRecomputesBetweenAssignments()
{
    const QString file = path(u"notation.hvfile"_s);
    QVERIFY(writeFile(file, bytes("[Holvane]\nMinHoleDia=0.24\nTolerance=0.014\n"
                                  "MaxHoleDia=0.2525+.01-.005\n")));
    // Connected after the handlers the form made in init(). Qt calls slots in the order of their
    // connection, which is what fixes the order of the two entries checked below.
    QSignalSpy minChanges(box(u"MinHoleDia"_s), &QLineEdit::textChanged);
    QSignalSpy maxChanges(box(u"MaxHoleDia"_s), &QLineEdit::textChanged);

    QVERIFY(m_form->load_from(file));
    QCOMPARE(maxChanges.count(), 1);
    // The window's handler runs before the spy hears of "0.24", so the nested emptying
    // reaches the spy first.
    QCOMPARE(minChanges.count(), 2);
    QCOMPARE(minChanges.at(0).at(0).toString(), QString());
    QCOMPARE(minChanges.at(1).at(0).toString(), u"0.24"_s);
    QCOMPARE(box(u"MinHoleDia"_s)->text(), QString());
    QCOMPARE(box(u"MaxHoleDia"_s)->text(), u"0.2525+.01-.005"_s);
    // 0.2525 + 0.01 and 0.2525 - 0.005 have the mean 0.2550.
    const auto *mid = m_form->findChild<QLabel *>(u"MidDiaLabel"_s);
    // Formats the expected text with the function and decimal point of the current locale, so the
    // test does not depend on the language of the system. The figures are (0.2625 + 0.2475) / 2 =
    // 0.255.
    QCOMPARE(mid->text(), holvane::strnumMid(0.255, QLocale().decimalPoint()));
    // Although MinHoleDia ends up empty in the window, the file keeps its 0.24: opening does not
    // write back.
    QCOMPARE(readFile(file), bytes("[Holvane]\nMinHoleDia=0.24\nTolerance=0.014\n"
                                   "MaxHoleDia=0.2525+.01-.005\n"));
}

void TestDataFileWindow::openingTheShownValuesRecomputesNothing()
{
    const QString file = path(u"same.hvfile"_s);
    QVERIFY(writeFile(file, bytes("[Holvane]\nTolerance=0.014\nMaxYDim=1.5\nDiaCheckBox=0\n"
                                  "MMCCheckbox=1\n")));
    // The first opening brings the window to the file's values, keys that are missing included.
    // Only the second one, counted from here, is under test.
    QVERIFY(m_form->load_from(file));
    const quint64 runs = m_form->calculateRuns();
    QSignalSpy toleranceChanges(box(u"Tolerance"_s), &QLineEdit::textChanged);
    QSignalSpy diaChanges(check(u"DiaCheckbox"_s), &QCheckBox::toggled);

    QVERIFY(m_form->load_from(file));
    // QLineEdit and QCheckBox send their change signals only when the value differs, so assigning
    // the same values must not start a computation.
    QCOMPARE(m_form->calculateRuns(), runs);
    QCOMPARE(toleranceChanges.count(), 0);
    QCOMPARE(diaChanges.count(), 0);
}

// Covers different encodings, line ends and contents. Each row gives the Tolerance that should be
// shown, which is empty when the content holds no such key.
void TestDataFileWindow::openLeavesTheFileUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("tolerance");

    QTest::newRow("read-only data file")
        << bytes("\xEF\xBB\xBF[Holvane]\nTolerance=0.014\n\n") << true << u"0.014"_s;
    // The section name in lower case and the spaces around key and value are part of the test: the
    // result is still 0.02.
    QTest::newRow("CR LF file without mark, with comments")
        << bytes("; made by hand\r\n[holvane]\r\n tolerance = 0.02 \r\n") << false << u"0.02"_s;
    // FF FE marks little-endian UTF-16, so each letter is followed by a zero byte. The literal is
    // split before the 1 because \0 followed directly by 1 would be read as one octal escape.
    QTest::newRow("UTF-16 file")
        << bytes("\xFF\xFE[\0H\0o\0l\0v\0a\0n\0e\0]\0\n\0T\0o\0l\0e\0r\0a\0n\0c\0e\0=\0"
                 "1\0\n\0")
        << true << u"1"_s;
    // Expects success with empty boxes: content without a matching section is treated like an
    // empty data file and not as an error.
    QTest::newRow("not a data file")
        << bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR") << false << QString();
}

void TestDataFileWindow::openLeavesTheFileUntouched()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readOnly);
    QFETCH(QString, tolerance);

    const QString file = path(u"input.hvfile"_s);
    QVERIFY(writeFile(file, content));
    if (readOnly)
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const FileState before = stateOf(file);
    // Sevens in the boxes and check boxes opposite to their defaults make every control differ
    // from what opening should give.
    setInputs(QStringList(boxNames.size(), u"7"_s), false, true);

    QVERIFY(m_form->load_from(file));
    QVERIFY(stateOf(file) == before);
    QCOMPARE(box(u"Tolerance"_s)->text(), tolerance);
    // ActualXDim occurs in none of the four files, so it has to be emptied and must not keep its
    // 7.
    QCOMPARE(box(u"ActualXDim"_s)->text(), QString());
    // DiaCheckBox and MMCCheckbox are missing from every file here: their defaults apply.
    QCOMPARE(check(u"DiaCheckbox"_s)->isChecked(), true);
    QCOMPARE(check(u"MMCCheckbox"_s)->isChecked(), false);
    QCOMPARE(m_reports, QStringList());
}

void TestDataFileWindow::openMissingFileGivesDefaults()
{
    setInputs(QStringList(boxNames.size(), u"7"_s), false, true);
    const QString file = path(u"gone.hvfile"_s);
    // A missing file counts as a success with defaults: no report is made and, as checked below,
    // no file is created. A file that exists but cannot be read is the opposite case, tested next.
    QVERIFY(m_form->load_from(file));
    // A list built from a size alone holds that many null strings, which compare equal to the
    // empty texts of the boxes.
    QCOMPARE(texts(), QStringList(boxNames.size()));
    QCOMPARE(check(u"DiaCheckbox"_s)->isChecked(), true);
    QCOMPARE(check(u"MMCCheckbox"_s)->isChecked(), false);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(m_reports, QStringList());
}

void TestDataFileWindow::openUnreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << u"folder"_s;
    QTest::newRow("no read permission") << u"unreadable"_s;
}

void TestDataFileWindow::openUnreadableFileChangesNothing()
{
    QFETCH(QString, kind);

    const QString file = path(u"input.hvfile"_s);
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(file));
    } else {
        if (runningAsRoot())
            QSKIP("permissions do not stop root from reading");
        QVERIFY(writeFile(file, bytes("[Holvane]\nTolerance=1\n")));
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    }
    const QStringList shown = QStringList(boxNames.size(), u"7"_s);
    setInputs(shown, false, true);
    // Taken after setInputs(), whose own changes may run the computation, so a difference later
    // can only come from opening.
    const quint64 runs = m_form->calculateRuns();

    // The read has to fail before the first control is assigned; otherwise some boxes would have
    // lost their 7.
    QVERIFY(!m_form->load_from(file));
    QCOMPARE(texts(), shown);
    QCOMPARE(check(u"DiaCheckbox"_s)->isChecked(), false);
    QCOMPARE(check(u"MMCCheckbox"_s)->isChecked(), true);
    QCOMPARE(m_form->calculateRuns(), runs);
    // Exactly one report, and it must name the file in the form the user knows, with native
    // separators.
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports[0].contains(QDir::toNativeSeparators(file)), qPrintable(m_reports[0]));
}

void TestDataFileWindow::saveKeepsOtherSectionsPermissionsAndLinks()
{
    const QString target = path(u"target.hvfile"_s);
    const QString link = path(u"link.hvfile"_s);
    // Uses CR LF, loose spacing and another letter case on purpose, to show which details a save
    // keeps and which it makes uniform.
    QVERIFY(writeFile(target, bytes("[Other]\r\n  a = 1 \r\n[HOLVANE]\r\ntolerance=5\r\n")));
    const auto permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(target, permissions));
    QVERIFY(QFile::link(target, link));
    setInputs({u"0.014"_s}, true, false);

    QVERIFY(m_form->save_to(link));
    // The save must go through the link to its target. Replacing the name itself would turn the
    // link into an ordinary file and leave the target with its old content.
    QVERIFY(QFileInfo(link).isSymLink());
    // The User bits tell what the current process may do and are reported on top of the owner's
    // bits, so they are masked out before the comparison.
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(target).permissions() & ~userBits, permissions);
    // The foreign section stays first, with its entry rewritten as a=1 and LF line ends. The
    // heading keeps its spelling [HOLVANE], while tolerance is replaced by the key in its own
    // spelling and not added a second time.
    QCOMPARE(readFile(target),
             bytes("\xEF\xBB\xBF[Other]\na=1\n\n[HOLVANE]\nTolerance=0.014\nMaxHoleDia=\n"
                   "MinHoleDia=\nMaxYDim=\nMinYDim=\nMaxXDim=\nMinXDim=\nActualHoleDia=\n"
                   "ActualYDim=\nActualXDim=\nDiaCheckBox=1\nMMCCheckbox=0\n\n"));
    QCOMPARE(m_reports, QStringList());
}

void TestDataFileWindow::saveFailureIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << u"missing folder"_s;
    QTest::newRow("a folder in the file's place") << u"folder"_s;
    QTest::newRow("a file in the folder's place") << u"file as folder"_s;
    QTest::newRow("read-only folder and file") << u"read-only"_s;
    QTest::newRow("existing file unreadable") << u"unreadable"_s;
}

void TestDataFileWindow::saveFailureIsReported()
{
    QFETCH(QString, kind);

    QString file;
    QByteArray before;
    if (kind == u"missing folder") {
        file = path(u"missing/out.hvfile"_s);
    } else if (kind == u"folder") {
        file = path(u"out.hvfile"_s);
        QVERIFY(QDir().mkdir(file));
    } else if (kind == u"file as folder") {
        // A plain file is used as if it were a folder, so the path below it cannot exist.
        QVERIFY(writeFile(path(u"plain"_s), "x"));
        file = path(u"plain/out.hvfile"_s);
    } else {
        if (runningAsRoot())
            QSKIP("permissions do not stop root");
        // The two remaining rows share a file inside a subfolder. File and content must exist
        // before the folder loses its write permission.
        file = path(u"sub/out.hvfile"_s);
        before = bytes("[Holvane]\nTolerance=1\n");
        QVERIFY(QDir().mkdir(path(u"sub"_s)));
        QVERIFY(writeFile(file, before));
        // In the read-only row the file cannot be written in place. In the other row it could be,
        // but its present content cannot be read, and the save has to fail without replacing it.
        QVERIFY(QFile::setPermissions(file, kind == u"read-only" ? QFileDevice::ReadOwner
                                                                 : QFileDevice::WriteOwner));
        QVERIFY(
            QFile::setPermissions(path(u"sub"_s), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    setInputs({u"0.014"_s}, true, false);

    QVERIFY(!m_form->save_to(file));
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports[0].contains(QDir::toNativeSeparators(file)), qPrintable(m_reports[0]));
    // Only the two permission rows have earlier content. Read permission is given back first,
    // since the test itself could not read the write-only file.
    if (!before.isEmpty()) {
        QFile::setPermissions(file, QFileDevice::ReadOwner);
        QCOMPARE(readFile(file), before);
    }
}

// A writable file in a folder where no temporary file can be made is still saved.
void TestDataFileWindow::saveWritesInPlaceWhereNoTemporaryFileFits()
{
    if (runningAsRoot())
        QSKIP("permissions do not stop root from creating files");
    const QString folder = path(u"locked"_s);
    const QString file = path(u"locked/out.hvfile"_s);
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeFile(file, bytes("[Other]\na=1\n")));
    // Without write permission the folder takes no new file, while the existing one stays
    // writable. This is what sets the case apart from the read-only row of
    // saveFailureIsReported().
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    setInputs({u"0.014"_s}, true, true);

    QVERIFY(m_form->save_to(file));
    // Writing in place must still keep the foreign section in front, so the old content has to be
    // read before the file is overwritten.
    QVERIFY(readFile(file).startsWith("\xEF\xBB\xBF[Other]\na=1\n\n[Holvane]\nTolerance=0.014\n"));
    QCOMPARE(m_reports, QStringList());
}

// The disk fills up while the new file is written: the save is reported as failed with the
// system's reason, and the old file stays as it was, byte for byte, with nothing left beside it.
void TestDataFileWindow::saveOnAFullDiskKeepsTheOldFile()
{
    // A small file system of its own lets the test fill a disk without touching the real one.
    // Where it cannot be mounted, the test is skipped with the reason.
    testsupport::TmpfsMount disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    const QString file = disk.filePath(u"part.hvfile"_s);
    const QByteArray before = bytes("[Other]\nkeep=1\n[Holvane]\nTolerance=1\n");
    QVERIFY(writeFile(file, before));
    // Filled after the old file has been written, so that file is complete and only the new save
    // runs out of room.
    QVERIFY(disk.fill());
    setInputs({u"0.014"_s, u"0.2525+.01-.005"_s}, true, true);

    QVERIFY(!m_form->save_to(file));
    QCOMPARE(readFile(file), before);
    // The exact list allows the filler and the old file and nothing else, so a temporary file left
    // behind would fail here.
    QCOMPARE(disk.entries(), (QStringList{u"filler"_s, u"part.hvfile"_s}));
    QCOMPARE(m_reports.size(), 1);
    // Takes the text from the system in the current locale, so the check holds in other languages
    // too.
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    QVERIFY2(m_reports[0].contains(QDir::toNativeSeparators(file)) && m_reports[0].contains(reason),
             qPrintable(m_reports[0]));
}

void TestDataFileWindow::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // part of the report

    // Makes six rows, each of the three kinds once for Open and once for Save. The third column is
    // a piece of text the message must contain.
    for (const bool save : {false, true}) {
        const char *command = save ? "Save" : "Open";
        QTest::addRow("%s: a named pipe", command) << save << u"fifo"_s << u"named pipe"_s;
        QTest::addRow("%s: /dev/zero", command) << save << u"/dev/zero"_s << u"device"_s;
        QTest::addRow("%s: a file of 16 MiB and a byte", command)
            << save << u"large"_s << u"16 MiB"_s;
    }
}

// Opening a named pipe would wait for a writer forever and /dev/zero never ends; a file of
// more than 16 MiB is no data file. Each is refused at once with a message, and neither the
// controls nor the thing itself change.
void TestDataFileWindow::refusesWhatIsNotARegularFile()
{
    QFETCH(bool, save);
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    // For /dev/zero the kind is itself the path; the two other kinds replace it with a path in the
    // temporary folder.
    QString file = kind;
    if (kind == u"fifo") {
        file = path(u"pipe.hvfile"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == u"large") {
        file = path(u"large.hvfile"_s);
        QFile large(file);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.write("[Holvane]\nTolerance=1\n") > 0);
        // 16 * 1024 * 1024 + 1 is 16777217 bytes, one more than the limit, so this tests the
        // boundary and not just some large size.
        QVERIFY(large.resize(16 * 1024 * 1024 + 1)); // sparse: takes no room on the disk
    }
    struct stat before = {};
    // stat() looks at the file without opening it, so it does not wait on the pipe as an open
    // would.
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
    const QStringList shown = QStringList(boxNames.size(), u"7"_s);
    setInputs(shown, false, true);
    const quint64 runs = m_form->calculateRuns();

    QVERIFY(save ? !m_form->save_to(file) : !m_form->load_from(file));
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports[0].contains(QDir::toNativeSeparators(file)) && m_reports[0].contains(reason),
             qPrintable(m_reports[0]));
    QCOMPARE(texts(), shown);
    QCOMPARE(check(u"DiaCheckbox"_s)->isChecked(), false);
    QCOMPARE(check(u"MMCCheckbox"_s)->isChecked(), true);
    QCOMPARE(m_form->calculateRuns(), runs);
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    // The same inode means that the thing was not replaced by a new file; equal size and
    // modification time mean that it was not written to.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

void TestDataFileWindow::startingFolder_data()
{
    QTest::addColumn<QString>("home"); // "-" for unset; "@name" for a path in the temp folder
    QTest::addColumn<bool>("usesHome");

    QTest::newRow("HOME names a folder") << u"@home"_s << true;
    QTest::newRow("HOME is a link to a folder") << u"@home-link"_s << true;
    QTest::newRow("HOME unset") << u"-"_s << false;
    // An empty value is set and not removed, which makes it a different case from the unset row
    // with the same result.
    QTest::newRow("HOME empty") << QString() << false;
    QTest::newRow("HOME names a file") << u"@file"_s << false;
    QTest::newRow("HOME names nothing") << u"@nothing"_s << false;
    QTest::newRow("HOME is a dangling link") << u"@dangling"_s << false;
}

void TestDataFileWindow::startingFolder()
{
    QFETCH(QString, home);
    QFETCH(bool, usesHome);

    QVERIFY(QDir().mkdir(path(u"home"_s)));
    QVERIFY(QFile::link(path(u"home"_s), path(u"home-link"_s)));
    QVERIFY(writeFile(path(u"file"_s), "x"));
    // A link can be made to a name that does not exist. Nothing in this test creates "nothing", so
    // the link stays dangling.
    QVERIFY(QFile::link(path(u"nothing"_s), path(u"dangling"_s)));
    if (home == u"-")
        qunsetenv("HOME");
    else
        qputenv("HOME", (home.startsWith(u'@') ? path(home.mid(1)) : home).toLocal8Bit());

    m_form->GetMyAppData();
    // HOME is expected exactly as given, so a link is not resolved to its target. The fallback is
    // the folder of the program, with a slash at the end that the HOME case does not have.
    const QString expected =
        usesHome ? qEnvironmentVariable("HOME") : QCoreApplication::applicationDirPath() + u'/';
    QCOMPARE(MyAppData, expected);
}

void TestDataFileWindow::saveDialog()
{
    // Set directly, without HOME, because this is the folder the dialog is expected to start in.
    MyAppData = m_dir->path();
    const QString existing = path(u"kept.hvfile"_s);
    QVERIFY(writeFile(existing, "[Holvane]\nTolerance=1\n"));
    setInputs({u"0.014"_s}, true, false);

    // First Save: the dialog as prepared, and a name typed without the suffix.
    QString directory, suffix, fileName;
    QStringList filters;
    bool confirmsOverwrite = false;
    // Arranged before save_file(), which returns only after the dialog has closed. The step notes
    // the state of the dialog first and types the name last.
    whenModal("QFileDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        directory = dialog->directory().absolutePath();
        suffix = dialog->defaultSuffix();
        filters = dialog->nameFilters();
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        // fileNameEdit is the name of the input field in Qt's own file dialog, so this needs that
        // dialog and not the platform's.
        fileName = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
        dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(u"typed"_s);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast.
        static_cast<QDialog *>(dialog)->accept();
    });
    m_form->save_file();
    QCOMPARE(directory, QDir(m_dir->path()).absolutePath());
    QCOMPARE(suffix, u"hvfile"_s);
    QCOMPARE(filters, (QStringList{u"HV Files (*.hvfile)"_s, u"All Files (*)"_s}));
    QVERIFY(confirmsOverwrite);
    QCOMPARE(fileName, QString());
    // Only "typed" was entered, so the file can exist under this name only if the default suffix
    // was added.
    QVERIFY(readFile(path(u"typed.hvfile"_s)).startsWith("\xEF\xBB\xBF[Holvane]\nTolerance=0.014"));

    // Second Save onto an existing file: the user is asked, says No, then cancels.
    bool asked = false;
    whenModal("QFileDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        fileName = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
        dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(u"kept.hvfile"_s);
        // Arranged before accept(), which shows the question and waits for its answer. Set up
        // afterwards, the step would never get its turn.
        whenModal("QMessageBox", [&](QWidget *question) {
            auto *box = qobject_cast<QMessageBox *>(question);
            asked = box != nullptr;
            if (box)
                box->button(QMessageBox::No)->click();
        });
        static_cast<QDialog *>(dialog)->accept(); // asks; No leaves the dialog open
        static_cast<QDialog *>(dialog)->reject();
    });
    m_form->save_file();
    QCOMPARE(fileName, QString()); // emptied before each Save
    QVERIFY(asked);
    // The old content proves that answering No kept the file from being overwritten.
    QCOMPARE(readFile(existing), bytes("[Holvane]\nTolerance=1\n"));
    QCOMPARE(m_reports, QStringList());
}

void TestDataFileWindow::openDialog()
{
    MyAppData = m_dir->path();
    // Both values differ from those of a new form, where MMCCheckbox is off, so the checks below
    // show that the file was really read.
    QVERIFY(writeFile(path(u"first.hvfile"_s), "[Holvane]\nTolerance=0.5\nMMCCheckbox=1\n"));

    QString directory, suffix;
    QStringList filters;
    whenModal("QFileDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        directory = dialog->directory().absolutePath();
        suffix = dialog->defaultSuffix();
        filters = dialog->nameFilters();
        dialog->selectFile(u"first.hvfile"_s);
        static_cast<QDialog *>(dialog)->accept();
    });
    m_form->load_file();
    QCOMPARE(directory, QDir(m_dir->path()).absolutePath());
    QCOMPARE(suffix, u"hvfile"_s);
    QCOMPARE(filters, (QStringList{u"HV Files (*.hvfile)"_s, u"All Files (*)"_s}));
    QCOMPARE(box(u"Tolerance"_s)->text(), u"0.5"_s);
    QCOMPARE(check(u"MMCCheckbox"_s)->isChecked(), true);

    // The next Open starts in the same folder with the previous name; cancelling changes
    // nothing.
    box(u"Tolerance"_s)->setText(u"0.7"_s);
    QString fileName;
    whenModal("QFileDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        directory = dialog->directory().absolutePath();
        fileName = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
        dialog->reject();
    });
    m_form->load_file();
    QCOMPARE(directory, QDir(m_dir->path()).absolutePath());
    QCOMPARE(fileName, u"first.hvfile"_s);
    // The box was changed to 0.7 after the first opening. Had the cancelled dialog loaded the file
    // again, 0.5 would be back.
    QCOMPARE(box(u"Tolerance"_s)->text(), u"0.7"_s);
    QCOMPARE(m_reports, QStringList());
}

void TestDataFileWindow::menuCommands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("dialog");

    QTest::newRow("Open") << u"MenuOpen"_s << QKeySequence(Qt::CTRL | Qt::Key_O)
                          << u"OpenDialog1"_s;
    QTest::newRow("Save") << u"MenuSave"_s << QKeySequence(Qt::CTRL | Qt::Key_S)
                          << u"SaveDialog1"_s;
}

// The menu item and its shortcut show the command's dialog; cancelling it touches nothing.
void TestDataFileWindow::menuCommands()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, dialog);

    MyAppData = m_dir->path();
    const auto *item = m_form->findChild<QAction *>(action);
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    QCOMPARE(item->shortcut(), shortcut);

    m_form->activateWindow();
    // A shortcut works only in the active window, so the key press has to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QString shown;
    whenModal("QFileDialog", [&](QWidget *modal) {
        shown = modal->objectName();
        static_cast<QDialog *>(modal)->reject();
    });
    QTest::keySequence(m_form.get(), shortcut);
    // Keeps checking for a while, as the dialog may appear only after the key press has been
    // handled. The object name tells the Open dialog from the Save dialog, which share a class.
    QTRY_COMPARE(shown, dialog);
    // The folder was new and empty when the test began, so any entry would have been made by the
    // cancelled command.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QCOMPARE(m_reports, QStringList());
}

QTEST_MAIN(TestDataFileWindow)
#include "tst_datafile_window.moc"
