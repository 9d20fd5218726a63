// SPDX-License-Identifier: MIT
// The built holvane-batch program on small fixtures: its output and summary byte for byte, each
// exit status with its message on standard error, standard input, a summary that is replaced
// only when the run succeeds, the capability file (likewise), and a failed write of the output.
#include "support/TmpfsMount.h"

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The tables in the _data() functions keep their hand alignment (clang-format off).

namespace {

const QString program = QStringLiteral(HOLVANE_BATCH_PROGRAM);

QString fixture(const QString &name)
{
    return qEnvironmentVariable("HOLVANE_SOURCE_DIR") + u"/tests/fixtures/batch/"_qs + name;
}

QString qifFixture(const QString &name)
{
    return qEnvironmentVariable("HOLVANE_SOURCE_DIR") + u"/tests/fixtures/qif/"_qs + name;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(cannot read " + path.toUtf8() + ")";
    return file.readAll();
}

struct Run
{
    int status = -1;
    QByteArray out, err;
};

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// An input of one feature in each of count patterns: its summary has count rows.
QByteArray manyPatterns(int count)
{
    QByteArray input = "pattern,id,tolerance,x,y,mx,my\n";
    for (int i = 0; i < count; ++i)
        input += "P" + QByteArray::number(i) + ",H1,0.1,10,20,10.01,19.98\n";
    return input;
}

Run run(const QStringList &arguments, const QString &stdinFile = {}, const QString &stdoutFile = {})
{
    QProcess process;
    if (!stdinFile.isEmpty())
        process.setStandardInputFile(stdinFile);
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return {};
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestBatchCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fixtures_data();
    void fixtures();
    void statusAndMessage_data();
    void statusAndMessage();
    void summaryKeptOnFailure();
    void capabilityFile();
    void capabilityTarget_data();
    void capabilityTarget();
    void failedWrite();
    void closedPipe();
    void summaryOnAFullDisk_data();
    void summaryOnAFullDisk();
    void summaryIntoDeviceOrPipe_data();
    void summaryIntoDeviceOrPipe();
    void summarySameFileIsRefused_data();
    void summarySameFileIsRefused();
    void summaryOfManyParts();
    void summaryAndCapabilityOneFile_data();
    void summaryAndCapabilityOneFile();
    void helpAndVersion();
    void qifFiles_data();
    void qifFiles();
    void qifThroughAPipe();
    void qifDisagreement_data();
    void qifDisagreement();
    void qifRefused_data();
    void qifRefused();
    void cmmValues_data();
    void cmmValues();
    void qifLeadingComment();
    void qifMissingDatumFeature();

private:
    QTemporaryDir m_dir;
};

void TestBatchCli::initTestCase()
{
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    QVERIFY(QFileInfo::exists(fixture(u"bolt-circle.csv"_qs)));
    QVERIFY(m_dir.isValid());
}

void TestBatchCli::fixtures_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("viaStdin");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("status");

    // clang-format off
    QTest::newRow("bolt circle, rotate fit")
        << QStringList{u"--fit"_qs, u"rotate"_qs} << u"bolt-circle.csv"_qs << false
        << u"bolt-circle.rotate.csv"_qs << u"bolt-circle.rotate.summary.csv"_qs << 0;
    QTest::newRow("CMM export on standard input, decimal comma, translate fit")
        << QStringList{u"--decimal-comma"_qs, u"--fit=translate"_qs} << u"plate-export.csv"_qs << true
        << u"plate-export.translate.csv"_qs << u"plate-export.translate.summary.csv"_qs << 1;
    QTest::newRow("hole and slot, datum fit")
        << QStringList{u"--fit=datum"_qs} << u"datum-hole-and-slot.csv"_qs << false
        << u"datum-hole-and-slot.datum.csv"_qs << u"datum-hole-and-slot.datum.summary.csv"_qs << 0;
    // clang-format on
}

void TestBatchCli::fixtures()
{
    QFETCH(QStringList, options);
    QFETCH(QString, input);
    QFETCH(bool, viaStdin);
    QFETCH(QString, output);
    QFETCH(QString, summary);
    QFETCH(int, status);
    const QString summaryPath = m_dir.filePath(summary);
    QStringList arguments = options + QStringList{u"--summary"_qs, summaryPath};
    arguments << (viaStdin ? u"-"_qs : fixture(input));
    for (const QString &jobs : {u"1"_qs, u"2"_qs}) {
        QFile::remove(summaryPath);
        const Run result =
            run(arguments + QStringList{u"--jobs"_qs, jobs}, viaStdin ? fixture(input) : QString());
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.status, status);
        QCOMPARE(result.out, contents(fixture(output)));
        QCOMPARE(contents(summaryPath), contents(fixture(summary)));
    }
}

