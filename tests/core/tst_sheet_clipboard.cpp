// SPDX-License-Identifier: MIT
// The Pattern window's clipboard without widgets: tab-separated text as spreadsheets write and
// read it, and where a pasted block lands: at the current cell, by its header's names (ours or
// a CMM report's), or into every selected cell.
#include "sheet/SheetClipboard.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using holvane::CellEdit;

namespace {

using Grid = QList<QStringList>;

// The sheet's input columns by their file names, as the model names them.
int columnNamed(QStringView name)
{
    static const QStringList names{
        u"pattern"_s,  u"id"_s,       u"feature"_s,      u"modifier"_s, u"tolerance"_s,
        u"size_max"_s, u"size_min"_s, u"size"_s,         u"x"_s,        u"y"_s,
        u"mx"_s,       u"my"_s,       u"fit_tolerance"_s};
    return int(names.indexOf(name.toString().toLower()));
}

// Edits as "row,column=text", in the order made.
QStringList described(const QList<CellEdit> &edits)
{
    QStringList out;
    for (const CellEdit &e : edits)
        out << u"%1,%2=%3"_s.arg(e.row).arg(e.column).arg(e.text);
    return out;
}

} // namespace

class tst_SheetClipboard : public QObject
{
    Q_OBJECT

private slots:
    void splitsTabText_data();
    void splitsTabText();
    void copiedTextReadsBack();
    void pastePlacement_data();
    void pastePlacement();
    void pasteSaysWhatItLeft();
};

void tst_SheetClipboard::splitsTabText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Grid>("grid");

    QTest::newRow("line feeds, the last line's optional")
        << u"1\t2\n3\t4"_s << Grid{{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}};
    QTest::newRow("CR LF, as spreadsheets on Windows copy")
        << u"1\t2\r\n3\t4\r\n"_s << Grid{{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}};
    QTest::newRow("CR alone, as some programs copy")
        << u"1\t2\r3\t4\r"_s << Grid{{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}};
    QTest::newRow("CR alone after a quoted cell, CR LF inside one")
        << u"\"a\"\t\"b\r\nc\"\r5\r\n"_s << Grid{{u"a"_s, u"b\r\nc"_s}, {u"5"_s}};
    QTest::newRow("empty cells and an empty line kept")
        << u"\t1\t\n\n2\n"_s << Grid{{u""_s, u"1"_s, u""_s}, {u""_s}, {u"2"_s}};
    QTest::newRow("quoted cells with a tab, a line break and a doubled quote")
        << u"\"a\tb\"\t\"c\nd\"\t\"say \"\"hi\"\"\"\n"_s
        << Grid{{u"a\tb"_s, u"c\nd"_s, u"say \"hi\""_s}};
    QTest::newRow("a quote inside a cell is text") << u"10\"\t5\n"_s << Grid{{u"10\""_s, u"5"_s}};
    QTest::newRow("text after a closing quote joins the cell")
        << u"\"a\"b\t\"\"c\n"_s << Grid{{u"ab"_s, u"c"_s}};
    QTest::newRow("nothing") << u""_s << Grid{};
}

void tst_SheetClipboard::splitsTabText()
{
    QFETCH(QString, text);
    QTEST(holvane::split_tab_text(text), "grid");
}

// A block copied reads back cell for cell, cells not chosen empty, whatever they hold.
void tst_SheetClipboard::copiedTextReadsBack()
{
    const QList<CellEdit> cells{{3, 2, u"a\tb"_s},
                                {3, 4, u"two\nlines"_s},
                                {4, 3, u"\"quoted\""_s},
                                {5, 2, u"50*COS(60)"_s}};
    const QString text = holvane::tab_separated_text(cells);
    QCOMPARE(text.count(u'\n'), 4); // three rows, one line break inside a cell
    QCOMPARE(holvane::split_tab_text(text), (Grid{{u"a\tb"_s, u""_s, u"two\nlines"_s},
                                                  {u""_s, u"\"quoted\""_s, u""_s},
                                                  {u"50*COS(60)"_s, u""_s, u""_s}}));
    QCOMPARE(holvane::tab_separated_text({}), QString());
}

