// SPDX-License-Identifier: MIT
// holvane-batch's work in memory: reading CSV (quotes, line ends, the byte-order mark,
// comments, delimiters, short and long rows), writing rows with their results, the exit status,
// input errors with their line, the summary, the fit per pattern, parts by serial and the
// capability file, and the same output whatever the threads and however the input arrives.
#include "batch/BatchRun.h"
#include "batch/CommandLine.h"
#include "capability/Capability.h"
#include "table/MemoryStreams.h"
#include "text/FixedFormat.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace holvane::batch;

// The tables in the _data() functions keep their hand alignment (clang-format off).

namespace {

struct Result
{
    int status = -1;
    QByteArray out;
    QByteArray error;
    QByteArray summary;
    QByteArray capability;
    QByteArray advice;
};

// Runs the batch on input with the given command-line options, handing the input over in
// blocks of readSize bytes.
Result run(const QByteArray &input, const QStringList &arguments = {}, std::size_t readSize = 4096,
           bool quickLines = true, std::size_t maxRecord = 0)
{
    std::vector<std::string> args;
    for (const QString &a : arguments)
        args.push_back(a.toStdString());
    CommandLine line = parse_command_line(args);
    if (line.action != CommandLineAction::Run)
        qFatal("bad test options: %s", line.error.c_str());
    if (line.options.jobs == 0)
        line.options.jobs = 1;
    line.options.blockSize = std::max<std::size_t>(readSize, 1);
    line.options.quickLines = quickLines;
    if (maxRecord > 0)
        line.options.maxRecord = maxRecord;
    if (!line.options.summaryPath.empty())
        line.options.summary = true;
    if (!line.options.capabilityPath.empty())
        line.options.capability = true;

    Result result;
    std::string out;
    const BatchStreams streams = memory_streams(
        std::string_view(input.constData(), std::size_t(input.size())), out, readSize);
    const BatchOutcome outcome = run_batch(line.options, streams);
    result.out = QByteArray::fromStdString(out);
    result.status = outcome.status;
    result.error = QByteArray::fromStdString(outcome.error);
    result.summary = QByteArray::fromStdString(outcome.summary);
    result.capability = QByteArray::fromStdString(outcome.capability);
    result.advice = QByteArray::fromStdString(outcome.advice);
    return result;
}

const QByteArray results = "dx,dy,position,bonus,allowed,used,verdict,message";
// x 0, y 0, measured (0.03, 0.04), tolerance 0.1: a position of exactly the tolerance.
const QByteArray passing = "0.0300,0.0400,0.1000,0.0000,0.1000,100.0,PASS,";

// A larger input that has a bit of everything: quoted cells with delimiters, quotes and line
// breaks, CR LF, blank lines, three patterns in turn, some failing and some errors.
QByteArray mixedInput(int rows)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> off(-0.06, 0.06);
    QByteArray text =
        "\xEF\xBB\xBF# mixed\r\npattern,id,note,x,y,mx,my,tolerance,size_max,size_min,"
        "size,modifier\r\n";
    for (int i = 0; i < rows; ++i) {
        const double x = 10.0 * (i % 7), y = 5.0 * (i % 5);
        QByteArray note = i % 5 == 0 ? "\"a, \"\"quoted\"\"\r\nnote\"" : "plain";
        text += "P" + QByteArray::number(i % 3) + ",h" + QByteArray::number(i) + "," + note + "," +
                QByteArray::number(x) + "," + QByteArray::number(y) + "," +
                QByteArray::number(x + off(random), 'f', 4) + "," +
                QByteArray::number(y + off(random), 'f', 4) + "," +
                (i % 11 == 0 ? QByteArray("?") : QByteArray("0.1")) + ",10.3,10.2,10.25,MMC" +
                (i % 4 == 0 ? "\r\n\r\n" : "\n");
    }
    return text;
}

} // namespace

class TestBatch : public QObject
{
    Q_OBJECT

private slots:
    void repeatedIdInterleavedParts_data();
    void repeatedIdInterleavedParts();
    void reading_data();
    void reading();
    void inputErrors_data();
    void inputErrors();
    void exitStatus_data();
    void exitStatus();
    void numbers_data();
    void numbers();
    void ownOutputReadsBack_data();
    void ownOutputReadsBack();
    void sameOutputHoweverRun_data();
    void sameOutputHoweverRun();
    void summary();
    void fitPerPattern();
    void serials();
    void tinyZone();
    void keysWithBlanks_data();
    void keysWithBlanks();
    void capabilityFile_data();
    void capabilityFile();
    void capabilityMessages_data();
    void capabilityMessages();
    void capabilityMatchesTheLibrary();
    void capabilityPerPartBonus();
    void endlessInput_data();
    void endlessInput();
    void endlessInputStopsAtTheDefault();
    void commandLine_data();
    void commandLine();
    void datumFit();
    void datumSchemeFaults();
    void datumRowsInOtherFits();
    void decisionRule();
    void messagesThatHelp_data();
    void messagesThatHelp();
    void commandLineCommentNamesThisRun_data();
    void commandLineCommentNamesThisRun();
};

void TestBatch::reading_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("output");

    const QByteArray header = "x,y,mx,my,tolerance";
    const QByteArray row = "0,0,0.03,0.04,0.1";
    // clang-format off
    QTest::newRow("plain")
        << header + "\n" + row + "\n" << QStringList{}
        << header + "," + results + "\n" + row + "," + passing + "\n";
    QTest::newRow("no line end after the last row")
        << header + "\n" + row << QStringList{}
        << header + "," + results + "\n" + row + "," + passing + "\n";
    QTest::newRow("several rows, no line end after the last")
        << header + "\n" + row + "\n" + row + "\n0,0,0.3,0.4,1" << QStringList{}
        << header + "," + results + "\n" + row + "," + passing + "\n" + row + "," + passing +
           "\n0,0,0.3,0.4,1,0.3000,0.4000,1.0000,0.0000,1.0000,100.0,PASS,\n";
    QTest::newRow("CR LF in, LF out; blank lines skipped")
        << header + "\r\n\r\n" + row + "\r\n\r\n" + row + "\r\n" << QStringList{}
        << header + "," + results + "\n" + row + "," + passing + "\n" + row + "," + passing + "\n";
    QTest::newRow("byte-order mark, comments copied first without their line ends")
        << "\xEF\xBB\xBF# part 12\r\r\n\n# second comment\n" + header + "\n" + row + "\n" << QStringList{}
        << "# part 12\n# second comment\n" + header + "," + results + "\n" + row + "," + passing + "\n";
    QTest::newRow("CR-only line ends, comments first")
        << "# part 12\r\r# second\r" + header + "\r" + row + "\r\r" + row << QStringList{}
        << "# part 12\n# second\n" + header + "," + results + "\n" + row + "," + passing + "\n" + row + "," + passing + "\n";
    QTest::newRow("a # after the header is a row")
        << header + "\n#0,0,0.03,0.04,0.1\n" << QStringList{}
        << header + "," + results + "\n#0,0,0.03,0.04,0.1,,,,,,,ERROR,x: syntax error\n";
    QTest::newRow("quoted cells: delimiter, doubled quote, line break")
        << QByteArray("id,x,y,mx,my,tolerance\n\"a,b\",0,0,0.03,0.04,0.1\n\"say \"\"hi\"\"\",0,0,0.03,0.04,0.1\n\"two\r\nlines\",0,0,0.03,0.04,0.1\n") << QStringList{}
        << "id,x,y,mx,my,tolerance," + results + "\n\"a,b\",0,0,0.03,0.04,0.1," + passing + "\n\"say \"\"hi\"\"\",0,0,0.03,0.04,0.1," + passing + "\n\"two\r\nlines\",0,0,0.03,0.04,0.1," + passing + "\n";
    QTest::newRow("quotes only where needed")
        << header + "\n\"0\",\"0\",0.03,0.04,\"0.1\"\n" << QStringList{}
        << header + "," + results + "\n" + row + "," + passing + "\n";
    QTest::newRow("blanks in cells are kept")
        << QByteArray("id,x,y,mx,my,tolerance\n  a  , 0,0,0.03,0.04 ,0.1\n") << QStringList{}
        << "id,x,y,mx,my,tolerance," + results + "\n  a  , 0,0,0.03,0.04 ,0.1," + passing + "\n";
    QTest::newRow("semicolons found")
        << QByteArray("x;y;mx;my;tolerance;note\n0;0;0.03;0.04;0.1;a,b\n") << QStringList{}
        << QByteArray("x;y;mx;my;tolerance;note;dx;dy;position;bonus;allowed;used;verdict;message\n0;0;0.03;0.04;0.1;a,b;0.0300;0.0400;0.1000;0.0000;0.1000;100.0;PASS;\n");
    QTest::newRow("tabs found")
        << QByteArray("x\ty\tmx\tmy\ttolerance\n0\t0\t0.03\t0.04\t0.1\n") << QStringList{}
        << QByteArray("x\ty\tmx\tmy\ttolerance\tdx\tdy\tposition\tbonus\tallowed\tused\tverdict\tmessage\n0\t0\t0.03\t0.04\t0.1\t0.0300\t0.0400\t0.1000\t0.0000\t0.1000\t100.0\tPASS\t\n");
    QTest::newRow("comma wins a tie")
        << QByteArray("x,y,mx,my,tolerance,n;o;p;q;r;s\n0,0,0.03,0.04,0.1,1;2;3;4;5;6\n") << QStringList{}
        << "x,y,mx,my,tolerance,n;o;p;q;r;s," + results + "\n0,0,0.03,0.04,0.1,1;2;3;4;5;6," + passing + "\n";
    QTest::newRow("quoted delimiters do not count")
        << QByteArray("x;y;mx;my;tolerance;\"a,b,c,d,e,f\"\n0;0;0.03;0.04;0.1;\n") << QStringList{}
        << QByteArray("x;y;mx;my;tolerance;a,b,c,d,e,f;dx;dy;position;bonus;allowed;used;verdict;message\n0;0;0.03;0.04;0.1;;0.0300;0.0400;0.1000;0.0000;0.1000;100.0;PASS;\n");
    // A tie read as commas would lose the columns: the option says what the file uses.
    QTest::newRow("delimiter option")
        << QByteArray("x;y;mx;my;tolerance;note a,b,c,d,e\n0;0;0.03;0.04;0.1;1,2,3,4,5\n") << QStringList{u"--delimiter"_qs, u";"_qs}
        << QByteArray("x;y;mx;my;tolerance;note a,b,c,d,e;dx;dy;position;bonus;allowed;used;verdict;message\n"
           "0;0;0.03;0.04;0.1;1,2,3,4,5;0.0300;0.0400;0.1000;0.0000;0.1000;100.0;PASS;\n");
    QTest::newRow("short row padded")
        << QByteArray("x,y,mx,my,tolerance,note,id\n0,0,0.03,0.04,0.1\n") << QStringList{}
        << "x,y,mx,my,tolerance,note,id," + results + "\n0,0,0.03,0.04,0.1,,," + passing + "\n";
    QTest::newRow("columns by name, any order and case; others copied in place")
        << QByteArray("Tolerance,remark,MY,mx,Y,X\n0.1,keep,0.04,0.03,0,0\n") << QStringList{}
        << "Tolerance,remark,MY,mx,Y,X," + results + "\n0.1,keep,0.04,0.03,0,0," + passing + "\n";
    QTest::newRow("result columns replaced at the end")
        << QByteArray("verdict,x,y,mx,my,Used,tolerance\nold,0,0,0.03,0.04,99,0.1\n") << QStringList{}
        << "x,y,mx,my,tolerance," + results + "\n" + row + "," + passing + "\n";
    QTest::newRow("message quoted when it holds the delimiter")
        << header + ",modifier\n" + row + ",X\n" << QStringList{}
        << header + ",modifier," + results + "\n" + row + ",X,,,,,,,ERROR,\"modifier: not RFS, MMC or LMC\"\n";
    QTest::newRow("header only")
        << header + "\n" << QStringList{}
        << header + "," + results + "\n";
    // clang-format on
}

