// SPDX-License-Identifier: MIT
// A report's traceability fields: their "#" comment-line form, written and read back, and the
// date and time they carry.
#include "traceability/ReportFields.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace holvane;

Q_DECLARE_METATYPE(holvane::ReportFields)
Q_DECLARE_METATYPE(holvane::Units)

class tst_ReportFields : public QObject
{
    Q_OBJECT

private slots:
    void commentLines();
    void unitsLine_data();
    void unitsLine();
    void roundTrip_data();
    void roundTrip();
    void readsAmongOtherLines();
    void dateTime_data();
    void dateTime();
    void title_data();
    void title();
    void fieldLineAmongComments_data();
    void fieldLineAmongComments();
};

namespace {

ReportFields everyField()
{
    return {.partNumber = u"4711-A"_s,
            .revision = u"C"_s,
            .drawing = u"DWG-100"_s,
            .balloon = u"17"_s,
            .featureControlFrame = u"\u2316 \u00d80.014 \u24c2 A B C"_s,
            .units = Units::Millimetre,
            .serial = u"SN 0042"_s,
            .operation = u"OP 30 drill"_s,
            .inspector = u"J. Doe"_s,
            .instrument = u"CMM #2"_s,
            .notes = u"first line\nsecond line"_s,
            .dateTime = u"2024-05-17T14:03:09+02:00"_s};
}

} // namespace

// The form a CSV file carries before its header: one line per field, fixed names and order.
void tst_ReportFields::commentLines()
{
    QCOMPARE(to_comment_lines(everyField()),
             (QStringList{
                 u"# Part number: 4711-A"_s, u"# Revision: C"_s, u"# Drawing: DWG-100"_s,
                 u"# Balloon: 17"_s, u"# Feature control frame: \u2316 \u00d80.014 \u24c2 A B C"_s,
                 u"# Units: mm"_s, u"# Serial or lot: SN 0042"_s, u"# Operation: OP 30 drill"_s,
                 u"# Inspector: J. Doe"_s, u"# Instrument or gauge: CMM #2"_s,
                 u"# Notes: first line\\nsecond line"_s,
                 u"# Date and time: 2024-05-17T14:03:09+02:00"_s}));
    // Empty fields keep their lines; units are unstated until a document states them.
    const QStringList empty = to_comment_lines(ReportFields{});
    QCOMPARE(empty.size(), 12);
    QCOMPARE(empty.first(), u"# Part number: "_s);
    QCOMPARE(empty[5], u"# Units: "_s);
    QCOMPARE(ReportFields{}.units, Units::Unstated);
}

// The units a file's "# Units:" line names, as a QIF file's writer or a person spells them;
// what names no unit leaves them unstated, never inch.
void tst_ReportFields::unitsLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Units>("units");

    QTest::newRow("mm") << u"# Units: mm"_s << Units::Millimetre;
    QTest::newRow("QIF millimeter") << u"# Units: millimeter"_s << Units::Millimetre;
    QTest::newRow("Millimetres") << u"#units:  Millimetres "_s << Units::Millimetre;
    QTest::newRow("in") << u"# Units: in"_s << Units::Inch;
    QTest::newRow("QIF inch") << u"# Units: inch"_s << Units::Inch;
    QTest::newRow("QIF without units") << u"# Units: not given in the file"_s << Units::Unstated;
    QTest::newRow("empty") << u"# Units: "_s << Units::Unstated;
    QTest::newRow("no line") << u"# Part number: 7"_s << Units::Unstated;
}

void tst_ReportFields::unitsLine()
{
    QFETCH(QString, line);
    QFETCH(Units, units);
    QCOMPARE(from_comment_lines({line}).units, units);
    QCOMPARE(units_from_text(units_text(units)), units);
}

void tst_ReportFields::roundTrip_data()
{
    QTest::addColumn<ReportFields>("fields");

    QTest::newRow("every field") << everyField();
    QTest::newRow("nothing filled in") << ReportFields{};
    ReportFields awkward;
    awkward.notes = u"a\\nb is not a line break\r\nc\\"_s;
    awkward.partNumber = u"  leading and trailing blanks  "_s;
    awkward.inspector = u"colon: inside"_s;
    awkward.serial = u"#hash"_s;
    QTest::newRow("backslashes, line ends, blanks, colons") << awkward;
}