void tst_SheetClipboard::pastePlacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row"); // the current cell
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<QPoint>>("selection"); // (column, row)
    QTest::addColumn<QStringList>("edits");

    QTest::newRow("a block at the current cell, the columns past the inputs left")
        << u"1\t2\n3\t4\n"_s << 2 << 12 << QList<QPoint>{} << QStringList{u"2,12=1"_s, u"3,12=3"_s};
    QTest::newRow("a header places the columns by name, in any order")
        << u"MY\tx\tunknown\tTolerance\n2\t1\tz\t0,1\n"_s << 4 << 3 << QList<QPoint>{}
        << QStringList{u"4,11=2"_s, u"4,8=1"_s, u"4,4=0,1"_s};
    QTest::newRow("a line of names with a number is data")
        << u"x\t5\n"_s << 0 << 0 << QList<QPoint>{} << QStringList{u"0,0=x"_s, u"0,1=5"_s};
    QTest::newRow("a CMM report's names are guessed")
        << u"Point\tNominal X\tNominal Y\tMeas X\tMeas Y\tTol\nP1\t5\t6\t5.1\t6\t0.3\n"_s << 0 << 7
        << QList<QPoint>{} << QStringList{u"0,1=P1"_s,   u"0,8=5"_s,  u"0,9=6"_s,
                                          u"0,10=5.1"_s, u"0,11=6"_s, u"0,4=0.3"_s};
    QTest::newRow("a CMM report's names beside one of ours: every column placed")
        << u"Name\tNominal X\tNominal Y\tMeas X\tMeas Y\tTolerance\tDiameter\n"
           "H1\t10\t20\t10.01\t20.02\t0.1\t5.01\n"_s
        << 0 << 0 << QList<QPoint>{}
        << QStringList{u"0,1=H1"_s,     u"0,8=10"_s,  u"0,9=20"_s,  u"0,10=10.01"_s,
                       u"0,11=20.02"_s, u"0,4=0.1"_s, u"0,7=5.01"_s};
    QTest::newRow("one name alone is no header")
        << u"Remark\tNominal X\n"_s << 0 << 0 << QList<QPoint>{}
        << QStringList{u"0,0=Remark"_s, u"0,1=Nominal X"_s};
    QTest::newRow("one value into every selected input cell")
        << u"0.1\n"_s << 0 << 4 << QList<QPoint>{{4, 0}, {4, 1}, {4, 2}, {15, 2}}
        << QStringList{u"0,4=0.1"_s, u"1,4=0.1"_s, u"2,4=0.1"_s};
    QTest::newRow("one value, one cell selected: at the current cell")
        << u"0.1\n"_s << 1 << 4 << QList<QPoint>{{4, 1}} << QStringList{u"1,4=0.1"_s};
    QTest::newRow("nothing to paste") << u""_s << 0 << 0 << QList<QPoint>{} << QStringList{};
}

void tst_SheetClipboard::pastePlacement()
{
    QFETCH(QString, text);
    holvane::PasteTarget target;
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<QPoint>, selection);
    target.row = row;
    target.column = column;
    target.inputColumns = 13;
    for (const QPoint &p : selection)
        target.selection.append({p.y(), p.x()});
    target.columnNamed = columnNamed;
    QTEST(described(holvane::paste_edits(text, target)), "edits");
}

// A name neither ours nor guessed is left, and the paste says which; a block without names
// says nothing.
void tst_SheetClipboard::pasteSaysWhatItLeft()
{
    holvane::PasteTarget target;
    target.inputColumns = 13;
    target.columnNamed = columnNamed;
    holvane::PasteHeader header;
    const QList<CellEdit> edits = holvane::paste_edits(
        u"Point\tRemark\tX\tY\tMeas X\tMeas Y\tTol\t\nP1\tok\t1\t2\t1\t2\t0.1\t\n"_s, target,
        &header);
    QVERIFY(header.used);
    QCOMPARE(header.unplaced(), QStringList{u"Remark"_s});
    QCOMPARE(header.columns, (QList<int>{1, -1, 8, 9, 10, 11, 4, -1}));
    QCOMPARE(edits.size(), 6);

    holvane::PasteHeader none;
    holvane::paste_edits(u"1\t2\n"_s, target, &none);
    QVERIFY(!none.used);
    QCOMPARE(none.unplaced(), QStringList());
}

QTEST_APPLESS_MAIN(tst_SheetClipboard)
#include "tst_sheet_clipboard.moc"