void TestBatch::reading()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, output);
    const Result result = run(input, options);
    QCOMPARE(result.error, QByteArray());
    QCOMPARE(result.out, output);
    // The same when the input arrives one byte at a time.
    QCOMPARE(run(input, options, 1).out, output);
}

void TestBatch::inputErrors_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("rowsWritten");

    const QByteArray header = "x,y,mx,my,tolerance\n";
    const QByteArray row = "0,0,0.03,0.04,0.1\n";
    // clang-format off
    QTest::newRow("longer row")         << header + row + "\n" + row + "0,0,0,0,0.1,7\n" + row
                                        << QByteArray("line 5: 6 fields, but the header has 5") << 2;
    QTest::newRow("quote inside a cell") << header + "\"a\r\nb\",0,0,0,0.1\n" + row + "0,0,0\"1\",0,0.1\n"
                                        << QByteArray("line 5: malformed CSV: a quote inside an unquoted field, or text after a closing quote") << 2;
    QTest::newRow("text after a quote")  << header + "\"0\"0,0,0,0,0.1\n"
                                        << QByteArray("line 2: malformed CSV: a quote inside an unquoted field, or text after a closing quote") << 0;
    QTest::newRow("quote left open")     << header + row + "0,0,\"0\n0,0,0,0.1\n"
                                        << QByteArray("line 3: malformed CSV: a quoted field is not closed before the end of the input") << 1;
    QTest::newRow("missing column")      << QByteArray("# c\nx,y,mx,tolerance\n") + row
                                        << QByteArray("line 2: the header has no my column. A table needs the columns tolerance, x, y, mx and my (named so, in any letter case) and may have pattern, id, feature, modifier, size_max, size_min, size, fit_tolerance, max_shift, datum, boundary, direction, engaged_length, mdirection, uncertainty, z, mz, i, j, k, mi, mj, mk, length, projection and serial. The header has 4 columns: x, y, mx and tolerance. (The Pattern window's Import reads columns named otherwise.)") << 0;
    QTest::newRow("column named twice")  << QByteArray("x,y,mx,my,tolerance, X\n") + row
                                        << QByteArray("line 1: the column x is named twice") << 0;
    QTest::newRow("nothing but comments") << QByteArray("# only\n\n")
                                        << QByteArray("no header line") << 0;
    QTest::newRow("empty input")         << QByteArray()
                                        << QByteArray("no header line") << 0;
    // clang-format on
}

void TestBatch::inputErrors()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, error);
    QFETCH(int, rowsWritten);
    for (const std::size_t readSize : {std::size_t(1), std::size_t(5), std::size_t(4096)}) {
        const Result result = run(input, {}, readSize);
        QCOMPARE(result.status, CannotProcess);
        QCOMPARE(result.error, error);
        // The rows before the bad line are out, with their results; nothing after it.
        const qsizetype lines = result.out.count('\n') - (result.out.isEmpty() ? 0 : 1);
        QCOMPARE(lines, rowsWritten + result.out.count("\r\n"));
    }
    // With a fit nothing is written before the input has ended.
    const Result fitted = run(input, {u"--fit"_qs, u"rotate"_qs});
    QCOMPARE(fitted.status, CannotProcess);
    QCOMPARE(fitted.error, error);
}

void TestBatch::exitStatus_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");

    // Header: pattern,x,y,mx,my,tolerance,fit_tolerance,size_max,size_min,size
    // clang-format off
    QTest::newRow("all pass")            << QByteArray("A,0,0,0.03,0.04,0.1,,,,\n")              << QStringList{} << AllPassed;
    QTest::newRow("no rows")             << QByteArray()                                         << QStringList{} << AllPassed;
    QTest::newRow("one fails")           << QByteArray("A,0,0,0.03,0.04,0.1,,,,\nA,0,0,0.1,0,0.1,,,,\n") << QStringList{} << NotAllPassed;
    QTest::newRow("last fails, no line end") << QByteArray("A,0,0,0.03,0.04,0.1,,,,\nA,0,0,0.03,0.04,0.1,,,,\nA,0,0,0.1,0,0.1,,,,") << QStringList{} << NotAllPassed;
    QTest::newRow("size out")            << QByteArray("A,0,0,0,0,0.1,,2,1,3\n")                 << QStringList{} << NotAllPassed;
    QTest::newRow("error row")           << QByteArray("A,0,0,0,?,0.1,,,,\n")                    << QStringList{} << NotAllPassed;
    QTest::newRow("measurement without a digit") << QByteArray("A,0,0,.,0,0.1,,,,\n")             << QStringList{} << NotAllPassed;
    // Two holes both 0.08 off the same way: each fails alone, the fit centres them.
    QTest::newRow("fit rescues")         << QByteArray("A,0,0,0.08,0,0.1,,,,\nA,10,0,10.08,0,0.1,,,,\n") << QStringList{u"--fit"_qs, u"translate"_qs} << AllPassed;
    QTest::newRow("fit cannot move far enough") << QByteArray("A,0,0,0.08,0,0.1,,,,\nA,10,0,10.08,0,0.1,,,,\n") << QStringList{u"--fit=translate"_qs, u"--max-shift=0.01"_qs} << NotAllPassed;
    // Composite: the upper segment (0.1) fails before the fit, so the row fails however
    // well the lower segment fits.
    QTest::newRow("composite needs both") << QByteArray("A,0,0,0.08,0,0.1,0.05,,,\nA,10,0,10.08,0,0.1,0.05,,,\n") << QStringList{u"--fit"_qs, u"rotate"_qs} << NotAllPassed;
    QTest::newRow("composite passes both") << QByteArray("A,0,0,0.04,0,0.1,0.05,,,\nA,10,0,10.04,0,0.1,0.05,,,\n") << QStringList{u"--fit"_qs, u"rotate"_qs} << AllPassed;
    QTest::newRow("size stays after a fit") << QByteArray("A,0,0,0,0,0.1,,2,1,3\n")              << QStringList{u"--fit"_qs, u"rotate"_qs} << NotAllPassed;
    // clang-format on
}

void TestBatch::exitStatus()
{
    QFETCH(QByteArray, rows);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    const Result result =
        run("pattern,x,y,mx,my,tolerance,fit_tolerance,size_max,size_min,size\n" + rows, options);
    QCOMPARE(result.error, QByteArray());
    QCOMPARE(result.status, status);
}