void TestBatchCli::statusAndMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QString bolt = fixture(u"bolt-circle.csv"_qs);
    // clang-format off
    QTest::newRow("fails without a fit")    << QStringList{bolt}                                 << 1 << "";
    QTest::newRow("passes with a fit")      << QStringList{u"--fit=translate"_qs, bolt}          << 0 << "";
    QTest::newRow("shift too small for it") << QStringList{u"--fit=translate"_qs, u"--max-shift=0.01"_qs, bolt} << 1 << "";
    QTest::newRow("unknown option")         << QStringList{u"--colour"_qs, bolt}                 << 2 << "holvane-batch: unknown option --colour\nholvane-batch: try holvane-batch --help\n";
    QTest::newRow("missing file")           << QStringList{m_dir.filePath(u"none.csv"_qs)}       << 2 << u"holvane-batch: cannot open "_qs + m_dir.filePath(u"none.csv"_qs) + u": No such file or directory\n"_qs;
    QTest::newRow("malformed CSV")          << QStringList{fixture(u"unclosed-quote.csv"_qs)}    << 2 << "holvane-batch: line 3: malformed CSV: a quoted field is not closed before the end of the input\n";
    QTest::newRow("negative uncertainty")   << QStringList{u"--uncertainty"_qs, u"-1"_qs, bolt}   << 2 << "holvane-batch: --uncertainty takes a number not below 0, not -1\nholvane-batch: try holvane-batch --help\n";
    QTest::newRow("uncertainty no number")  << QStringList{u"--uncertainty=abc"_qs, bolt}        << 2 << "holvane-batch: --uncertainty takes a number not below 0, not abc\nholvane-batch: try holvane-batch --help\n";
    QTest::newRow("guarded: undecided fails") << QStringList{u"--fit=translate"_qs, u"--decision-rule=guarded"_qs, u"--uncertainty=1000"_qs, bolt} << 1 << "";
    QTest::newRow("ppk target 0")           << QStringList{u"--ppk-target=0"_qs, bolt}             << 2 << "holvane-batch: --ppk-target takes a number above 0 and up to 12, not 0\nholvane-batch: try holvane-batch --help\n";
    QTest::newRow("by lower bound value")   << QStringList{u"--by-lower-bound=1"_qs, bolt}         << 2 << "holvane-batch: option --by-lower-bound takes no value\nholvane-batch: try holvane-batch --help\n";
    QTest::newRow("a folder is no input")   << QStringList{m_dir.path()}                         << 2 << "holvane-batch: cannot read the input: Is a directory\n";
    // clang-format on
}

void TestBatchCli::statusAndMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run result = run(arguments);
    QCOMPARE(result.status, status);
    QCOMPARE(QString::fromUtf8(result.err), message);
}

void TestBatchCli::summaryKeptOnFailure()
{
    // A run that cannot be processed leaves an existing summary as it was; the rows before the
    // bad line are on standard output all the same.
    const QString path = m_dir.filePath(u"kept.csv"_qs);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old summary\n");
    }
    const Run result = run({u"--summary"_qs, path, fixture(u"unclosed-quote.csv"_qs)});
    QCOMPARE(result.status, 2);
    QCOMPARE(result.out.count('\n'), 2); // the header and the one good row
    QCOMPARE(contents(path), QByteArray("old summary\n"));

    // A summary that cannot be written is a failure too.
    const Run unwritable = run({u"--summary"_qs, m_dir.filePath(u"no/such/folder.csv"_qs),
                                fixture(u"bolt-circle.csv"_qs)});
    QCOMPARE(unwritable.status, 2);
    QVERIFY(unwritable.err.startsWith("holvane-batch: cannot write the summary "));
}

void TestBatchCli::capabilityFile()
{
    // One hole over 30 parts: the capability file byte for byte, on one thread and on two.
    const QString path = m_dir.filePath(u"capability.csv"_qs);
    for (const QString &jobs : {u"1"_qs, u"2"_qs}) {
        QFile::remove(path);
        const Run result =
            run({u"--capability"_qs, path, u"--jobs"_qs, jobs, fixture(u"capability.csv"_qs)});
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.status, 1); // one part is outside its zone
        QCOMPARE(contents(path), contents(fixture(u"capability.capability.csv"_qs)));
    }

    // A run that cannot be processed leaves the old file as it was.
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old capability\n");
    }
    const Run failed = run({u"--capability"_qs, path, fixture(u"unclosed-quote.csv"_qs)});
    QCOMPARE(failed.status, 2);
    QCOMPARE(contents(path), QByteArray("old capability\n"));

    const Run unwritable = run({u"--capability"_qs, m_dir.filePath(u"no/such/folder.csv"_qs),
                                fixture(u"capability.csv"_qs)});
    QCOMPARE(unwritable.status, 2);
    QVERIFY(unwritable.err.startsWith("holvane-batch: cannot write the capability file "));
}

// The target and the lower bound decide the capable column; the exit status stays the rows'.
void TestBatchCli::capabilityTarget_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("capable");
    // The README's 30 parts: Ppk 0.75, its lower bound 0.61.
    QTest::newRow("default 1.33") << QStringList{} << QByteArray("not capable");
    QTest::newRow("target 0.7") << QStringList{u"--ppk-target"_qs, u"0.7"_qs}
                                << QByteArray("capable");
    QTest::newRow("0.7 by the bound")
        << QStringList{u"--ppk-target=0.7"_qs, u"--by-lower-bound"_qs} << QByteArray("not capable");
    QTest::newRow("0.6 by the bound")
        << QStringList{u"--by-lower-bound"_qs, u"--ppk-target=0.6"_qs} << QByteArray("capable");
}

