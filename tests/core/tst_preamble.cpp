// SPDX-License-Identifier: MIT
// What a pattern table holds before its header, read by the one reader both front ends use
// (table/Preamble.h): a byte-order mark, comment lines and blank lines with every kind of line
// end, the header's line and place, or no header at all; however the text arrives.
#include "table/Preamble.h"

#include <QtTest>

#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;
using holvane::table::PreambleReader;
using Step = PreambleReader::Step;

namespace {

struct Comment
{
    std::string text;
    long line = 0;
    bool operator==(const Comment &) const = default;
};

// What a reader hands on: the comments in order, then where the header starts (its offset in
// the whole text and its line) or that there is none.
struct Reading
{
    std::vector<Comment> comments;
    bool header = false;
    std::size_t offset = 0;
    long line = 0;
    bool operator==(const Reading &) const = default;
};

// Feeds text in blocks of blockSize bytes; with drop, the text before the reader's position is
// dropped whenever it asks for more, as a stream that keeps only what it needs does.
Reading readInBlocks(std::string_view text, std::size_t blockSize, bool drop)
{
    Reading reading;
    PreambleReader reader;
    std::string buffer;
    std::size_t dropped = 0, given = 0;
    for (;;) {
        const bool atEnd = given == text.size();
        const Step step = reader.next(buffer, atEnd);
        if (step == Step::More) {
            if (atEnd)
                qFatal("More at the end of the text");
            if (drop) {
                const std::size_t position = reader.position();
                buffer.erase(0, position);
                reader.consumed(position);
                dropped += position;
            }
            const std::size_t n = std::min(blockSize, text.size() - given);
            buffer.append(text.substr(given, n));
            given += n;
        } else if (step == Step::Comment) {
            reading.comments.push_back({std::string(reader.comment()), reader.commentLine()});
        } else {
            reading.header = step == Step::Header;
            if (reading.header) {
                reading.offset = dropped + reader.position();
                reading.line = reader.line();
            }
            return reading;
        }
    }
}

// A seeded preamble, built with what a reader must find in it.
std::string randomPreamble(std::mt19937 &random, Reading &expected)
{
    std::uniform_int_distribution<int> count(0, 6), kind(0, 2), end(0, 3), length(0, 8),
        letter(0, 5), coin(0, 1);
    const std::string letters = "ab #,\t";
    std::string text;
    if (coin(random))
        text.append(std::string_view("\xEF\xBB\xBF"));
    // The lines before the header: blank ones and comments.
    std::vector<std::string> lines;
    for (int n = count(random); n > 0; --n) {
        std::string line;
        if (kind(random) != 0) {
            line.push_back('#');
            for (int k = length(random); k > 0; --k)
                line += letters[std::size_t(letter(random))];
        }
        lines.push_back(line);
    }
    const bool header = coin(random) != 0;
    long number = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty())
            expected.comments.push_back({lines[i], number});
        text += lines[i];
        const bool last = i + 1 == lines.size();
        if (last && !header && coin(random))
            return text; // the text ends inside the last line
        // A carriage return alone ends a line only before a line that is not blank: before a
        // blank one it would read as a CR LF.
        const bool nextBlank = !last ? lines[i + 1].empty() : !header;
        const int e = end(random);
        const std::string_view lineEnd = e == 0                 ? "\r\n"
                                         : e == 1 && !nextBlank ? "\r"
                                         : e == 2               ? "\r\r\n"
                                                                : "\n";
        text.append(lineEnd);
        ++number;
    }
    if (header) {
        expected.header = true;
        expected.offset = text.size();
        expected.line = number;
        text.append(coin(random) ? std::string_view("x,y,\"#\"\r\n0,1\n") : std::string_view("x"));
    }
    return text;
}

} // namespace

class TestPreamble : public QObject
{
    Q_OBJECT

private slots:
    void cases_data();
    void cases();
    void anyPreambleAnyBlocks();
};

void TestPreamble::cases_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("comments");
    QTest::addColumn<int>("offset"); // of the header, -1 for none
    QTest::addColumn<int>("line");
    // clang-format off
    QTest::newRow("empty")              << QByteArray()                           << QStringList()                 << -1 << 0;
    QTest::newRow("only a mark")        << QByteArray("\xEF\xBB\xBF")             << QStringList()                 << -1 << 0;
    QTest::newRow("half a mark")        << QByteArray("\xEF\xBB")                 << QStringList()                 << 0  << 1;
    QTest::newRow("mark and header")    << QByteArray("\xEF\xBB\xBFx,y")          << QStringList()                 << 3  << 1;
    QTest::newRow("comment, no end")    << QByteArray("# c")                      << QStringList{u"# c"_s}            << -1 << 0;
    QTest::newRow("comment, end")       << QByteArray("# c\n")                    << QStringList{u"# c"_s}            << -1 << 0;
    QTest::newRow("blank lines")        << QByteArray("\n\r\n\n")                 << QStringList()                 << -1 << 0;
    QTest::newRow("CR at the end")      << QByteArray("#a\r")                     << QStringList{u"#a"_s}             << -1 << 0;
    QTest::newRow("every line end")     << QByteArray("#a\r#b\r\r\n\n#c\r\nx\n")  << QStringList{u"#a"_s, u"#b"_s, u"#c"_s} << 13 << 5;
    QTest::newRow("blank is no header") << QByteArray("\n\nx")                    << QStringList()                 << 2  << 3;
    QTest::newRow("a blank in a line")  << QByteArray(" x")                       << QStringList()                 << 0  << 1;
    // clang-format on
}

void TestPreamble::cases()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, comments);
    QFETCH(int, offset);
    QFETCH(int, line);
    for (const std::size_t block : {std::size_t(1), std::size_t(1000)}) {
        const Reading reading =
            readInBlocks(std::string_view(text.constData(), std::size_t(text.size())), block, true);
        QStringList read;
        for (const Comment &c : reading.comments)
            read << QString::fromStdString(c.text);
        QCOMPARE(read, comments);
        QCOMPARE(reading.header, offset >= 0);
        if (reading.header) {
            QCOMPARE(reading.offset, std::size_t(offset));
            QCOMPARE(reading.line, long(line));
        }
    }
}

// Whatever the preamble, it reads as it was written, whole or in blocks of any size, whether the
// reader's buffer keeps what it read (holvane-batch) or drops it (the Pattern window).
void TestPreamble::anyPreambleAnyBlocks()
{
    std::mt19937 random(2026);
    for (int round = 0; round < 5000; ++round) {
        Reading expected;
        const std::string text = randomPreamble(random, expected);
        for (const std::size_t block :
             {std::size_t(1), std::size_t(2), std::size_t(5), text.size() + 1})
            for (const bool drop : {false, true})
                QVERIFY2(readInBlocks(text, block, drop) == expected,
                         QByteArray::fromStdString(text).toPercentEncoding().constData());
    }
}

QTEST_APPLESS_MAIN(TestPreamble)
#include "tst_preamble.moc"
