// SPDX-License-Identifier: MIT
// A QIF file opens in the Pattern window and in Import as its rows are, with no CSV text between:
// over QIF documents of every shape (parts, holes, characteristics on several holes, datum
// features, errors, names with commas, quotes, semicolons, tabs and line breaks), the sheet a
// file opens to and the records Import offers are those of the table's CSV text read back, the
// way both read it before; and Import keeps a cell whole where that text would have been split
// at the wrong delimiter.
#include "csv/CsvReader.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/model/SheetFile.h"
#include "qif/QifCsv.h"
#include "qif/QifReader.h"
#include "sheet/ImportGuess.h"
#include "support/GuiTest.h"

#include <QTemporaryDir>
#include <QtTest>

#include <random>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A sheet file's bytes read as the window reads the file.
holvane::SheetReadResult readSheetBytes(const QByteArray &bytes)
{
    // The directory and the file in it are deleted when this function returns, so the result has
    // to be complete by then.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sheet.csv"_s);
    // QVERIFY cannot be used here, because it returns without a value. A failed write therefore
    // comes back as a result with an error text, which the callers' QVERIFY2 prints.
    if (!testsupport::writeFile(path, bytes))
        return {u"cannot write %1"_s.arg(path), {}, false};
    return holvane::read_sheet_file(path);
}

// A random QIF 3 document: one frame A|B, holes measured in several parts, position
// characteristics each on one or more holes, and datum B a pin at MMB in some documents.
class QifDocument
{
public:
    // Keeps a reference to the caller's engine, which must outlive the generator. Each make()
    // draws on from where the last one stopped, so one fixed seed gives a whole series of
    // different documents. The standard does not fix how uniform_int_distribution draws, so
    // another standard library may give other documents for the same seed.
    explicit QifDocument(std::mt19937 &random)
        : m_random(random)
    {}
    // Every characteristic with a name of these characters.
    void nameCharacteristics(std::string name) { m_name = std::move(name); }