void TestBatchCli::capabilityTarget()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, capable);
    const QString path = m_dir.filePath(u"target.csv"_qs);
    QFile::remove(path);
    const Run result =
        run(options + QStringList{u"--capability"_qs, path, fixture(u"capability.csv"_qs)});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 1);
    const QList<QByteArray> lines = contents(path).split('\n');
    QCOMPARE(lines.value(0).split(',').mid(15),
             (QList<QByteArray>{"ppk_lower", "capable", "model"}));
    const QList<QByteArray> fields = lines.value(1).split(',');
    QCOMPARE(fields.value(12), QByteArray("0.75"));
    QCOMPARE_LT(fields.value(15).toDouble(), 0.75);
    QCOMPARE(fields.value(16), capable);
    QCOMPARE(fields.value(17), QByteArray("normal"));
}

void TestBatchCli::failedWrite()
{
    if (!QFileInfo::exists(u"/dev/full"_qs))
        QSKIP("no /dev/full");
    const Run result = run({fixture(u"bolt-circle.csv"_qs)}, {}, u"/dev/full"_qs);
    QCOMPARE(result.status, 2);
    QCOMPARE(result.err, QByteArray("holvane-batch: cannot write the output\n"));
}

// A reader that goes away (| head -1) ends the program quietly on SIGPIPE, as the README says:
// status 141 in the shell, nothing on standard error.
void TestBatchCli::closedPipe()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(u"many.csv"_qs);
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x,y,mx,my,tolerance\n" + QByteArray("0,0,0.03,0.04,0.1\n").repeated(100000));
    file.close();
    QProcess shell;
    // As from a terminal: SIGPIPE not ignored, whatever this test's parent does with it.
    shell.setChildProcessModifier([] { std::signal(SIGPIPE, SIG_DFL); });
    shell.start(u"bash"_qs,
                {u"-c"_qs, u"\"$0\" \"$1\" | head -c 1 >/dev/null; echo \"${PIPESTATUS[0]}\""_qs,
                 program, input});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("141\n"));
    QCOMPARE(shell.readAllStandardError(), QByteArray());
}

void TestBatchCli::summaryOnAFullDisk_data()
{
    QTest::addColumn<int>("patterns");
    QTest::addColumn<int>("free"); // bytes left free on the disk

    QTest::newRow("a summary smaller than a write buffer, 8 KiB free") << 450 << 8192;
    QTest::newRow("a larger summary, 8 KiB free") << 1500 << 8192;
    QTest::newRow("a larger summary, nothing free") << 1500 << 0;
}

// The disk fills up while the summary is written: exit status 2 with the system's reason, and
// the old summary stays whole, with nothing left beside it.
void TestBatchCli::summaryOnAFullDisk()
{
    QFETCH(int, patterns);
    QFETCH(int, free);

    testsupport::TmpfsMount disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    const QString input = m_dir.filePath(u"many-patterns.csv"_qs);
    QVERIFY(writeFile(input, manyPatterns(patterns)));
    const QString summary = disk.filePath(u"summary.csv"_qs);
    const QByteArray old = "pattern,features\nold,1\n";
    QVERIFY(writeFile(summary, old));
    QVERIFY(disk.fill());
    if (free > 0) {
        QFile filler(disk.filePath(u"filler"_qs));
        QVERIFY(filler.resize(filler.size() - free));
    }
    const QStringList before = disk.entries();

    const Run result = run({u"--summary"_qs, summary, input});
    QCOMPARE(result.status, 2);
    QCOMPARE(QString::fromUtf8(result.err), u"holvane-batch: cannot write the summary "_qs +
                                                summary + u": No space left on device\n"_qs);
    QCOMPARE(contents(summary), old);
    QCOMPARE(disk.entries(), before);
}

void TestBatchCli::summaryIntoDeviceOrPipe_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a null device") << u"null"_qs;
    QTest::newRow("a named pipe") << u"fifo"_qs;
    QTest::newRow("/dev/stdout, a pipe") << u"/dev/stdout"_qs;
}

