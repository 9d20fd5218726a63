// SPDX-License-Identifier: MIT
// The data-file codec: how a file's bytes become the twelve values (Open) and how the twelve
// values update a file's bytes (Save), byte for byte.
#include "datafile/DataFile.h"
#include "datafile/IniDocument.h"
#include "datafile/SafeFile.h"
#include "datafile/TextEncoding.h"
#include "support/TmpfsMount.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace holvane;

namespace {

// Bytes of a literal, embedded NULs included.
template <std::size_t N> QByteArray bytes(const char (&literal)[N])
{
    // N counts the literal's closing NUL, so N - 1 drops that one and keeps those inside.
    // bytes("\x00\xD8") gives two bytes, where a constructor that stops at the first NUL would
    // give none.
    return QByteArray(literal, qsizetype(N - 1));
}

// Starts the expected bytes of UTF-8 output, including output made from a file that had no mark or
// from no file at all.
const QByteArray utf8Mark = bytes("\xEF\xBB\xBF");

// UTF-16 through Qt's own encoder, so the expected bytes do not come from the code under test.
QByteArray utf16(const QString &text, bool bigEndian, bool withMark = true)
{
    // Created without the WriteBom flag, the encoder writes no mark of its own, so withMark alone
    // decides whether one stands in front. Fixtures use the markless form to check detection and
    // to join pieces in the middle of a text.
    QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    QByteArray out = encoder(text);
    if (withMark)
        out.prepend(bigEndian ? bytes("\xFE\xFF") : bytes("\xFF\xFE"));
    return out;
}

// Ten box texts in table order, from the entries given by key; the rest empty.
QStringList texts(std::initializer_list<std::pair<QStringView, QString>> given = {})
{
    // Starts as ten null strings, so a box that given does not name is expected to be empty.
    QStringList list(dataFileTextCount);
    for (const auto &item : given) {
        const auto entry =
            std::find_if(dataFileEntries.begin(), dataFileEntries.end(),
                         [&](const DataFileEntry &e) { return e.key == item.first; });
        // The slot is used below as an index into the ten texts, so the entry must be of the Text
        // kind. A misspelt key, or the key of a flag, is a mistake in the fixture and stops here
        // in builds that keep assertions.
        Q_ASSERT(entry != dataFileEntries.end() && entry->kind == DataFileEntryKind::Text);
        list[entry->slot] = item.second;
    }
    return list;
}

// boxTexts must hold dataFileTextCount items in table order, as texts() makes them. The flags go
// in by position: index 0 is the diameter box, index 1 the MMC box, the order the checks on
// flags[0] and flags[1] rely on.
DataFileValues makeValues(const QStringList &boxTexts, bool dia, bool mmc)
{
    DataFileValues values;
    for (int i = 0; i < dataFileTextCount; ++i)
        values.texts[i] = boxTexts.at(i);
    values.flags = {dia, mmc};
    return values;
}

// Turns the fixed array into a list so that a single QCOMPARE covers all ten boxes and names the
// index where two lists differ.
QStringList textsOf(const DataFileValues &values)
{
    return QStringList(values.texts.begin(), values.texts.end());
}

// The inputs every Save fixture writes, and the twelve lines they give in table order.
const QStringList savedTexts = texts({{u"Tolerance", u"0.014"_s},
                                      {u"MaxHoleDia", u"0.2525+.01-.005"_s},
                                      {u"MaxYDim", u"1.5"_s},
                                      {u"MinYDim", u"1.49"_s},
                                      {u"ActualHoleDia", u"0.256"_s},
                                      {u"ActualYDim", u"1.4952"_s}});
// The four boxes that savedTexts leaves out still get a line with nothing after the "=". The flags
// 1 and 0 belong to the true and false that save() passes, so the two must be changed together.
// The blank line that closes a section is not part of this constant; savedSection adds it.
const QByteArray savedLines = bytes("Tolerance=0.014\n"
                                    "MaxHoleDia=0.2525+.01-.005\n"
                                    "MinHoleDia=\n"
                                    "MaxYDim=1.5\n"
                                    "MinYDim=1.49\n"
                                    "MaxXDim=\n"
                                    "MinXDim=\n"
                                    "ActualHoleDia=0.256\n"
                                    "ActualYDim=1.4952\n"
                                    "ActualXDim=\n"
                                    "DiaCheckBox=1\n"
                                    "MMCCheckbox=0\n");
// The Holvane section as Save appends it to a file that has none.
const QByteArray savedSection = "[Holvane]\n" + savedLines + "\n";

} // namespace

// QTest calls a slot's _data partner first and then runs the slot once per row. The slots up to
// lineBreaksInATextAddNoLines() work on bytes in memory. From readRegularFile() on they use real
// files in temporary folders, and failedWriteKeepsTheOldFile() and lockedFolderKeepsTheOldFile()
// also need a tmpfs mount, skipping their rows where it cannot be had.
class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void newFile_data();
    void newFile();
    void saveThenOpen_data();
    void saveThenOpen();
    void flags_data();
    void flags();
    void open_data();
    void open();
    void save_data();
    void save();
    void decode_data();
    void decode();
    void encodeWritesWellFormedText_data();
    void encodeWritesWellFormedText();
    void lineBreaksInATextAddNoLines_data();
    void lineBreaksInATextAddNoLines();
    void readRegularFile_data();
    void readRegularFile();
    void writeReplacesTheFileWhole_data();
    void writeReplacesTheFileWhole();
    void writeInPiecesAndSignal();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void lockedFolderKeepsTheOldFile_data();
    void lockedFolderKeepsTheOldFile();
    void openAndSaveThroughFiles();
};

// Expected bytes are spelled out in full here, so a change in key order, in spelling or in the
// closing blank line shows up as a failing row.
void TestDataFile::newFile_data()
{
    QTest::addColumn<QStringList>("boxTexts");
    QTest::addColumn<bool>("dia");
    QTest::addColumn<bool>("mmc");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("typical inputs")
        << savedTexts << true << false << utf8Mark + "[Holvane]\n" + savedLines + "\n";
    QTest::newRow("all boxes empty, both flags off")
        << texts() << false << false
        << bytes("\xEF\xBB\xBF[Holvane]\nTolerance=\nMaxHoleDia=\nMinHoleDia=\nMaxYDim=\n"
                 "MinYDim=\nMaxXDim=\nMinXDim=\nActualHoleDia=\nActualYDim=\nActualXDim=\n"
                 "DiaCheckBox=0\nMMCCheckbox=0\n\n");
    // Texts are written exactly as the boxes hold them: no quoting, escaping or trimming.
    QTest::newRow("texts written as held")
        << texts({{u"Tolerance", u"a=b"_s},
                  {u"MaxHoleDia", u" 0.25\t"_s},
                  {u"ActualXDim", u"\u00D8 \u00B1 \U0001D11E"_s}})
        << false << true
        << bytes("\xEF\xBB\xBF[Holvane]\nTolerance=a=b\nMaxHoleDia= 0.25\t\nMinHoleDia=\n"
                 "MaxYDim=\nMinYDim=\nMaxXDim=\nMinXDim=\nActualHoleDia=\nActualYDim=\n"
                 "ActualXDim=\xC3\x98 \xC2\xB1 \xF0\x9D\x84\x9E\nDiaCheckBox=0\nMMCCheckbox=1\n\n");
}

void TestDataFile::newFile()
{
    QFETCH(QStringList, boxTexts);
    QFETCH(bool, dia);
    QFETCH(bool, mmc);
    QFETCH(QByteArray, expected);

    // The empty array stands for a file that does not exist yet. With nothing to preserve, the
    // result is the UTF-8 mark, the header, the twelve lines in table order and a closing blank
    // line.
    QCOMPARE(updateDataFile({}, makeValues(boxTexts, dia, mmc)), expected);
}