void TestBatch::numbers_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("results");

    // Header: x,y,mx,my,tolerance
    // clang-format off
    QTest::newRow("four decimals, never -0")  << QByteArray("0,0,0.000049,-0.00004,0.1")  << QStringList{}
        << QByteArray("0.0000,0.0000,0.0001,0.0000,0.1000,0.1,PASS,");
    QTest::newRow("rounded to nearest")       << QByteArray("0,0,-0.00006,0.00015,1")     << QStringList{}
        << QByteArray("-0.0001,0.0001,0.0003,0.0000,1.0000,0.0,PASS,");
    QTest::newRow("no decimals")              << QByteArray("0,0,1.5,0,10")               << QStringList{u"--decimals"_qs, u"0"_qs}
        << QByteArray("2,0,3,0,10,30.0,PASS,");
    QTest::newRow("twelve decimals")          << QByteArray("0,0,0.1,0,1")                << QStringList{u"--decimals=12"_qs}
        << QByteArray("0.100000000000,0.000000000000,0.200000000000,0.000000000000,1.000000000000,20.0,PASS,");
    QTest::newRow("decimal comma, comma delimiter: numbers quoted") << QByteArray("0,0,\"0,03\",\"0,04\",\"0,1\"") << QStringList{u"--decimal-comma"_qs}
        << QByteArray("\"0,0300\",\"0,0400\",\"0,1000\",\"0,0000\",\"0,1000\",\"100,0\",PASS,");
    QTest::newRow("used empty without a zone") << QByteArray("0,0,0,0,0")                << QStringList{}
        << QByteArray("0.0000,0.0000,0.0000,0.0000,0.0000,,PASS,");
    QTest::newRow("a fail may show 100.0")    << QByteArray("0,0,0.05,0,0.09999999")      << QStringList{}
        << QByteArray("0.0500,0.0000,0.1000,0.0000,0.1000,100.0,FAIL,");
    // clang-format on
}

void TestBatch::numbers()
{
    QFETCH(QByteArray, row);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, results);
    const Result result = run("x,y,mx,my,tolerance\n" + row + "\n", options);
    const QList<QByteArray> lines = result.out.split('\n');
    QCOMPARE(lines.size(), 3); // the header, the row and the end of the last line
    QCOMPARE(lines.at(1), row + "," + results);
}

void TestBatch::ownOutputReadsBack_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("no fit") << QStringList{};
    QTest::newRow("rotate fit") << QStringList{u"--fit"_qs, u"rotate"_qs};
    QTest::newRow("semicolons, decimal comma")
        << QStringList{u"--delimiter=;"_qs, u"--decimal-comma"_qs};
}

void TestBatch::ownOutputReadsBack()
{
    // The tool's own output fed back in gives the same output: result columns are replaced,
    // copied cells keep their text, comments stay first.
    QFETCH(QStringList, options);
    QByteArray input = mixedInput(60);
    if (options.contains(u"--decimal-comma"_qs))
        input.replace(',', ';').replace('.', ',');
    const Result first = run(input, options);
    QCOMPARE(first.error, QByteArray());
    const Result second = run(first.out, options);
    QCOMPARE(second.out, first.out);
    QCOMPARE(second.status, first.status);
}

void TestBatch::sameOutputHoweverRun_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("no fit, summary") << QStringList{u"--summary=s"_qs};
    QTest::newRow("rotate fit, summary") << QStringList{u"--fit=rotate"_qs, u"--summary=s"_qs};
}

void TestBatch::sameOutputHoweverRun()
{
    // Rows, results and summary do not depend on the number of threads, on where the input is
    // cut into pieces (pieces of 1 byte to whole blocks, cut inside quoted line breaks), nor on
    // whether lines without quotes are split by the quick path or read by libcsv.
    QFETCH(QStringList, options);
    const QByteArray input = mixedInput(400);
    const Result reference = run(input, options + QStringList{u"--jobs=1"_qs}, 1 << 20);
    QCOMPARE(reference.error, QByteArray());
    QVERIFY(reference.out.count('\n') > 400);
    const Result libcsvOnly = run(input, options, 1 << 20, false);
    QCOMPARE(libcsvOnly.out, reference.out);
    QCOMPARE(libcsvOnly.summary, reference.summary);
    for (const int jobs : {1, 2, 4}) {
        for (const std::size_t readSize :
             {std::size_t(1), std::size_t(7), std::size_t(100), std::size_t(3000)}) {
            const Result result =
                run(input, options + QStringList{u"--jobs"_qs, QString::number(jobs)}, readSize);
            QCOMPARE(result.out, reference.out);
            QCOMPARE(result.summary, reference.summary);
            QCOMPARE(result.status, reference.status);
        }
    }
}

void TestBatch::summary()
{
    // Patterns in order of first appearance, not contiguous; ids default to the row number
    // (blank lines not counted); counts and verdict before any fit.
    const QByteArray input = "pattern,id,x,y,mx,my,tolerance,size_max,size_min,size\n"
                             "B,,0,0,0.03,0.04,0.1,,,\n"
                             "\n"
                             "A,a1,0,0,0.01,0,0.1,,,\n"
                             "B,,0,0,0.12,0,0.1,,,\n"
                             "A,a2,0,0,0,0,0.1,2,1,3\n"
                             "B,b3,0,0,0,?,0.1,,,\n"
                             "A,a3,0,0,0.02,0,0.1,,,\n";
    const Result plain = run(input, {u"--summary=s"_qs});
    QCOMPARE(plain.summary,
             QByteArray("pattern,features,pass,fail,size,error,worst_id,worst_used,verdict,fit_x,"
                        "fit_y,fit_rotation,fit_worst_used,fit_verdict\n"
                        "B,3,1,1,0,1,3,240.0,ERROR,,,,,\n"
                        "A,3,2,0,1,0,a3,40.0,SIZE,,,,,\n"));

    // With a fit: t, the rotation in degrees, the worst fit_used and the worst final result.
    // B's two rows 0.0985 apart are centred on their middle: 0.04925 off each, 98.5 %.
    const Result fitted = run(input, {u"--summary=s"_qs, u"--fit=translate"_qs});
    const QList<QByteArray> lines = fitted.summary.split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1),
             QByteArray("B,3,1,1,0,1,3,240.0,ERROR,-0.0750,-0.0200,0.0000,98.5,ERROR"));
    QCOMPARE(lines.at(2), QByteArray("A,3,2,0,1,0,a3,40.0,SIZE,-0.0100,0.0000,0.0000,20.0,SIZE"));

    // Without a pattern column all rows are one pattern with an empty name.
    const Result one =
        run("x,y,mx,my,tolerance\n0,0,0,0.01,0.1\n0,0,0,0.02,0.1\n", {u"--summary=s"_qs});
    const QList<QByteArray> oneLines = one.summary.split('\n');
    QCOMPARE(oneLines.size(), 3);
    QCOMPARE(oneLines.at(1), QByteArray(",2,2,0,0,0,2,40.0,PASS,,,,,"));
}

// A zone of 1e-300 with three parts two to three times it off: the rows fail, as the capability
// file's count outside says (the squares of the deviations used to underflow: three passes).
void TestBatch::tinyZone()
{
    const QByteArray input = "pattern,serial,id,tolerance,x,y,mx,my\n"
                             "P,1,H1,1e-300,0,0,1e-300,0\n"
                             "P,2,H1,1e-300,0,0,0,1.5e-300\n"
                             "P,3,H1,1e-300,0,0,-0.75e-300,1e-300\n";
    const Result result = run(input, {u"--summary=s"_qs, u"--capability=c"_qs});
    QCOMPARE(result.status, NotAllPassed);
    for (const QByteArray &line : result.out.split('\n').mid(1, 3))
        QVERIFY2(line.endsWith(",0.0000,0.0000,0.0000,0.0000,0.0000,200.0,FAIL,") ||
                     line.endsWith(",0.0000,0.0000,0.0000,0.0000,0.0000,300.0,FAIL,") ||
                     line.endsWith(",0.0000,0.0000,0.0000,0.0000,0.0000,250.0,FAIL,"),
                 line);
    const QList<QByteArray> capability = result.capability.split('\n');
    QVERIFY2(capability.at(1).startsWith("P,H1,3,3,"), capability.at(1));
}

void TestBatch::repeatedIdInterleavedParts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no fit") << QStringList{u"--capability=c"_qs};
    QTest::newRow("fit") << QStringList{u"--capability=c"_qs, u"--fit=translate"_qs};
}

// An id twice in part 1, its rows apart with part 2's between them: the capability file says so
// with and without a fit (without one, only a repeat within a run of one part's rows was seen).
void TestBatch::repeatedIdInterleavedParts()
{
    QFETCH(QStringList, arguments);
    const QByteArray input = "pattern,serial,id,tolerance,x,y,mx,my\n"
                             "P,1,H1,0.1,0,0,0.01,0\n"
                             "P,2,H1,0.1,0,0,0.02,0\n"
                             "P,1,H1,0.1,0,0,0.01,0.01\n"
                             "P,3,H1,0.1,0,0,0,0.01\n";
    const QList<QByteArray> capability = run(input, arguments).capability.split('\n');
    QVERIFY2(capability.at(1).contains("the id appears twice in one part"), capability.at(1));
    const QByteArray once = "pattern,serial,id,tolerance,x,y,mx,my\n"
                            "P,1,H1,0.1,0,0,0.01,0\n"
                            "P,2,H1,0.1,0,0,0.02,0\n"
                            "P,1,H2,0.1,0,0,0.01,0.01\n"
                            "P,3,H1,0.1,0,0,0,0.01\n";
    const QList<QByteArray> apart = run(once, arguments).capability.split('\n');
    QVERIFY2(!apart.at(1).contains("twice"), apart.at(1));
}