// A device or a named pipe is written into, as a shell's redirection would, and stays what it
// was; it is never replaced by a file.
void TestBatchCli::summaryIntoDeviceOrPipe()
{
    QFETCH(QString, kind);

    const QString bolt = fixture(u"bolt-circle.csv"_qs);
    const QByteArray rows = contents(fixture(u"bolt-circle.rotate.csv"_qs));
    const QByteArray summary = contents(fixture(u"bolt-circle.rotate.summary.csv"_qs));
    QString path = kind;
    int reader = -1;
    if (kind == u"null") {
        // As root, a null device of the test's own, never the system's /dev/null: a program
        // that replaced its summary file would replace that one.
        path = u"/dev/null"_qs;
        if (::geteuid() == 0) {
            path = m_dir.filePath(u"null"_qs);
            QFile::remove(path);
            if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("cannot make a device node");
            QFile node(path);
            if (!node.open(QIODevice::WriteOnly))
                QSKIP("devices cannot be opened in the temporary folder (nodev)");
        }
    } else if (kind == u"fifo") {
        path = m_dir.filePath(u"summary.fifo"_qs);
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Open for reading first, so that the program's open for writing does not wait.
        reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
    }
    const auto closeReader = qScopeGuard([&reader] {
        if (reader >= 0)
            ::close(reader);
    });
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

    const Run result = run({u"--fit=rotate"_qs, u"--summary"_qs, path, bolt});
    QCOMPARE(QString::fromUtf8(result.err), QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, kind == u"/dev/stdout" ? rows + summary : rows);
    if (kind == u"fifo") {
        QByteArray received(summary.size() + 100, '\0');
        const ssize_t got = ::read(reader, received.data(), size_t(received.size()));
        QVERIFY(got >= 0);
        received.resize(got);
        QCOMPARE(received, summary);
    }
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
}

void TestBatchCli::summarySameFileIsRefused_data()
{
    QTest::addColumn<QString>("summary");   // the --summary argument; @ for the input's path
    QTest::addColumn<bool>("viaStdin");     // the input on standard input
    QTest::addColumn<bool>("stdoutToFile"); // standard output into the file out.csv
    QTest::addColumn<QString>("what");      // the file it is

    // clang-format off
    QTest::newRow("the input file")           << u"@"_qs            << false << false << u"the input"_qs;
    QTest::newRow("the file on standard input") << u"@"_qs          << true  << false << u"the input"_qs;
    QTest::newRow("the file of standard output") << u"out.csv"_qs   << false << true  << u"standard output"_qs;
    QTest::newRow("/dev/stdout into a file")  << u"/dev/stdout"_qs  << false << true  << u"standard output"_qs;
    // clang-format on
}

// A summary that would replace the input or the file the rows go to is refused with exit
// status 2 before anything is read: both files stay as they were.
void TestBatchCli::summarySameFileIsRefused()
{
    QFETCH(QString, summary);
    QFETCH(bool, viaStdin);
    QFETCH(bool, stdoutToFile);
    QFETCH(QString, what);

    const QString input = m_dir.filePath(u"same-in.csv"_qs);
    const QByteArray measured = contents(fixture(u"bolt-circle.csv"_qs));
    QVERIFY(writeFile(input, measured));
    const QString out = m_dir.filePath(u"out.csv"_qs);
    QFile::remove(out);
    if (summary == u"@")
        summary = input;
    else if (summary == u"out.csv")
        summary = out;

    const Run result = run({u"--summary"_qs, summary, viaStdin ? u"-"_qs : input},
                           viaStdin ? input : QString(), stdoutToFile ? out : QString());
    QCOMPARE(result.status, 2);
    QCOMPARE(QString::fromUtf8(result.err), u"holvane-batch: cannot write the summary "_qs +
                                                summary + u": it is the same file as "_qs + what +
                                                u"\n"_qs);
    QCOMPARE(contents(input), measured);
    if (stdoutToFile)
        QCOMPARE(contents(out), QByteArray());
    else
        QCOMPARE(result.out, QByteArray());
}

// 70,000 parts of two holes, each part's rows far apart (every part's H1, then every part's
// H2): more parts than the tool folds at a time from its temporary file, so its summary is put
// together from several passes. Each line against one worked out here from the rows' numbers.
void TestBatchCli::summaryOfManyParts()
{
    constexpr int parts = 70000;
    // A part's holes are m/1000 off: position 2m/1000 against 0.1, used 2m %.
    const auto offset = [](int part, int hole) {
        return hole == 1 ? part % 50 : part % 70;
    };
    QByteArray input = "pattern,serial,id,tolerance,x,y,mx,my\n";
    for (int hole : {1, 2})
        for (int part = 0; part < parts; ++part)
            input += "plate,S" + QByteArray::number(part) + ",H" + QByteArray::number(hole) +
                     ",0.1,10,20," + QByteArray::number(10 + offset(part, hole) / 1000.0, 'f', 3) +
                     ",20\n";
    const QString in = m_dir.filePath(u"many-parts.csv"_qs);
    const QString summary = m_dir.filePath(u"many-parts.summary.csv"_qs);
    QVERIFY(writeFile(in, input));
    const Run result = run({u"--summary"_qs, summary, in}, {}, u"/dev/null"_qs);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.isEmpty(), result.err);

    const QList<QByteArray> lines = contents(summary).split('\n');
    QCOMPARE(lines.size(), parts + 2);
    QCOMPARE(lines.front(), QByteArray("pattern,serial,features,pass,fail,size,error,worst_id,"
                                       "worst_used,verdict,fit_x,fit_y,fit_rotation,"
                                       "fit_worst_used,fit_verdict"));
    QCOMPARE(lines.back(), QByteArray());
    for (int part = 0; part < parts; ++part) {
        const int m1 = offset(part, 1), m2 = offset(part, 2);
        const int fail = m2 > 50 ? 1 : 0; // m1 < 50
        const QByteArray expected =
            "plate,S" + QByteArray::number(part) + ",2," + QByteArray::number(2 - fail) + "," +
            QByteArray::number(fail) + ",0,0," + (m2 > m1 ? "H2," : "H1,") +
            QByteArray::number(2 * std::max(m1, m2)) + ".0," + (fail ? "FAIL" : "PASS") + ",,,,,";
        if (lines.at(part + 1) != expected)
            QFAIL(qPrintable(u"part %1: %2, expected %3"_qs.arg(part).arg(
                QString::fromUtf8(lines.at(part + 1)), QString::fromUtf8(expected))));
    }
    QCOMPARE(QDir(m_dir.path()).entryList({u"many-parts.summary.csv.*"_qs}), QStringList());
}