// saved and opened differ only at the ends of a value. Save writes the text as held, and Open
// trims characters up to code 32 from both ends, so "  1.5\t " comes back as "1.5" while the
// blanks inside "1 + 2" stay.
void TestDataFile::saveThenOpen_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("opened");

    QTest::newRow("= inside a text") << u"a=b = c"_s << u"a=b = c"_s;
    QTest::newRow("blanks at both ends gone after Open") << u"  1.5\t "_s << u"1.5"_s;
    QTest::newRow("control characters at the ends gone") << u"\u00011.5\u001F"_s << u"1.5"_s;
    QTest::newRow("inner blanks kept") << u"1 + 2"_s << u"1 + 2"_s;
    // A semicolon opens a comment, and brackets a header, only at the start of a line. Here the
    // key and its "=" come first, so the value survives although it would be dropped or misread on
    // a line of its own.
    QTest::newRow("semicolon and brackets") << u";[x]"_s << u";[x]"_s;
    QTest::newRow("non-ASCII and beyond the BMP")
        << u"\u00D80,2 \U0001D11E"_s << u"\u00D80,2 \U0001D11E"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestDataFile::saveThenOpen()
{
    QFETCH(QString, saved);
    QFETCH(QString, opened);

    // Into a new file and into existing files of each encoding.
    const QByteArray existingFiles[] = {QByteArray(), bytes("[Holvane]\nTolerance=9\n"),
                                        utf16(u"[Holvane]\n"_s, false),
                                        utf16(u"[Holvane]\n"_s, true)};
    // With two flag pairs per existing file, a row makes eight round trips. The two UTF-16 files
    // send the same text through the other encodings, which matters for U+1D11E, a surrogate pair
    // there.
    for (const QByteArray &existing : existingFiles) {
        // Both pairs are needed because the flags have opposite defaults. Off and off would expose
        // a diameter flag that was not written, since it would come back checked; on and on does
        // the same for the MMC flag, which would come back unchecked.
        for (const auto &[dia, mmc] : {std::pair(false, false), std::pair(true, true)}) {
            DataFileValues values = makeValues(texts(), dia, mmc);
            values.texts.fill(saved);
            const DataFileValues back = readDataFile(updateDataFile(existing, values));
            QCOMPARE(textsOf(back), QStringList(dataFileTextCount, opened));
            QCOMPARE(back.flags[0], dia);
            QCOMPARE(back.flags[1], mmc);
        }
    }
}

// Accepted forms are decimal digits with an optional sign, and hexadecimal digits after "0x", "0X"
// or "$" without a sign, as long as the value fits 32 bits. The number column means nothing in
// rows where isNumber is false.
void TestDataFile::flags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("number");

    QTest::newRow("one") << u"1"_s << true << 1;
    QTest::newRow("minus one") << u"-1"_s << true << -1;
    QTest::newRow("two") << u"2"_s << true << 2;
    QTest::newRow("plus sign") << u"+7"_s << true << 7;
    QTest::newRow("zero") << u"0"_s << true << 0;
    QTest::newRow("minus zero") << u"-0"_s << true << 0;
    // Twenty-one digits, far more than a 32-bit number needs, yet the value is 12. The limit
    // applies to the value and not to the count of digits.
    QTest::newRow("leading zeros") << u"000000000000000000012"_s << true << 12;
    QTest::newRow("hex 0x") << u"0x10"_s << true << 16;
    QTest::newRow("hex 0X, mixed case digits") << u"0XaB"_s << true << 0xAB;
    QTest::newRow("hex dollar") << u"$1"_s << true << 1;
    QTest::newRow("hex zero") << u"$0"_s << true << 0;
    // Hexadecimal is read as a 32-bit pattern: with all bits set it is -1 in two's complement. So
    // it may run up to FFFFFFFF, while decimal stops at 2147483647.
    QTest::newRow("hex 32-bit pattern") << u"$FFFFFFFF"_s << true << -1;
    QTest::newRow("hex leading zeros beyond eight digits") << u"0x0000000001"_s << true << 1;
    QTest::newRow("largest") << u"2147483647"_s << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int: -2147483648 would have a
    // wider type than the column, and QTest requires the types to match.
    QTest::newRow("smallest") << u"-2147483648"_s << true << int(-2147483647 - 1);
    // Not whole numbers: the flag keeps its default.
    QTest::newRow("too large") << u"2147483648"_s << false << 0;
    QTest::newRow("too small") << u"-2147483649"_s << false << 0;
    QTest::newRow("far too large") << u"99999999999999999999999"_s << false << 0;
    // Nine significant digits, the value 2 to the power 32, one past the largest pattern. The row
    // with ten digits above passes because its extra digits are leading zeros.
    QTest::newRow("hex too large") << u"$100000000"_s << false << 0;
    QTest::newRow("word true") << u"true"_s << false << 0;
    QTest::newRow("word yes") << u"yes"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("sign alone") << u"-"_s << false << 0;
    QTest::newRow("prefix alone") << u"0x"_s << false << 0;
    QTest::newRow("dollar alone") << u"$"_s << false << 0;
    QTest::newRow("sign before hex") << u"-$1"_s << false << 0;
    QTest::newRow("decimal point") << u"1.0"_s << false << 0;
    QTest::newRow("exponent") << u"1E3"_s << false << 0;
    QTest::newRow("inner blank") << u"1 0"_s << false << 0;
    QTest::newRow("trailing letter") << u"1a"_s << false << 0;
    QTest::newRow("bad hex digit") << u"$1G"_s << false << 0;
    // U+FF11 counts as a digit in Unicode, but here only the ASCII digits do. A parser that asked
    // QChar::isDigit would let it through.
    QTest::newRow("full-width digit") << u"\uFF11"_s << false << 0;
}

void TestDataFile::flags()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(int, number);

    const std::optional<std::int32_t> parsed = parseWholeNumber(text);
    QCOMPARE(parsed.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*parsed, number);

    // Through a file: non-zero checks, zero unchecks, anything else gives the table's default
    // (checked for DiaCheckBox, unchecked for MMCCheckbox). Blanks around the value are trimmed.
    const QByteArray file =
        "[Holvane]\nDiaCheckBox= " + text.toUtf8() + "\t\nMMCCheckbox=" + text.toUtf8() + " \n";
    const DataFileValues values = readDataFile(file);
    // Both keys hold the same text, and the opposite defaults tell a rejected value from a parsed
    // one. "true" leaves the first flag on and the second off, while "0" turns both off and "1"
    // turns both on.
    QCOMPARE(values.flags[0], isNumber ? number != 0 : true);
    QCOMPARE(values.flags[1], isNumber ? number != 0 : false);
}