void TestBatch::keysWithBlanks_data()
{
    QTest::addColumn<QByteArray>("first");  // the first row's pattern,serial,id cells
    QTest::addColumn<QByteArray>("second"); // the second row's
    QTest::addColumn<QByteArray>("third");  // the third row's

    // clang-format off
    QTest::newRow("serials")           << QByteArray("P,S1,H1")   << QByteArray("P, S1,H2")     << QByteArray("P,S1 ,H3");
    QTest::newRow("serials quoted")    << QByteArray("P,\"S1\",H1") << QByteArray("P,\" S1\",H2") << QByteArray("P,\"S1\t\",H3");
    QTest::newRow("patterns")          << QByteArray("P,S1,H1")   << QByteArray(" P,S1,H2")     << QByteArray("P ,S1,H3");
    QTest::newRow("patterns quoted")   << QByteArray("\"P\",S1,H1") << QByteArray("\" P\",S1,H2") << QByteArray("\"P  \",S1,H3");
    // clang-format on
}

// Blanks around a pattern, serial or id cell are no part of its key: the three rows are one
// part, fitted together (apart, each would be moved onto its basic location and pass), the
// summary and the capability file name the key without them, and each row's own output keeps
// its cell as given.
void TestBatch::keysWithBlanks()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, third);
    // Squeezed along X: no move or turn brings all three within 0.1.
    const QByteArray input = "pattern,serial,id,tolerance,x,y,mx,my\n" + first +
                             ",0.1,0,0,0.1,0\n" + second + ",0.1,10,0,9.9,0\n" + third +
                             ",0.1,0,10,0,10\n";
    const Result result = run(input, {u"--fit=rotate"_qs, u"--summary=s"_qs, u"--capability=c"_qs});
    QCOMPARE(result.error, QByteArray());
    QCOMPARE(result.status, NotAllPassed);
    const QList<QByteArray> summary = result.summary.split('\n');
    QCOMPARE(summary.size(), 3);
    QVERIFY2(summary.at(1).startsWith("P,S1,3,"), summary.at(1));
    QVERIFY2(summary.at(1).endsWith(",FAIL"), summary.at(1));
    const QList<QByteArray> lines = result.out.split('\n');
    QCOMPARE(lines.size(), 5);
    // As given: the quotes go where a cell needs them, and blanks need none.
    QVERIFY2(lines.at(2).startsWith(QByteArray(second).replace('"', "") + ","), lines.at(2));
    QVERIFY2(lines.at(3).startsWith(QByteArray(third).replace('"', "") + ","), lines.at(3));

    // One characteristic over three parts whose ids differ only by blanks.
    const QByteArray parts = "pattern,serial,id,tolerance,x,y,mx,my\n"
                             "P,A,H1,0.1,0,0,0.01,0\n"
                             " P,B, H1,0.1,0,0,0,0.01\n"
                             "\"P \",\"C \",\"H1\t\",0.1,0,0,-0.01,-0.01\n";
    const Result capability = run(parts, {u"--capability=c"_qs, u"--summary=s"_qs});
    const QList<QByteArray> characteristics = capability.capability.split('\n');
    QCOMPARE(characteristics.size(), 3);
    QVERIFY2(characteristics.at(1).startsWith("P,H1,3,0,"), characteristics.at(1));
    QCOMPARE(capability.summary.split('\n').at(3).left(12), QByteArray("P,C,1,1,0,0,"));
    QVERIFY2(capability.summary.split('\n').at(3).contains(",H1,"), capability.summary);
}

void TestBatch::fitPerPattern()
{
    // Two patterns interleaved, each moved by its own amount: each is fitted on its own and
    // the rows come out in input order. Pattern Q has a maximum shift in its second row; R's
    // limit comes from --max-shift.
    const QByteArray input = "pattern,id,x,y,mx,my,tolerance,max_shift\n"
                             "Q,q1,0,0,0.25,0.125,0.1,\n"
                             "R,r1,0,0,0,-0.375,0.1,\n"
                             "Q,q2,16,0,16.25,0.125,0.1,0.5\n"
                             "R,r2,0,16,0,15.625,0.1,\n"
                             "Q,q3,0,16,0.25,16.125,0.1,\n";
    const Result result =
        run(input, {u"--fit=rotate"_qs, u"--max-shift=0.1"_qs, u"--summary=s"_qs});
    QCOMPARE(result.status, NotAllPassed); // R can move only 0.1 of its 0.375
    const QList<QByteArray> lines = result.out.split('\n');
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines.at(1).startsWith("Q,q1,"));
    QVERIFY(lines.at(2).startsWith("R,r1,"));
    QVERIFY(lines.at(3).startsWith("Q,q2,"));
    QVERIFY(lines.at(4).startsWith("R,r2,"));
    QVERIFY(lines.at(5).startsWith("Q,q3,"));
    QVERIFY(lines.at(1).endsWith(",FAIL,,0.0000,0.0000,0.0000,0.1000,0.0,PASS"));
    QVERIFY(lines.at(2).endsWith(",FAIL,,0.0000,-0.2750,0.5500,0.1000,550.0,FAIL"));
    const QList<QByteArray> summary = result.summary.split('\n');
    QCOMPARE(summary.size(), 4);
    // Q's rows are equally far off (the offsets are exact in binary): the first is the worst.
    QCOMPARE(summary.at(1),
             QByteArray("Q,3,0,3,0,0,q1,559.0,FAIL,-0.2500,-0.1250,0.0000,0.0,PASS"));
    QCOMPARE(summary.at(2),
             QByteArray("R,2,0,2,0,0,r1,750.0,FAIL,0.0000,0.1000,0.0000,550.0,FAIL"));
}

void TestBatch::serials()
{
    // Two parts of one pattern, their rows interleaved, each moved by its own amount: with a
    // fit each part is fitted on its own, so its rows come out as from a file holding that part
    // alone; the summary has a row per part, with the serial after the pattern.
    const QByteArray header = "pattern,Serial ,id,x,y,mx,my,tolerance\n";
    const QList<QByteArray> a = {"P,A,1,0,0,0.25,0.125,0.1\n", "P,A,2,16,0,16.25,0.125,0.1\n",
                                 "P,A,3,0,16,0.3,16.1,0.1\n"};
    const QList<QByteArray> b = {"P,B,1,0,0,0,-0.375,0.1\n", "P,B,2,16,0,16.1,-0.3,0.1\n",
                                 "P,B,3,0,16,0.05,15.7,0.1\n"};
    const QStringList options = {u"--fit=rotate"_qs, u"--summary=s"_qs};
    const Result both = run(header + a[0] + b[0] + a[1] + b[1] + a[2] + b[2], options);
    const Result onlyA = run(header + a[0] + a[1] + a[2], options);
    const Result onlyB = run(header + b[0] + b[1] + b[2], options);
    const QList<QByteArray> lines = both.out.split('\n');
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(lines.at(1 + 2 * i), onlyA.out.split('\n').at(1 + i));
        QCOMPARE(lines.at(2 + 2 * i), onlyB.out.split('\n').at(1 + i));
    }
    const QList<QByteArray> summary = both.summary.split('\n');
    QVERIFY(summary.at(0).startsWith("pattern,serial,features,pass,"));
    QCOMPARE(summary.at(1), onlyA.summary.split('\n').at(1));
    QCOMPARE(summary.at(2), onlyB.summary.split('\n').at(1));
    QVERIFY(summary.at(1).startsWith("P,A,3,"));
    QVERIFY(summary.at(1) != summary.at(2)); // two fits, not one
    QCOMPARE(summary.size(), 4);

    // Without a fit: parts in order of first appearance, an empty serial one more part.
    const Result plain =
        run(header + b[0] + a[0] + "P,,1,0,0,0,0,0.1\n" + b[1], {u"--summary=s"_qs});
    const QList<QByteArray> parts = plain.summary.split('\n');
    QVERIFY(parts.at(1).startsWith("P,B,2,"));
    QVERIFY(parts.at(2).startsWith("P,A,1,"));
    QVERIFY(parts.at(3).startsWith("P,,1,"));

    const Result twice = run("serial,x,y,mx,my,tolerance,SERIAL\n");
    QCOMPARE(twice.status, CannotProcess);
    QCOMPARE(twice.error, QByteArray("line 1: the column serial is named twice"));
}

// Four parts of one feature: deviations (0.1, 0.2), (-0.1, 0.3), (0.2, -0.3), (0, 0.1) in a
// zone of radius 0.75.
const QByteArray fourParts = "pattern,serial,id,tolerance,x,y,mx,my\n"
                             "P,s1,h,1.5,0,0,0.1,0.2\n"
                             "P,s2,h,1.5,0,0,-0.1,0.3\n"
                             "P,s3,h,1.5,0,0,0.2,-0.3\n"
                             "P,s4,h,1.5,0,0,0,0.1\n";