void TestBatchCli::summaryAndCapabilityOneFile_data()
{
    QTest::addColumn<QString>("how");  // how --capability names the summary's file
    QTest::addColumn<bool>("exists");  // the file is there before the run
    QTest::addColumn<bool>("refused"); // exit status 2, nothing read nor written

    // clang-format off
    QTest::newRow("the same name")                  << u"same"_qs     << true  << true;
    QTest::newRow("the same name, no file yet")     << u"same"_qs     << false << true;
    QTest::newRow("through the folder's ..")        << u"dotdot"_qs   << false << true;
    QTest::newRow("a symbolic link")                << u"symlink"_qs  << true  << true;
    QTest::newRow("a dangling symbolic link")       << u"symlink"_qs  << false << true;
    QTest::newRow("a hard link")                    << u"hardlink"_qs << true  << true;
    QTest::newRow("another file")                   << u"other"_qs    << true  << false;
    QTest::newRow("/dev/null for both")             << u"devnull"_qs  << true  << false;
    // clang-format on
}

// --summary F --capability F would leave F with the capability table and lose the summary:
// refused with exit status 2 before anything is read, however the two names reach one file.
void TestBatchCli::summaryAndCapabilityOneFile()
{
    QFETCH(QString, how);
    QFETCH(bool, exists);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_qs));
    QString summary = dir.filePath(u"summary.csv"_qs);
    QString capability = summary;
    const QByteArray old = "old\n";
    if (exists)
        QVERIFY(writeFile(summary, old));
    if (how == u"dotdot") {
        capability = dir.filePath(u"sub/../summary.csv"_qs);
    } else if (how == u"symlink") {
        capability = dir.filePath(u"link.csv"_qs);
        QVERIFY(QFile::link(summary, capability));
    } else if (how == u"hardlink") {
        capability = dir.filePath(u"hard.csv"_qs);
        QCOMPARE(::link(QFile::encodeName(summary).constData(),
                        QFile::encodeName(capability).constData()),
                 0);
    } else if (how == u"other") {
        capability = dir.filePath(u"capability.csv"_qs);
    } else if (how == u"devnull") {
        summary = capability = u"/dev/null"_qs;
    }

    // Standard input that is never read: a refusal comes first.
    const Run result = run(
        {u"--summary"_qs, summary, u"--capability"_qs, capability, fixture(u"capability.csv"_qs)});
    if (!refused) {
        QCOMPARE(result.status, 1);
        QVERIFY(result.err.isEmpty());
        if (how == u"other") {
            QVERIFY(contents(summary).startsWith("pattern,serial,features,"));
            QVERIFY(contents(capability).startsWith("pattern,id,n,out,"));
        }
        return;
    }
    QCOMPARE(result.status, 2);
    QCOMPARE(QString::fromUtf8(result.err),
             u"holvane-batch: cannot write the capability file "_qs + capability +
                 u": it is the same file as the summary "_qs + summary + u"\n"_qs);
    QCOMPARE(result.out, QByteArray());
    if (exists)
        QCOMPARE(contents(summary), old);
    else
        QVERIFY(!QFileInfo::exists(summary));
}

void TestBatchCli::helpAndVersion()
{
    const Run help = run({u"--help"_qs});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.startsWith("Usage: holvane-batch [OPTIONS] [FILE]\n"));
    const Run version = run({u"--version"_qs});
    QCOMPARE(version.status, 0);
    QVERIFY(version.out.startsWith("holvane-batch "));
}

// The output of a QIF file split into its comment lines and its records, each record's cells by
// header name (the sample files hold no quoted field).
struct QifOutput
{
    QList<QByteArray> comments;
    QList<QByteArray> header;
    QList<QList<QByteArray>> rows;

    explicit QifOutput(const QByteArray &out)
    {
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith('#'))
                comments << line;
            else if (header.isEmpty())
                header = line.split(',');
            else if (!line.isEmpty())
                rows << line.split(',');
        }
    }
    // One column's cells, blank-separated, "-" for an empty cell.
    QByteArray column(const char *name) const
    {
        const qsizetype index = header.indexOf(name);
        QList<QByteArray> cells;
        for (const QList<QByteArray> &row : rows)
            cells << (index < 0 || index >= row.size() || row[index].isEmpty() ? "-" : row[index]);
        return cells.join(' ');
    }
};