void TestDataFile::open_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("boxTexts");
    QTest::addColumn<bool>("dia");
    QTest::addColumn<bool>("mmc");

    // Together with true and false this is the outcome of reading nothing. A row that expects all
    // three says that no value was taken from its file.
    const QStringList noTexts = texts();
    QTest::newRow("empty file") << QByteArray() << noTexts << true << false;
    QTest::newRow("all twelve keys")
        << bytes("\xEF\xBB\xBF[Holvane]\nTolerance=1\nMaxHoleDia=2\nMinHoleDia=3\nMaxYDim=4\n"
                 "MinYDim=5\nMaxXDim=6\nMinXDim=7\nActualHoleDia=8\nActualYDim=9\n"
                 "ActualXDim=10\nDiaCheckBox=0\nMMCCheckbox=1\n\n")
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s,
                       u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s}
        << false << true;
    // Header and keys are matched without regard to case, so a file edited by hand still opens.
    // Both flags are set away from their defaults here to prove that their keys were matched too.
    QTest::newRow("lower-case header and keys")
        << bytes("[holvane]\ntolerance=0.5\nmaxholedia=1\ndiacheckbox=0\nmmccheckbox=1\n")
        << texts({{u"Tolerance", u"0.5"_s}, {u"MaxHoleDia", u"1"_s}}) << false << true;
    // Code 127 is above 32 and so is not trimmed.
    QTest::newRow("blanks and control characters trimmed")
        << bytes("  [ Holvane\t]  \n\t Tolerance \t= \x01 0.5 \x1F\nMaxHoleDia=1 \x7F\x0B\n")
        << texts({{u"Tolerance", u"0.5"_s}, {u"MaxHoleDia", u"1 \u007F"_s}}) << true << false;
    QTest::newRow("split at the first =")
        << bytes("[Holvane]\nTolerance = a=b = c\nMaxHoleDia==\n")
        << texts({{u"Tolerance", u"a=b = c"_s}, {u"MaxHoleDia", u"="_s}}) << true << false;
    QTest::newRow("duplicate keys: the first counts")
        << bytes("[Holvane]\nTolerance=1\nTOLERANCE=2\nMMCCheckbox=0\nMMCCheckbox=1\n")
        << texts({{u"Tolerance", u"1"_s}}) << true << false;
    // MaxHoleDia stands only in the second section and stays empty. Reading stops at the first
    // section of that name instead of filling its gaps from a later one.
    QTest::newRow("repeated section not merged")
        << bytes("[Holvane]\nTolerance=1\n[holvane]\nTolerance=2\nMaxHoleDia=3\n")
        << texts({{u"Tolerance", u"1"_s}}) << true << false;
    QTest::newRow("another section before Holvane")
        << bytes("[Other]\nTolerance=9\nMaxHoleDia=9\n[Holvane]\nMaxHoleDia=2\n")
        << texts({{u"MaxHoleDia", u"2"_s}}) << true << false;
    QTest::newRow("comment lines skipped")
        << bytes("[Holvane]\n;Tolerance=9\n  ; MaxHoleDia=9\nMinHoleDia=3\n")
        << texts({{u"MinHoleDia", u"3"_s}}) << true << false;
    QTest::newRow("semicolon inside a line is no comment")
        << bytes("[Holvane]\nTolerance=1;2\n") << texts({{u"Tolerance", u"1;2"_s}}) << true
        << false;
    QTest::newRow("lines before the first header dropped")
        << bytes("Tolerance=9\nDiaCheckBox=0\n[Holvane]\nMaxHoleDia=2\n")
        << texts({{u"MaxHoleDia", u"2"_s}}) << true << false;
    QTest::newRow("line without = has no key")
        << bytes("[Holvane]\nTolerance\nMaxHoleDia=\n") << noTexts << true << false;
    // "[Holvane" and "Holvane]" each lack a bracket, so neither opens a section. The keys below
    // them then stand before any header and are dropped.
    QTest::newRow("header needs both brackets")
        << bytes("[Holvane\nTolerance=1\nHolvane]\nMaxHoleDia=1\n") << noTexts << true << false;
    QTest::newRow("CR LF line ends") << bytes("[Holvane]\r\nTolerance=1\r\nMMCCheckbox=1\r\n")
                                     << texts({{u"Tolerance", u"1"_s}}) << true << true;
    // A lone CR ends a line too. If only LF did, this file would be one long line without a usable
    // header and would give nothing but defaults.
    QTest::newRow("CR line ends") << bytes("[Holvane]\rTolerance=1\rMMCCheckbox=1\r")
                                  << texts({{u"Tolerance", u"1"_s}}) << true << true;
    // The second line end of each pair yields an empty line, which has no key and changes nothing.
    // The last line has no end at all and still counts.
    QTest::newRow("LF CR is two line ends") << bytes("[Holvane]\n\rTolerance=1\n\rMMCCheckbox=1")
                                            << texts({{u"Tolerance", u"1"_s}}) << true << true;
    QTest::newRow("no line end after the last line")
        << bytes("[Holvane]\nTolerance=1") << texts({{u"Tolerance", u"1"_s}}) << true << false;
    // "Tolerance=1" is complete before the NUL and is kept, although its line feed comes after it.
    // The MaxHoleDia line is past the end of the text, so its box stays empty.
    QTest::newRow("text ends at the first NUL") << bytes("[Holvane]\nTolerance=1\0\nMaxHoleDia=2\n")
                                                << texts({{u"Tolerance", u"1"_s}}) << true << false;
    // The literal is split after \x98 because a hex escape takes all the hex digits that follow
    // it. Joined up, \x981 would be a single value too large for a char. The other split literals
    // in these tables are split for the same reason.
    QTest::newRow("UTF-8 without mark") << bytes("[Holvane]\nTolerance=\xC3\x98"
                                                 "1\n")
                                        << texts({{u"Tolerance", u"\u00D81"_s}}) << true << false;
    QTest::newRow("UTF-8 with mark") << bytes("\xEF\xBB\xBF[Holvane]\nTolerance=\xE2\x8C\x80"
                                              "1\n")
                                     << texts({{u"Tolerance", u"\u23001"_s}}) << true << false;
    QTest::newRow("UTF-16 LE")
        << utf16(u"[Holvane]\r\nTolerance=\u00D81\r\nMaxHoleDia=\U0001D11E\r\n"_s, false)
        << texts({{u"Tolerance", u"\u00D81"_s}, {u"MaxHoleDia", u"\U0001D11E"_s}}) << true << false;
    QTest::newRow("UTF-16 BE") << utf16(u"[Holvane]\nTolerance=\u00D81\nMMCCheckbox=$1\n"_s, true)
                               << texts({{u"Tolerance", u"\u00D81"_s}}) << true << true;
    // Without a mark the first zero byte of the first character ends the text.
    QTest::newRow("UTF-16 without mark is not recognised")
        << utf16(u"[Holvane]\nTolerance=1\n"_s, false, false) << noTexts << true << false;
    // D8 would start a two-byte UTF-8 sequence, but "1" cannot continue one, and B1 cannot start
    // one. Both bytes are therefore read as the Latin-1 characters with those codes.
    QTest::newRow("Latin-1 file") << bytes("[Holvane]\nTolerance=\xD8"
                                           "1 \xB1"
                                           "0.1\n")
                                  << texts({{u"Tolerance", u"\u00D81 \u00B10.1"_s}}) << true
                                  << false;
    // The second line has an "=" and the last one an opening bracket, but nothing here is a
    // complete header, so no line belongs to a section.
    QTest::newRow("not a data file: a letter")
        << bytes("Dear user,\nthis letter = no data.\n[sic\n") << noTexts << true << false;
    // The text ends at the first NUL, right after the eight bytes of the PNG signature, and those
    // hold no header. Opening a file of another kind thus gives the defaults and no error.
    QTest::newRow("not a data file: a PNG header")
        << bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10") << noTexts << true << false;
    QTest::newRow("another program's sections only")
        << bytes("[Settings]\nTolerance=1\nDiaCheckBox=0\n") << noTexts << true << false;
}

void TestDataFile::open()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, boxTexts);
    QFETCH(bool, dia);
    QFETCH(bool, mmc);

    const DataFileValues values = readDataFile(file);
    QCOMPARE(textsOf(values), boxTexts);
    QCOMPARE(values.flags[0], dia);
    QCOMPARE(values.flags[1], mmc);
}