void TestBatch::capabilityFile_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("capability");

    const QByteArray header = "pattern,id,n,out,mean_dx,mean_dy,sd_dx,sd_dy,corr,mean_position,"
                              "max_position,ppm,ppk,pp,message,ppk_lower,capable,model\n";
    QByteArray semicolons = header;
    semicolons.replace(',', ';');
    QByteArray semicolonInput = fourParts;
    semicolonInput.replace(',', ';').replace('.', ',');
    QByteArray tiny = "serial,id,tolerance,x,y,mx,my\n";
    for (int i = 0; i < 5; ++i)
        tiny += QByteArray::number(i) + ",h,1.5,0,0,0.00" + QByteArray::number(i) + ",0.00" +
                QByteArray::number((i * 3) % 5) + "\n";
    // clang-format off
    QTest::newRow("plain")
        << fourParts << QStringList{}
        << header + "P,h,4,0,0.0500,0.0750,0.1291,0.2630,-0.8345,0.5002,0.7211,10308.1,0.77,0.79,,-0.11,not capable,\n";
    // 0.075 is a little below it in binary: 0,07.
    QTest::newRow("semicolon, decimal comma, 2 decimals")
        << semicolonInput << QStringList{u"--delimiter=;"_qs, u"--decimal-comma"_qs, u"--decimals=2"_qs}
        << semicolons + "P;h;4;0;0,05;0,07;0,13;0,26;-0,83;0,50;0,72;10308,1;0,77;0,79;;-0,11;not capable;\n";
    QTest::newRow("decimal comma in quotes, 0 decimals: ppm and the indices keep theirs")
        << fourParts << QStringList{u"--decimal-comma"_qs, u"--decimals=0"_qs}
        << header + "P,h,4,0,0,0,0,0,-1,1,1,\"10308,1\",\"0,77\",\"0,79\",,\"-0,11\",not capable,\n";
    QTest::newRow("above 12")
        << tiny << QStringList{u"--decimals=3"_qs}
        << header + ",h,5,0,0.002,0.002,0.002,0.002,0.500,0.006,0.010,0.0,>12,>12,no lower bound for a ppk above 12,,capable,\n";
    // clang-format on
}

void TestBatch::capabilityFile()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, capability);
    const Result result = run(input, options + QStringList{u"--capability=c"_qs});
    QCOMPARE(result.status, AllPassed);
    QCOMPARE(result.capability, capability);
}

void TestBatch::capabilityMessages_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    // ppm, ppk, pp, message, ppk_lower, capable and model of the first characteristic
    QTest::addColumn<QByteArray>("ending");

    const QByteArray header =
        "pattern,serial,id,tolerance,x,y,mx,my,modifier,size_max,size_min,size\n";
    const QByteArray s1 = "P,s1,h,1.5,0,0,0.1,0.2,,,,\n", s2 = "P,s2,h,1.5,0,0,-0.1,0.3,,,,\n",
                     s3 = "P,s3,h,1.5,0,0,0.2,-0.3,,,,\n";
    const QByteArray fine = "10308.1,0.77,0.79,,-0.11,not capable,";
    // clang-format off
    QTest::newRow("parts not contiguous")
        << header + s1 + "P,s1,k,1.5,0,0,0,0,,,,\n" + s2 + "P,s2,k,1.5,0,0,0,0,,,,\n" + s3 + "P,s4,h,1.5,0,0,0,0.1,,,,\n"
        << QStringList{} << fine;
    QTest::newRow("fewer than 3")
        << header + s1 + s2 << QStringList{} << QByteArray(",,,fewer than 3 samples,,too few parts,");
    QTest::newRow("an error row takes no part")
        << header + s1 + s2 + "P,s3,h,1.5,0,0,?,0,,,,\n" << QStringList{} << QByteArray(",,,fewer than 3 samples,,too few parts,");
    QTest::newRow("id twice in a part, one after the other")
        << header + s1 + s2 + s3 + s3 << QStringList{}
        << QByteArray("33770.3,0.61,0.63,the id appears twice in one part,-0.14,not capable,");
    QTest::newRow("id twice in a part, apart, with a fit")
        << header + s1 + s3 + s2 + s3 + "P,s4,h,1.5,0,0,0,0.1,,,,\n" << QStringList{u"--fit=translate"_qs}
        << QByteArray(",,,the samples lie at one point: the covariance is singular; the id appears twice in one part,,too few parts,");
    QTest::newRow("tolerances differ")
        << header + s1 + s2 + s3 + "P,s4,h,1.4,0,0,0,0.1,,,,\n" << QStringList{}
        << QByteArray("10471.4,0.77,0.79,the samples do not share one zone definition,-0.11,not capable,");
    QTest::newRow("modifiers differ")
        << header + s1 + s2 + s3 + "P,s4,h,1.5,0,0,0,0.1,MMC,11,10,10\n" << QStringList{}
        << QByteArray("10308.1,0.77,0.79,the samples do not share one zone definition,-0.11,not capable,");
    // clang-format on
}

void TestBatch::capabilityMessages()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, ending);
    const Result result = run(input, options + QStringList{u"--capability=c"_qs});
    QVERIFY(result.status != CannotProcess);
    const QByteArray line = result.capability.split('\n').at(1);
    QCOMPARE(line.split(',').mid(11).join(','), ending);
}

namespace {

QByteArray fixed(double value, int decimals)
{
    std::string text;
    holvane::append_fixed(text, value, decimals, false);
    return QByteArray::fromStdString(text);
}

// The capability fields a run gives for its first characteristic, by column name.
QMap<QByteArray, QByteArray> firstCharacteristic(const QByteArray &capability)
{
    const QList<QByteArray> lines = capability.split('\n');
    const QList<QByteArray> names = lines.at(0).split(','), values = lines.at(1).split(',');
    QMap<QByteArray, QByteArray> fields;
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        fields.insert(names.at(i), values.at(i));
    return fields;
}

QByteArray indexText(const std::optional<holvane::capability::CapabilityIndex> &index)
{
    if (!index)
        return {};
    if (index->above_12)
        return ">12";
    return fixed(index->value, 2);
}

} // namespace

void TestBatch::capabilityMatchesTheLibrary()
{
    // 200 parts of a centred process, sigma 0.25 round, in a zone of diameter 1.5: the file
    // gives what the library gives for the same deviations.
    std::mt19937 random(20);
    std::normal_distribution<double> normal(0, 0.25);
    QByteArray input = "serial,id,tolerance,x,y,mx,my\n";
    holvane::capability::CapabilityAccumulator samples;
    for (int part = 0; part < 200; ++part) {
        const QByteArray mx = QByteArray::number(normal(random), 'f', 6);
        const QByteArray my = QByteArray::number(normal(random), 'f', 6);
        input += QByteArray::number(part) + ",h,1.5,0,0," + mx + "," + my + "\n";
        holvane::capability::CapabilitySample sample;
        sample.dx = mx.toDouble();
        sample.dy = my.toDouble();
        sample.zone_radius = 0.75;
        sample.position = 2 * std::hypot(sample.dx, sample.dy);
        sample.out = sample.position > 1.5;
        samples.add(sample);
    }
    const holvane::capability::CapabilityResult expected = samples.result();
    QVERIFY(expected.ppm && expected.ppk && expected.pp);
    const auto fields = firstCharacteristic(
        run(input, {u"--capability=c"_qs, u"--decimals=9"_qs, u"--jobs=2"_qs}, 1000).capability);
    QCOMPARE(fields.value("n"), QByteArray("200"));
    QCOMPARE(fields.value("out"), QByteArray::number(expected.out));
    QCOMPARE(fields.value("mean_dx"), fixed(*expected.mean_dx, 9));
    QCOMPARE(fields.value("sd_dy"), fixed(*expected.sd_dy, 9));
    QCOMPARE(fields.value("corr"), fixed(*expected.corr, 9));
    QCOMPARE(fields.value("ppm"), fixed(*expected.ppm, 1));
    QCOMPARE(fields.value("ppk"), indexText(expected.ppk));
    QCOMPARE(fields.value("pp"), indexText(expected.pp));
    QCOMPARE(fields.value("message"), QByteArray());
}

void TestBatch::capabilityPerPartBonus()
{
    // A hole at MMC whose size varies from part to part: each part's deviation counts in its
    // own zone, the tolerance and that part's bonus.
    const double sizes[] = {10.0, 10.2, 10.4, 10.6, 10.8, 11.0};
    const double deviations[][2] = {{0.1, 0.05}, {-0.15, 0.1}, {0.2, -0.1},
                                    {0.05, 0.3}, {-0.3, -0.2}, {0.25, 0.25}};
    QByteArray input = "serial,id,feature,modifier,tolerance,size_min,size_max,size,x,y,mx,my\n";
    holvane::capability::CapabilityAccumulator own, common;
    for (int part = 0; part < 6; ++part) {
        input += QByteArray::number(part) + ",h,hole,MMC,0.5,10,11," +
                 QByteArray::number(sizes[part], 'f', 1) + ",0,0," +
                 QByteArray::number(deviations[part][0]) + "," +
                 QByteArray::number(deviations[part][1]) + "\n";
        holvane::capability::CapabilitySample sample;
        sample.dx = deviations[part][0];
        sample.dy = deviations[part][1];
        sample.zone_radius = (0.5 + (sizes[part] - 10.0)) / 2;
        own.add(sample);
        sample.zone_radius = 0.25;
        common.add(sample);
    }
    const auto expected = own.result(), withoutBonus = common.result();
    QVERIFY(indexText(expected.ppk) != indexText(withoutBonus.ppk));
    const auto fields = firstCharacteristic(run(input, {u"--capability=c"_qs}).capability);
    QCOMPARE(fields.value("ppm"), fixed(*expected.ppm, 1));
    QCOMPARE(fields.value("ppk"), indexText(expected.ppk));
    QCOMPARE(fields.value("pp"), indexText(expected.pp));
    QCOMPARE(fields.value("message"), QByteArray());
}

void TestBatch::endlessInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("rowsWritten");

    const QByteArray header = "x,y,mx,my,tolerance\n";
    const QByteArray row = "0,0,0.03,0.04,0.1\n";
    const QByteArray ninety(90, 'z');
    // clang-format off
    QTest::newRow("comment line")    << "# c\n#" + ninety << QByteArray("line 2: a line longer than 64 bytes") << 0;
    QTest::newRow("header line")     << "# c\n" + ninety + "," + header << QByteArray("line 2: a line longer than 64 bytes") << 0;
    QTest::newRow("quoted header")   << "\"x\n" + ninety + "\"," + header << QByteArray("line 1: a header longer than 64 bytes") << 0;
    QTest::newRow("record")          << header + row + row + "0,0,0,0," + ninety + "\n" + row << QByteArray("line 4: a record longer than 64 bytes") << 2;
    QTest::newRow("quoted record")   << header + row + "\"a\n" + ninety + "\",0,0,0,0.1\n" << QByteArray("line 3: a record longer than 64 bytes") << 1;
    // clang-format on
}

