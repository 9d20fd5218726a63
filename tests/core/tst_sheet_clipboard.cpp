// SPDX-License-Identifier: MIT
// The Pattern window's clipboard and import without widgets: tab-separated text as spreadsheets
// write and read it, and where a pasted block lands: at the current cell, by its header's names
// (ours or a CMM report's), or into every selected cell; the columns Import guesses from a
// file's names, and a QIF file read as the table Import offers.
#include "sheet/SheetClipboard.h"

#include "pattern/Columns.h"
#include "sheet/ImportGuess.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using holvane::CellEdit;

namespace {

using Grid = QList<QStringList>;

// The sheet's input columns by their file names, as the model names them.
int columnNamed(QStringView name)
{
    // A name's place in this list is its column number in the expected edits: tolerance is 4, x is
    // 8, fit_tolerance is 12. The thirteen names match the inputColumns of 13 set by the tests
    // that use this lookup, so the list and that number change together.
    static const QStringList names{
        u"pattern"_s,  u"id"_s,       u"feature"_s,      u"modifier"_s, u"tolerance"_s,
        u"size_max"_s, u"size_min"_s, u"size"_s,         u"x"_s,        u"y"_s,
        u"mx"_s,       u"my"_s,       u"fit_tolerance"_s};
    // The list is in lower case, so the name is lowered first: "MY" gives 11. A name not listed
    // gives -1, which the paste takes as no column of ours.
    return int(names.indexOf(name.toString().toLower()));
}

// A sheet that has every column of the one list: entry i of pattern::sheet_columns() is its
// column i.
QString entryName(int entry)
{
    // A string_view need not end in a null character, so the length goes with the pointer below.
    // The index is not checked here; callers keep it within 0 to import_column_count() - 1.
    const std::string_view name = holvane::pattern::sheet_columns()[std::size_t(entry)].name;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The counterpart of columnNamed for a sheet with the whole list, so the serial and the CMM's
// columns are found too. It compares without regard to case and gives -1 when no entry matches.
int everyColumnNamed(QStringView name)
{
    for (int entry = 0; entry < holvane::import_column_count(); ++entry)
        if (name.compare(entryName(entry), Qt::CaseInsensitive) == 0)
            return entry;
    return -1;
}

// Edits as "row,column=text", in the order made.
QStringList described(const QList<CellEdit> &edits)
{
    QStringList out;
    // The text is filled in last, so a percent sign in a cell is not mistaken for a place marker.
    // Keeping the order means the tests also fix the order in which edits are made.
    for (const CellEdit &e : edits)
        out << u"%1,%2=%3"_s.arg(e.row).arg(e.column).arg(e.text);
    return out;
}

} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills a table, and the slot without that
// ending runs once for each row of it.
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
    void everyColumnIsATarget();
    void guessesNamesOfEveryColumn_data();
    void guessesNamesOfEveryColumn();
    void importReadsQifFile();
    void featureKinds_data();
    void featureKinds();
    void pasteReadsTheFeatureType();
    void directionCountsForSlotsAndTabs_data();
    void directionCountsForSlotsAndTabs();
};

