// SPDX-License-Identifier: MIT
// holvane-batch's fit streamed (pattern::StreamingEvaluation): parts in any order, read again
// from the temporary file in as many gatherings as the memory allows, give each row what its
// part alone gives it; the id twice in one part is found whatever the order, with and without a
// fit; the temporary file has no name, lies in $TMPDIR and goes when the program is interrupted;
// the memory of a fit does not grow with the file.
#include "batch/BatchRun.h"
#include "batch/CommandLine.h"
#include "table/MemoryStreams.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace holvane::batch;

namespace {

const QString program = QStringLiteral(HOLVANE_BATCH_PROGRAM);

struct Result
{
    int status = -1;
    QByteArray out, summary, capability;
    QString error;
};

// The batch in memory on input, handed over readSize bytes at a time.
Result run(const QByteArray &input, QStringList arguments, std::size_t readSize = 1 << 16,
           std::uint64_t mostGathered = 0)
{
    arguments += {u"--summary=s"_qs, u"--capability=c"_qs};
    std::vector<std::string> args;
    for (const QString &a : arguments)
        args.push_back(a.toStdString());
    CommandLine line = parse_command_line(args);
    if (line.action != CommandLineAction::Run)
        qFatal("bad test options: %s", line.error.c_str());
    line.options.summary = line.options.capability = true;
    if (line.options.jobs == 0)
        line.options.jobs = 1;
    line.options.blockSize = readSize;
    if (mostGathered > 0)
        line.options.mostGathered = mostGathered;
    Result result;
    std::string out;
    const BatchStreams streams = holvane::table::memory_streams(
        std::string_view(input.constData(), std::size_t(input.size())), out, readSize);
    const BatchOutcome outcome = run_batch(line.options, streams);
    result.out = QByteArray::fromStdString(out);
    result.status = outcome.status;
    result.error = QString::fromStdString(outcome.error);
    result.summary = QByteArray::fromStdString(outcome.summary);
    result.capability = QByteArray::fromStdString(outcome.capability);
    return result;
}

const QByteArray header = "pattern,serial,id,datum,feature,modifier,tolerance,size_max,size_min,"
                          "size,x,y,mx,my,direction\n";

// A part's rows: with datums a hole B and a slot C at MMB, then its holes.
std::vector<QByteArray> partRows(std::mt19937 &random, int part, bool datums)
{
    std::uniform_real_distribution<double> off(-0.08, 0.08), size(6.18, 6.32);
    const QByteArray serial = "S" + QByteArray::number(part);
    const QByteArray pattern = part % 3 == 0 ? "lid" : "plate";
    std::vector<QByteArray> rows;
    const auto number = [](double v) {
        return QByteArray::number(v, 'f', 4);
    };
    if (datums) {
        rows.push_back(pattern + "," + serial + ",B,B,hole,MMB,,10.2,10.0," +
                       number(10.05 + off(random)) + ",0,0," + number(off(random) / 4) + "," +
                       number(off(random) / 4) + ",\n");
        rows.push_back(pattern + "," + serial + ",C,C,slot,MMB,,8.2,8.0," +
                       number(8.05 + off(random)) + ",50,0," + number(50 + off(random) / 4) + "," +
                       number(off(random) / 4) + ",0\n");
    }
    const int holes = std::uniform_int_distribution<int>(1, 9)(random);
    for (int h = 0; h < holes; ++h) {
        const int x = 20 * h - 40, y = h % 2 == 0 ? 15 : -15;
        rows.push_back(pattern + "," + serial + ",H" + QByteArray::number(h) +
                       ",,hole,MMC,0.2,6.3,6.2," + number(size(random)) + "," +
                       QByteArray::number(x) + "," + QByteArray::number(y) + "," +
                       number(x + off(random)) + "," + number(y + off(random)) + ",\n");
    }
    return rows;
}

struct Sheet
{
    QByteArray text;
    std::vector<int> partOf;            // each row's part
    std::map<int, QByteArray> partText; // each part's rows alone
    std::vector<int> firstAppearance;   // the parts in order of their first row
};

// parts parts in the given order: contiguous, shuffled, two halves interleaved, or contiguous
// but for a few parts that come back at the end.
Sheet makeSheet(std::mt19937 &random, int parts, const QString &order, bool datums)
{
    std::vector<std::pair<int, QByteArray>> rows;
    Sheet sheet;
    for (int p = 0; p < parts; ++p)
        for (const QByteArray &row : partRows(random, p, datums))
            rows.emplace_back(p, row);
    if (order == u"shuffled"_qs) {
        std::shuffle(rows.begin(), rows.end(), random);
    } else if (order == u"interleaved"_qs) {
        std::vector<std::pair<int, QByteArray>> a, b, mixed;
        for (auto &row : rows)
            (row.first < parts / 2 ? a : b).push_back(row);
        for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            if (i < a.size())
                mixed.push_back(a[i]);
            if (i < b.size())
                mixed.push_back(b[i]);
        }
        rows = mixed;
    } else if (order == u"some come back"_qs) {
        // The last row of every third part moves to the end.
        std::vector<std::pair<int, QByteArray>> kept, moved;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const bool lastOfPart = i + 1 == rows.size() || rows[i + 1].first != rows[i].first;
            (lastOfPart && rows[i].first % 3 == 1 ? moved : kept).push_back(rows[i]);
        }
        rows = kept;
        rows.insert(rows.end(), moved.begin(), moved.end());
    }
    sheet.text = header;
    std::set<int> seen;
    for (const auto &[part, row] : rows) {
        sheet.text += row;
        sheet.partOf.push_back(part);
        if (seen.insert(part).second)
            sheet.firstAppearance.push_back(part);
    }
    // Each part alone, its rows in the order they have in the sheet.
    for (const auto &[part, row] : rows)
        sheet.partText[part] += row;
    return sheet;
}