    // Builds the document by appending text in the order of its elements, which refer to each
    // other by id. Hole h runs from nominal 100+h to item 200+h and is measured once in each part;
    // characteristic c runs from definition 300+c to nominal 400+c to item 500+c. With at most 5
    // holes and 3 characteristics these ranges cannot meet. An id changed in one place must be
    // changed wherever it is referred to.
    std::string make()
    {
        const int holes = pick(1, 5);
        const int characteristics = pick(1, 3);
        const int parts = pick(1, 3);
        // One document in three ties datum B to the pin's nominal 61. Whether the pin is measured
        // is drawn separately, so a datum feature without a measurement, and a measured pin that
        // is no datum feature, both occur.
        const bool datumFeature = pick(0, 2) == 0;
        const bool datumMeasured = pick(0, 1) == 0;
        std::string t = "<?xml version=\"1.0\"?>\n<QIFDocument "
                        "xmlns=\"http://qifstandards.org/xsd/qif3\" versionQIF=\"3.0.0\">\n";
        // One document in three states no file unit. The fixed "mm" after the random characters
        // keeps the unit name from being empty when text() gives nothing.
        if (pick(0, 2) > 0)
            t += "<FileUnits><PrimaryUnits><LinearUnit><UnitName>" + text(false) +
                 "mm</UnitName></LinearUnit></PrimaryUnits></FileUnits>\n";
        t += "<DatumDefinitions><DatumDefinition id=\"1\"><DatumLabel>" + text() +
             "A</DatumLabel></DatumDefinition><DatumDefinition id=\"2\"><DatumLabel>B"
             "</DatumLabel>" +
             (datumFeature ? "<FeatureNominalIds n=\"1\"><Id>61</Id></FeatureNominalIds>" : "") +
             "</DatumDefinition></DatumDefinitions>\n<DatumReferenceFrames><DatumReferenceFrame "
             "id=\"3\"><Datums><Datum><SimpleDatum><DatumDefinitionId>1</DatumDefinitionId>"
             "</SimpleDatum><Precedence><PrecedenceEnum>PRIMARY</PrecedenceEnum></Precedence>"
             "</Datum><Datum><SimpleDatum><DatumDefinitionId>2</DatumDefinitionId>"
             "<MaterialModifier>MAXIMUM</MaterialModifier></SimpleDatum></Datum></Datums>"
             "</DatumReferenceFrame></DatumReferenceFrames>\n<Features><FeatureDefinitions>"
             "<CircleFeatureDefinition id=\"10\"><InternalExternal>INTERNAL</InternalExternal>"
             "<Diameter>10</Diameter></CircleFeatureDefinition><CircleFeatureDefinition "
             "id=\"60\"><InternalExternal>EXTERNAL</InternalExternal><Diameter>20</Diameter>"
             "</CircleFeatureDefinition></FeatureDefinitions>\n<FeatureNominals>";
        // One hole in four is tilted: 0 0.6 0.8 is still a unit vector (0.36 + 0.64 = 1), but not
        // along Z.
        for (int h = 0; h < holes; ++h)
            t += "<CircleFeatureNominal id=\"" + id(100, h) +
                 "\"><FeatureDefinitionId>10</FeatureDefinitionId><Location>" + coordinates() +
                 "</Location><Normal>" + (pick(0, 3) == 0 ? "0 0.6 0.8" : "0 0 1") +
                 "</Normal></CircleFeatureNominal>\n";
        t += "<CircleFeatureNominal id=\"61\"><FeatureDefinitionId>60</FeatureDefinitionId>"
             "<Location>50 0 3</Location><Normal>0 0 1</Normal></CircleFeatureNominal>"
             "</FeatureNominals>\n<FeatureItems>";
        // A quarter of the holes have no FeatureName element at all. The others may still get an
        // empty one, since text() can return nothing, so a missing and an empty name are both
        // covered.
        for (int h = 0; h < holes; ++h)
            t += "<CircleFeatureItem id=\"" + id(200, h) + "\"><FeatureNominalId>" + id(100, h) +
                 "</FeatureNominalId>" +
                 (pick(0, 3) == 0 ? "" : "<FeatureName>" + text() + "</FeatureName>") +
                 "</CircleFeatureItem>\n";
        t += "<CircleFeatureItem id=\"62\"><FeatureNominalId>61</FeatureNominalId><FeatureName>" +
             text() +
             "</FeatureName></CircleFeatureItem></FeatureItems></Features>\n"
             "<Characteristics><CharacteristicDefinitions>";
        static const char *const conditions[] = {"MAXIMUM", "LEAST", "REGARDLESS"};
        // The diametrical zone is listed twice, so that pick(0, 3) draws it half of the time and
        // the other two a quarter each.
        static const char *const zones[] = {"<DiametricalZone/>", "<DiametricalZone/>",
                                            "<NonDiametricalZone/>", "<SphericalZone/>"};
        for (int c = 0; c < characteristics; ++c)
            t += "<PositionCharacteristicDefinition id=\"" + id(300, c) + "\"><ToleranceValue>" +
                 number() +
                 "</ToleranceValue><DatumReferenceFrameId>3</DatumReferenceFrameId>"
                 "<MaterialCondition>" +
                 conditions[pick(0, 2)] + "</MaterialCondition><ZoneShape>" + zones[pick(0, 3)] +
                 "</ZoneShape></PositionCharacteristicDefinition>\n";
        // The two diameters state their limits in different ways. Definition 30 gives deviations
        // of 0 and 0.1 from the target 10 in nominal 31, so 10 to 10.1; definition 63 gives the
        // limits 19.9 and 20 themselves, and its nominal 64 needs no target.
        t += "<DiameterCharacteristicDefinition id=\"30\"><Tolerance><MaxValue>0.1</MaxValue>"
             "<MinValue>0</MinValue><DefinedAsLimit>false</DefinedAsLimit></Tolerance>"
             "</DiameterCharacteristicDefinition><DiameterCharacteristicDefinition id=\"63\">"
             "<Tolerance><MaxValue>20</MaxValue><MinValue>19.9</MinValue><DefinedAsLimit>true"
             "</DefinedAsLimit></Tolerance></DiameterCharacteristicDefinition>"
             "</CharacteristicDefinitions>\n<CharacteristicNominals>";
        for (int c = 0; c < characteristics; ++c)
            t += "<PositionCharacteristicNominal id=\"" + id(400, c) +
                 "\"><CharacteristicDefinitionId>" + id(300, c) +
                 "</CharacteristicDefinitionId></PositionCharacteristicNominal>\n";
        t += "<DiameterCharacteristicNominal id=\"31\"><CharacteristicDefinitionId>30"
             "</CharacteristicDefinitionId><TargetValue>10</TargetValue>"
             "</DiameterCharacteristicNominal><DiameterCharacteristicNominal id=\"64\">"
             "<CharacteristicDefinitionId>63</CharacteristicDefinitionId>"
             "</DiameterCharacteristicNominal></CharacteristicNominals>\n<CharacteristicItems>";
        // The holes of each characteristic, drawn once and used twice: for the item's
        // FeatureItemIds and for the measurements in every part. Drawing again for the
        // measurements would make them refer to holes the item does not list.
        std::vector<std::vector<int>> on(static_cast<std::size_t>(characteristics));
        for (int c = 0; c < characteristics; ++c) {
            // Each hole is taken with a chance of one in three, and hole c % holes in any case, so
            // no characteristic is left without a hole. With 2 holes, characteristic 2 is sure to
            // have hole 0 (2 % 2).
            for (int h = 0; h < holes; ++h)
                if (pick(0, 2) == 0 || h == c % holes)
                    on[std::size_t(c)].push_back(h);
            // A name set by nameCharacteristics() goes to every item as it is, without XML
            // escaping. Otherwise one item in five has no Name element, and the others have a
            // random name that may be empty.
            t += "<PositionCharacteristicItem id=\"" + id(500, c) + "\">" +
                 (!m_name.empty()   ? "<Name>" + m_name + "</Name>"
                  : pick(0, 4) == 0 ? ""
                                    : "<Name>" + text() + "</Name>") +
                 "<FeatureItemIds>";
            for (const int h : on[std::size_t(c)])
                t += "<Id>" + id(200, h) + "</Id>";
            t += "</FeatureItemIds><CharacteristicNominalId>" + id(400, c) +
                 "</CharacteristicNominalId></PositionCharacteristicItem>\n";
        }
        // About a third of the holes get no diameter item, so rows with and without a size
        // characteristic stand in the same document.
        for (int h = 0; h < holes; ++h)
            if (pick(0, 2) > 0)
                t += "<DiameterCharacteristicItem id=\"" + id(600, h) + "\"><FeatureItemIds><Id>" +
                     id(200, h) +
                     "</Id></FeatureItemIds><CharacteristicNominalId>31</CharacteristicNominalId>"
                     "</DiameterCharacteristicItem>\n";
        t += "<DiameterCharacteristicItem id=\"65\"><FeatureItemIds><Id>62</Id></FeatureItemIds>"
             "<CharacteristicNominalId>64</CharacteristicNominalId></DiameterCharacteristicItem>"
             "</CharacteristicItems></Characteristics>\n<Results><MeasurementResultsSet>";
        for (int p = 0; p < parts; ++p) {
            // Each part has its own block of ids: 10000 for the first, 20000 for the second.
            // Within it come the results at +0, the component at +50, the pin at +66, the holes
            // from +100, the position measurements from +500 and the pin's diameter at +900.
            const int base = 10000 * (p + 1);
            t += "<MeasurementResults id=\"" + id(base, 0) + "\"><MeasuredFeatures>";
            // Every hole is measured in every part, at a place drawn without regard to its
            // nominal, so large deviations are normal here. The diameters run from 10.00 to 10.09.
            for (int h = 0; h < holes; ++h)
                t += "<CircleFeatureMeasurement id=\"" + id(base + 100, h) + "\"><FeatureItemId>" +
                     id(200, h) + "</FeatureItemId><Location>" + coordinates() +
                     "</Location><Diameter>10.0" + std::to_string(pick(0, 9)) +
                     "</Diameter></CircleFeatureMeasurement>\n";
            if (datumMeasured)
                t += "<CircleFeatureMeasurement id=\"" + id(base, 66) +
                     "\"><FeatureItemId>62</FeatureItemId><Location>50.02 -0.01 3</Location>"
                     "<Diameter>19.95</Diameter></CircleFeatureMeasurement>";
            t += "</MeasuredFeatures><MeasuredCharacteristics><CharacteristicMeasurements>";
            // Counts on over all characteristics of the part, because one on several holes has a
            // measurement for each. At most 3 x 5 = 15 are made, so the ids end at +514, well
            // below the +900 used next.
            int k = 0;
            // The status is drawn apart from the value and the tolerance, so a PASS may stand
            // beside a value that is too large.
            for (int c = 0; c < characteristics; ++c)
                for (const int h : on[std::size_t(c)])
                    t += "<PositionCharacteristicMeasurement id=\"" + id(base + 500, k++) +
                         "\"><Status><CharacteristicStatusEnum>" + (pick(0, 1) ? "PASS" : "FAIL") +
                         "</CharacteristicStatusEnum></Status><CharacteristicItemId>" + id(500, c) +
                         "</CharacteristicItemId><FeatureMeasurementIds><Id>" + id(base + 100, h) +
                         "</Id></FeatureMeasurementIds><Value>" + number() +
                         "</Value></PositionCharacteristicMeasurement>\n";
            // Written in every part, even where the pin itself was not measured, and with neither
            // a value nor a feature measurement id.
            t += "<DiameterCharacteristicMeasurement id=\"" + id(base + 900, 0) +
                 "\"><CharacteristicItemId>65</CharacteristicItemId>"
                 "</DiameterCharacteristicMeasurement>";
            t += "</CharacteristicMeasurements></MeasuredCharacteristics><ActualComponentIds><Id>" +
                 id(base, 50) + "</Id></ActualComponentIds></MeasurementResults>\n";
        }
        t += "</MeasurementResultsSet><ActualComponentSets><ActualComponentSet>";
        // The id must be worked out as for ActualComponentIds above, 10000 * (p + 1) + 50, or the
        // part would lose its component. One component in four has no serial number.
        for (int p = 0; p < parts; ++p)
            t += "<ActualComponent id=\"" + id(10000 * (p + 1), 50) + "\">" +
                 (pick(0, 3) == 0 ? "" : "<SerialNumber>" + text() + "</SerialNumber>") +
                 "</ActualComponent>";
        t += "</ActualComponentSet></ActualComponentSets></Results>\n</QIFDocument>\n";
        return t;
    }

private:
    // Both ends are included: pick(0, 2) gives 0, 1 or 2, so "== 0" means one in three and "> 0"
    // two in three.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    static std::string id(int base, int i) { return std::to_string(base + i); }
    // The digits are not padded: 7 gives 0.7, not 0.007. The values lie between 0.1 and 0.999, so
    // a tolerance is never zero.
    std::string number() { return "0." + std::to_string(pick(1, 999)); }
    std::string coordinates()
    {
        return std::to_string(pick(-99, 99)) + "." + std::to_string(pick(0, 999)) + " " +
               std::to_string(pick(-99, 99)) + " " + std::to_string(pick(0, 9));
    }
    // A name: letters and the characters a CSV text quotes or splits at, escaped as XML; line
    // breaks too unless it goes into a comment line (which a line break would end).
    std::string text(bool lineBreaks = true)
    {
        // The line breaks are character references because an XML parser turns a raw carriage
        // return into a line feed, which would lose the difference between the two. Pieces such as
        // ";;;;" and ",," give a wrong delimiter more weight in a name.
        static const char *const pieces[] = {
            "H", "z",     "7",    ",",     "&quot;", ";", "\t", " ",        "#",    "\xC3\xA9",
            "|", "&amp;", "&lt;", "&#10;", "&#13;",  "=", "/",  "&#9;&#9;", ";;;;", ",,"};
        std::string name;
        // Up to six pieces, possibly none. A line break that is not allowed is dropped and not
        // drawn again, so the name just gets shorter. The test compares the escaped pieces, not
        // the characters they stand for.
        for (int n = pick(0, 6); n > 0; --n) {
            const std::string piece = pieces[pick(0, int(std::size(pieces)) - 1)];
            if (lineBreaks || (piece != "&#10;" && piece != "&#13;"))
                name += piece;
        }
        return name;
    }