// The rows share one set of layout rules. Lines end in LF, a blank line closes a section, names,
// keys and values are trimmed, and comments, blank lines and anything before the first header are
// not carried over. Sections and lines that Save does not own keep their order.
void TestDataFile::save_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("new file") << QByteArray() << utf8Mark + savedSection;
    QTest::newRow("not a data file: every line dropped")
        << bytes("Dear user,\nno sections here = none\n") << utf8Mark + savedSection;
    QTest::newRow("another section before Holvane kept first, trimmed, comments gone")
        << bytes("; settings\n[Other]\n  colour = blue \n;comment\nflag\n\n[Holvane]\n"
                 "; old\nTolerance=9\n")
        << utf8Mark + "[Other]\ncolour=blue\nflag\n\n" + savedSection;
    // A key already present keeps its position and takes the table's spelling: "mmccheckbox=1"
    // becomes "MMCCheckbox=0" and stays first, ahead of the Note line. The ten keys that were
    // missing follow at the end of the section in table order. The header keeps its lower case.
    QTest::newRow("lower-case header kept, keys rewritten in place")
        << bytes("[holvane]\nmmccheckbox=1\nNote=keep me\ntolerance=7\n")
        << bytes("\xEF\xBB\xBF[holvane]\nMMCCheckbox=0\nNote=keep me\nTolerance=0.014\n"
                 "MaxHoleDia=0.2525+.01-.005\nMinHoleDia=\nMaxYDim=1.5\nMinYDim=1.49\n"
                 "MaxXDim=\nMinXDim=\nActualHoleDia=0.256\nActualYDim=1.4952\nActualXDim=\n"
                 "DiaCheckBox=1\n\n");
    // Replacing the first of two equal keys matches Open, which reads the first. Had the second
    // been replaced instead, the old value 1 would come back on the next Open.
    QTest::newRow("duplicate keys: the first replaced, the second kept")
        << bytes("[Holvane]\nTolerance=1\nTolerance=2\n")
        << bytes("\xEF\xBB\xBF[Holvane]\nTolerance=0.014\nTolerance=2\n"
                 "MaxHoleDia=0.2525+.01-.005\nMinHoleDia=\nMaxYDim=1.5\nMinYDim=1.49\n"
                 "MaxXDim=\nMinXDim=\nActualHoleDia=0.256\nActualYDim=1.4952\nActualXDim=\n"
                 "DiaCheckBox=1\nMMCCheckbox=0\n\n");
    // The second section of the name, in any case, is treated like a stranger's: its MaxHoleDia=5
    // stays. Open ignores it as well, so it cannot contradict the values just saved.
    QTest::newRow("repeated Holvane section left alone")
        << bytes("[Holvane]\nTolerance=1\n[HOLVANE]\nMaxHoleDia=5\n")
        << utf8Mark + savedSection + "[HOLVANE]\nMaxHoleDia=5\n\n";
    QTest::newRow("sections after Holvane keep their place")
        << bytes("[Holvane]\nTolerance=1\n[Later]\nx=1\n")
        << utf8Mark + savedSection + "[Later]\nx=1\n\n";
    // A section without lines is still written as a header and its blank line, so its name is not
    // lost on Save.
    QTest::newRow("empty section kept")
        << bytes("[Empty]\n[Holvane]\n") << utf8Mark + "[Empty]\n\n" + savedSection;
    QTest::newRow("line without = kept")
        << bytes("[Other]\n  just text \n") << utf8Mark + "[Other]\njust text\n\n" + savedSection;
    QTest::newRow("lines before the first header dropped")
        << bytes("orphan=1\n\n[Holvane]\n") << utf8Mark + savedSection;
    QTest::newRow("section name and blank lines trimmed")
        << bytes("[  Other\t]\n\n\n  a  =  1  \n") << utf8Mark + "[Other]\na=1\n\n" + savedSection;
    QTest::newRow("CR LF file becomes LF")
        << bytes("\xEF\xBB\xBF[Other]\r\na=1\r\n\r\n[Holvane]\r\nTolerance=1\r\n")
        << utf8Mark + "[Other]\na=1\n\n" + savedSection;
    QTest::newRow("CR file becomes LF") << bytes("[Other]\ra=1\r[Holvane]\rTolerance=1\r")
                                        << utf8Mark + "[Other]\na=1\n\n" + savedSection;
    // The NUL ends the text before the file is split into sections, so [Junk] is not among those
    // written back.
    QTest::newRow("text after a NUL dropped")
        << bytes("[Other]\na=1\n\0[Junk]\nb=2\n") << utf8Mark + "[Other]\na=1\n\n" + savedSection;
    QTest::newRow("UTF-8 without mark gains the mark")
        << bytes("[Other]\nname=\xC3\x98\n")
        << utf8Mark + "[Other]\nname=\xC3\x98\n\n" + savedSection;
    // D8 is one byte in Latin-1 and becomes C3 98 in UTF-8; B1 becomes C2 B1 and FF becomes C3 BF.
    // The characters stay the same while the bytes change, and the added mark makes the next Open
    // decode the file as UTF-8 at once.
    QTest::newRow("Latin-1 file becomes UTF-8 keeping its characters")
        << bytes("[Other]\nname=\xD8"
                 "1 \xB1"
                 "0.1 \xE9t\xE9\xFF\n")
        << utf8Mark + "[Other]\nname=\xC3\x98" + "1 \xC2\xB1" +
               "0.1 \xC3\xA9t\xC3\xA9\xC3\xBF\n\n" + savedSection;
    // One stray byte spoils nothing but itself: the valid UTF-8 of the file, in its section
    // and in others, is written back unchanged.
    QTest::newRow("UTF-8 without mark with a stray Latin-1 byte keeps its UTF-8")
        << bytes("[Other]\nname=Caf\xC3\xA9\n[Notes]\nsize=\xD8"
                 "1 \xB1"
                 "0.1 Caf\xC3\xA9\n[Holvane]\nTolerance=1\n")
        << utf8Mark + "[Other]\nname=Caf\xC3\xA9\n\n[Notes]\nsize=\xC3\x98" + "1 \xC2\xB1" +
               "0.1 Caf\xC3\xA9\n\n" + savedSection;
    // The byte order found at the start is used again for writing, so a file keeps its encoding.
    // Its line ends do not stay: CR LF becomes LF here as in the UTF-8 rows.
    QTest::newRow("UTF-16 LE stays UTF-16 LE")
        << utf16(u"[Other]\r\nname=\u00D8\U0001D11E\r\n[Holvane]\r\nTolerance=1\r\n"_s, false)
        << utf16(u"[Other]\nname=\u00D8\U0001D11E\n\n"_s + QString::fromLatin1(savedSection),
                 false);
    QTest::newRow("UTF-16 BE stays UTF-16 BE")
        << utf16(u"[Other]\nname=\u00D8\U0001D11E\n"_s, true)
        << utf16(u"[Other]\nname=\u00D8\U0001D11E\n\n"_s + QString::fromLatin1(savedSection), true);
    // An odd last byte is dropped and a lone surrogate becomes U+FFFD.
    QTest::newRow("UTF-16 odd byte and lone surrogate")
        << utf16(u"[Other]\na="_s, false) + bytes("\x00\xD8") + utf16(u"b\n"_s, false, false) +
               bytes("Z")
        << utf16(u"[Other]\na=\uFFFDb\n\n"_s + QString::fromLatin1(savedSection), false);
}

void TestDataFile::save()
{
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expected);

    const DataFileValues values = makeValues(savedTexts, true, false);
    const QByteArray written = updateDataFile(existing, values);
    QCOMPARE(written, expected);
    // The texts in savedTexts have no blanks at their ends, so nothing is trimmed and the values
    // must come back equal. Other fixtures could not be compared this way.
    QCOMPARE(readDataFile(written), values);
    // Saving again over the result changes nothing.
    QCOMPARE(updateDataFile(written, values), written);
}