QList<QByteArray> lines(const QByteArray &text)
{
    QList<QByteArray> all = text.split('\n');
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

} // namespace

class TestBatchStream : public QObject
{
    Q_OBJECT

private slots:
    void partsInAnyOrder_data();
    void partsInAnyOrder();
    void repeatedIdInAnyOrder_data();
    void repeatedIdInAnyOrder();
    void temporaryFileGoes_data();
    void temporaryFileGoes();
    void memoryDoesNotGrow();
};

void TestBatchStream::partsInAnyOrder_data()
{
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("seed");
    int seed = 1;
    for (const QString &fit : {u"translate"_qs, u"rotate"_qs, u"datum"_qs})
        for (const QString &order :
             {u"contiguous"_qs, u"shuffled"_qs, u"interleaved"_qs, u"some come back"_qs})
            for (int i = 0; i < 2; ++i, ++seed)
                QTest::addRow("%s, %s, seed %d", qPrintable(fit), qPrintable(order), seed)
                    << fit << order << seed;
}

void TestBatchStream::partsInAnyOrder()
{
    // The model: each part run alone, its rows in their order in the sheet. Every row of the
    // sheet must come out as its part alone gives it, in the sheet's order, and each part's
    // summary line likewise, whatever the threads, the pieces and the rows gathered at a time.
    QFETCH(QString, fit);
    QFETCH(QString, order);
    QFETCH(int, seed);
    std::mt19937 random(static_cast<unsigned>(seed));
    const int parts = std::uniform_int_distribution<int>(1, 40)(random);
    const Sheet sheet = makeSheet(random, parts, order, fit == u"datum"_qs);
    const QStringList options{u"--fit"_qs, fit};

    std::map<int, QList<QByteArray>> alone, aloneSummary;
    for (const auto &[part, text] : sheet.partText) {
        const Result result = run(header + text, options);
        QVERIFY2(result.status != 2, qPrintable(result.error));
        alone[part] = lines(result.out).mid(1);
        aloneSummary[part] = lines(result.summary).mid(1);
        QCOMPARE(aloneSummary[part].size(), 1);
    }
    const Result reference = run(sheet.text, options);
    QVERIFY2(reference.status != 2, qPrintable(reference.error));
    const QList<QByteArray> out = lines(reference.out);
    QCOMPARE(out.size(), qsizetype(sheet.partOf.size()) + 1);
    std::map<int, int> next;
    for (std::size_t r = 0; r < sheet.partOf.size(); ++r) {
        const int part = sheet.partOf[r];
        QCOMPARE(out[qsizetype(r) + 1], alone[part][next[part]++]);
    }
    const QList<QByteArray> summary = lines(reference.summary);
    QCOMPARE(summary.size(), qsizetype(sheet.firstAppearance.size()) + 1);
    for (std::size_t i = 0; i < sheet.firstAppearance.size(); ++i)
        QCOMPARE(summary[qsizetype(i) + 1], aloneSummary[sheet.firstAppearance[i]].first());

    struct Way
    {
        int jobs;
        std::uint64_t gathered;
        std::size_t readSize;
    };
    for (const Way way : {Way{1, 1, 97}, Way{3, 7, 1 << 16}, Way{1, 100, 1 << 16}, Way{3, 1, 97}}) {
        const Result result =
            run(sheet.text, options + QStringList{u"--jobs"_qs, QString::number(way.jobs)},
                way.readSize, way.gathered);
        QCOMPARE(result.out, reference.out);
        QCOMPARE(result.summary, reference.summary);
        QCOMPARE(result.capability, reference.capability);
        QCOMPARE(result.status, reference.status);
    }
}