void tst_ReportFields::roundTrip()
{
    QFETCH(ReportFields, fields);
    const QStringList lines = to_comment_lines(fields);
    for (const QString &line : lines) {
        QVERIFY(line.startsWith(u"# "_s));
        QVERIFY2(!line.contains(u'\n') && !line.contains(u'\r'), qPrintable(line));
    }
    QCOMPARE(from_comment_lines(lines), fields);
}

// A CSV file's lines: the comment block, the header and the rows, other comments; names in
// any case.
void tst_ReportFields::readsAmongOtherLines()
{
    const ReportFields read =
        from_comment_lines({u"# written by the batch tool"_s, u"#PART NUMBER:  99-B"_s,
                            u"#  units :MM"_s, u"# Unknown field: x"_s, u"name,x,y,dia"_s,
                            u"Serial or lot: not a comment"_s, u"H1,1,2,0.25"_s});
    ReportFields expected;
    expected.partNumber = u" 99-B"_s; // one blank after the colon belongs to the form
    expected.units = Units::Millimetre;
    QCOMPARE(read, expected);
}

void tst_ReportFields::dateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("iso");

    QTest::newRow("with offset") << u"2024-05-17T14:03:09+02:00"_s << true;
    QTest::newRow("UTC") << u"2024-05-17T12:03:09Z"_s << true;
    QTest::newRow("local, no seconds") << u"2024-05-17T14:03"_s << true;
    QTest::newRow("blanks around") << u" 2024-05-17T14:03:09 "_s << true;
    QTest::newRow("date alone") << u"2024-05-17"_s << false;
    QTest::newRow("local format") << u"17.05.2024 14:03"_s << false;
    QTest::newRow("no such day") << u"2024-02-30T10:00:00"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_ReportFields::dateTime()
{
    QFETCH(QString, text);
    QFETCH(bool, iso);
    QCOMPARE(is_iso_date_time(text), iso);

    // What the dialog fills in reads as ISO 8601 and carries its offset.
    const QString now = current_date_time_text();
    QVERIFY2(is_iso_date_time(now), qPrintable(now));
    QVERIFY2(now.endsWith(u'Z') || now.at(now.size() - 6) == u'+' || now.at(now.size() - 6) == u'-',
             qPrintable(now));
}

void tst_ReportFields::title_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("title");

    QTest::newRow("both") << u"4711-A"_s << u"SN 42"_s << u"4711-A, SN 42"_s;
    QTest::newRow("part alone") << u"4711-A"_s << u" "_s << u"4711-A"_s;
    QTest::newRow("serial alone") << QString() << u"SN 42"_s << u"SN 42"_s;
    QTest::newRow("neither") << QString() << QString() << QString();
}

void tst_ReportFields::title()
{
    QFETCH(QString, part);
    QFETCH(QString, serial);
    QFETCH(QString, title);
    QCOMPARE(report_title(ReportFields{.partNumber = part, .serial = serial}), title);
}

// A pattern file keeps the fields among its other comments: only the lines naming a field are
// the fields' (so that a new set replaces them and leaves the others).
void tst_ReportFields::fieldLineAmongComments_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("field");

    for (const QString &line : to_comment_lines(everyField()))
        QTest::newRow(qPrintable(u"written: "_s + line.section(u':', 0, 0))) << line << true;
    QTest::newRow("any case, blanks around the name") << u"#  PART NUMBER :x"_s << true;
    QTest::newRow("the batch command") << u"# holvane-batch --fit rotate"_s << false;
    QTest::newRow("a comment naming no field") << u"# Machine: DMU 50"_s << false;
    QTest::newRow("not a comment") << u"Part number: 4711"_s << false;
    QTest::newRow("no colon") << u"# Part number"_s << false;
}

void tst_ReportFields::fieldLineAmongComments()
{
    QFETCH(QString, line);
    QFETCH(bool, field);
    QCOMPARE(is_field_comment_line(line), field);
}

QTEST_GUILESS_MAIN(tst_ReportFields)
#include "tst_report_fields.moc"