void TestBatchCli::qifFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("viaStdin");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("leftAside"); // the comment line's counts
    QTest::addColumn<QByteArray>("verdicts");
    QTest::addColumn<QByteArray>("agreement"); // the cmm_agree cells
    QTest::addColumn<int>("compareStatus");    // with --compare-cmm

    // The sample's hole 7 is under its size limit: the CMM passes its position, Holvane
    // gives SIZE, so the status differs. The slot of WIDGET is an ERROR row, not compared.
    // clang-format off
    QTest::newRow("sample") << u"QIF_Results_Sample.QIF"_qs << false << 1
        << QByteArray("PointProfile 4, LinearCoordinate 3, Diameter 3, DistanceBetween 1")
        << QByteArray("SIZE FAIL") << QByteArray("status yes") << 1;
    QTest::newRow("widget") << u"WIDGET_QIF_RESULTS.QIF"_qs << false << 1
        << QByteArray("Flatness 5, Perpendicularity 2, Diameter 7, DistanceBetween 4, PointProfile 14, Angularity 1, Width 1")
        << QByteArray("PASS PASS SIZE SIZE PASS PASS PASS ERROR") << QByteArray("yes yes yes yes yes yes yes -") << 1;
    QTest::newRow("sheet metal, standard input") << u"SheetMetal_QIF_Results_sample_1.QIF"_qs << true << 0
        << QByteArray("PointProfile 34")
        << QByteArray("PASS PASS PASS PASS") << QByteArray("yes yes yes yes") << 0;
    // clang-format on
}

// A QIF file goes where a CSV file goes: its rows with their results, its comment lines first,
// a row the file does not let Holvane evaluate an ERROR with the reason; the summary names
// what was left aside; --compare-cmm adds the agreement with the CMM.
void TestBatchCli::qifFiles()
{
    QFETCH(QString, file);
    QFETCH(bool, viaStdin);
    QFETCH(int, status);
    QFETCH(QByteArray, leftAside);
    QFETCH(QByteArray, verdicts);
    QFETCH(QByteArray, agreement);
    QFETCH(int, compareStatus);
    const QString path = qifFixture(file);
    const QString summaryPath = m_dir.filePath(u"qif-summary.csv"_qs);
    const QString input = viaStdin ? u"-"_qs : path;
    const QString stdinFile = viaStdin ? path : QString();

    const Run plain = run({u"--summary"_qs, summaryPath, input}, stdinFile);
    QCOMPARE(plain.err, QByteArray());
    QCOMPARE(plain.status, status);
    const QifOutput out(plain.out);
    const QByteArray source = viaStdin ? "standard input" : file.toUtf8();
    QCOMPARE(out.comments, (QList<QByteArray>{"# Units: mm", "# Source: " + source + ", QIF 3.0.0",
                                              "# Other characteristics, not rows: " + leftAside}));
    QCOMPARE(out.header.mid(0, 3), (QList<QByteArray>{"pattern", "serial", "id"}));
    QVERIFY(out.header.contains("cmm_position") && out.header.contains("qif_error"));
    QCOMPARE(out.column("verdict"), verdicts);
    // The file's reason is the ERROR row's message; evaluated rows have none.
    QCOMPARE(out.column("message"), out.column("qif_error"));
    QVERIFY(!out.header.contains("cmm_agree"));
    const QByteArray summary = contents(summaryPath);
    QVERIFY2(summary.startsWith(out.comments.join(u'\n') + "\npattern,serial,features,"), summary);

    const Run compared = run({u"--compare-cmm"_qs, input}, stdinFile);
    QCOMPARE(compared.err, QByteArray());
    QCOMPARE(compared.status, compareStatus);
    QCOMPARE(QifOutput(compared.out).column("cmm_agree"), agreement);
    QCOMPARE(QifOutput(compared.out).column("verdict"), verdicts);
}

// Standard input that is a pipe, which cannot be read twice, gives what a file gives.
void TestBatchCli::qifThroughAPipe()
{
    const QString path = qifFixture(u"WIDGET_QIF_RESULTS.QIF"_qs);
    const Run fromFile = run({u"-"_qs}, path);
    QProcess process;
    process.start(program, {u"-"_qs});
    QVERIFY(process.waitForStarted());
    process.write(contents(path));
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(fromFile.out.contains("# Source: standard input, QIF 3.0.0\n"));
    QCOMPARE(process.readAllStandardOutput(), fromFile.out);
}

void TestBatchCli::qifDisagreement_data()
{
    QTest::addColumn<QByteArray>("measurement"); // its QIF id
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("agreement");

    // clang-format off
    QTest::newRow("position")           << QByteArray("174") << QByteArray("<Value>1.076016018900693<") << QByteArray("<Value>1.076018<") << QByteArray("position yes yes yes");
    QTest::newRow("within 1e-6")        << QByteArray("174") << QByteArray("<Value>1.076016018900693<") << QByteArray("<Value>1.076016<")  << QByteArray("yes yes yes yes");
    QTest::newRow("status")             << QByteArray("182") << QByteArray(">PASS<")                    << QByteArray(">FAIL<")           << QByteArray("yes status yes yes");
    QTest::newRow("a status not compared") << QByteArray("182") << QByteArray(">PASS<")                 << QByteArray(">NOT_REPORTED<")   << QByteArray("yes yes yes yes");
    // clang-format on
}

