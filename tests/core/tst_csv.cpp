// SPDX-License-Identifier: MIT
// The CSV library alone: records read back as they were written by the one field writer, whole
// or cut into pieces at the record boundaries found ahead of the parser, by the quick path or by
// libcsv; the delimiter a header line gives; the byte-order mark.
#include "csv/CsvReader.h"
#include "csv/CsvText.h"

#include <QtTest>

#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace holvane::csv;

namespace {

using Fields = std::vector<std::string>;

struct Written
{
    Fields fields;
    long line = 0;   // the line the record starts on
    std::string raw; // the record's line as the quick path hands it on, or empty
};

struct Read
{
    std::vector<Written> records;
    bool ok = false;
};

bool operator==(const Written &a, const Written &b)
{
    return a.fields == b.fields && a.line == b.line && a.raw == b.raw;
}

// The field as RFC 4180 writes it, written here apart from the library: in quotes, with its
// quotes doubled, only when it holds the delimiter, a quote or a line break.
std::string rfc4180Field(const std::string &field, char delimiter)
{
    if (field.find_first_of(std::string{delimiter, '"', '\n', '\r'}) == std::string::npos)
        return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// A seeded table of records: fields of every awkward character, LF or CR LF line ends, blank
// lines between records, and sometimes no line end after the last. expected holds each record
// as a reader must hand it on (a record that is one empty field is a blank line: skipped).
std::string randomTable(std::mt19937 &random, char delimiter, std::vector<Written> &expected)
{
    const std::string alphabet = std::string("ab ") + delimiter + "\"\n\r";
    std::uniform_int_distribution<int> records(0, 12), fields(1, 5), length(0, 5),
        letter(0, int(alphabet.size()) - 1), plain(0, 2), coin(0, 3);
    std::string text;
    long line = 1;
    const int count = records(random);
    for (int r = 0; r < count; ++r) {
        while (coin(random) == 0) {
            text += '\n';
            ++line;
        }
        Written record;
        const bool plainRecord = coin(random) != 0; // letters and blanks only, mostly
        for (int f = fields(random); f > 0; --f) {
            std::string field;
            for (int n = length(random); n > 0; --n)
                field += alphabet[std::size_t(plainRecord ? plain(random) : letter(random))];
            record.fields.push_back(field);
        }
        std::string written;
        for (std::size_t f = 0; f < record.fields.size(); ++f) {
            if (f > 0)
                written += delimiter;
            written += rfc4180Field(record.fields[f], delimiter);
        }
        const bool lastOne = r + 1 == count;
        const std::string end = lastOne && coin(random) == 0 ? ""
                                : coin(random) == 0          ? "\r\n"
                                                             : "\n";
        record.line = line;
        // The quick path takes a whole line without quotes or carriage returns.
        if ((written + end).find_first_of("\"\r") == std::string::npos)
            record.raw = written;
        if (!written.empty())
            expected.push_back(record);
        written += end;
        text += written;
        line += long(std::count(written.begin(), written.end(), '\n'));
    }
    return text;
}

Read readWhole(std::string_view text, char delimiter, bool quickLines)
{
    Read read;
    CsvRecords records(delimiter, quickLines);
    read.ok = records.parse(text, 1, true, [&](const CsvRecord &record) {
        Written w;
        for (std::string_view f : record.fields)
            w.fields.emplace_back(f);
        w.line = record.line;
        w.raw = std::string(record.raw);
        read.records.push_back(std::move(w));
        return true;
    });
    return read;
}

// As a stream reader does it: the text arrives in blocks of blockSize bytes, and each piece up
// to the last record boundary found so far is parsed on its own, its first line counted on.
Read readInPieces(std::string_view text, char delimiter, std::size_t blockSize)
{
    Read read;
    read.ok = true;
    CsvRecords records(delimiter);
    RecordBoundaries boundaries;
    const CsvRecords::Handler handler = [&](const CsvRecord &record) {
        Written w;
        for (std::string_view f : record.fields)
            w.fields.emplace_back(f);
        w.line = record.line;
        w.raw = std::string(record.raw);
        read.records.push_back(std::move(w));
        return true;
    };
    std::string pending;
    long line = 1;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t n = std::min(blockSize, text.size() - position);
        pending.append(text.substr(position, n));
        position += n;
        const std::size_t boundary = boundaries.scan(pending);
        if (boundary == 0)
            continue;
        const std::string_view piece = std::string_view(pending).substr(0, boundary);
        read.ok = read.ok && records.parse(piece, line, false, handler);
        line += long(std::count(piece.begin(), piece.end(), '\n'));
        pending.erase(0, boundary);
        boundaries.consumed(boundary);
    }
    read.ok = read.ok && records.parse(pending, line, true, handler);
    return read;
}

} // namespace