void tst_SheetClipboard::splitsTabText_data()
{
    QTest::addColumn<QString>("text");
    // The column names are looked up as strings at run time, so they must match the names in the
    // QFETCH and QTEST calls of the paired slot.
    QTest::addColumn<Grid>("grid");

    // The second line has no line feed after it and still counts as a row.
    QTest::newRow("line feeds, the last line's optional")
        << u"1\t2\n3\t4"_s << Grid{{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}};
    // CR LF is one line end. Taken as two, it would put an empty row between the rows, and the
    // line end at the close adds no row either.
    QTest::newRow("CR LF, as spreadsheets on Windows copy")
        << u"1\t2\r\n3\t4\r\n"_s << Grid{{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}};
    QTest::newRow("CR alone, as some programs copy")
        << u"1\t2\r3\t4\r"_s << Grid{{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}};
    // Inside quotes the CR LF stays as it is, not shortened to a line feed. Once the quote has
    // closed, a lone CR ends the row again, so one text may mix the kinds of line end.
    QTest::newRow("CR alone after a quoted cell, CR LF inside one")
        << u"\"a\"\t\"b\r\nc\"\r5\r\n"_s << Grid{{u"a"_s, u"b\r\nc"_s}, {u"5"_s}};
    // A tab separates, so "\t1\t" is three cells with the outer two empty. An empty line is a row
    // of one empty cell, which keeps the rows below it at their distance from the top.
    QTest::newRow("empty cells and an empty line kept")
        << u"\t1\t\n\n2\n"_s << Grid{{u""_s, u"1"_s, u""_s}, {u""_s}, {u"2"_s}};
    // The outer quotes are dropped and a doubled quote inside becomes one. Without the quotes this
    // line would be read as more cells and rows than the three cells it holds.
    QTest::newRow("quoted cells with a tab, a line break and a doubled quote")
        << u"\"a\tb\"\t\"c\nd\"\t\"say \"\"hi\"\"\"\n"_s
        << Grid{{u"a\tb"_s, u"c\nd"_s, u"say \"hi\""_s}};
    // A quote opens a quoted cell only as the cell's first character; here it follows 10 and is
    // kept.
    QTest::newRow("a quote inside a cell is text") << u"10\"\t5\n"_s << Grid{{u"10\""_s, u"5"_s}};
    // In the second cell the quote opens and closes at once, which leaves an empty quoted part
    // that the c is added to.
    QTest::newRow("text after a closing quote joins the cell")
        << u"\"a\"b\t\"\"c\n"_s << Grid{{u"ab"_s, u"c"_s}};
    // Empty text has no rows at all, unlike an empty line, which gives one row.
    QTest::newRow("nothing") << u""_s << Grid{};
}

void tst_SheetClipboard::splitsTabText()
{
    QFETCH(QString, text);
    // QTEST fetches the expected value from the column named here, so that one needs no QFETCH.
    QTEST(holvane::split_tab_text(text), "grid");
}

// A block copied reads back cell for cell, cells not chosen empty, whatever they hold.
void tst_SheetClipboard::copiedTextReadsBack()
{
    // The four cells span rows 3 to 5 and columns 2 to 4, so the text must describe nine cells.
    // Three of the values hold a tab, a line break or a leading quote and come back whole only if
    // they are quoted.
    const QList<CellEdit> cells{{3, 2, u"a\tb"_s},
                                {3, 4, u"two\nlines"_s},
                                {4, 3, u"\"quoted\""_s},
                                {5, 2, u"50*COS(60)"_s}};
    const QString text = holvane::tab_separated_text(cells);
    QCOMPARE(text.count(u'\n'), 4); // three rows, one line break inside a cell
    // Places are counted from the block's top left cell: row 4, column 3 comes back as row 1,
    // column 1. The parentheses keep the macro from splitting its arguments at the commas in the
    // braces.
    QCOMPARE(holvane::split_tab_text(text), (Grid{{u"a\tb"_s, u""_s, u"two\nlines"_s},
                                                  {u""_s, u"\"quoted\""_s, u""_s},
                                                  {u"50*COS(60)"_s, u""_s, u""_s}}));
    // With no cells there is no top left corner to count from, and the text is empty.
    QCOMPARE(holvane::tab_separated_text({}), QString());
}