// The sheet-metal sample, whose rows all agree, with one CMM value or status changed.
void TestBatchCli::qifDisagreement()
{
    QFETCH(QByteArray, measurement);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, agreement);
    QByteArray text = contents(qifFixture(u"SheetMetal_QIF_Results_sample_1.QIF"_qs));
    const qsizetype start =
        text.indexOf("<PositionCharacteristicMeasurement id=\"" + measurement + "\">");
    QVERIFY(start >= 0);
    const qsizetype at = text.indexOf(from, start);
    QVERIFY(at > start && at < text.indexOf("</PositionCharacteristicMeasurement>", start));
    text.replace(at, from.size(), to);
    const QString path = m_dir.filePath(u"doctored.qif"_qs);
    QVERIFY(writeFile(path, text));

    const Run result = run({u"--compare-cmm"_qs, path});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(QifOutput(result.out).column("cmm_agree"), agreement);
    QCOMPARE(result.status, agreement.contains("yes yes yes yes") ? 0 : 1);
}

void TestBatchCli::qifRefused_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("not well-formed")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<QIFDocument xmlns=\"http://qifstandards.org/xsd/qif3\">\n  <Header>\n</QIFDocument>\n")
        << QStringList() << "holvane-batch: in.qif: not well-formed XML at line 4, column 3: mismatched tag\n";
    QTest::newRow("QIF 2")
        << QByteArray("<?xml version=\"1.0\"?>\n<QIFDocument xmlns=\"http://qifstandards.org/xsd/qif2\">\n</QIFDocument>\n")
        << QStringList() << "holvane-batch: in.qif: line 2, column 1: a QIF 2 file (namespace http://qifstandards.org/xsd/qif2): only QIF 3 is read\n";
    // XML is known by its "<", whatever comes first: the XML reader says what is wrong.
    QTest::newRow("a comment, then the declaration")
        << QByteArray("<!-- exported by the CMM -->\n<?xml version=\"1.0\"?>\n<QIFDocument xmlns=\"http://qifstandards.org/xsd/qif3\"/>\n")
        << QStringList() << "holvane-batch: in.qif: not well-formed XML at line 2, column 1: XML or text declaration not at start of entity\n";
    QTest::newRow("a comment, then another root")
        << QByteArray("\n  <!-- x -->\n<html></html>\n")
        << QStringList() << "holvane-batch: in.qif: line 3, column 1: not a QIF document: its first element is <html>, not <QIFDocument>\n";
    QTest::newRow("--compare-cmm without CMM columns")
        << QByteArray("pattern,id,tolerance,x,y,mx,my\nP,1,0.1,0,0,0,0.01\n")
        << QStringList{u"--compare-cmm"_qs} << "holvane-batch: line 1: the header has no cmm_position or cmm_status column to compare with\n";
    // clang-format on
}

// Exit status 2 with the reason, and nothing written.
void TestBatchCli::qifRefused()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(u"in.qif"_qs);
    QVERIFY(writeFile(path, input));
    const Run result = run(options + QStringList{path});
    QCOMPARE(QString::fromUtf8(result.err), message);
    QCOMPARE(result.status, 2);
    QCOMPARE(result.out, QByteArray());
}

void TestBatchCli::cmmValues_data()
{
    QTest::addColumn<QByteArray>("value");     // the CMM's value; $P is Holvane's position
    QTest::addColumn<QByteArray>("agreement"); // the row's cmm_agree
    QTest::addColumn<QByteArray>("message");   // the row's message ("-" for none)

    // clang-format off
    QTest::newRow("plain")       << QByteArray("$P")      << QByteArray("yes")      << QByteArray("-");
    QTest::newRow("plus sign")   << QByteArray("+$P")     << QByteArray("yes")      << QByteArray("-");
    QTest::newRow("exponent")    << QByteArray("$Pe0")    << QByteArray("yes")      << QByteArray("-");
    QTest::newRow("blanks")      << QByteArray(" $P ")    << QByteArray("yes")      << QByteArray("-");
    QTest::newRow("empty")       << QByteArray("")        << QByteArray("yes")      << QByteArray("-");
    QTest::newRow("another")     << QByteArray("9.5")     << QByteArray("position") << QByteArray("-");
    QTest::newRow("nan")         << QByteArray("nan")     << QByteArray("no value") << QByteArray("the CMM's value 'nan' is not a number");
    QTest::newRow("NaN")         << QByteArray("NaN")     << QByteArray("no value") << QByteArray("the CMM's value 'NaN' is not a number");
    QTest::newRow("INF")         << QByteArray("INF")     << QByteArray("no value") << QByteArray("the CMM's value 'INF' is not a number");
    QTest::newRow("huge")        << QByteArray("1e999")   << QByteArray("no value") << QByteArray("the CMM's value '1e999' is beyond the range of numbers");
    QTest::newRow("hexadecimal") << QByteArray("0x1p0")   << QByteArray("no value") << QByteArray("the CMM's value '0x1p0' is not a number");
    QTest::newRow("letters")     << QByteArray("abc")     << QByteArray("no value") << QByteArray("the CMM's value 'abc' is not a number");
    QTest::newRow("expression")  << QByteArray("1/1")     << QByteArray("no value") << QByteArray("the CMM's value '1/1' is not a number");
    // clang-format on
}