class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void writtenReadsBack_data();
    void writtenReadsBack();
    void recordBoundaries();
    void detectDelimiter_data();
    void detectDelimiter();
    void byteOrderMark();
};

void TestCsv::writtenReadsBack_data()
{
    QTest::addColumn<char>("delimiter");
    QTest::newRow("comma") << ',';
    QTest::newRow("semicolon") << ';';
    QTest::newRow("tab") << '\t';
}

// Whatever the fields, a table written with append_field reads back to them, on the lines they
// were written on, however the text is read: whole by the quick path, whole by libcsv alone, or
// in pieces of any size cut at the boundaries found ahead of the parser.
void TestCsv::writtenReadsBack()
{
    QFETCH(char, delimiter);
    std::mt19937 random(26);
    for (int round = 0; round < 3000; ++round) {
        std::vector<Written> expected;
        const std::string text = randomTable(random, delimiter, expected);

        std::string written;
        for (const Written &record : expected)
            for (const std::string &field : record.fields) {
                written.clear();
                append_field(written, field, delimiter);
                QCOMPARE(written, rfc4180Field(field, delimiter));
            }

        const Read quick = readWhole(text, delimiter, true);
        QVERIFY2(quick.ok, text.c_str());
        QVERIFY2(quick.records == expected, text.c_str());

        std::vector<Written> withoutRaw = expected;
        for (Written &record : withoutRaw)
            record.raw.clear();
        const Read libcsv = readWhole(text, delimiter, false);
        QVERIFY2(libcsv.ok, text.c_str());
        QVERIFY2(libcsv.records == withoutRaw, text.c_str());

        for (const std::size_t block : {std::size_t(1), std::size_t(3), std::size_t(16)}) {
            const Read pieces = readInPieces(text, delimiter, block);
            QVERIFY2(pieces.ok, text.c_str());
            QVERIFY2(pieces.records == expected, text.c_str());
        }
    }
}

void TestCsv::recordBoundaries()
{
    // A line feed ends a record only outside quotes; boundaries found so far survive the
    // arrival of more text.
    RecordBoundaries boundaries;
    const std::string text = "a,\"b\nc\",d\ne,f";
    QCOMPARE(boundaries.scan(std::string_view(text).substr(0, 5)), std::size_t(0));
    QCOMPARE(boundaries.scan(text), std::size_t(10));
    boundaries.consumed(10);
    const std::string rest = "e,f\"\n\"\n";
    QCOMPARE(boundaries.scan(rest), std::size_t(7));
}

void TestCsv::detectDelimiter_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<char>("delimiter");
    // clang-format off
    QTest::newRow("semicolons")        << QByteArray("a;b;c,d")     << ';';
    QTest::newRow("tabs")              << QByteArray("a\tb\tc;d")   << '\t';
    QTest::newRow("tie: comma")        << QByteArray("a;b,c")       << ',';
    QTest::newRow("tie: semicolon")    << QByteArray("a;b\tc")      << ';';
    QTest::newRow("quoted commas")     << QByteArray("\"a,b,c\";d") << ';';
    QTest::newRow("one column")        << QByteArray("plain")       << ',';
    // clang-format on
}

void TestCsv::detectDelimiter()
{
    QFETCH(QByteArray, header);
    QFETCH(char, delimiter);
    QCOMPARE(detect_delimiter(std::string_view(header.constData(), std::size_t(header.size()))),
             delimiter);
}

void TestCsv::byteOrderMark()
{
    QCOMPARE(without_byte_order_mark("\xEF\xBB\xBFx,y"), std::string_view("x,y"));
    QCOMPARE(without_byte_order_mark("x,y"), std::string_view("x,y"));
    QCOMPARE(without_byte_order_mark("\xEF\xBBx"), std::string_view("\xEF\xBBx"));
}

QTEST_APPLESS_MAIN(TestCsv)
#include "tst_csv.moc"