// The latin1 column is true when at least one byte before the end of the text was read as Latin-1.
// The encoding column still says UTF-8 in those rows, since that is what such a file is written
// back as.
void TestDataFile::decode_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("latin1");

    const int utf8 = int(TextEncoding::Utf8);
    const int le = int(TextEncoding::Utf16LE);
    const int be = int(TextEncoding::Utf16BE);
    QTest::newRow("no mark, ASCII") << bytes("ab") << u"ab"_s << utf8 << false;
    // One character for each length of sequence, taken at the edges: U+007F is the last with one
    // byte, U+0080 the first with two, U+0800 the first with three and U+10FFFF the last with
    // four.
    QTest::newRow("no mark, UTF-8 of every length")
        << bytes("\x7F\xC2\x80\xE0\xA0\x80\xF4\x8F\xBF\xBF") << u"\u007F\u0080\u0800\U0010FFFF"_s
        << utf8 << false;
    QTest::newRow("no mark, valid UTF-8 kept, the invalid byte read as Latin-1")
        << bytes("a\xC3\x98\xE9") << u"a\u00D8\u00E9"_s << utf8 << true;
    // E2 82 wants a third byte and finds "A"; F0 9D 84 wants a fourth and finds the end. Without a
    // mark each of these bytes becomes a character of its own, so none is lost, and the valid C3
    // A9 between them still gives a single character.
    QTest::newRow("no mark, each byte of a cut sequence read as Latin-1")
        << bytes("\xE2\x82"
                 "A\xC3\xA9\xF0\x9D\x84")
        << u"\u00E2\u0082A\u00E9\u00F0\u009D\u0084"_s << utf8 << true;
    // The limit of reading byte by byte: Latin-1 bytes that happen to form valid UTF-8 ("\u00D8"
    // and "\u00B1", D8 B1) read as that character.
    QTest::newRow("no mark, Latin-1 bytes forming valid UTF-8 read as UTF-8")
        << bytes("\xD8\xB1\xFF") << u"\u0631\u00FF"_s << utf8 << true;
    // A mark counts at the very start of the file only. Behind the stray FF the same three bytes
    // are ordinary UTF-8 for U+FEFF and stay in the text.
    QTest::newRow("no mark, a mark after a stray byte is a character")
        << bytes("\xFF\xEF\xBB\xBF"
                 "a")
        << u"\u00FF\uFEFFa"_s << utf8 << true;
    // E9 would be invalid, but it lies after the NUL, outside the text. It must not set latin1,
    // because nothing that was kept has been read that way.
    QTest::newRow("no mark, invalid bytes only after the NUL")
        << bytes("\xC3\x98\0\xE9") << u"\u00D8"_s << utf8 << false;
    QTest::newRow("no mark, Latin-1 up to the NUL")
        << bytes("\xE9\0\xC3\x98") << u"\u00E9"_s << utf8 << true;
    // ED A0 80 follows the bit layout of UTF-8 but would decode to U+D800, a surrogate, which
    // UTF-8 forbids. The three bytes are read one at a time instead.
    QTest::newRow("no mark, encoded surrogate is invalid")
        << bytes("\xED\xA0\x80") << u"\u00ED\u00A0\u0080"_s << utf8 << true;
    QTest::newRow("part of a UTF-8 mark is no mark")
        << bytes("\xEF\xBB") << u"\u00EF\u00BB"_s << utf8 << true;
    QTest::newRow("UTF-8 mark") << bytes("\xEF\xBB\xBF\xC3\x98") << u"\u00D8"_s << utf8 << false;
    QTest::newRow("UTF-8 mark twice: the second is a character") << bytes("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                          "a")
                                                                 << u"\uFEFFa"_s << utf8 << false;
    // FF FE is the UTF-16 LE mark, yet it comes second and decides nothing. After the UTF-8 mark
    // both bytes are merely invalid, giving one U+FFFD each.
    QTest::newRow("UTF-8 mark tested first")
        << bytes("\xEF\xBB\xBF\xFF\xFE") << u"\uFFFD\uFFFD"_s << utf8 << false;
    // After a UTF-8 mark each maximal malformed part becomes one U+FFFD.
    QTest::newRow("UTF-8 mark, truncated sequence before ASCII") << bytes("\xEF\xBB\xBF\xE2\x82"
                                                                          "A")
                                                                 << u"\uFFFDA"_s << utf8 << false;
    QTest::newRow("UTF-8 mark, truncated at the end") << bytes("\xEF\xBB\xBF"
                                                               "A\xF0\x9D\x84")
                                                      << u"A\uFFFD"_s << utf8 << false;
    // Five replacements for five bytes. C0 can start no valid sequence and AF stands alone; E0
    // must be followed by A0 to BF, so 80 cannot join it; then 80 and AF are stray as well.
    QTest::newRow("UTF-8 mark, overlong") << bytes("\xEF\xBB\xBF\xC0\xAF\xE0\x80\xAF")
                                          << u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"_s << utf8 << false;
    // After ED only 80 to 9F may follow, and after F4 only 80 to 8F, so neither lead byte takes
    // its successor. That leaves three single bytes and then four, hence seven replacements.
    QTest::newRow("UTF-8 mark, surrogate and beyond U+10FFFF")
        << bytes("\xEF\xBB\xBF\xED\xA0\x80\xF4\x90\x80\x80")
        << u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"_s << utf8 << false;
    // E2 opens a three-byte sequence. If the decoder skipped ahead by that length it would swallow
    // the NUL and "b"; instead E2 alone is replaced and the NUL still ends the text.
    QTest::newRow("UTF-8 mark, NUL never swallowed") << bytes("\xEF\xBB\xBF"
                                                              "a\xE2\0b")
                                                     << u"a\uFFFD"_s << utf8 << false;
    QTest::newRow("UTF-16 LE mark") << bytes("\xFF\xFE"
                                             "a\0\xD8\0")
                                    << u"a\u00D8"_s << le << false;
    QTest::newRow("UTF-16 BE mark") << bytes("\xFE\xFF\0a\0\xD8") << u"a\u00D8"_s << be << false;
    // There is no text, but the encoding is remembered, so a file holding only the mark is written
    // back as UTF-16 BE.
    QTest::newRow("UTF-16 mark alone") << bytes("\xFE\xFF") << QString() << be << false;
    QTest::newRow("UTF-16 mark twice: the second is a character") << bytes("\xFF\xFE\xFF\xFE"
                                                                           "a\0")
                                                                  << u"\uFEFFa"_s << le << false;
    QTest::newRow("UTF-16 odd last byte dropped") << bytes("\xFF\xFE"
                                                           "a\0b")
                                                  << u"a"_s << le << false;
    QTest::newRow("UTF-16 surrogate pair")
        << bytes("\xFE\xFF\xD8\x34\xDD\x1E") << u"\U0001D11E"_s << be << false;
    QTest::newRow("UTF-16 lone high surrogate at the end") << bytes("\xFF\xFE"
                                                                    "a\0\x34\xD8")
                                                           << u"a\uFFFD"_s << le << false;
    QTest::newRow("UTF-16 lone low surrogate") << bytes("\xFF\xFE\x1E\xDD"
                                                        "a\0")
                                               << u"\uFFFDa"_s << le << false;
    // DD1E is a low and D834 a high surrogate. A pair needs the high one first, so both are alone
    // here and each is replaced.
    QTest::newRow("UTF-16 pair in the wrong order")
        << bytes("\xFE\xFF\xDD\x1E\xD8\x34") << u"\uFFFD\uFFFD"_s << be << false;
    // The unit after the high surrogate is the NUL. It is not consumed as a second half: the
    // surrogate is replaced, the text ends, and "a" is left out.
    QTest::newRow("UTF-16 high surrogate before NUL")
        << bytes("\xFE\xFF\xD8\x34\0\0\0a") << u"\uFFFD"_s << be << false;
    QTest::newRow("UTF-16 NUL ends the text") << bytes("\xFF\xFE"
                                                       "a\0\0\0b\0")
                                              << u"a"_s << le << false;
}

void TestDataFile::decode()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(bool, latin1);

    const DecodedText decoded = decodeText(file);
    QCOMPARE(decoded.text, text);
    QCOMPARE(int(decoded.encoding), encoding);
    QCOMPARE(decoded.readAsLatin1, latin1);
}

// Both byte orders and UTF-8 must turn a lone surrogate into U+FFFD (EF BF BD in UTF-8) and still
// write the real pair at the end intact.
void TestDataFile::encodeWritesWellFormedText_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("expected");

    // "a", a lone high surrogate, "b", a lone low surrogate, U+1D11E.
    QTest::newRow("UTF-8") << int(TextEncoding::Utf8)
                           << bytes("\xEF\xBB\xBF"
                                    "a\xEF\xBF\xBD"
                                    "b\xEF\xBF\xBD\xF0\x9D\x84\x9E");
    QTest::newRow("UTF-16 LE") << int(TextEncoding::Utf16LE)
                               << bytes("\xFF\xFE"
                                        "a\0\xFD\xFF"
                                        "b\0\xFD\xFF\x34\xD8\x1E\xDD");
    QTest::newRow("UTF-16 BE") << int(TextEncoding::Utf16BE)
                               << bytes("\xFE\xFF\0a\xFF\xFD\0b\xFF\xFD\xD8\x34\xDD\x1E");
}

void TestDataFile::encodeWritesWellFormedText()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, expected);

    QString text = u"a?b?\U0001D11E"_s;
    text[1] = QChar(char16_t(0xD834));
    text[3] = QChar(char16_t(0xDD1E));
    QCOMPARE(encodeText(text, TextEncoding(encoding)), expected);
}

void TestDataFile::lineBreaksInATextAddNoLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // what the value is written and read back as

    QTest::newRow("LF, then a section") << u"0.020\n[Evil]\nTolerance=9"_s << u"0.020"_s;
    QTest::newRow("CR LF, then a key") << u"0.020\r\nDiaCheckBox=0"_s << u"0.020"_s;
    QTest::newRow("lone CR, then a key") << u"0.020\rMMCCheckbox=1"_s << u"0.020"_s;
    // The _s literal carries its length, so the NUL inside it and the characters after it reach
    // the test as part of the QString.
    QTest::newRow("NUL, then lines") << u"0.020\0\n[Evil]\n"_s << u"0.020"_s;
    // Nothing stands before the first break, so the value is written empty; the header and key
    // that follow the break are not used either.
    QTest::newRow("a line break first") << u"\n[Holvane]\nTolerance=9\n"_s << QString();
    QTest::newRow("a tab is no line break") << u"0.020\t1"_s << u"0.020\t1"_s;
}

// A text with a line break (pasted into a box) is written up to its first CR, LF or NUL: it
// can add no line, key or section of its own, nor end the file's text early.
void TestDataFile::lineBreaksInATextAddNoLines()
{
    QFETCH(QString, text);
    QFETCH(QString, written);

    DataFileValues values = makeValues(savedTexts, true, false);
    values.texts[0] = text; // Tolerance, the first line of the section
    values.texts[9] = text; // ActualXDim, just before the flags
    const QByteArray file = updateDataFile(bytes("[Other]\na=1\n"), values);

    // expected holds the texts as already cut. Saving both sets over the same file must give
    // identical bytes, so an unbroken text shortened in advance and one cut on Save cannot be told
    // apart afterwards.
    DataFileValues expected = values;
    expected.texts[0] = written;
    expected.texts[9] = written;
    QCOMPARE(file, updateDataFile(bytes("[Other]\na=1\n"), expected));
    QVERIFY(!file.contains("Evil"));
    // Counts the structure instead of comparing text: the existing section plus Holvane makes two,
    // and Holvane holds exactly one line per table entry. A line slipped in through a box would
    // raise one of these numbers.
    const IniDocument document = IniDocument::read(file);
    QCOMPARE(document.sections.size(), 2);
    QCOMPARE(document.sections[1].lines.size(), qsizetype(dataFileEntries.size()));
    QCOMPARE(readDataFile(file), expected);
}

namespace {

// The placeholder keeps a file that cannot be opened apart from an empty one, so a comparison
// against empty bytes does not pass by accident.
QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeWhole(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A sparse file of the given size: it takes no room on the disk.
bool makeSparse(const QString &path, qint64 size)
{
    QFile file(path);
    // The header at the start lets readRegularFile() check the first bytes of the content. The
    // resize then extends the file to its full size with zeros that are not stored.
    return file.open(QIODevice::WriteOnly) && file.write("[Holvane]\n") > 0 && file.resize(size);
}

// Hidden and System bring in names with a leading dot, named pipes and dangling links. Without
// them a leftover new file could go unnoticed. Sorting by name makes two listings comparable.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Takes the wording from the C library, so the expected reason matches the system the test runs on
// and is not fixed to one phrasing.
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void TestDataFile::readRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason"); // part of the error

    const int read = int(FileReadResult::Status::Read);
    const int missing = int(FileReadResult::Status::Missing);
    const int refused = int(FileReadResult::Status::Refused);
    const int failed = int(FileReadResult::Status::Failed);
    QTest::newRow("a regular file") << u"file"_s << read << QString();
    QTest::newRow("an empty file") << u"empty"_s << read << QString();
    QTest::newRow("a symbolic link to a regular file") << u"link"_s << read << QString();
    // The limit is inclusive: 16 MiB is 16,777,216 bytes and is read, while the row with one byte
    // more is refused.
    QTest::newRow("a file of exactly 16 MiB") << u"16 MiB"_s << read << QString();
    QTest::newRow("nothing at the path") << u"nothing"_s << missing << QString();
    // A link whose target is gone counts as missing, the same as a path with nothing at it, and
    // not as refused. A path that runs through a regular file is treated alike.
    QTest::newRow("a dangling symbolic link") << u"dangling"_s << missing << QString();
    QTest::newRow("a path through a file") << u"through file"_s << missing << QString();
    QTest::newRow("a file of 16 MiB and a byte") << u"16 MiB + 1"_s << refused << u"16 MiB"_s;
    QTest::newRow("a named pipe") << u"fifo"_s << refused << u"named pipe"_s;
    QTest::newRow("a symbolic link to a named pipe")
        << u"fifo link"_s << refused << u"named pipe"_s;
    QTest::newRow("/dev/zero") << u"/dev/zero"_s << refused << u"character device"_s;
    QTest::newRow("a folder") << u"folder"_s << refused << u"folder"_s;
    QTest::newRow("no permission to read") << u"unreadable"_s << failed << systemMessage(EACCES);
}

// Only a regular file (or one a symbolic link leads to) of at most 16 MiB is read; anything
// else is refused at once, without blocking on a named pipe or reading an endless device.
void TestDataFile::readRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"data.hvfile"_s);
    const QByteArray content = bytes("[Holvane]\nTolerance=1\n");
    // path is what gets read; file is just what it may lead to. The kind "nothing" matches no
    // branch below, so path is left without anything there.
    QString path = dir.filePath(u"chosen.hvfile"_s);
    qint64 size = content.size();
    if (kind == u"file" || kind == u"link" || kind == u"through file") {
        QVERIFY(writeWhole(file, content));
        if (kind == u"file")
            path = file;
        else if (kind == u"link")
            QVERIFY(QFile::link(file, path));
        else
            path = file + u"/inside.hvfile"_s;
    } else if (kind == u"empty") {
        QVERIFY(writeWhole(path, {}));
        size = 0;
    } else if (kind == u"16 MiB" || kind == u"16 MiB + 1") {
        size = 16 * 1024 * 1024 + (kind == u"16 MiB" ? 0 : 1);
        QVERIFY(makeSparse(path, size));
    } else if (kind == u"dangling") {
        QVERIFY(QFile::link(file, path));
    } else if (kind == u"fifo" || kind == u"fifo link") {
        // No process holds the writing end. A plain blocking open for reading would wait here
        // forever, so a regression shows as a hang and not as a wrong status.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        if (kind == u"fifo")
            path = file;
        else
            QVERIFY(QFile::link(file, path));
    } else if (kind == u"/dev/zero") {
        path = kind;
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"unreadable") {
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root from reading");
        QVERIFY(writeWhole(path, content));
        // The owner keeps the right to write but not to read, so opening fails with EACCES. That
        // is Failed with the system's message; Refused is for things that are not read on
        // principle.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }

    // The qualification is needed: inside the class the slot of the same name hides the function
    // under test.
    const FileReadResult result = holvane::readRegularFile(path);
    QCOMPARE(int(result.status), status);
    if (result.status == FileReadResult::Status::Read) {
        QCOMPARE(result.bytes.size(), size);
        QVERIFY(result.bytes.startsWith(size == 0 ? QByteArray() : bytes("[Holvane]\n")));
        QVERIFY(result.error.isEmpty());
    } else {
        QVERIFY(result.bytes.isEmpty());
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    }
}

void TestDataFile::writeReplacesTheFileWhole_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("throughLink");

    QTest::newRow("a new file") << false << false;
    QTest::newRow("over an existing file") << true << false;
    QTest::newRow("through a symbolic link") << true << true;
}