void tst_SheetClipboard::pastePlacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row"); // the current cell
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<QPoint>>("selection"); // (column, row)
    QTest::addColumn<QStringList>("edits");

    // Column 12 is the last of the 13 inputs. The 2 and the 4 would land in column 13 and are
    // dropped, not wrapped to the next row.
    QTest::newRow("a block at the current cell, the columns past the inputs left")
        << u"1\t2\n3\t4\n"_s << 2 << 12 << QList<QPoint>{} << QStringList{u"2,12=1"_s, u"3,12=3"_s};
    // The header makes no edit, so the line below it lands in the current row, 4, while the
    // current column, 3, plays no part. Edits follow the block's order (11, 8, 4), and 0,1 is
    // passed on as typed, with its comma.
    QTest::newRow("a header places the columns by name, in any order")
        << u"MY\tx\tunknown\tTolerance\n2\t1\tz\t0,1\n"_s << 4 << 3 << QList<QPoint>{}
        << QStringList{u"4,11=2"_s, u"4,8=1"_s, u"4,4=0,1"_s};
    // The x is one of our names, but the 5 shows that the line holds values, so both cells are
    // placed from the current cell on.
    QTest::newRow("a line of names with a number is data")
        << u"x\t5\n"_s << 0 << 0 << QList<QPoint>{} << QStringList{u"0,0=x"_s, u"0,1=5"_s};
    // No name here but Tol's neighbours is spelled as ours; the guess gives Point to id (1),
    // Nominal X to x (8) and Meas X to mx (10). The current column, 7, is ignored as with our own
    // names.
    QTest::newRow("a CMM report's names are guessed")
        << u"Point\tNominal X\tNominal Y\tMeas X\tMeas Y\tTol\nP1\t5\t6\t5.1\t6\t0.3\n"_s << 0 << 7
        << QList<QPoint>{} << QStringList{u"0,1=P1"_s,   u"0,8=5"_s,  u"0,9=6"_s,
                                          u"0,10=5.1"_s, u"0,11=6"_s, u"0,4=0.3"_s};
    // Tolerance is our own name and the others are guessed. Finding one of ours must not stop the
    // guessing, or the other six columns would be lost; Diameter goes to size (7).
    QTest::newRow("a CMM report's names beside one of ours: every column placed")
        << u"Name\tNominal X\tNominal Y\tMeas X\tMeas Y\tTolerance\tDiameter\n"
           "H1\t10\t20\t10.01\t20.02\t0.1\t5.01\n"_s
        << 0 << 0 << QList<QPoint>{}
        << QStringList{u"0,1=H1"_s,     u"0,8=10"_s,  u"0,9=20"_s,  u"0,10=10.01"_s,
                       u"0,11=20.02"_s, u"0,4=0.1"_s, u"0,7=5.01"_s};
    // Nominal X could be guessed, but Remark cannot, and a single recognised name does not make a
    // header. The line is pasted as two values.
    QTest::newRow("one name alone is no header")
        << u"Remark\tNominal X\n"_s << 0 << 0 << QList<QPoint>{}
        << QStringList{u"0,0=Remark"_s, u"0,1=Nominal X"_s};
    // Column 15 is past the 13 inputs, so that selected cell gets no edit while the other three
    // do.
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
    // QPoint keeps the column in x and the row in y, and the selection takes the row first, so the
    // two are swapped here.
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
    // Each line ends in a tab, so the header has an eighth name, which is empty. It tests that a
    // blank name is handled apart from an unknown one.
    const QList<CellEdit> edits = holvane::paste_edits(
        u"Point\tRemark\tX\tY\tMeas X\tMeas Y\tTol\t\nP1\tok\t1\t2\t1\t2\t0.1\t\n"_s, target,
        &header);
    QVERIFY(header.used);
    // The blank eighth name has no column either, yet it is not reported: there is no name to show
    // the user.
    QCOMPARE(header.unplaced(), QStringList{u"Remark"_s});
    // One number for each header cell, in the block's order, with -1 for Remark and for the blank
    // name.
    QCOMPARE(header.columns, (QList<int>{1, -1, 8, 9, 10, 11, 4, -1}));
    // Eight cells in the data row less the two without a column leave six edits.
    QCOMPARE(edits.size(), 6);

    holvane::PasteHeader none;
    holvane::paste_edits(u"1\t2\n"_s, target, &none);
    QVERIFY(!none.used);
    QCOMPARE(none.unplaced(), QStringList());
}