void TestBatchStream::repeatedIdInAnyOrder_data()
{
    QTest::addColumn<QString>("fit");
    QTest::addColumn<int>("seed");
    for (const QString &fit : {u"none"_qs, u"translate"_qs})
        for (int seed = 1; seed <= 12; ++seed)
            QTest::addRow("%s, seed %d", qPrintable(fit), seed) << fit << seed;
}

void TestBatchStream::repeatedIdInAnyOrder()
{
    // Random rows of a few parts and ids in any order, some ids with blanks around them: a
    // characteristic's message says that an id appears twice in one part exactly when one of
    // its parts has two rows with that id (the model counts them), with and without a fit, in
    // one gathering or many.
    QFETCH(QString, fit);
    QFETCH(int, seed);
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_int_distribution<int> serialOf(1, 5), idOf(1, 4), rowCount(3, 40);
    std::uniform_real_distribution<double> off(-0.05, 0.05);
    QByteArray text = "pattern,serial,id,tolerance,x,y,mx,my\n";
    std::map<std::pair<int, int>, int> count; // (serial, id) -> rows
    const int rows = rowCount(random);
    for (int r = 0; r < rows; ++r) {
        const int serial = serialOf(random), id = idOf(random);
        ++count[{serial, id}];
        const QByteArray idCell = (r % 5 == 0 ? " h" : "h") + QByteArray::number(id);
        text += "P,S" + QByteArray::number(serial) + "," + idCell + ",0.3,0,0," +
                QByteArray::number(off(random), 'f', 4) + "," +
                QByteArray::number(off(random), 'f', 4) + "\n";
    }
    std::set<QByteArray> repeated;
    for (const auto &[key, n] : count)
        if (n > 1)
            repeated.insert("h" + QByteArray::number(key.second));

    for (const std::uint64_t gathered : {std::uint64_t(0), std::uint64_t(1)}) {
        const Result result = run(text, {u"--fit"_qs, fit}, 1 << 16, gathered);
        QVERIFY2(result.status != 2, qPrintable(result.error));
        const QList<QByteArray> capability = lines(result.capability);
        QVERIFY(capability.size() > 1);
        for (const QByteArray &line : capability.mid(1)) {
            const QByteArray id = line.split(',').at(1);
            QCOMPARE(line.contains("the id appears twice in one part"), repeated.count(id) > 0);
        }
    }
}