// The CMM's value in every form, from a CSV file and from a QIF file: only a number is compared;
// anything else never reads "yes", the message says why, and the exit status stays as it was.
void TestBatchCli::cmmValues()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, agreement);
    QFETCH(QByteArray, message);
    const int status = agreement == "position" ? 1 : 0;

    // A CSV file: one hole at 0.02 of a 0.1 tolerance.
    const QString csv = m_dir.filePath(u"cmm-values.csv"_qs);
    QVERIFY(writeFile(csv, "pattern,id,tolerance,x,y,mx,my,cmm_position,cmm_status\n"
                           "P,1,0.1,0,0,0,0.01,\"" +
                               QByteArray(value).replace("$P", "0.02") + "\",PASS\n"));
    const Run fromCsv = run({u"--compare-cmm"_qs, csv});
    QCOMPARE(fromCsv.err, QByteArray());
    QCOMPARE(fromCsv.status, status);
    const QifOutput csvOut(fromCsv.out);
    QCOMPARE(csvOut.column("cmm_agree"), agreement);
    QCOMPARE(csvOut.column("message"), message);

    // The sheet-metal sample, whose rows all agree, with its first measurement's value changed.
    QByteArray text = contents(qifFixture(u"SheetMetal_QIF_Results_sample_1.QIF"_qs));
    const QByteArray from = "<Value>1.076016018900693</Value>";
    QVERIFY(text.count(from) == 1);
    text.replace(from,
                 "<Value>" + QByteArray(value).replace("$P", "1.076016018900693") + "</Value>");
    const QString qif = m_dir.filePath(u"cmm-values.qif"_qs);
    QVERIFY(writeFile(qif, text));
    const Run fromQif = run({u"--compare-cmm"_qs, qif});
    QCOMPARE(fromQif.err, QByteArray());
    QCOMPARE(fromQif.status, status);
    const QifOutput qifOut(fromQif.out);
    QCOMPARE(qifOut.column("cmm_agree"), agreement + " yes yes yes");
    QCOMPARE(qifOut.column("message"), message + " - - -");
}

// A QIF file that begins with a comment is read as QIF, with the rows it gives without it.
void TestBatchCli::qifLeadingComment()
{
    const QString sample = qifFixture(u"SheetMetal_QIF_Results_sample_1.QIF"_qs);
    QByteArray text = contents(sample);
    QVERIFY(text.startsWith("<?xml"));
    text = "\xEF\xBB\xBF\n<!-- exported by the CMM -->\n" + text.mid(text.indexOf('\n') + 1);
    const QString path = m_dir.filePath(u"SheetMetal_QIF_Results_sample_1.QIF"_qs);
    QVERIFY(writeFile(path, text));
    const Run commented = run({path});
    const Run plain = run({sample});
    QCOMPARE(commented.err, QByteArray());
    QCOMPARE(commented.status, 0);
    QCOMPARE(commented.out, plain.out);
}

// A frame that names a datum feature the file does not hold: the datum's row is an ERROR that
// names the datum and the missing id, and the datum fit is not made.
void TestBatchCli::qifMissingDatumFeature()
{
    QByteArray text = contents(qifFixture(u"QIF_Results_Sample.QIF"_qs));
    const QByteArray label = "<DatumLabel>B</DatumLabel>";
    QVERIFY(text.count(label) == 1);
    text.replace(label, label + "<FeatureNominalIds n=\"1\"><Id>999</Id></FeatureNominalIds>");
    const QString path = m_dir.filePath(u"missing-datum.qif"_qs);
    QVERIFY(writeFile(path, text));
    const Run result = run({u"--fit=datum"_qs, path});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 1);
    const QifOutput out(result.out);
    QCOMPARE(out.column("id"), QByteArray("7 9 datum B"));
    QCOMPARE(out.column("datum"), QByteArray("- - B"));
    QCOMPARE(out.column("verdict"), QByteArray("SIZE FAIL ERROR"));
    const QList<QByteArray> &datum = out.rows.last();
    QCOMPARE(datum[out.header.indexOf("message")],
             QByteArray("datum B names feature nominal 999 (FeatureNominalIds): the file has no "
                        "such feature"));
    // Pattern A|B|C is not fitted (A|D|E neither: it has no datum feature).
    QCOMPARE(out.column("fit_verdict"), QByteArray("ERROR ERROR ERROR"));
}

QTEST_GUILESS_MAIN(TestBatchCli)
#include "tst_batch_cli.moc"