// The one list of columns: it begins with every column of a row's rules in order, then the
// serial and the CMM's columns; each entry is found by its own name in any letter case, guessed
// for Import by it, and a paste with that name as a header places the column there.
void tst_SheetClipboard::everyColumnIsATarget()
{
    const auto columns = holvane::pattern::sheet_columns();
    // Import's mapping is indexed by entry, so its count has to be the length of this list.
    QCOMPARE(int(columns.size()), holvane::import_column_count());
    QVERIFY(columns.size() >= holvane::pattern::ColumnCount + 3);
    // An entry's place must equal its enum value, because code such as int(Column::Tolerance)
    // below uses the one as the other.
    for (std::size_t i = 0; i < holvane::pattern::ColumnCount; ++i) {
        QCOMPARE(columns[i].column, std::optional(static_cast<holvane::pattern::Column>(i)));
        QCOMPARE(columns[i].name, holvane::pattern::column_name(columns[i].column.value()));
    }
    QStringList names;
    for (int entry = 0; entry < holvane::import_column_count(); ++entry)
        names << entryName(entry);
    for (const QString &name : {u"serial"_s, u"cmm_position"_s, u"cmm_status"_s})
        QVERIFY2(names.contains(name), qPrintable(name));

    holvane::PasteTarget target;
    target.inputColumns = holvane::import_column_count();
    target.columnNamed = everyColumnNamed;
    for (int entry = 0; entry < holvane::import_column_count(); ++entry) {
        const QString name = entryName(entry);
        // The name is put in capitals between blanks, as in " TOLERANCE ", so the lookup must both
        // trim and ignore case.
        const QByteArray upper = u" %1 "_s.arg(name.toUpper()).toLatin1();
        QCOMPARE(holvane::pattern::sheet_column_from_header(upper.toStdString()), entry);
        // Import guesses it by its name, and a paste places it by its name (a second column
        // of ours beside it, so that the line is a header).
        const QList<int> guess = holvane::guess_import_columns({u"Remark"_s, name});
        // The guess runs from sheet to file: it is indexed by entry and holds a file column.
        // Remark is file column 0, so the name under test must be found at 1.
        QCOMPARE(guess.size(), holvane::import_column_count());
        QVERIFY2(guess[entry] == 1, qPrintable(name));
        // Tolerance cannot stand beside itself as the second name, so x takes that part when
        // tolerance is the entry under test.
        const QString other =
            entry == int(holvane::pattern::Column::Tolerance) ? u"x"_s : u"tolerance"_s;
        QCOMPARE(
            described(holvane::paste_edits(u"%1\t%2\nA1\t0.1\n"_s.arg(name, other), target)),
            (QStringList{u"0,%1=A1"_s.arg(entry), u"0,%1=0.1"_s.arg(everyColumnNamed(other))}));
    }
}