    std::mt19937 &m_random;
    std::string m_name;
};

// The records of a CSV text (its comment lines left out), each field decoded as Import decodes
// it.
QList<QStringList> csvRecords(const std::string &text, std::size_t skip)
{
    QList<QStringList> records;
    holvane::csv::CsvRecords reader(',');
    // The fields are views, so each is copied into a QString before the callback returns. The
    // header comes out as the first record, as it does in Import's records.
    reader.parse(std::string_view(text).substr(skip), 1, true,
                 [&](const holvane::csv::CsvRecord &record) {
                     QStringList fields;
                     for (const std::string_view field : record.fields)
                         fields << QString::fromUtf8(field.data(), qsizetype(field.size()));
                     records << fields;
                     return true;
                 });
    return records;
}

// Takes just the cells, so that two sheets can be compared by their contents alone.
QList<QStringList> rowCells(const QList<holvane::SheetRow> &rows)
{
    QList<QStringList> cells;
    for (const holvane::SheetRow &row : rows)
        cells << row.cells;
    return cells;
}

} // namespace

// Each test seeds its own engine, so it sees the same documents whether it is run alone or with
// the others.
class tst_PatternQif : public QObject
{
    Q_OBJECT

private slots:
    void opensAsItsRowsAre();
    void savedSheetReadsBack();
    void importKeepsCellsWhole();
};