// The new bytes replace the old file whole; the file keeps its permissions, a link stays a link
// and nothing is left beside the file.
void TestDataFile::writeReplacesTheFileWhole()
{
    QFETCH(bool, existing);
    QFETCH(bool, throughLink);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"data.hvfile"_s);
    const QString path = throughLink ? dir.filePath(u"link.hvfile"_s) : target;
    // Mode 0640, chosen apart from the 0644 that a common umask of 022 gives a new file, so
    // permissions that were not carried over would be noticed.
    const auto permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    if (existing) {
        // Far longer than the new content, so an overwrite that did not shorten the file would
        // leave a tail of "o" and fail the comparison.
        QVERIFY(writeWhole(target, QByteArray(10000, 'o')));
        QVERIFY(QFile::setPermissions(target, permissions));
    }
    if (throughLink)
        QVERIFY(QFile::link(target, path));
    const QByteArray bytes = "[Holvane]\nTolerance=0.014\n";

    const FileWriteResult result = writeFileSafely(path, bytes);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(readWhole(target), bytes);
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
    QStringList names = {u"data.hvfile"_s};
    if (throughLink)
        names << u"link.hvfile"_s;
    QCOMPARE(entriesOf(dir.path()), names);
    if (existing) {
        // Qt also reports what the current user may do, in the User bits, next to the Owner bits
        // that come from the file's mode. They were not part of what was set, so they are masked
        // out.
        const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFileInfo(target).permissions() & ~userBits, permissions);
    }
}

// A file written a piece at a time is the pieces one after another; while it is written its new
// file lies beside the old one, and removeNewFileBeingWritten() (what a handler of SIGINT and
// SIGTERM calls) removes it, so that an interrupted program leaves nothing behind and the old
// file as it was.
void TestDataFile::writeInPiecesAndSignal()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"summary.csv"_s);
    QByteArray expected;
    int pieces = 0;
    const QByteArray piece(100000, 'p');
    // The writer hands its bytes to the sink and returns its own error, where an empty string
    // means none. Thirty pieces of 100,000 bytes make 3,000,000 in all, so the file cannot come
    // from one single piece.
    FileWriteResult result = writeFileSafely(target, [&](const ByteSink &sink) {
        for (; pieces < 30; ++pieces) {
            expected += piece;
            sink(piece);
        }
        return QString();
    });
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(readWhole(target), expected);
    QCOMPARE(entriesOf(dir.path()), QStringList{u"summary.csv"_s});

    // Interrupted in the middle: the new file goes, the old one stays whole.
    int calls = 0;
    QStringList during;
    result = writeFileSafely(target, [&](const ByteSink &sink) {
        while (++calls < 5) {
            // Two pieces have been handed over by now, so the new file exists and can be listed
            // before it is removed. Pieces three and four are still sent: an unlinked file that is
            // open keeps taking bytes, which is why the loss comes to light at the rename.
            if (calls == 3) {
                during = entriesOf(dir.path());
                removeNewFileBeingWritten();
            }
            sink(QByteArrayView("new"));
        }
        return QString();
    });
    QCOMPARE(during.size(), 2); // the old file and its new one beside it
    QVERIFY(!result.ok());      // the rename finds no new file
    QCOMPARE(readWhole(target), expected);
    QCOMPARE(entriesOf(dir.path()), QStringList{u"summary.csv"_s});
    removeNewFileBeingWritten(); // none: nothing happens
    QCOMPARE(entriesOf(dir.path()), QStringList{u"summary.csv"_s});
}

// Rows caused by the system expect its own message for the error code. The others expect words
// that name the obstacle.
void TestDataFile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // part of the error

    QTest::newRow("full file system") << u"full"_s << systemMessage(ENOSPC);
    // Part of the new file fits: the write that stops short must still name the reason.
    QTest::newRow("nearly full file system") << u"nearly full"_s << systemMessage(ENOSPC);
    // A file that may not be written is refused before anything is written, in words of its own.
    // The file system, not the file, is what refuses: the message says so.
    QTest::newRow("read-only file system") << u"read-only"_s << u"file system that holds"_s;
    QTest::newRow("read-only file system, a new name")
        << u"read-only new"_s << u"is read-only: nothing can be saved there"_s;
    QTest::newRow("a named pipe in the file's place") << u"fifo"_s << u"named pipe"_s;
    QTest::newRow("a folder in the file's place") << u"folder"_s << u"folder"_s;
    QTest::newRow("a missing folder") << u"missing folder"_s << systemMessage(ENOENT);
}

// A write that fails, wherever it fails, returns the reason and leaves the old file as it was,
// byte for byte, with nothing left beside it.
void TestDataFile::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    // Mounted just for the rows that need it. It is declared at this level so that the mount lasts
    // until the final comparison has read the old file back.
    std::unique_ptr<testsupport::TmpfsMount> disk;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    QString path = dir.filePath(u"data.hvfile"_s);
    const QByteArray old = "[Other]\nkeep=1\n[Holvane]\nTolerance=1\n";
    const bool onTmpfs = kind == u"full" || kind == u"nearly full" || kind.startsWith(u"read-only");
    if (onTmpfs) {
        disk = std::make_unique<testsupport::TmpfsMount>();
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->skipReason()));
        folder = disk->path();
        path = disk->filePath(u"data.hvfile"_s);
        // The old file has to be written before the next step, because a full or read-only file
        // system would not accept it afterwards.
        QVERIFY(writeWhole(path, old));
        QVERIFY(kind.startsWith(u"read-only") ? disk->makeReadOnly() : disk->fill());
        if (kind == u"read-only new")
            path = disk->filePath(u"new.hvfile"_s);
        if (kind == u"nearly full") {
            // Two pages free again: 8 KiB of the 20,000 bytes fit.
            QFile filler(disk->filePath(u"filler"_s));
            // Frees 8,192 bytes, less than half of the 20,000 to be written. The write therefore
            // starts well and stops short, a different path from a disk that has no room for the
            // first byte.
            QVERIFY(filler.resize(filler.size() - 2 * 4096));
        }
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else {
        path = dir.filePath(u"missing/data.hvfile"_s);
    }
    // Taken when the fixture is complete, so it includes the filler, the pipe or the folder.
    // Anything extra after the write is a leftover.
    const QStringList before = entriesOf(folder);
    struct stat oldInfo = {};
    // False for the missing folder and for the new name on the read-only file system. In those
    // rows the path must still not exist after the attempt.
    const bool existed = ::stat(QFile::encodeName(path).constData(), &oldInfo) == 0;

    const FileWriteResult result = writeFileSafely(path, QByteArray(20000, 'n'));
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    QCOMPARE(entriesOf(folder), before);
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info) == 0, existed);
    if (existed) {
        // The mode holds the file type as well as the permissions, so a pipe must still be a pipe
        // and a folder a folder. The inode number shows that the same object is there and not a
        // copy with equal content.
        QCOMPARE(info.st_mode, oldInfo.st_mode);
        QCOMPARE(info.st_ino, oldInfo.st_ino);
    }
    if (onTmpfs && existed)
        QCOMPARE(readWhole(path), old);
}