// A line or record without an end stops the run at the cap (the default is 64 MiB, too much to
// build here for every case), however the input arrives; the rows before it are out.
void TestBatch::endlessInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, error);
    QFETCH(int, rowsWritten);
    for (const std::size_t readSize : {std::size_t(1), std::size_t(7), std::size_t(32)}) {
        const Result result = run(input, {}, readSize, true, 64);
        QCOMPARE(result.status, CannotProcess);
        QCOMPARE(result.error, error);
        QCOMPARE(result.out.count('\n') - (result.out.isEmpty() ? 0 : 1), rowsWritten);
    }
    // The cap is on one record, not on the input: rows of fewer bytes pass however many.
    const QByteArray rows =
        "x,y,mx,my,tolerance\n" + QByteArray("0,0,0.03,0.04,0.1\n").repeated(20);
    QCOMPARE(run(rows, {}, 7, true, 64).status, AllPassed);
    QCOMPARE(run(QByteArray(rows).replace('\n', '\r'), {}, 7, true, 64).status, AllPassed);
}

// Input that never ends and never has a line end (/dev/zero) stops at the default cap.
void TestBatch::endlessInputStopsAtTheDefault()
{
    for (const QByteArray &start : {QByteArray(), QByteArray("x,y,mx,my,tolerance\n0,0,")}) {
        std::size_t position = 0;
        BatchStreams streams;
        streams.read = [&](char *buffer, std::size_t size) -> long {
            const std::size_t n = std::min(size, std::size_t(1) << 16);
            std::memset(buffer, '0', n);
            if (position == 0)
                std::memcpy(buffer, start.constData(), std::size_t(start.size()));
            position += n;
            return long(n);
        };
        streams.write = [](std::string_view) {
            return true;
        };
        BatchOptions options;
        options.jobs = 1;
        const BatchOutcome outcome = run_batch(options, streams);
        QCOMPARE(outcome.status, CannotProcess);
        QCOMPARE(outcome.error, start.isEmpty()
                                    ? std::string("line 1: a line longer than 64 MiB")
                                    : std::string("line 2: a record longer than 64 MiB"));
        QVERIFY(position < std::size_t(70) << 20);
    }
}

void TestBatch::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // clang-format off
    QTest::newRow("unknown option")     << QStringList{u"--fast"_qs}                << "unknown option --fast";
    QTest::newRow("bad fit")            << QStringList{u"--fit=best"_qs}            << "--fit takes none, translate, rotate or datum, not best";
    QTest::newRow("missing value")      << QStringList{u"--jobs"_qs}                << "option --jobs needs a value";
    QTest::newRow("no jobs")            << QStringList{u"--jobs=0"_qs}              << "--jobs takes a whole number from 1 to 1024, not 0";
    QTest::newRow("too many decimals")  << QStringList{u"--decimals"_qs, u"13"_qs}  << "--decimals takes a whole number from 0 to 12, not 13";
    QTest::newRow("negative shift")     << QStringList{u"--max-shift=-1"_qs}        << "--max-shift takes a number not below 0, not -1";
    QTest::newRow("shift without a digit") << QStringList{u"--max-shift=."_qs}      << "--max-shift takes a number not below 0, not .";
    QTest::newRow("bad delimiter")      << QStringList{u"--delimiter=|"_qs}         << "--delimiter takes , or ; or tab, not |";
    QTest::newRow("negative uncertainty") << QStringList{u"--uncertainty"_qs, u"-1"_qs} << "--uncertainty takes a number not below 0, not -1";
    QTest::newRow("bad decision rule")  << QStringList{u"--decision-rule=strict"_qs} << "--decision-rule takes simple or guarded, not strict";
    QTest::newRow("two files")          << QStringList{u"a.csv"_qs, u"-"_qs}        << "more than one input file: -";
    QTest::newRow("flag with a value")  << QStringList{u"--decimal-comma=yes"_qs}   << "option --decimal-comma takes no value";
    QTest::newRow("all good")           << QStringList{u"--fit"_qs, u"rotate"_qs, u"--max-shift=0.1*2"_qs, u"--delimiter"_qs, u"tab"_qs, u"--"_qs, u"-x.csv"_qs} << "";
    // clang-format on
}

void TestBatch::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    std::vector<std::string> args;
    for (const QString &a : arguments)
        args.push_back(a.toStdString());
    const CommandLine line = parse_command_line(args);
    QCOMPARE(QString::fromStdString(line.error), error);
    QCOMPARE(line.action, error.isEmpty() ? CommandLineAction::Run : CommandLineAction::Error);
    if (error.isEmpty()) {
        QCOMPARE(line.options.maxShift, std::optional(0.2));
        QCOMPARE(line.options.delimiter, std::optional('\t'));
        QCOMPARE(line.options.input, std::string("-x.csv"));
    }
}

void TestBatch::datumFit()
{
    // Hole and slot: datum hole B at MMB (r = 0.08) and slot C at MMB (r = 0.05) across Y; every
    // hole fails as measured, every one passes after the datum fit (the worst uses 79.0 %), B
    // uses all its mobility.
    const QByteArray holeAndSlot =
        "pattern,id,datum,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my,direction\n"
        "plate,B,B,hole,MMB,,10.2,10.0,10.16,0,0,0,0,\n"
        "plate,C,C,slot,MMB,,8.2,8.0,8.1,50,0,50,0,0\n"
        "plate,1,,hole,,0.3,,,,20,20,20.10,20.16,\n"
        "plate,2,,hole,,0.3,,,,20,-20,20.12,-19.86,\n"
        "plate,3,,hole,,0.3,,,,-20,20,-19.90,20.15,\n"
        "plate,4,,hole,,0.3,,,,-20,-20,-19.88,-19.84,\n";
    const Result plate = run(holeAndSlot, {u"--fit=datum"_qs});
    QCOMPARE(plate.status, 0);
    QCOMPARE(plate.out,
             QByteArray("pattern,id,datum,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,"
                        "my,direction,dx,dy,position,bonus,allowed,used,verdict,message,fit_dx,fit_"
                        "dy,fit_position,fit_allowed,fit_used,fit_verdict\n"
                        "plate,B,B,hole,MMB,,10.2,10.0,10.16,0,0,0,0,,0.0000,0.0000,0.0000,,0.1600,"
                        "0.0,DATUM,,-0.0524,-0.0605,0.1600,0.1600,100.0,DATUM\n"
                        "plate,C,C,slot,MMB,,8.2,8.0,8.1,50,0,50,0,0,0.0000,0.0000,0.0000,,0.1000,"
                        "0.0,DATUM,,-0.0524,-0.0355,0.0710,0.1000,71.0,DATUM\n"
                        "plate,1,,hole,,0.3,,,,20,20,20.10,20.16,,0.1000,0.1600,0.3774,0.0000,0."
                        "3000,125.8,FAIL,,0.0376,0.1096,0.2316,0.3000,77.2,PASS\n"
                        "plate,2,,hole,,0.3,,,,20,-20,20.12,-19.86,,0.1200,0.1400,0.3688,0.0000,0."
                        "3000,122.9,FAIL,,0.0776,0.0896,0.2370,0.3000,79.0,PASS\n"
                        "plate,3,,hole,,0.3,,,,-20,20,-19.90,20.15,,0.1000,0.1500,0.3606,0.0000,0."
                        "3000,120.2,FAIL,,0.0376,0.0796,0.1760,0.3000,58.7,PASS\n"
                        "plate,4,,hole,,0.3,,,,-20,-20,-19.88,-19.84,,0.1200,0.1600,0.4000,0.0000,"
                        "0.3000,133.3,FAIL,,0.0776,0.0896,0.2370,0.3000,79.0,PASS\n"));

    // Datum shift is not bonus: B's 0.15 of mobility moves the hole 0.15 nearer, position 0.7
    // against 0.6, and it still fails. Two datum holes at RMB 0.01 too far apart: no fit, every
    // row ERROR with the reason, but the row in ERROR of its own keeps its message. A pattern
    // without a datum row cannot be fitted either. A datum row with an unknown feature is an
    // ERROR row naming the column.
    const QByteArray schemes =
        "pattern,id,datum,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my\n"
        "bonus,B,B,hole,MMB,,20.4,20.0,20.3,0,0,0,0\n"
        "bonus,1,,hole,,0.6,,,,30,0,30.5,0\n"
        "apart,B,B,hole,,,,,,0,0,0,0\n"
        "apart,C,C,hole,,,,,,50,0,50.01,0\n"
        "apart,1,,hole,,0.3,,,,20,20,20,20\n"
        "apart,2,,hole,,?,,,,20,-20,20,-20\n"
        "none,1,,hole,,0.3,,,,20,20,20,20\n"
        "bad,B,B,cone,MMB,,20.4,20.0,20.3,0,0,0,0\n";
    const Result fitted = run(schemes, {u"--fit=datum"_qs, u"--summary=s"_qs});
    QCOMPARE(fitted.status, 1);
    QCOMPARE(
        fitted.out,
        QByteArray(
            "pattern,id,datum,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my,dx,dy,"
            "position,bonus,allowed,used,verdict,message,fit_dx,fit_dy,fit_position,fit_allowed,"
            "fit_used,fit_verdict\n"
            "bonus,B,B,hole,MMB,,20.4,20.0,20.3,0,0,0,0,0.0000,0.0000,0.0000,,0.3000,0.0,DATUM,,-0."
            "1500,0.0000,0.3000,0.3000,100.0,DATUM\n"
            "bonus,1,,hole,,0.6,,,,30,0,30.5,0,0.5000,0.0000,1.0000,0.0000,0.6000,166.7,FAIL,,0."
            "3500,0.0000,0.7000,0.6000,116.7,FAIL\n"
            "apart,B,B,hole,,,,,,0,0,0,0,0.0000,0.0000,0.0000,,0.0000,,DATUM,datum fit: the datum "
            "features cannot all fit their simulators at once,,,,,,ERROR\n"
            "apart,C,C,hole,,,,,,50,0,50.01,0,0.0100,0.0000,0.0200,,0.0000,,DATUM,datum fit: the "
            "datum features cannot all fit their simulators at once,,,,,,ERROR\n"
            "apart,1,,hole,,0.3,,,,20,20,20,20,0.0000,0.0000,0.0000,0.0000,0.3000,0.0,PASS,datum "
            "fit: the datum features cannot all fit their simulators at once,,,,,,ERROR\n"
            "apart,2,,hole,,?,,,,20,-20,20,-20,,,,,,,ERROR,tolerance: syntax error,,,,,,ERROR\n"
            "none,1,,hole,,0.3,,,,20,20,20,20,0.0000,0.0000,0.0000,0.0000,0.3000,0.0,PASS,datum "
            "fit: the pattern has no datum feature,,,,,,ERROR\n"
            "bad,B,B,cone,MMB,,20.4,20.0,20.3,0,0,0,0,,,,,,,ERROR,\"feature: not hole, pin, slot "
            "or tab\",,,,,,ERROR\n"));
    QCOMPARE(fitted.summary,
             QByteArray("pattern,features,pass,fail,size,error,worst_id,worst_used,verdict,fit_x,"
                        "fit_y,fit_rotation,fit_worst_used,fit_verdict,datums,mobility_used\n"
                        "bonus,1,0,1,0,0,1,166.7,FAIL,-0.1500,0.0000,0.0000,116.7,FAIL,1,100.0\n"
                        "apart,2,1,0,0,1,1,0.0,ERROR,0.0000,0.0000,0.0000,,ERROR,2,\n"
                        "none,1,1,0,0,0,1,0.0,PASS,0.0000,0.0000,0.0000,,ERROR,0,\n"
                        "bad,0,0,0,0,0,,,ERROR,0.0000,0.0000,0.0000,,ERROR,1,\n"));
}