// Takes two ways from one document to a sheet and to Import's records: directly from the QIF file,
// and through its CSV text. Both must give the same result.
void tst_PatternQif::opensAsItsRowsAre()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::mt19937 random(2612);
    QifDocument generator(random);
    // Counts the special rows met on the way. If the generator stopped making them, the
    // comparisons below would still pass, and only these counts would show it.
    int errors = 0, datums = 0, cleaned = 0;
    for (int n = 0; n < 150; ++n) {
        const std::string document = generator.make();
        // Every third file has a name with a comma, quotes and a blank, the others an extension in
        // capitals. The same name goes to read_qif_csv, so both ways work with it.
        const QString name = n % 3 == 0 ? u"a, \"b\".qif"_s : u"part%1.QIF"_s.arg(n);
        const QString path = dir.filePath(name);
        QVERIFY(testsupport::writeFile(path, QByteArray::fromStdString(document)));

        // The model: the table as CSV text, read back as a sheet file and as Import's records.
        const holvane::qif::QifCsv csv = holvane::qif::read_qif_csv(document, name.toStdString());
        QVERIFY2(csv.ok(), csv.error.c_str());
        const holvane::SheetReadResult expected =
            readSheetBytes(QByteArray::fromStdString(csv.text));
        QVERIFY2(expected.ok(), qPrintable(expected.error));
        // The comment lines stand at the start of the CSV text, each ended by one line break.
        // Comments of 10 and 20 bytes give a skip of 11 + 21 = 32, where the header begins.
        std::size_t skip = 0;
        for (const std::string &comment : csv.comments)
            skip += comment.size() + 1;

        const holvane::SheetReadResult read = holvane::read_sheet_file(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        const holvane::SheetFileContent &content = read.content;
        QCOMPARE(content.comments, expected.content.comments);
        QCOMPARE(content.extraNames, expected.content.extraNames);
        QCOMPARE(rowCells(content.rows), rowCells(expected.content.rows));
        QCOMPARE(content.delimiter, expected.content.delimiter);
        QCOMPARE(content.cellsCleaned, expected.content.cellsCleaned);
        // Not compared with the expected content, which was read from a file named sheet.csv.
        QVERIFY(content.fromQif);
        QCOMPARE(content.qifNote, holvane::qif_rows_note(csv.rows, csv.leftAside));
        QVERIFY(!content.fit && !content.maxShift && content.hiddenColumns.isEmpty());

        const holvane::ImportRead imported = holvane::read_import_file(path);
        QCOMPARE(imported.error, QString());
        QCOMPARE(imported.table.delimiter, ',');
        QCOMPARE(imported.table.records, csvRecords(csv.text, skip));

        // The extra columns follow the fixed ones in a row's cells, so the index among the extra
        // names is moved on by FixedInputColumns below. A row too short to have the cell counts as
        // empty, since value() returns an empty string there.
        const int error = int(content.extraNames.indexOf(u"qif_error"_s));
        QVERIFY(error >= 0);
        for (const holvane::SheetRow &row : content.rows)
            errors += !row.cells.value(holvane::TPatternModel::FixedInputColumns + error).isEmpty();
        // Counts documents, not rows: the header has a datum column after qif_error only in some
        // of them.
        datums += int(csv.text.find(",qif_error,datum\n") != std::string::npos);
        cleaned += content.cellsCleaned > 0;
    }
    // The documents reach every kind of row.
    QVERIFY(errors > 0);
    QVERIFY(datums > 0);
    QVERIFY(cleaned > 0);
}