namespace {

// ran tells a broken fixture from a failed write. When it is false, result says nothing, and the
// caller must check it first.
struct ChildWrite
{
    bool ran = false; // the child could take the unprivileged user and report back
    FileWriteResult result;
};

// writeFileSafely(path, bytes) in a child process as the unprivileged user "nobody" (65534),
// whom, unlike root, a folder's permissions stop. Needs root to change user.
// A sizeLimit above 0 limits the size of the files the child writes (RLIMIT_FSIZE): a write
// beyond it fails (EFBIG) even where the disk has room.
// streamed: through the writer that takes the bytes as they are made, in blocks of 64 KiB.
ChildWrite writeAsNobody(const QString &path, const QByteArray &bytes, qint64 sizeLimit,
                         bool streamed = false)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    // The change of user cannot be undone, so it is made in a child and the test process stays
    // root. The pipe carries the outcome back, as the child's memory is a copy.
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return {};
    }
    if (child == 0) {
        ::close(channel[0]);
        constexpr gid_t nobody = 65534;
        // The order matters: once the user is changed the process may no longer change its groups.
        // Clearing the extra groups keeps root's from granting access. The child leaves by _exit
        // so that the parent's exit handlers and buffered output do not run twice.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        if (sizeLimit > 0) {
            const struct rlimit limit = {rlim_t(sizeLimit), rlim_t(sizeLimit)};
            // Crossing the limit raises SIGXFSZ, which by default ends the process. With the
            // signal ignored, the write returns EFBIG and the code under test can react to it.
            if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(2);
        }
        const FileWriteResult written =
            streamed
                ? writeFileSafely(path,
                                  [&bytes](const holvane::ByteSink &sink) {
                                      // The last block is cut to what remains, so a payload of
                                      // just over 20,000 bytes goes out as a single short one. The
                                      // loop stops when the sink refuses a block.
                                      for (qsizetype at = 0; at < bytes.size(); at += 65536)
                                          if (!sink(QByteArrayView(bytes).sliced(
                                                  at, qMin<qsizetype>(65536, bytes.size() - at))))
                                              break;
                                      // Reports no error even after a refused block, so the reason
                                      // in the result must come from writeFileSafely() itself.
                                      return QString();
                                  })
                : writeFileSafely(path, bytes);
        // The whole exchange is "ok" or "error:" followed by the message in UTF-8, read back at
        // the end of this function. Both sides must change together.
        const QByteArray answer =
            written.ok() ? QByteArray("ok") : "error:" + written.error.toUtf8();
        const bool sent = ::write(channel[1], answer.constData(), size_t(answer.size())) ==
                          ssize_t(answer.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray answer;
    char chunk[4096];
    // read() returns 0 only when no writing end is open any more, which is why the parent has
    // closed its own copy first. Without that the loop would wait forever after the child is gone.
    for (ssize_t got; (got = ::read(channel[0], chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        answer.append(chunk, qsizetype(got));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal, exit code 2 for a failed change of user or limit, and 3 for an answer that was not
    // sent all lead to a result whose ran is false.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    if (answer == "ok")
        return {true, {}};
    if (!answer.startsWith("error:"))
        return {};
    // "error:" has six characters; what follows is the message.
    return {true, {QString::fromUtf8(answer.mid(6))}};
}

} // namespace

void TestDataFile::lockedFolderKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("readable");    // whether the user may read the old file too
    QTest::addColumn<qint64>("sizeLimit"); // the largest file the user may write; 0: any
    QTest::addColumn<QString>("reason");   // part of the error; empty when the write succeeds
    QTest::addColumn<bool>("streamed");    // written as it is made (a large pattern sheet)
    QTest::addColumn<qint64>("size");      // of the new bytes

    // The same four cases go through both forms of writeFileSafely(), bytes given at once and
    // bytes made on the way, since both have to restore the old file.
    for (const bool streamed : {false, true}) {
        const QByteArray how = streamed ? "streamed, " : "";
        QTest::newRow((how + "room on the disk").constData())
            << false << true << qint64(0) << QString() << streamed << qint64(20000);
        QTest::newRow((how + "full disk").constData())
            << true << true << qint64(0) << systemMessage(ENOSPC) << streamed << qint64(20000);
        // Room reserved, and the write fails all the same after 8 KiB: the old bytes are put
        // back.
        QTest::newRow((how + "a write that fails midway").constData())
            << false << true << qint64(8192) << systemMessage(EFBIG) << streamed << qint64(20000);
        // The user may write the file but not read it. Old bytes that cannot be read could not be
        // put back after a failure, so the save must be turned down, and the message has to
        // mention another folder.
        QTest::newRow((how + "old file not readable").constData())
            << false << false << qint64(0) << u"another folder"_s << streamed << qint64(20000);
    }
    // A sheet too large to keep in memory while the old file is overwritten: refused, and the
    // message says why and what to do.
    QTest::newRow("streamed, larger than 16 MiB")
        << false << true << qint64(0)
        << u"Its folder allows no new file, which a save of more than 16 MiB needs"_s << true
        << qint64(17 * 1024 * 1024);
}

// The user may write the file but not make a new file in its folder, so that no new file can
// be written beside it: the file is written in place, and whatever fails (the disk fills up
// after the first page), it is left as it was, byte for byte.
void TestDataFile::lockedFolderKeepsTheOldFile()
{
    QFETCH(bool, full);
    QFETCH(bool, readable);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, reason);
    QFETCH(bool, streamed);
    QFETCH(qint64, size);

    // Root is needed twice, for mounting the tmpfs and for becoming another user in the child.
    if (::geteuid() != 0)
        QSKIP("changing to an unprivileged user needs root");
    // The tmpfs's root folder belongs to root, mode 0755: no one else may make files in it.
    testsupport::TmpfsMount disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    const QString path = disk.filePath(u"sheet.csv"_s);
    const QByteArray old =
        "[Other]\nkeep=1\nmore=" + QByteArray(90, 'o') + "\n[Holvane]\nTolerance=1\n";
    QVERIFY(writeWhole(path, old));
    // The file belongs to root and the writer is neither its owner nor in its group, so the Other
    // bits are the ones that apply. Root reads the file in the checks below although it has no
    // bits of its own.
    QVERIFY(QFile::setPermissions(path, readable ? QFileDevice::ReadOther | QFileDevice::WriteOther
                                                 : QFileDevice::WriteOther));
    if (full)
        QVERIFY(disk.fill());
    const QStringList before = disk.entries();
    struct stat oldInfo = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &oldInfo), 0);
    QByteArray bytes;
    // Adds whole rows until size is reached, so the payload ends up slightly larger than asked.
    // The running number makes rows differ, and a block written twice or in the wrong place would
    // be noticed.
    for (int row = 0; bytes.size() < size; ++row)
        bytes += "pattern,H" + QByteArray::number(row) + ",0.1,10,20,10.01,19.98\n";

    const ChildWrite written = writeAsNobody(path, bytes, sizeLimit, streamed);
    // Checked ahead of the outcome, so a child that could not be set up is not taken for the
    // failure that a row expects.
    QVERIFY2(written.ran, "the write as user nobody did not run");
    if (reason.isEmpty()) {
        QVERIFY2(written.result.ok(), qPrintable(written.result.error));
        QCOMPARE(readWhole(path), bytes);
    } else {
        QVERIFY(!written.result.ok());
        QVERIFY2(written.result.error.contains(reason), qPrintable(written.result.error));
        QCOMPARE(readWhole(path), old);
    }
    QCOMPARE(disk.entries(), before);
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The inode must be the same even after a successful save. Here the file is overwritten in
    // place, unlike the usual route, where a new file is renamed over the old one.
    QCOMPARE(info.st_ino, oldInfo.st_ino);
    QCOMPARE(info.st_mode, oldInfo.st_mode);
}

// Open and Save of a path: the values through a real file, and the messages naming the file.
void TestDataFile::openAndSaveThroughFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"part.hvfile"_s);
    const DataFileValues values = makeValues(savedTexts, false, true);

    // Opening a path with nothing at it is no error: it gives the default values, as for a new
    // file.
    const DataFileResult missing = openDataFile(path);
    QVERIFY(missing.ok());
    QCOMPARE(missing.values, DataFileValues());

    QVERIFY(writeWhole(path, bytes("[Other]\na=1\n")));
    QVERIFY(saveDataFile(path, values).ok());
    // Saving reads what is there first, so the foreign section survives. The file must hold
    // exactly what updateDataFile() makes of the old bytes.
    QCOMPARE(readWhole(path), updateDataFile(bytes("[Other]\na=1\n"), values));
    const DataFileResult opened = openDataFile(path);
    QVERIFY(opened.ok());
    QCOMPARE(opened.values, values);

    // Refused: nothing is read, nothing written, and the message names the file.
    const QString pipe = dir.filePath(u"pipe.hvfile"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Both calls run before the loop body begins, Open first and then Save. Neither may block on
    // the pipe, and both messages must give the path in the platform's own notation.
    for (const DataFileResult &result : {openDataFile(pipe), saveDataFile(pipe, values)}) {
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QDir::toNativeSeparators(pipe)) &&
                     result.error.contains(u"named pipe"_s),
                 qPrintable(result.error));
    }
    // The path still exists and is still no regular file, so the refused Save has not put a data
    // file in the pipe's place.
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

// Starts a QCoreApplication without any GUI, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