void TestBatch::decisionRule()
{
    // Tolerance 0.20, U = 0.02: positions 0.17, 0.19, 0.21, 0.23. A row's own uncertainty cell
    // wins (0.19 with U = 0.005 passes); a negative one is an ERROR row naming the column.
    const QByteArray input = "id,x,y,mx,my,tolerance,uncertainty\n"
                             "1,0,0,0.085,0,0.2,\n"
                             "2,0,0,0.095,0,0.2,\n"
                             "3,0,0,0.105,0,0.2,\n"
                             "4,0,0,0.115,0,0.2,\n"
                             "5,0,0,0,0,0.2,-0.01\n"
                             "6,0,0,0.095,0,0.2,0.005\n";
    const QByteArray head = "id,x,y,mx,my,tolerance,uncertainty,dx,dy,position,bonus,allowed,used,"
                            "verdict,message";
    const QByteArray rows[] = {"1,0,0,0.085,0,0.2,,0.0850,0.0000,0.1700,0.0000,0.2000,85.0,",
                               "2,0,0,0.095,0,0.2,,0.0950,0.0000,0.1900,0.0000,0.2000,95.0,",
                               "3,0,0,0.105,0,0.2,,0.1050,0.0000,0.2100,0.0000,0.2000,105.0,",
                               "4,0,0,0.115,0,0.2,,0.1150,0.0000,0.2300,0.0000,0.2000,115.0,",
                               "5,0,0,0,0,0.2,-0.01,,,,,,,ERROR,uncertainty: negative\n",
                               "6,0,0,0.095,0,0.2,0.005,0.0950,0.0000,0.1900,0.0000,0.2000,95.0,"};

    const Result guarded =
        run(input, {u"--decision-rule=guarded"_qs, u"--uncertainty=0.02"_qs, u"--summary=s"_qs});
    QCOMPARE(guarded.status, 1);
    QCOMPARE(guarded.out, "# Decision rule: guarded acceptance (ISO 14253-1), U = 0.02, expanded "
                          "uncertainty (k = 2)\n" +
                              head + "\n" + rows[0] + "PASS,\n" + rows[1] + "UNDECIDED,\n" +
                              rows[2] + "UNDECIDED,\n" + rows[3] + "FAIL,\n" + rows[4] + rows[5] +
                              "PASS,\n");
    QCOMPARE(guarded.summary,
             QByteArray("pattern,features,pass,fail,size,error,worst_id,worst_used,verdict,fit_x,"
                        "fit_y,fit_rotation,fit_worst_used,fit_verdict,undecided\n"
                        ",6,2,1,0,1,4,115.0,ERROR,,,,,,2\n"));

    // The simple rule: today's verdicts; the comment line states the rule all the same.
    const Result simple = run(input, {u"--decision-rule=simple"_qs});
    QCOMPARE(simple.status, 1);
    QVERIFY(simple.out.startsWith("# Decision rule: simple acceptance"));
    QVERIFY(simple.out.contains(rows[1] + "PASS,\n"));
    QVERIFY(simple.out.contains(rows[2] + "FAIL,\n"));

    // After a fit the fitted verdict is guarded too: the three come back 0.02, 0 and 0.02 off,
    // and with U = 0.19 only the middle one proves its pass; undecided ones alone still fail
    // the run.
    const Result fitted =
        run(input.left(input.indexOf("4,0,0")),
            {u"--decision-rule=guarded"_qs, u"--uncertainty=0.19"_qs, u"--fit=translate"_qs});
    QCOMPARE(fitted.status, 1);
    QVERIFY(fitted.out.contains(",-0.0100,0.0000,0.0200,0.2000,10.0,UNDECIDED\n"));
    QVERIFY(fitted.out.contains(",0.0000,0.0000,0.0000,0.2000,0.0,PASS\n"));
    QVERIFY(fitted.out.contains(",0.0100,0.0000,0.0200,0.2000,10.0,UNDECIDED\n"));
    QVERIFY(!fitted.out.contains(",FAIL"));
}

void TestBatch::datumSchemeFaults()
{
    // Three datum slots at MMB and LMB: the fit kept none of them within its mobility (up to
    // 68,187 %) and passed H0 at 0.0 %; now every datum's fit_used is at most 100.0 and H0
    // uses 46.8 %, the least the three slots allow.
    const QByteArray threeSlots =
        "pattern,id,datum,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my,direction\n"
        "c41,D0,D0,slot,LMB,,10.2,10.0,10.1744,27.6614,-27.0549,27.6868,-27.0522,170.58\n"
        "c41,D1,D1,slot,MMB,,10.2,10.0,10.0132,5.7677,3.3448,5.7262,3.3117,179.44\n"
        "c41,D2,D2,slot,LMB,,10.2,10.0,10.1163,-6.5391,1.1901,-6.5032,1.1986,4.25\n"
        "c41,H0,,hole,,0.211,,,,24.1325,-9.7982,23.9973,-9.8429,\n";
    const Result three = run(threeSlots, {u"--fit=datum"_qs});
    QCOMPARE(three.status, 0);
    const QList<QByteArray> lines = three.out.split('\n');
    for (int i = 1; i <= 3; ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        QVERIFY2(cells.last() == "DATUM" && cells[cells.size() - 2].toDouble() <= 100.0,
                 lines[i].constData());
    }
    QVERIFY2(lines[4].contains(",135.0,FAIL,") && lines[4].endsWith(",0.2110,46.8,PASS"),
             lines[4].constData());

    // A datum letter twice (data rows 2 and 4, counted as a default id is), datum rows that
    // are all in error, a slot alone: no fit, every row ERROR with the reason.
    const QByteArray faults =
        "pattern,id,datum,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my,direction,"
        "engaged_length\n"
        "twice,1,,hole,,0.3,,,,20,20,20.1,20.1,,\n"
        "twice,B,B,hole,MMB,,10.2,10,10.1,0,0,0,0,,\n"
        "twice,C,C,slot,MMB,,8.2,8,8.1,50,0,50,0,0,\n"
        "twice,B2,B,hole,MMB,,10.2,10,10.1,-50,0,-50,0,,\n"
        "errors,1,,hole,,0.3,,,,20,20,20.1,20.1,,\n"
        "errors,B,B,hole,MMB,,10.2,10,,0,0,0,0,,\n"
        "errors,C,C,slot,MMB,,8.2,8,8.1,50,0,50,0,,\n"
        "alone,1,,hole,,0.3,,,,20,20,20.1,20.1,,\n"
        "alone,C,C,slot,MMB,,8.2,8,8.1,50,0,50,0,0,\n"
        "held,1,,hole,,0.3,,,,20,20,20.1,20.1,,\n"
        "held,C,C,slot,MMB,,8.2,8,8.1,50,0,50,0,0,60\n";
    const Result faulty = run(faults, {u"--fit=datum"_qs});
    QCOMPARE(faulty.status, 1);
    const QList<QByteArray> rows = faulty.out.split('\n');
    const QByteArray twice = "datum fit: datum B is given on rows 2 and 4,,,,,,ERROR";
    for (int i = 1; i <= 4; ++i)
        QVERIFY2(rows[i].endsWith(twice), rows[i].constData());
    QVERIFY2(rows[5].endsWith("\"datum fit: the datum rows B, C are in error: size: needed for "
                              "MMB\",,,,,,ERROR"),
             rows[5].constData());
    QVERIFY2(rows[8].endsWith("datum fit: slot C alone leaves the turn free: give its "
                              "engaged_length or a second datum feature,,,,,,ERROR"),
             rows[8].constData());
    QVERIFY2(rows[10].endsWith(",PASS") && rows[11].endsWith(",DATUM"), rows[10].constData());
    // The new columns are copied through as given.
    QVERIFY(faulty.out.startsWith("pattern,id,datum,feature,modifier,tolerance,size_max,"
                                  "size_min,size,x,y,mx,my,direction,engaged_length,dx,"));
    QVERIFY(rows[11].startsWith("held,C,C,slot,MMB,,8.2,8,8.1,50,0,50,0,0,60,"));

    // 5,000 datum rows in one pattern: the fit says at once that it takes at most 32.
    QByteArray many = "pattern,id,datum,feature,modifier,size_max,size_min,size,x,y,mx,my,"
                      "tolerance\n";
    for (int i = 0; i < 5000; ++i)
        many += "p," + QByteArray::number(i) + ",D" + QByteArray::number(i) +
                ",hole,MMB,5.2,5,5.1," + QByteArray::number(i) + ",0," + QByteArray::number(i) +
                ",0,\n";
    many += "p,H,,hole,,,,,1,1,1.1,1,0.3\n";
    QElapsedTimer timer;
    timer.start();
    const Result crowded = run(many, {u"--fit=datum"_qs});
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(crowded.error.isEmpty(), crowded.error.constData());
    QVERIFY(crowded.out.endsWith(",66.7,PASS,\"datum fit: 5000 datum features in one pattern, "
                                 "more than the 32 the datum fit takes\",,,,,,ERROR\n"));
}