void tst_PatternQif::savedSheetReadsBack()
{
    // A sheet opened from a QIF file and saved writes each row's reader's error in its qif_error
    // column, and opens again with the same cells (an ERROR row stays one, with its reason).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::mt19937 random(2613);
    QifDocument generator(random);
    int errors = 0;
    for (int n = 0; n < 30; ++n) {
        const QString path = dir.filePath(u"part%1.qif"_s.arg(n));
        QVERIFY(testsupport::writeFile(path, QByteArray::fromStdString(generator.make())));
        const holvane::SheetReadResult read = holvane::read_sheet_file(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        holvane::TPatternModel model;
        model.setSheet(read.content.extraNames, read.content.rows);
        // The comments are handed over in the settings, since the model was given just the names
        // and the rows.
        holvane::SheetSaveSettings settings;
        settings.comments = read.content.comments;
        QString why;
        const QByteArray saved = holvane::sheet_csv_bytes(model, settings, &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const holvane::SheetReadResult again = readSheetBytes(saved);
        QVERIFY2(again.ok(), qPrintable(again.error));
        QCOMPARE(again.content.comments, read.content.comments);
        QCOMPARE(again.content.extraNames, read.content.extraNames);
        // The blank rows a sheet does not save aside, every row reads back as it was.
        QList<QStringList> kept;
        // The model was filled from these rows in this order, so row r is the same in both.
        // Without leaving out the blank ones the lists would differ in length.
        for (int r = 0; r < read.content.rows.size(); ++r)
            if (!model.isBlank(r))
                kept << read.content.rows[r].cells;
        QCOMPARE(rowCells(again.content.rows), kept);
        const int error = holvane::TPatternModel::FixedInputColumns +
                          int(read.content.extraNames.indexOf(u"qif_error"_s));
        // Counts the errors in the rows that were kept, so the check at the end proves that error
        // rows went through the save and back.
        for (const QStringList &row : kept)
            errors += !row.value(error).isEmpty();
    }
    QVERIFY(errors > 0);
}

void tst_PatternQif::importKeepsCellsWhole()
{
    // A name of many semicolons: its table's CSV text, read back, would be split at them (the
    // delimiter that text was guessed to have); Import takes the rows as they are.
    std::mt19937 random(1);
    QifDocument generator(random);
    const std::string name = std::string(60, ';');
    generator.nameCharacteristics(name);
    const std::string document = generator.make();
    // Read as a table and not as CSV text, so the expected counts do not depend on any delimiter.
    const holvane::qif::QifTable table = holvane::qif::read_qif(document, "semicolons.qif");
    QVERIFY(table.ok());
    QVERIFY(!table.rows.empty());
    // Import is given the bytes without a file name here.
    const holvane::ImportTable imported =
        holvane::read_import_table(QByteArray::fromStdString(document));
    QCOMPARE(imported.error, QString());
    // One record more than the table has rows: the header.
    QCOMPARE(imported.records.size(), qsizetype(table.rows.size() + 1));
    const int id = int(imported.records[0].indexOf(u"id"_s));
    // The fixed position and the header's width would both change if the header were split
    // differently. The records have one column more than the table has names.
    QCOMPARE(id, 2);
    QCOMPARE(imported.records[0].size(), qsizetype(table.names.size() + 1));
    // Compares the start only, so the id may go on after the name. All 60 semicolons must still be
    // in this one cell.
    QVERIFY2(imported.records[1][id].startsWith(QString::fromStdString(name)),
             qPrintable(imported.records[1].join(u'|')));
}

QTEST_MAIN(tst_PatternQif)
#include "tst_pattern_qif.moc"