void TestBatchStream::temporaryFileGoes_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestBatchStream::temporaryFileGoes()
{
    // With a fit the input waits in a file without a name in $TMPDIR; interrupted, the
    // program leaves nothing there.
    QFETCH(int, signal);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TMPDIR"_qs, folder.path());
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {u"--fit=rotate"_qs, u"--jobs=1"_qs, u"-"_qs});
    QVERIFY(process.waitForStarted());
    // Some MB of rows, more than the pieces read ahead; standard input stays open.
    QByteArray rows = "pattern,serial,id,tolerance,x,y,mx,my\n";
    for (int i = 0; i < 100000; ++i)
        rows += "plate,S" + QByteArray::number(i / 10) + ",H" + QByteArray::number(i % 10) +
                ",0.2,10,20,10.01,19.98\n";
    process.write(rows);
    while (process.bytesToWrite() > 0)
        QVERIFY(process.waitForBytesWritten(30000));
    const QString fds = u"/proc/"_qs + QString::number(process.processId()) + u"/fd"_qs;
    bool found = false;
    for (int tries = 0; tries < 300 && !found; ++tries) {
        // An open file's link is followed to the file, another's is broken: every entry.
        const auto every = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
        for (const QString &fd : QDir(fds).entryList(every)) {
            // "/tmp/x/#123 (deleted)": QFileInfo reads no such link.
            char target[4096];
            const QByteArray link = QFile::encodeName(fds + u'/' + fd);
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            found =
                found ||
                (length > 0 &&
                 QFile::decodeName(QByteArray(target, length)).startsWith(folder.path() + u'/'));
        }
        if (!found)
            QTest::qWait(100);
    }
    QVERIFY2(found, "no open file in $TMPDIR");
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestBatchStream::memoryDoesNotGrow()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP(
        "AddressSanitizer's shadow memory and quarantine make the peak no measure of the program");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    QSKIP(
        "AddressSanitizer's shadow memory and quarantine make the peak no measure of the program");
#endif
#endif
    // 300,000 rows of 3,000 parts, shuffled, with --fit rotate: the program's peak memory stays
    // below 100 MB (it kept every row until the input ended: about 250 MB).
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    std::mt19937 random(11);
    std::uniform_real_distribution<double> off(-0.05, 0.05);
    std::vector<QByteArray> rows;
    for (int s = 0; s < 3000; ++s)
        for (int h = 0; h < 100; ++h) {
            const int x = 20 * (h % 10), y = 20 * (h / 10);
            rows.push_back("plate,SN" + QByteArray::number(s) + ",H" + QByteArray::number(h) +
                           ",0.2," + QByteArray::number(x) + "," + QByteArray::number(y) + "," +
                           QByteArray::number(x + off(random), 'f', 4) + "," +
                           QByteArray::number(y + off(random), 'f', 4) + "\n");
        }
    std::shuffle(rows.begin(), rows.end(), random);
    QFile input(folder.filePath(u"rows.csv"_qs));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write("pattern,serial,id,tolerance,x,y,mx,my\n");
    for (const QByteArray &row : rows)
        input.write(row);
    input.close();
    rows = {};

    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {u"--fit=rotate"_qs, u"--summary"_qs, folder.filePath(u"s.csv"_qs),
                            input.fileName()});
    QVERIFY(process.waitForStarted());
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 2);
    // The largest child so far: the others of this test are small.
    rusage usage{};
    QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
    QVERIFY2(usage.ru_maxrss < 100 * 1024,
             qPrintable(u"peak RSS %1 kB"_qs.arg(qlonglong(usage.ru_maxrss))));
}

QTEST_GUILESS_MAIN(TestBatchStream)
#include "tst_batch_stream.moc"