void tst_SheetClipboard::guessesNamesOfEveryColumn_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("sample");
    QTest::addColumn<QStringList>("expected"); // the list's name each header cell is given, or -

    // Here the sample helps: "slot" under Type is a kind of feature.
    QTest::newRow("a datum file's columns named otherwise")
        << QStringList{u"Serial No"_s, u"Name"_s,      u"Type"_s,        u"Datum"_s,
                       u"MMB size"_s,  u"Direction"_s, u"Uncertainty"_s, u"Max Shift"_s}
        << QStringList{u"S1"_s, u"B"_s, u"slot"_s, u"B"_s, u"10"_s, u"90"_s, u"0.01"_s, u"0.1"_s}
        << QStringList{u"serial"_s,   u"id"_s,        u"feature"_s,     u"datum"_s,
                       u"boundary"_s, u"direction"_s, u"uncertainty"_s, u"max_shift"_s};
    // Cylinder is a kind that feature_kind knows, so Element becomes the feature and leaves the ID
    // to Feature Name.
    QTest::newRow("an Element of kinds is the feature, of names the ID")
        << QStringList{u"Element"_s, u"Feature Name"_s, u"X"_s, u"Y"_s}
        << QStringList{u"Cylinder"_s, u"CYL1"_s, u"1"_s, u"2"_s}
        << QStringList{u"feature"_s, u"id"_s, u"x"_s, u"y"_s};
    // CIR1 is no kind, so the same header word now means the ID. The name alone cannot settle it.
    QTest::newRow("an Element of names is the ID")
        << QStringList{u"Element"_s, u"X"_s} << QStringList{u"CIR1"_s, u"1"_s}
        << QStringList{u"id"_s, u"x"_s};
    // A bare Position stays unassigned even beside the CMM's columns; it must not be taken for
    // cmm_position or for a tolerance.
    QTest::newRow("the CMM's own columns named otherwise")
        << QStringList{u"CMM Status"_s, u"CMM Pos"_s, u"Position"_s} << QStringList{}
        << QStringList{u"cmm_status"_s, u"cmm_position"_s, u"-"_s};
    QTest::newRow("the CMM's own columns by their names")
        << QStringList{u"CMM_Position"_s, u"cmm_status"_s, u"SERIAL"_s} << QStringList{}
        << QStringList{u"cmm_position"_s, u"cmm_status"_s, u"serial"_s};
    QTest::newRow("nominal and actual")
        << QStringList{u"Feature Name"_s, u"Nominal X"_s, u"Nominal Y"_s,
                       u"Actual X"_s,     u"Actual Y"_s,  u"Tol"_s}
        << QStringList{u"CIR1"_s, u"1"_s, u"2"_s, u"1"_s, u"2"_s, u"0.1"_s}
        << QStringList{u"id"_s, u"x"_s, u"y"_s, u"mx"_s, u"my"_s, u"tolerance"_s};
    // Without sample values the names alone must do. Dev X holds an X but is neither a nominal nor
    // a measured one, so it is left.
    QTest::newRow("short and glued names")
        << QStringList{u"ID"_s,      u"X_NOM"_s,   u"Y_NOM"_s,   u"MeasX"_s,      u"MeasY"_s,
                       u"Pos Tol"_s, u"Dia Max"_s, u"Dia Min"_s, u"Actual Dia"_s, u"Dev X"_s}
        << QStringList{}
        << QStringList{u"id"_s,        u"x"_s,        u"y"_s,        u"mx"_s,   u"my"_s,
                       u"tolerance"_s, u"size_max"_s, u"size_min"_s, u"size"_s, u"-"_s};
    QTest::newRow("a bare X is nominal, the measured one says so")
        << QStringList{u"Type"_s, u"X"_s, u"Y"_s, u"Meas. X"_s, u"Meas. Y"_s, u"Position"_s}
        << QStringList{u"pin"_s, u"1"_s, u"2"_s, u"1"_s, u"2"_s, u"0.01"_s}
        << QStringList{u"feature"_s, u"x"_s, u"y"_s, u"mx"_s, u"my"_s, u"-"_s};
    QTest::newRow("the sheet's own names")
        << QStringList{u"size_max"_s, u"MX"_s, u"fit_tolerance"_s, u"Modifier"_s} << QStringList{}
        << QStringList{u"size_max"_s, u"mx"_s, u"fit_tolerance"_s, u"modifier"_s};
}

void tst_SheetClipboard::guessesNamesOfEveryColumn()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, sample);
    // A row without a sample passes no records at all, not one record that is empty.
    const QList<int> mapping = holvane::guess_import_columns(
        header, sample.isEmpty() ? QList<QStringList>{} : QList<QStringList>{sample});
    // The mapping is turned round to read in the file's order: cells start as "-", and an entry
    // with a file column of 0 or more writes its name there. An entry at -1 found no column.
    QStringList given(header.size(), u"-"_s);
    for (int entry = 0; entry < mapping.size(); ++entry)
        if (mapping[entry] >= 0)
            given[mapping[entry]] = entryName(entry);
    QTEST(given, "expected");
}