void TestBatch::datumRowsInOtherFits()
{
    // In the other fits datum rows are read and judged but take no part: no fitted values, their
    // own verdict as fit_verdict, the hole fitted onto its zone alone; a datum out of size (SIZE)
    // fails its pattern all the same; no mobility_used without the datum fit.
    const QByteArray input =
        "pattern,id,datum,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my\n"
        "bonus,B,B,hole,MMB,,20.4,20.0,20.3,0,0,0,0\n"
        "bonus,1,,hole,,0.6,,,,30,0,30.5,0\n"
        "fit,B,B,hole,MMB,,20.4,20.0,20.5,0,0,0,0\n"
        "fit,1,,hole,,0.6,,,,30,0,30.1,0\n";
    const Result rotated = run(input, {u"--fit=rotate"_qs, u"--summary=s"_qs});
    QCOMPARE(rotated.status, 1);
    QCOMPARE(rotated.out,
             QByteArray("pattern,id,datum,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,"
                        "my,dx,dy,position,bonus,allowed,used,verdict,message,fit_dx,fit_dy,fit_"
                        "position,fit_allowed,fit_used,fit_verdict\n"
                        "bonus,B,B,hole,MMB,,20.4,20.0,20.3,0,0,0,0,0.0000,0.0000,0.0000,,0.3000,0."
                        "0,DATUM,,,,,,,DATUM\n"
                        "bonus,1,,hole,,0.6,,,,30,0,30.5,0,0.5000,0.0000,1.0000,0.0000,0.6000,166."
                        "7,FAIL,,0.0000,0.0000,0.0000,0.6000,0.0,PASS\n"
                        "fit,B,B,hole,MMB,,20.4,20.0,20.5,0,0,0,0,0.0000,0.0000,0.0000,,0.5000,0.0,"
                        "SIZE,,,,,,,SIZE\n"
                        "fit,1,,hole,,0.6,,,,30,0,30.1,0,0.1000,0.0000,0.2000,0.0000,0.6000,33.3,"
                        "PASS,,0.0000,0.0000,0.0000,0.6000,0.0,PASS\n"));
    QCOMPARE(rotated.summary,
             QByteArray("pattern,features,pass,fail,size,error,worst_id,worst_used,verdict,fit_x,"
                        "fit_y,fit_rotation,fit_worst_used,fit_verdict,datums,mobility_used\n"
                        "bonus,1,0,1,0,0,1,166.7,FAIL,-0.5000,0.0000,0.0000,0.0,PASS,1,\n"
                        "fit,1,1,0,0,0,1,33.3,SIZE,-0.1000,0.0000,0.0000,0.0,SIZE,1,\n"));
}

// A header that will not do lists what is missing, the names read and the columns found, and
// the delimiter to try; rows in error only for their decimal commas advise --decimal-comma.
void TestBatch::messagesThatHelp_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArrayList>("error"); // pieces the error holds
    QTest::addColumn<QByteArray>("advice");

    const QByteArray semicolons = "tolerance;x;y;mx;my\n0,1;0;0;0,03;0,04\n0.1;0;0;0.03;0.04\n"
                                  "0,1;0;0;0;0\n";
    // clang-format off
    QTest::newRow("a CMM report's names")
        << QByteArray("Name,Nominal X,Nominal Y,Meas X,Meas Y,Tolerance\nH1,0,0,0,0,0.1\n") << QStringList{} << int(CannotProcess)
        << QByteArrayList{"line 1: the header has no x, y, mx and my columns. ",
                          "A table needs the columns tolerance, x, y, mx and my (named so",
                          "The header has 6 columns: Name, Nominal X, Nominal Y, Meas X, Meas Y and Tolerance.",
                          "Import reads columns named otherwise"}
        << QByteArray();
    QTest::newRow("semicolons read with --delimiter ,")
        << semicolons << QStringList{u"--delimiter=,"_qs} << int(CannotProcess)
        << QByteArrayList{"The header has 1 column: tolerance;x;y;mx;my.",
                          "Its cells hold semicolons: the --delimiter given may be the wrong one; try --delimiter ';'."}
        << QByteArray();
    QTest::newRow("decimal commas without --decimal-comma")
        << semicolons << QStringList{} << int(NotAllPassed) << QByteArrayList{}
        << QByteArray("2 rows are in error only because a number has a decimal comma (the first on line 2): try --decimal-comma --delimiter ';', which reads and writes numbers with a decimal comma");
    QTest::newRow("the same with a fit")
        << semicolons << QStringList{u"--fit=rotate"_qs} << int(NotAllPassed) << QByteArrayList{}
        << QByteArray("2 rows are in error only because a number has a decimal comma (the first on line 2): try --decimal-comma --delimiter ';', which reads and writes numbers with a decimal comma");
    QTest::newRow("with --decimal-comma: no advice")
        << semicolons << QStringList{u"--decimal-comma"_qs} << int(AllPassed) << QByteArrayList{} << QByteArray();
    QTest::newRow("a row in error for another reason: no advice")
        << QByteArray("x,y,mx,my,tolerance\n0,0,0.03,,0.1\n") << QStringList{} << int(NotAllPassed) << QByteArrayList{} << QByteArray();
    // clang-format on
}

void TestBatch::messagesThatHelp()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    const Result result = run(input, options);
    QTEST(result.status, "status");
    QFETCH(QByteArrayList, error);
    QCOMPARE(result.error.isEmpty(), error.isEmpty());
    for (const QByteArray &piece : error)
        QVERIFY2(result.error.contains(piece), result.error.constData());
    QTEST(result.advice, "advice");
}

// A saved sheet's "# holvane-batch ..." line comes out naming the options of this run: an output
// without a fit never claims the fit of the run that made its input.
void TestBatch::commandLineCommentNamesThisRun_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("command");

    QTest::newRow("no fit") << QStringList{} << QByteArray("# holvane-batch\n");
    QTest::newRow("translate") << QStringList{u"--fit=translate"_qs}
                               << QByteArray("# holvane-batch --fit translate\n");
    QTest::newRow("rotate with a max shift")
        << QStringList{u"--fit=rotate"_qs, u"--max-shift=0.05"_qs}
        << QByteArray("# holvane-batch --fit rotate --max-shift 0.05\n");
    // The input's statement of its rule is not copied: the run states its own, once.
    QTest::newRow("guarded")
        << QStringList{u"--decision-rule=guarded"_qs, u"--uncertainty=0"_qs}
        << QByteArray("# holvane-batch --decision-rule guarded --uncertainty 0\n# Decision rule: "
                      "guarded acceptance (ISO 14253-1), U = 0, expanded uncertainty (k = 2)\n");
}

void TestBatch::commandLineCommentNamesThisRun()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, command);
    const QByteArray input = "# part 7\n# holvane-batch --fit rotate --max-shift 0.02\n"
                             "# Decision rule: guarded acceptance (ISO 14253-1), U = 0.02, "
                             "expanded uncertainty (k = 2)\n"
                             "x,y,mx,my,tolerance\n0,0,0.03,0.04,0.1\n";
    const Result result = run(input, options);
    QCOMPARE(result.status, AllPassed);
    QVERIFY2(result.out.startsWith("# part 7\n" + command + "x,y,mx,my,tolerance,dx,"),
             result.out.constData());
}

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