// Import reads a QIF results file as the table it offers: the header and one record a row, the
// comment lines left out.
void tst_SheetClipboard::importReadsQifFile()
{
    // The variable must name the source tree. If it is unset, the path starts at /tests and the
    // open check below is likely to stop the test.
    QFile file(qEnvironmentVariable("HOLVANE_SOURCE_DIR") +
               u"/tests/fixtures/qif/WIDGET_QIF_RESULTS.QIF"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const holvane::ImportTable imported = holvane::read_import_table(file.readAll());
    // The error is compared first, so that a failed read shows its message and not just a wrong
    // count.
    QCOMPARE(imported.error, QString());
    QCOMPARE(imported.records.size(), 9); // the header and the rows, no comment line
    QCOMPARE(imported.records[0].mid(0, 3), (QStringList{u"pattern"_s, u"serial"_s, u"id"_s}));
}

void tst_SheetClipboard::featureKinds_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("kind");

    // The word is quoted in the row's name, so the blanks around CIRCLE can be seen and the empty
    // word still has a name.
    for (const auto &[word, kind] :
         std::initializer_list<std::pair<QString, QString>>{{u"hole"_s, u"hole"_s},
                                                            {u"Cylinder"_s, u"hole"_s},
                                                            {u" CIRCLE "_s, u"hole"_s},
                                                            {u"pin"_s, u"pin"_s},
                                                            {u"Boss"_s, u"pin"_s},
                                                            {u"shaft"_s, u"pin"_s},
                                                            {u"Slot"_s, u"slot"_s},
                                                            {u"tab"_s, u"tab"_s},
                                                            {u"KEY"_s, u"tab"_s},
                                                            {u"CIR1"_s, QString()},
                                                            {u"plane"_s, QString()},
                                                            {QString(), QString()}})
        QTest::newRow(qPrintable(u"'%1'"_s.arg(word))) << word << kind;
}

void tst_SheetClipboard::featureKinds()
{
    QFETCH(QString, word);
    QFETCH(QString, kind);
    QCOMPARE(holvane::feature_kind(word), kind);
    // A word of no known kind passes through unchanged, so CIR1 stays CIR1 in the cell, while
    // "Boss" is replaced by pin.
    QCOMPARE(holvane::feature_cell(word), kind.isEmpty() ? word : kind);
}

// A CMM table's type column is read as the feature: a slot datum stays a slot, a cylinder is a
// hole; a Type column of names is no feature.
void tst_SheetClipboard::pasteReadsTheFeatureType()
{
    holvane::PasteTarget target;
    target.inputColumns = holvane::import_column_count();
    target.columnNamed = everyColumnNamed;
    const int feature = int(holvane::pattern::Column::Feature);
    // The paste makes edits for the other columns too; those of the feature column are picked out,
    // in the order of the rows.
    QStringList kinds;
    for (const CellEdit &edit :
         holvane::paste_edits(u"Name\tType\tNominal X\tNominal Y\tDatum\tDirection\n"
                              "H1\tCylinder\t1\t2\t\t\n"
                              "B\tSlot\t0\t0\tB\t90\n"
                              "C\tBoss\t5\t0\tC\t\n"
                              "K\tkey\t9\t0\tD\t0\n"_s,
                              target))
        if (edit.column == feature)
            kinds << edit.text;
    QCOMPARE(kinds, (QStringList{u"hole"_s, u"slot"_s, u"pin"_s, u"tab"_s}));
}

void tst_SheetClipboard::directionCountsForSlotsAndTabs_data()
{
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("unused");

    // The result is true where a direction is given but the feature makes no use of it, so a slot
    // with 90 gives false.
    QTest::newRow("slot") << u"slot"_s << u"90"_s << false;
    QTest::newRow("tab, any case") << u" Tab"_s << u"0"_s << false;
    QTest::newRow("a key is a tab") << u"key"_s << u"0"_s << false;
    QTest::newRow("hole") << u"hole"_s << u"45"_s << true;
    QTest::newRow("pin") << u"pin"_s << u"45"_s << true;
    // An empty feature cell counts as a hole, so its direction is unused as well.
    QTest::newRow("no feature: a hole") << QString() << u"45"_s << true;
    // A blank is no direction: nothing was given, so nothing goes unused, even for a hole.
    QTest::newRow("no direction") << u"hole"_s << u" "_s << false;
}

void tst_SheetClipboard::directionCountsForSlotsAndTabs()
{
    QFETCH(QString, feature);
    QFETCH(QString, direction);
    QTEST(holvane::direction_unused(feature, direction), "unused");
}

// This main creates no application object; the tests work on text and lists alone.
QTEST_APPLESS_MAIN(tst_SheetClipboard)
#include "tst_sheet_clipboard.moc"
