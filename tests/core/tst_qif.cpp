// SPDX-License-Identifier: MIT
// The QIF reader: the rows read from real CMM results files and from small documents that each
// change one thing, the CMM's own position values reproduced by the pattern library's row rules,
// and files that must be refused (not well-formed, QIF 2, a document type declaration).
#include "pattern/Row.h"
#include "qif/QifCsv.h"
#include "qif/QifReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

using holvane::qif::QifTable;
using holvane::qif::read_qif;

namespace {

// Builds the path from the environment variable HOLVANE_SOURCE_DIR. When it is unset the result
// starts at /tests/fixtures/qif/, and opening the file then stops the run in read_fixture.
QString fixture(const char *name)
{
    return qEnvironmentVariable("HOLVANE_SOURCE_DIR") + QStringLiteral("/tests/fixtures/qif/") +
           QLatin1StringView(name);
}

// Ends the whole run with qFatal when the file cannot be opened: the function returns a table, and
// the QVERIFY macros work only in functions that return nothing. The bare name goes to read_qif as
// well, because it comes back in the table's "# Source:" comment, which sample_comments compares.
QifTable read_fixture(const char *name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open the fixture %s", name);
    return read_qif(file, name);
}

// A row's cell by column name; "qif_error", the name its reader's error is written under, gives
// the row's error.
std::string cell(const QifTable &table, std::size_t row, std::string_view column)
{
    // The errors are held in a vector beside the rows, not in a column, so table.column() would
    // not find this name. "<missing>" stands for an absent row or column and differs from an empty
    // cell, so a test that expects an empty cell fails when the column is not there.
    if (column == holvane::pattern::ReaderErrorColumn)
        return row < table.readerErrors.size() ? table.readerErrors[row] : "<missing>";
    // column() gives a negative index for a name the table does not have, which has to be caught
    // before the cast to an unsigned type.
    const int index = table.column(column);
    if (index < 0 || row >= table.rows.size())
        return "<missing>";
    return table.rows[row][static_cast<std::size_t>(index)];
}

// A row's cells by column name, as the batch tool finds them by header.
holvane::pattern::RowCells row_cells(const QifTable &table, std::size_t row)
{
    // Headers that the row rules do not know are passed over. The reader's error is not among
    // table.names and so is not handed on: evaluate_row has to find from the cells alone that a
    // row cannot be evaluated, which one_change and positions_agree_with_the_cmm rely on. The row
    // must exist and be as wide as the header; neither is checked here.
    holvane::pattern::RowCells cells;
    for (std::size_t i = 0; i < table.names.size(); ++i)
        if (const auto column = holvane::pattern::column_from_header(table.names[i]))
            cells[*column] = table.rows[row][i];
    return cells;
}

// A QIF document with one hole at MMC, position 0.1 to A|B, and its diameter 10 +0.1/-0; each
// key of changes replaces one $PLACEHOLDER.
std::string document(const std::map<std::string, std::string> &changes = {})
{
    // The values of the unchanged document. The diameter tolerance is given as offsets
    // (DefinedAsLimit is false), so with the hole's Diameter of 10 the limits come to 10 + 0.1 =
    // 10.1 and 10 + 0 = 10, as one_change expects.
    std::map<std::string, std::string> parts = {
        {"$SIDE", "<InternalExternal>INTERNAL</InternalExternal>"},
        {"$NOMINAL", "<Location>1 2 3</Location><Normal>0 0 1</Normal>"},
        {"$MEASURED", "<Location>1.03 2.04 3.5</Location>"},
        {"$DRF", "<DatumReferenceFrameId>3</DatumReferenceFrameId>"},
        {"$MC", "MAXIMUM"},
        {"$ZONE", "<DiametricalZone/>"},
        {"$NAME", "<Name>P1</Name>"},
        {"$DIAMETERTOL",
         "<MaxValue>0.1</MaxValue><MinValue>0</MinValue><DefinedAsLimit>false</DefinedAsLimit>"},
        {"$DIAMETERITEM", "<DiameterCharacteristicItem id=\"32\"><FeatureItemIds n=\"1\"><Id>12"
                          "</Id></FeatureItemIds><CharacteristicNominalId>31"
                          "</CharacteristicNominalId></DiameterCharacteristicItem>"},
        {"$SERIAL", "<SerialNumber>S-1</SerialNumber>"},
        {"$DIAMETERNOMINAL", "<TargetValue>10</TargetValue>"},
    };
    // An empty value is kept as a replacement of its own and takes the placeholder's element out
    // of the document. A key that the text below does not contain changes nothing and raises no
    // error, so a misspelt one gives the unchanged document.
    for (const auto &[key, value] : changes)
        parts[key] = value;
    // Elements refer to each other by id, and a row needs the whole chain: measurement 42 names
    // item 22, which leads through nominal 21 to definition 20 and frame 3; measured feature 41
    // leads through item 12 and nominal 11 to definition 10. The frame lists datum B before A on
    // purpose: the expected pattern is A|B, so the order must come from Precedence, not from the
    // place in the file.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<QIFDocument xmlns=\"http://qifstandards.org/xsd/qif3\" versionQIF=\"3.0.0\">\n"
        "<FileUnits><PrimaryUnits><LinearUnit><UnitName>inch</UnitName></LinearUnit></"
        "PrimaryUnits></FileUnits>\n"
        "<DatumDefinitions n=\"2\"><DatumDefinition "
        "id=\"1\"><DatumLabel>A</DatumLabel></DatumDefinition>\n"
        "<DatumDefinition "
        "id=\"2\"><DatumLabel>B</DatumLabel></DatumDefinition></DatumDefinitions>\n"
        "<DatumReferenceFrames n=\"1\"><DatumReferenceFrame id=\"3\"><Datums n=\"2\">\n"
        "<Datum><SimpleDatum><DatumDefinitionId>2</DatumDefinitionId></SimpleDatum>\n"
        "<Precedence><PrecedenceEnum>SECONDARY</PrecedenceEnum></Precedence></Datum>\n"
        "<Datum><SimpleDatum><DatumDefinitionId>1</DatumDefinitionId></SimpleDatum>\n"
        "<Precedence><PrecedenceEnum>PRIMARY</PrecedenceEnum></Precedence></Datum>\n"
        "</Datums></DatumReferenceFrame></DatumReferenceFrames>\n"
        "<Features>\n"
        "<FeatureDefinitions n=\"1\"><CircleFeatureDefinition "
        "id=\"10\">$SIDE<Diameter>10</Diameter></CircleFeatureDefinition></FeatureDefinitions>\n"
        "<FeatureNominals n=\"1\"><CircleFeatureNominal "
        "id=\"11\"><FeatureDefinitionId>10</FeatureDefinitionId>$NOMINAL</CircleFeatureNominal></"
        "FeatureNominals>\n"
        "<FeatureItems n=\"1\"><CircleFeatureItem "
        "id=\"12\"><FeatureNominalId>11</FeatureNominalId><FeatureName>H1</FeatureName></"
        "CircleFeatureItem></FeatureItems>\n"
        "</Features>\n"
        "<Characteristics>\n"
        "<CharacteristicDefinitions n=\"2\">\n"
        "<PositionCharacteristicDefinition "
        "id=\"20\"><ToleranceValue>0.1</ToleranceValue>$DRF<MaterialCondition>$MC</"
        "MaterialCondition><ZoneShape>$ZONE</ZoneShape></PositionCharacteristicDefinition>\n"
        "<DiameterCharacteristicDefinition "
        "id=\"30\"><Tolerance>$DIAMETERTOL</Tolerance></DiameterCharacteristicDefinition>\n"
        "</CharacteristicDefinitions>\n"
        "<CharacteristicNominals n=\"2\">\n"
        "<PositionCharacteristicNominal "
        "id=\"21\"><CharacteristicDefinitionId>20</CharacteristicDefinitionId></"
        "PositionCharacteristicNominal>\n"
        "<DiameterCharacteristicNominal "
        "id=\"31\"><CharacteristicDefinitionId>30</CharacteristicDefinitionId></"
        "DiameterCharacteristicNominal>\n"
        "</CharacteristicNominals>\n"
        "<CharacteristicItems n=\"2\">\n"
        "<PositionCharacteristicItem id=\"22\">$NAME<FeatureItemIds "
        "n=\"1\"><Id>12</Id></FeatureItemIds><CharacteristicNominalId>21</"
        "CharacteristicNominalId></PositionCharacteristicItem>\n"
        "$DIAMETERITEM\n"
        "</CharacteristicItems>\n"
        "</Characteristics>\n"
        "<Results><MeasurementResultsSet n=\"1\"><MeasurementResults id=\"40\">\n"
        "<MeasuredFeatures n=\"1\"><CircleFeatureMeasurement "
        "id=\"41\"><FeatureItemId>12</FeatureItemId>$MEASURED<Diameter>10.05</Diameter></"
        "CircleFeatureMeasurement></MeasuredFeatures>\n"
        "<MeasuredCharacteristics><CharacteristicMeasurements n=\"1\">\n"
        "<PositionCharacteristicMeasurement "
        "id=\"42\"><Status><CharacteristicStatusEnum>PASS</CharacteristicStatusEnum></Status>\n"
        "<CharacteristicItemId>22</CharacteristicItemId><FeatureMeasurementIds "
        "n=\"1\"><Id>41</Id></FeatureMeasurementIds>\n"
        "<Value>0.05</Value></PositionCharacteristicMeasurement>\n"
        "</CharacteristicMeasurements></MeasuredCharacteristics>\n"
        "<ActualComponentIds n=\"1\"><Id>50</Id></ActualComponentIds>\n"
        "</MeasurementResults></MeasurementResultsSet>\n"
        "<ActualComponentSets n=\"1\"><ActualComponentSet n=\"1\"><ActualComponent "
        "id=\"50\">$SERIAL</ActualComponent></ActualComponentSet></ActualComponentSets>\n"
        "</Results>\n"
        "</QIFDocument>\n";
    // The search goes on from where the value was put, not from behind it, so a value that
    // contains its own key would loop for ever. Keys are replaced in the map's sorted order, and a
    // value holding a key that sorts later has that one replaced too. No key may be the beginning
    // of another, or the shorter one would eat into the longer.
    for (const auto &[key, value] : parts)
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
            text.replace(at, key.size(), value);
    return text;
}

// document() with datum B naming its feature (the feature nominal of id feature): a pin of 20
// -0.1, measured at (50.02, -0.01) and 19.95 across when measured, referenced with modifier.
std::string datum_document(const std::string &modifier, bool measured, const std::string &feature)
{
    // The text comes back with its placeholders already replaced, so the additions below are hung
    // on finished elements instead.
    std::string text = document();
    // Puts extra before the first occurrence of anchor, or right behind it when after is true. An
    // anchor that is not found ends the run, since otherwise a change to document() could leave
    // out a piece without notice and the tests would read a document without the datum feature.
    auto insert = [&](const std::string &anchor, const std::string &extra, bool after = false) {
        const std::size_t at = text.find(anchor);
        if (at == std::string::npos)
            qFatal("no anchor %s", anchor.c_str());
        text.insert(after ? at + anchor.size() : at, extra);
    };
    // Links datum B to a feature nominal. Id 61 is the pin added below; another id, such as 999,
    // gives a reference that leads nowhere.
    insert("<DatumLabel>B</DatumLabel>",
           "<FeatureNominalIds n=\"1\"><Id>" + feature + "</Id></FeatureNominalIds>", true);
    // The modifier goes inside the frame's SimpleDatum, next to the reference to datum 2, because
    // it belongs to the use of the datum in this frame and not to the datum's definition.
    insert("<DatumDefinitionId>2</DatumDefinitionId>",
           "<MaterialModifier>" + modifier + "</MaterialModifier>", true);
    // The pin's elements go in before the closing tags of their lists, so each comes last and the
    // hole's elements keep their places. Their ids, 60 to 66, are clear of those that document()
    // uses.
    insert("</FeatureDefinitions>",
           "<CircleFeatureDefinition id=\"60\"><InternalExternal>EXTERNAL</InternalExternal>"
           "<Diameter>20</Diameter></CircleFeatureDefinition>");
    insert("</FeatureNominals>",
           "<CircleFeatureNominal id=\"61\"><FeatureDefinitionId>60</FeatureDefinitionId>"
           "<Location>50 0 3</Location><Normal>0 0 1</Normal></CircleFeatureNominal>");
    // The feature item carries the name DATUM_B and is there even when the pin is not measured,
    // which is how the error for an unmeasured datum can still name it.
    insert("</FeatureItems>", "<CircleFeatureItem id=\"62\"><FeatureNominalId>61</FeatureNominalId>"
                              "<FeatureName>DATUM_B</FeatureName></CircleFeatureItem>");
    // Here the two values are the limits themselves (DefinedAsLimit is true): 20 and 19.9 are used
    // as they stand, unlike the hole's offsets in document().
    insert("</CharacteristicDefinitions>",
           "<DiameterCharacteristicDefinition id=\"63\"><Tolerance><MaxValue>20</MaxValue>"
           "<MinValue>19.9</MinValue><DefinedAsLimit>true</DefinedAsLimit></Tolerance>"
           "</DiameterCharacteristicDefinition>");
    insert("</CharacteristicNominals>",
           "<DiameterCharacteristicNominal id=\"64\"><CharacteristicDefinitionId>63"
           "</CharacteristicDefinitionId></DiameterCharacteristicNominal>");
    insert("</CharacteristicItems>",
           "<DiameterCharacteristicItem id=\"65\"><FeatureItemIds n=\"1\"><Id>62</Id>"
           "</FeatureItemIds><CharacteristicNominalId>64</CharacteristicNominalId>"
           "</DiameterCharacteristicItem>");
    // Leaves out the measured pin alone; its nominal, item and size tolerance stay, so the one
    // thing wrong with the document is the missing measurement.
    if (measured)
        insert("</MeasuredFeatures>",
               "<CircleFeatureMeasurement id=\"66\"><FeatureItemId>62</FeatureItemId>"
               "<Location>50.02 -0.01 3</Location><Diameter>19.95</Diameter>"
               "</CircleFeatureMeasurement>");
    return text;
}

// A document of several parts with holes at RFS, position 0.1 to A|B: featureNames gives each
// hole's FeatureName ("" for none), characteristics each position characteristic's name and the
// holes its item lists, and parts each part's measurements in file order (characteristic, hole).
struct Characteristic
{
    std::string name;
    // Zero-based places in featureNames, written as feature item ids 200 + i. The list need not
    // cover the holes that are measured: some tests list one hole and measure three.
    std::vector<int> listed;
};
// Ids are a base plus an index so that references can be computed: 100 + i for a hole's nominal,
// 200 + i for its item, 400 + c for a characteristic. Part p has its own thousand: the first uses
// 1040 for its results, 1050 for its component, 1300 + i for measured holes and 1500 + k for
// measured characteristics, the second 2040 and so on. The ranges stay apart for up to 100 holes.
std::string several_features_document(const std::vector<std::string> &featureNames,
                                      const std::vector<Characteristic> &characteristics,
                                      const std::vector<std::vector<std::pair<int, int>>> &parts)
{
    const auto id = [](int base, int i) {
        return std::to_string(base + i);
    };
    // No diameter characteristic is written: the holes are REGARDLESS, and such a position is
    // evaluated without size limits. The datums have no Precedence here and are listed in the
    // order the expected pattern A|B has them.
    std::string text =
        "<?xml version=\"1.0\"?>\n"
        "<QIFDocument xmlns=\"http://qifstandards.org/xsd/qif3\" versionQIF=\"3.0.0\">\n"
        "<DatumDefinitions n=\"2\"><DatumDefinition id=\"1\"><DatumLabel>A</DatumLabel>"
        "</DatumDefinition><DatumDefinition id=\"2\"><DatumLabel>B</DatumLabel>"
        "</DatumDefinition></DatumDefinitions>\n"
        "<DatumReferenceFrames n=\"1\"><DatumReferenceFrame id=\"3\"><Datums n=\"2\">"
        "<Datum><SimpleDatum><DatumDefinitionId>1</DatumDefinitionId></SimpleDatum></Datum>"
        "<Datum><SimpleDatum><DatumDefinitionId>2</DatumDefinitionId></SimpleDatum></Datum>"
        "</Datums></DatumReferenceFrame></DatumReferenceFrames>\n<Features>\n"
        "<FeatureDefinitions n=\"1\"><CircleFeatureDefinition id=\"10\"><InternalExternal>"
        "INTERNAL</InternalExternal><Diameter>10</Diameter></CircleFeatureDefinition>"
        "</FeatureDefinitions>\n<FeatureNominals>";
    // The holes stand 10 apart along x and share one normal, which lets them all fall into the
    // single pattern A|B that several_features asks for.
    for (int i = 0; i < int(featureNames.size()); ++i)
        text += "<CircleFeatureNominal id=\"" + id(100, i) +
                "\"><FeatureDefinitionId>10</FeatureDefinitionId><Location>" +
                std::to_string(10 * i) +
                " 0 0</Location><Normal>0 0 1</Normal>"
                "</CircleFeatureNominal>\n";
    text += "</FeatureNominals><FeatureItems>";
    // A hole without a name gets no FeatureName element at all, rather than an empty one.
    for (int i = 0; i < int(featureNames.size()); ++i)
        text += "<CircleFeatureItem id=\"" + id(200, i) + "\"><FeatureNominalId>" + id(100, i) +
                "</FeatureNominalId>" +
                (featureNames[std::size_t(i)].empty()
                     ? std::string()
                     : "<FeatureName>" + featureNames[std::size_t(i)] + "</FeatureName>") +
                "</CircleFeatureItem>\n";
    text += "</FeatureItems></Features>\n<Characteristics>"
            "<CharacteristicDefinitions n=\"1\"><PositionCharacteristicDefinition id=\"20\">"
            "<ToleranceValue>0.1</ToleranceValue><DatumReferenceFrameId>3"
            "</DatumReferenceFrameId><MaterialCondition>REGARDLESS</MaterialCondition>"
            "<ZoneShape><DiametricalZone/></ZoneShape></PositionCharacteristicDefinition>"
            "</CharacteristicDefinitions>\n<CharacteristicNominals n=\"1\">"
            "<PositionCharacteristicNominal id=\"21\"><CharacteristicDefinitionId>20"
            "</CharacteristicDefinitionId></PositionCharacteristicNominal>"
            "</CharacteristicNominals>\n<CharacteristicItems>";
    for (int c = 0; c < int(characteristics.size()); ++c) {
        const Characteristic &characteristic = characteristics[std::size_t(c)];
        text += "<PositionCharacteristicItem id=\"" + id(400, c) + "\"><Name>" +
                characteristic.name + "</Name><FeatureItemIds>";
        // Writes the listed holes only, in the order given. That order matters, because an id
        // without a name is numbered by the place in this list.
        for (const int feature : characteristic.listed)
            text += "<Id>" + id(200, feature) + "</Id>";
        text += "</FeatureItemIds><CharacteristicNominalId>21</CharacteristicNominalId>"
                "</PositionCharacteristicItem>\n";
    }
    text += "</CharacteristicItems></Characteristics>\n<Results><MeasurementResultsSet>";
    for (int p = 0; p < int(parts.size()); ++p) {
        const int base = 1000 * (p + 1);
        text += "<MeasurementResults id=\"" + id(base, 40) + "\"><MeasuredFeatures>";
        // All holes are measured in every part, whether or not a characteristic is evaluated on
        // them there. Hole i lies 0.01 off its nominal in x (hole 2 at 20.01 against 20), twice
        // which is the 0.02 written as the CMM's position value.
        for (int i = 0; i < int(featureNames.size()); ++i)
            text += "<CircleFeatureMeasurement id=\"" + id(base + 300, i) + "\"><FeatureItemId>" +
                    id(200, i) + "</FeatureItemId><Location>" + std::to_string(10 * i) +
                    ".01 0 0</Location></CircleFeatureMeasurement>\n";
        text += "</MeasuredFeatures><MeasuredCharacteristics><CharacteristicMeasurements>";
        // Written in the order of the test's pairs, which is the order the expected rows are in.
        // Each pair holds a characteristic's index and a hole's index, both from zero.
        for (int k = 0; k < int(parts[std::size_t(p)].size()); ++k) {
            const auto [c, feature] = parts[std::size_t(p)][std::size_t(k)];
            text += "<PositionCharacteristicMeasurement id=\"" + id(base + 500, k) +
                    "\"><CharacteristicItemId>" + id(400, c) +
                    "</CharacteristicItemId><FeatureMeasurementIds><Id>" + id(base + 300, feature) +
                    "</Id></FeatureMeasurementIds><Value>0.02</Value>"
                    "</PositionCharacteristicMeasurement>\n";
        }
        text += "</CharacteristicMeasurements></MeasuredCharacteristics><ActualComponentIds>"
                "<Id>" +
                id(base, 50) + "</Id></ActualComponentIds></MeasurementResults>\n";
    }
    text += "</MeasurementResultsSet><ActualComponentSets><ActualComponentSet>";
    // The serial counts the parts from 1, so the first part is S1. The component's id has to equal
    // the one written in that part's ActualComponentIds, 1050 for the first, or the part would
    // have no serial number to find.
    for (int p = 0; p < int(parts.size()); ++p)
        text += "<ActualComponent id=\"" + id(1000 * (p + 1), 50) + "\"><SerialNumber>S" +
                std::to_string(p + 1) + "</SerialNumber></ActualComponent>";
    text += "</ActualComponentSet></ActualComponentSets></Results>\n</QIFDocument>\n";
    return text;
}

// A device that hands out at most three bytes per read, as a pipe might.
class TrickleDevice : public QIODevice
{
public:
    // Keeps its own copy of the text, so the device does not depend on the life of what it was
    // made from, and opens itself: a reader can be given it directly.
    explicit TrickleDevice(std::string data)
        : m_data(std::move(data))
    {
        open(ReadOnly);
    }
    // A sequential device has no position to seek to and no size known beforehand, so a reader
    // must work by reading on until the end.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *buffer, qint64 size) override
    {
        // The smallest of what is asked for, three, and what is left; at the end of the data this
        // is 0 and m_at stays where it is.
        const auto n = std::min<qint64>({size, 3, static_cast<qint64>(m_data.size() - m_at)});
        std::memcpy(buffer, m_data.data() + m_at, static_cast<std::size_t>(n));
        m_at += static_cast<std::size_t>(n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    qint64 bytesAvailable() const override
    {
        // QIODevice may already have taken bytes into its own buffer that the caller has not seen.
        // The base class counts those, and they have to be added to what readData still holds.
        return static_cast<qint64>(m_data.size() - m_at) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_at >= m_data.size(); }

private:
    std::string m_data;
    // How many bytes readData has given out. It never passes m_data.size(), because readData takes
    // no more than what is left, and so the unsigned differences above cannot wrap round.
    std::size_t m_at = 0;
};

} // namespace

// Qt Test calls the private slots in the order declared. A slot named with _data fills a table,
// and the test of the same name then runs once for each row, fetching the columns by name; the
// type in QFETCH must be the one in addColumn. A new test runs only if it is declared here. The
// class has no data members, so no test depends on an earlier one.
class TestQif : public QObject
{
    Q_OBJECT

private slots:
    void recognised_by_content_data();
    void recognised_by_content();
    void sample_files_data();
    void sample_files();
    void sample_comments_data();
    void sample_comments();
    void positions_agree_with_the_cmm_data();
    void positions_agree_with_the_cmm();
    void several_features_data();
    void several_features();
    void one_change_data();
    void one_change();
    void datum_feature_of_size_data();
    void datum_feature_of_size();
    void tilted_plane();
    void written_as_csv_data();
    void written_as_csv();
    void read_in_pieces();
    void long_tokens_data();
    void long_tokens();
    void namespace_prefix();
    void refused_data();
    void refused();
};

void TestQif::recognised_by_content_data()
{
    // The first character behind a byte order mark and blanks decides: "<" means XML, anything
    // else CSV. That is why a "#" or a quotation mark before a tag, or a tag on a later line,
    // still gives CSV.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("qif");
    QTest::newRow("xml declaration") << QByteArray("<?xml version=\"1.0\"?>") << true;
    QTest::newRow("root element") << QByteArray("<QIFDocument xmlns=\"x\">") << true;
    QTest::newRow("bom and blanks") << QByteArray("\xEF\xBB\xBF \r\n\t<?xml ") << true;
    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end: two bytes of byte order mark and five characters of two bytes each make
    // 12.
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12) << true;
    // In big-endian order the zero byte comes before each letter. Twelve characters of two bytes
    // and the mark make 26.
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0<\0Q\0I\0F\0D\0o\0c\0u\0m\0e\0n\0t", 26)
                               << true;
    QTest::newRow("csv header") << QByteArray("pattern,id,x,y,mx,my\n") << false;
    QTest::newRow("csv comment") << QByteArray("# <?xml\npattern") << false;
    QTest::newRow("csv, quoted header") << QByteArray("\"<id>\",x\n") << false;
    QTest::newRow("csv, a tag further on") << QByteArray("id,x\n<1>,2\n") << false;
    // Any XML is read as XML: the reader then says what is wrong with it, never the CSV reader.
    QTest::newRow("other xml root") << QByteArray("<html>") << true;
    QTest::newRow("comment first")
        << QByteArray("<!-- exported by the CMM -->\n<?xml version=\"1.0\"?>") << true;
    QTest::newRow("bom, blanks, comment") << QByteArray("\xEF\xBB\xBF\n  <!-- x -->") << true;
    QTest::newRow("processing instruction") << QByteArray("<?qif-export 2?>") << true;
    QTest::newRow("utf-16 le comment") << QByteArray("\xFF\xFE<\0!\0-\0-\0", 10) << true;
    // Without a first character there is nothing that speaks for XML, so an empty or blank file is
    // left to the CSV reader.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("blanks only") << QByteArray("  \n") << false;
}

void TestQif::recognised_by_content()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, qif);
    // The view takes the size from the byte array, since the UTF-16 rows contain zero bytes and
    // would otherwise be cut at the first one.
    QCOMPARE(holvane::qif::looks_like_qif(std::string_view(head.constData(), head.size())), qif);
}

void TestQif::sample_files_data()
{
    // Each row of a file in order: pattern, serial, id, feature, modifier, tolerance, size_max,
    // size_min, size, x, y, qif_id; and whether it carries a reason it cannot be evaluated.
    QTest::addColumn<QString>("file");
    // Numbers are compared as text, digit for digit, so 10.199987999999999 is what the reader must
    // write. The last field is "ok" or a part of the reader's error. A measured size outside its
    // limits, such as 9.499476 against a minimum of 9.6, is no reader's error: the row is "ok".
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("QIF_Results_Sample")
        << QStringLiteral("QIF_Results_Sample.QIF")
        << QStringList{
               QStringLiteral("A|B|C,89,7,hole,MMC,1,10.4,9.6,9.499476,60,ok"),
               QStringLiteral("A|D|E,89,9,hole,RFS,1,10.4,9.6,10.199987999999999,76,ok"),
           };
    // The last row shows which reason comes first: it has MMC and no size limits, which alone
    // would be an error, yet the reason asked for is the shape of its zone.
    QTest::newRow("WIDGET_QIF_RESULTS")
        << QStringLiteral("WIDGET_QIF_RESULTS.QIF")
        << QStringList{
               QStringLiteral("B|A|C,217,11,hole,MMC,0.5,19.13,18.87,19.007000000000001,57,ok"),
               QStringLiteral("J,217,9,hole,MMC,0.5,25.55,25.25,25.390000000000001,75,ok"),
               // Characteristics 7 and 18 each apply to several holes: one id per hole.
               QStringLiteral("B|A|C,217,7/CYLINDER6,hole,MMC,0.25,5.025,4.975,4.878,87,ok"),
               QStringLiteral("B|A|C,217,7/CYLINDER7,hole,MMC,0.25,5.025,4.975,4.89,93,ok"),
               QStringLiteral(
                   "A|B|C,217,18/CYLINDER15,hole,MMC,0.5,9.65,9.35,9.454000000000001,179,ok"),
               QStringLiteral(
                   "A|B|C,217,18/CYLINDER16,hole,MMC,0.5,9.65,9.35,9.460000000000001,185,ok"),
               QStringLiteral(
                   "A|B|C,217,18/CYLINDER17,hole,MMC,0.5,9.65,9.35,9.470000000000001,191,ok"),
               QStringLiteral("A|C,217,16,hole,MMC,1,,,,216,not diametrical"),
           };
    // The four holes' nominal normals differ in the sixth decimal: four patterns of one frame.
    QTest::newRow("SheetMetal_QIF_Results_sample_1")
        << QStringLiteral("SheetMetal_QIF_Results_sample_1.QIF")
        << QStringList{
               QStringLiteral("A|B|C,SN5802801,W1RXXMRA19P,hole,RFS,1.25,,,,174,ok"),
               QStringLiteral("A|B|C (2),SN5802801,W1RXXMRA22P,hole,RFS,1.25,,,,182,ok"),
               QStringLiteral("A|B|C (3),SN5802801,W1RXXMRA20P,hole,RFS,1.25,,,,190,ok"),
               QStringLiteral("A|B|C (4),SN5802801,W1RXXMRA21P,hole,RFS,1.25,,,,198,ok"),
           };
}

void TestQif::sample_files()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    const QifTable table = read_fixture(file.toUtf8().constData());
    QVERIFY2(table.ok(), table.error.c_str());
    // The names are compared with their order. Neither qif_error nor datum is among them: the
    // error is kept beside the rows, and the datum column is there only when a datum row is.
    const std::vector<std::string> expectedHeader = {
        "pattern", "serial", "id", "feature", "modifier", "tolerance",    "size_max",   "size_min",
        "size",    "x",      "y",  "mx",      "my",       "cmm_position", "cmm_status", "qif_id"};
    QCOMPARE(table.names, expectedHeader);
    // These counts come before the loop because it uses the same index for the table's rows, its
    // errors and the expected rows.
    QCOMPARE(table.rows.size(), static_cast<std::size_t>(rows.size()));
    QCOMPARE(table.readerErrors.size(), table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        QCOMPARE(table.rows[r].size(), table.names.size());
        std::string line;
        // The columns must stand in the order of the expected text. The coordinates are not
        // compared here; positions_agree_with_the_cmm tests them through the position they give.
        for (const char *column : {"pattern", "serial", "id", "feature", "modifier", "tolerance",
                                   "size_max", "size_min", "size", "qif_id"})
            line += cell(table, r, column) + ',';
        const std::string error = cell(table, r, "qif_error");
        const QString expected = rows[static_cast<qsizetype>(r)];
        // The reason is whatever follows the last comma, so an expected reason must not contain a
        // comma itself.
        const QString reason = expected.section(QLatin1Char(','), -1);
        // When the error contains the expected reason, the reason itself is added and the lines
        // agree: "not diametrical" is found within the longer sentence. In all other cases the
        // row's real error is added, or "ok" when it has none, so that a failure shows what the
        // reader said.
        line += reason == QLatin1StringView("ok") ||
                        error.find(reason.toStdString()) == std::string::npos
                    ? (error.empty() ? std::string("ok") : error)
                    : reason.toStdString();
        QCOMPARE(QString::fromStdString(line), expected);
    }
}

void TestQif::sample_comments_data()
{
    // The text counts the measured characteristics that are not positions, by kind. It is compared
    // as a whole, so the order of the kinds counts as well as the numbers.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("leftAside");
    QTest::newRow("QIF_Results_Sample")
        << QStringLiteral("QIF_Results_Sample.QIF")
        << QStringLiteral("PointProfile 4, LinearCoordinate 3, Diameter 3, DistanceBetween 1");
    QTest::newRow("WIDGET_QIF_RESULTS")
        << QStringLiteral("WIDGET_QIF_RESULTS.QIF")
        << QStringLiteral("Flatness 5, Perpendicularity 2, Diameter 7, "
                          "DistanceBetween 4, PointProfile 14, Angularity 1, "
                          "Width 1");
    QTest::newRow("SheetMetal_QIF_Results_sample_1")
        << QStringLiteral("SheetMetal_QIF_Results_sample_1.QIF")
        << QStringLiteral("PointProfile 34");
}

void TestQif::sample_comments()
{
    QFETCH(QString, file);
    QFETCH(QString, leftAside);
    const QifTable table = read_fixture(file.toUtf8().constData());
    QVERIFY2(table.ok(), table.error.c_str());
    QCOMPARE(QString::fromStdString(table.left_aside_text()), leftAside);
    // The comments come in this order. The third is there because each of these files has other
    // characteristics; for a document with positions only, as in written_as_csv, the first two are
    // all there is.
    const std::vector<std::string> comments = {
        "# Units: mm", "# Source: " + file.toStdString() + ", QIF 3.0.0",
        "# Other characteristics, not rows: " + leftAside.toStdString()};
    QCOMPARE(table.comments, comments);
}

void TestQif::positions_agree_with_the_cmm_data()
{
    QTest::addColumn<QString>("file");
    // The two counts add up to the file's rows: the eight rows of the WIDGET file are seven that
    // agree and one whose zone is not diametrical.
    QTest::addColumn<int>("evaluated"); // rows with coordinates, each agreeing with the CMM
    QTest::addColumn<int>("errors");    // rows the file does not let Holvane evaluate
    QTest::newRow("QIF_Results_Sample") << QStringLiteral("QIF_Results_Sample.QIF") << 2 << 0;
    QTest::newRow("WIDGET_QIF_RESULTS") << QStringLiteral("WIDGET_QIF_RESULTS.QIF") << 7 << 1;
    QTest::newRow("SheetMetal_QIF_Results_sample_1")
        << QStringLiteral("SheetMetal_QIF_Results_sample_1.QIF") << 4 << 0;
}

void TestQif::positions_agree_with_the_cmm()
{
    QFETCH(QString, file);
    QFETCH(int, evaluated);
    QFETCH(int, errors);
    const QifTable table = read_fixture(file.toUtf8().constData());
    QVERIFY2(table.ok(), table.error.c_str());
    int agreeing = 0, refused = 0;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto result = holvane::pattern::evaluate_row(row_cells(table, r));
        const std::string id = cell(table, r, "qif_id");
        // A row the reader gave an error must fail in the row rules too, although they are not
        // told of the error, and must have no x. Otherwise a position could be computed from a row
        // the reader had turned down.
        if (!cell(table, r, "qif_error").empty()) {
            QVERIFY2(result.error(), id.c_str());
            QVERIFY2(cell(table, r, "x").empty(), id.c_str());
            ++refused;
            continue;
        }
        QVERIFY2(!result.error(), (id + ": " + result.message).c_str());
        // std::stod throws when the cell is not a number, so a row without the CMM's value ends
        // the test as a failure instead of being passed over.
        const double cmm = std::stod(cell(table, r, "cmm_position"));
        // The position is computed from the coordinates the reader projected and compared with the
        // value the CMM wrote in the same file, so a wrong plane, nominal or measured point shows
        // up here. The difference allowed, 0.000001, is in the file's unit.
        QVERIFY2(std::abs(result.position - cmm) <= 1e-6,
                 (id + ": " + std::to_string(result.position) + " against the CMM's " +
                  std::to_string(cmm))
                     .c_str());
        ++agreeing;
    }
    // Without the counts a table with no rows, or one in which every row had an error, would pass
    // the loop.
    QCOMPARE(agreeing, evaluated);
    QCOMPARE(refused, errors);
}

using Measurements = std::vector<std::vector<std::pair<int, int>>>;
// Qt Test keeps a column's values in QVariant, which needs these declarations before the first
// addColumn or QFETCH of the type. The alias Measurements is needed because the comma in
// std::pair<int, int> would split the macro's argument in two.
Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(std::vector<Characteristic>)
Q_DECLARE_METATYPE(Measurements)

void TestQif::several_features_data()
{
    QTest::addColumn<std::vector<std::string>>("names"); // the holes' FeatureName ("" for none)
    QTest::addColumn<std::vector<Characteristic>>("characteristics");
    QTest::addColumn<Measurements>("parts");
    QTest::addColumn<QStringList>("rows"); // "serial id" of each row, in order

    const std::vector<std::string> named = {"H1", "H2", "H3"};
    const std::vector<std::string> unnamed = {"", "", ""};
    const std::vector<std::string> some = {"H1", "", "H3"};
    // clang-format off
    QTest::newRow("one feature: the bare name") << named << std::vector<Characteristic>{{"C", {0}}}
        << Measurements{{{0, 0}}} << QStringList{u"S1 C"_qs};
    // With more than one hole the bare name would stand on two rows, so each id gets the hole's
    // name behind a slash.
    QTest::newRow("two features, named") << named << std::vector<Characteristic>{{"C", {0, 1}}}
        << Measurements{{{0, 0}, {0, 1}}} << QStringList{u"S1 C/H1"_qs, u"S1 C/H2"_qs};
    // The hole without a name is numbered by its place in the item's list, counted from 1; its
    // neighbours keep their names.
    QTest::newRow("three features, one without a name") << some
        << std::vector<Characteristic>{{"C", {0, 1, 2}}} << Measurements{{{0, 0}, {0, 1}, {0, 2}}}
        << QStringList{u"S1 C/H1"_qs, u"S1 C/2"_qs, u"S1 C/H3"_qs};
    // The holes are measured in the order 2, 0, 1 and get the numbers 3, 1, 2: the number follows
    // the item's list and not the order of measuring.
    QTest::newRow("three features, none named") << unnamed
        << std::vector<Characteristic>{{"C", {0, 1, 2}}} << Measurements{{{0, 2}, {0, 0}, {0, 1}}}
        << QStringList{u"S1 C/3"_qs, u"S1 C/1"_qs, u"S1 C/2"_qs};
    // Holes 1 and 2 are first and second in the list and become C/1 and C/2, so the number is not
    // the hole's place among the file's features.
    QTest::newRow("two features without names") << unnamed
        << std::vector<Characteristic>{{"C", {1, 2}}} << Measurements{{{0, 1}, {0, 2}}}
        << QStringList{u"S1 C/1"_qs, u"S1 C/2"_qs};
    // As in the WIDGET sample: the item lists one hole, its measurements are on three.
    QTest::newRow("listed once, measured on three") << named
        << std::vector<Characteristic>{{"18", {0}}} << Measurements{{{0, 0}, {0, 1}, {0, 2}}}
        << QStringList{u"S1 18/H1"_qs, u"S1 18/H2"_qs, u"S1 18/H3"_qs};
    // Hole 1 is the one listed and takes number 1 although it is measured last. Holes 0 and 2,
    // which are not listed, come after it with 2 and 3.
    QTest::newRow("listed once, measured on three, no names") << unnamed
        << std::vector<Characteristic>{{"18", {1}}} << Measurements{{{0, 0}, {0, 2}, {0, 1}}}
        << QStringList{u"S1 18/2"_qs, u"S1 18/3"_qs, u"S1 18/1"_qs};
    // C/H would stand for two holes, so both bearers of the name are numbered instead, while K is
    // unique and keeps its name.
    QTest::newRow("one name twice: places") << std::vector<std::string>{"H", "H", "K"}
        << std::vector<Characteristic>{{"C", {0, 1, 2}}} << Measurements{{{0, 0}, {0, 1}, {0, 2}}}
        << QStringList{u"S1 C/1"_qs, u"S1 C/2"_qs, u"S1 C/K"_qs};
    // The second hole has no name and would be C/2, the very id that the first hole's name "2"
    // would give. The first is therefore numbered by its place as well, and the ids stay distinct.
    QTest::newRow("a name that reads as a place") << std::vector<std::string>{"2", ""}
        << std::vector<Characteristic>{{"C", {0, 1}}} << Measurements{{{0, 0}, {0, 1}}}
        << QStringList{u"S1 C/1"_qs, u"S1 C/2"_qs};
    // Whether a name is added is settled for each characteristic by itself: C1 is on one hole and
    // stays bare although C2 beside it is on two.
    QTest::newRow("one and two features side by side") << named
        << std::vector<Characteristic>{{"C1", {0}}, {"C2", {1, 2}}}
        << Measurements{{{0, 0}, {1, 1}, {1, 2}}}
        << QStringList{u"S1 C1"_qs, u"S1 C2/H2"_qs, u"S1 C2/H3"_qs};
    // A feature's id is the same in every part, whatever the order or the features measured.
    QTest::newRow("two parts, another order") << some
        << std::vector<Characteristic>{{"C", {0, 1, 2}}}
        << Measurements{{{0, 0}, {0, 1}, {0, 2}}, {{0, 2}, {0, 0}}}
        << QStringList{u"S1 C/H1"_qs, u"S1 C/2"_qs, u"S1 C/H3"_qs, u"S2 C/H3"_qs, u"S2 C/H1"_qs};
    // Each part has one hole, but over the file the characteristic is on two. The ids must be
    // settled over all parts together, or H1 and H2 would both be called C and be taken for the
    // same hole in two parts.
    QTest::newRow("one feature a part, another in each") << named
        << std::vector<Characteristic>{{"C", {0}}} << Measurements{{{0, 0}}, {{0, 1}}}
        << QStringList{u"S1 C/H1"_qs, u"S2 C/H2"_qs};
    // The counterpart: one hole measured three times is still one feature, so the id stays bare
    // and the serial tells the rows apart.
    QTest::newRow("one feature in every part") << named
        << std::vector<Characteristic>{{"C", {1}}} << Measurements{{{0, 1}}, {{0, 1}}, {{0, 1}}}
        << QStringList{u"S1 C"_qs, u"S2 C"_qs, u"S3 C"_qs};
    // clang-format on
}

// A characteristic that applies to several features gives each its own id, "name/feature".
void TestQif::several_features()
{
    QFETCH(std::vector<std::string>, names);
    QFETCH(std::vector<Characteristic>, characteristics);
    QFETCH(Measurements, parts);
    QFETCH(QStringList, rows);
    const QifTable table =
        read_qif(several_features_document(names, characteristics, parts), "several.qif");
    QVERIFY2(table.ok(), table.error.c_str());
    QStringList actual;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        QCOMPARE(QString::fromStdString(cell(table, r, "qif_error")), QString());
        // One pattern, named alike in every part, so that a characteristic's parts meet.
        QCOMPARE(QString::fromStdString(cell(table, r, "pattern")), u"A|B"_qs);
        // The rows are gathered first and compared as one list, which tests their number and order
        // along with the ids.
        actual << QString::fromStdString(cell(table, r, "serial") + ' ' + cell(table, r, "id"));
    }
    QCOMPARE(actual, rows);
}

void TestQif::one_change_data()
{
    // Each change is "$PLACEHOLDER text" (without text the placeholder goes).
    QTest::addColumn<QStringList>("changes");
    // The row's cells that differ from the unchanged document's, as column=text pairs, and a
    // part of the reason it cannot be evaluated (empty when it can).
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("error");
    const QString none;
    const QStringList noCoordinates = {QStringLiteral("x="), QStringLiteral("y="),
                                       QStringLiteral("mx="), QStringLiteral("my=")};
    // Turns the literals into the columns' types, so that each row below needs only what it
    // changes and what follows from that.
    auto row = [](const char *name, std::initializer_list<const char *> changes,
                  std::initializer_list<const char *> cells, const QString &error) {
        QStringList changeList, cellList;
        for (const char *change : changes)
            changeList << QString::fromUtf8(change);
        for (const char *cell : cells)
            cellList << QString::fromUtf8(cell);
        QTest::newRow(name) << changeList << cellList << error;
    };
    row("unchanged", {}, {}, none);
    row("external is a pin", {"$SIDE <InternalExternal>EXTERNAL</InternalExternal>"},
        {"feature=pin"}, none);
    // Without text the key is replaced by nothing, so the feature definition has no
    // InternalExternal. The empty list of cells says the row is the same as for INTERNAL: hole is
    // the default.
    row("no side is a hole", {"$SIDE"}, {}, none);
    row("least material", {"$MC LEAST"}, {"modifier=LMC"}, none);
    row("regardless", {"$MC REGARDLESS"}, {"modifier=RFS"}, none);
    // The same two elements as in the unchanged document, now read as the limits themselves and
    // not added to the nominal size of 10.
    row("limits as limits",
        {"$DIAMETERTOL <MaxValue>10.2</MaxValue><MinValue>9.9</MinValue>"
         "<DefinedAsLimit>true</DefinedAsLimit>"},
        {"size_max=10.2", "size_min=9.9"}, none);
    row("nominal size from the feature", {"$DIAMETERNOMINAL"}, {}, none);
    // The coordinates are still expected here, unlike in the errors that follow: the points are
    // known, and it is the missing limits that make an MMC position impossible to evaluate. The
    // measured size stays as well, since it comes from the measured feature.
    row("MMC without a diameter characteristic", {"$DIAMETERITEM"}, {"size_max=", "size_min="},
        QStringLiteral("no size limits for feature H1"));
    // The same gap in the file is no error at RFS, where the tolerance does not depend on the
    // size.
    row("RFS without a diameter characteristic", {"$DIAMETERITEM", "$MC REGARDLESS"},
        {"size_max=", "size_min=", "modifier=RFS"}, none);
    // From here on the errors concern the zone or the points, and all four coordinates go
    // together: even when the measured point alone is missing, the nominal x and y are left empty.
    row("spherical zone", {"$ZONE <SphericalZone/>"}, {"x=", "y=", "mx=", "my="},
        QStringLiteral("spherical"));
    row("no nominal location", {"$NOMINAL <Normal>0 0 1</Normal>"}, {"x=", "y=", "mx=", "my="},
        QStringLiteral("has no Location or AxisPoint"));
    row("no nominal direction", {"$NOMINAL <Location>1 2 3</Location>"}, {"x=", "y=", "mx=", "my="},
        QStringLiteral("has no Normal or axis Direction"));
    row("zero direction", {"$NOMINAL <Location>1 2 3</Location><Normal>0 0 0</Normal>"},
        {"x=", "y=", "mx=", "my="}, QStringLiteral("not a non-zero vector"));
    row("no measured location", {"$MEASURED"}, {"x=", "y=", "mx=", "my="},
        QStringLiteral("measured feature H1 has no Location"));
    row("two numbers for three", {"$MEASURED <Location>1 2</Location>"}, {"x=", "y=", "mx=", "my="},
        QStringLiteral("not three numbers"));
    // Two things at once: the nominal may be given by an axis in place of a Location and Normal,
    // and its direction may have any length, since 0 0 2 gives the same cells as 0 0 1.
    row("cylinder axis, direction not unit",
        {"$NOMINAL <Axis><AxisPoint>1 2 3</AxisPoint><Direction>0 0 2</Direction></Axis>"}, {},
        none);
    // Seen along -X the plane's axes are +Y and -Z, which together with -X are right-handed. The
    // nominal 1 2 3 becomes (2, -3) and the measured 1.03 2.04 3.5 becomes (2.04, -3.5); the
    // difference of 0.03 in X lies along the axis and drops out.
    row("axis along -X", {"$NOMINAL <Location>1 2 3</Location><Normal>-1 0 0</Normal>"},
        {"x=2", "y=-3", "mx=2.04", "my=-3.5"}, none);
    // With no frame there are no datum letters to name the pattern by, so it takes the
    // characteristic's name.
    row("no frame: a pattern of its own", {"$DRF"}, {"pattern=P1"}, none);
    // The frame's id stands in for the letters that cannot be found. The row is still evaluated,
    // as the coordinates do not depend on the frame's datums.
    row("frame not in the file", {"$DRF <DatumReferenceFrameId>9</DatumReferenceFrameId>"},
        {"pattern=DRF9"}, none);
    // The designator is used when the item has no Name; with neither, as in the next row, the id
    // is the item's QIF id behind a "#".
    row("id from the designator",
        {"$NAME <CharacteristicDesignator><Designator>D7</Designator>"
         "</CharacteristicDesignator>"},
        {"id=D7"}, none);
    row("id from the QIF id", {"$NAME"}, {"id=#22"}, none);
    // The component is still there but has no serial number, so the id of its MeasurementResults,
    // 40, takes its place.
    row("serial from the results", {"$SERIAL"}, {"serial=40"}, none);
}

void TestQif::one_change()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, cells);
    QFETCH(QString, error);
    std::map<std::string, std::string> parts;
    // Splits at the first blank only: the key is before it, and the rest, with any blanks of its
    // own, is the replacement. A change without a blank gives an empty replacement.
    for (const QString &change : changes)
        parts[change.section(QLatin1Char(' '), 0, 0).toStdString()] =
            change.section(QLatin1Char(' '), 1).toStdString();
    const QifTable table = read_qif(document(parts), "one.qif");
    QVERIFY2(table.ok(), table.error.c_str());
    QCOMPARE(table.rows.size(), std::size_t(1));
    // The row of the unchanged document, with all 16 columns. Each test overwrites the cells it
    // names, and the others are compared too, so a change that spills over into another column is
    // noticed.
    std::map<std::string, std::string> expected = {{"pattern", "A|B"},
                                                   {"serial", "S-1"},
                                                   {"id", "P1"},
                                                   {"feature", "hole"},
                                                   {"modifier", "MMC"},
                                                   {"tolerance", "0.1"},
                                                   {"size_max", "10.1"},
                                                   {"size_min", "10"},
                                                   {"size", "10.05"},
                                                   {"x", "1"},
                                                   {"y", "2"},
                                                   {"mx", "1.03"},
                                                   {"my", "2.04"},
                                                   {"cmm_position", "0.05"},
                                                   {"cmm_status", "PASS"},
                                                   {"qif_id", "42"}};
    // Split at the first "=", so "x=" sets the expected cell to empty instead of leaving it out of
    // the comparison.
    for (const QString &pair : cells)
        expected[pair.section(QLatin1Char('='), 0, 0).toStdString()] =
            pair.section(QLatin1Char('='), 1).toStdString();
    // The column's name is put on both sides so that a failure tells which cell differs.
    for (const auto &[column, text] : expected)
        QCOMPARE(QString::fromStdString(column + '=' + cell(table, 0, column)),
                 QString::fromStdString(column + '=' + text));
    const std::string reason = cell(table, 0, "qif_error");
    if (error.isEmpty())
        QCOMPARE(QString::fromStdString(reason), QString());
    else
        QVERIFY2(reason.find(error.toStdString()) != std::string::npos, reason.c_str());
    // What the file does not let Holvane evaluate is an ERROR row for the row rules as well.
    const auto result = holvane::pattern::evaluate_row(row_cells(table, 0));
    QCOMPARE(result.error(), !error.isEmpty());
    QCOMPARE(table.comments.front(), std::string("# Units: inch"));
}

void TestQif::datum_feature_of_size_data()
{
    QTest::addColumn<QString>("modifier"); // datum B's material modifier in the frame
    QTest::addColumn<bool>("measured");    // whether the file holds B's measured feature
    QTest::addColumn<QString>("feature");  // the feature nominal B's definition names
    QTest::addColumn<QString>("datumRow"); // the datum row, empty when there is none
    // The expected cells of the datum row. Its modifier is written MMB, the datum's counterpart of
    // MMC; it has no CMM position, as nothing was evaluated on it, and its qif_id is that of the
    // measured feature, 66.
    const QString row = QStringLiteral(
        "pattern=A|B,serial=S-1,id=DATUM_B,feature=pin,modifier=MMB,size_max=20,size_min=19.9,"
        "size=19.95,x=50,y=0,mx=50.02,my=-0.01,cmm_position=,qif_id=66,qif_error=,datum=B");
    const QString max = QStringLiteral("MAXIMUM");
    QTest::newRow("MMB") << max << true << u"61"_qs << row;
    // The "=" is part of the search so that only the modifier's value can match.
    QTest::newRow("LMB") << QStringLiteral("LEAST") << true << u"61"_qs
                         << QString(row).replace(QStringLiteral("=MMB"), QStringLiteral("=LMB"));
    // At RMB the datum's size gives no play to the pattern, and no row is expected even though the
    // pin is measured.
    QTest::newRow("RMB: no datum row") << QStringLiteral("NONE") << true << u"61"_qs << QString();
    // A datum the file does not let Holvane build is an ERROR row naming the datum and what is
    // missing, so that a datum fit says why it cannot be made.
    QTest::newRow("not measured") << max << false << u"61"_qs
                                  << QStringLiteral(
                                         "pattern=A|B,serial=S-1,id=DATUM_B,feature=pin,modifier="
                                         "MMB,size_max=,size_min=,size=,x=,y=,mx=,my=,qif_id=,"
                                         "qif_error=datum B's feature DATUM_B is not measured in "
                                         "these results,datum=B");
    // Nothing is known of the feature here, so the row is called after the datum and its side
    // falls back to hole.
    QTest::newRow("names a missing feature")
        << max << true << u"999"_qs
        << QStringLiteral("pattern=A|B,serial=S-1,id=datum B,feature=hole,modifier=MMB,size_max=,"
                          "size_min=,size=,x=,y=,mx=,my=,qif_id=,qif_error=datum B names feature "
                          "nominal 999 (FeatureNominalIds): the file has no such feature,datum=B");
}

void TestQif::datum_feature_of_size()
{
    // Datum B names its feature: a pin of 20 -0.1 measured at (50.02, -0.01), 19.95 across.
    QFETCH(QString, modifier);
    QFETCH(bool, measured);
    QFETCH(QString, feature);
    QFETCH(QString, datumRow);
    const std::string text =
        datum_document(modifier.toStdString(), measured, feature.toStdString());
    const QifTable table = read_qif(text, "datum.qif");
    QVERIFY2(table.ok(), table.error.c_str());
    // One row is the hole's position; a datum row adds a second. Without one the column datum is
    // left out as well, which the next line tests.
    QCOMPARE(table.rows.size(), std::size_t(datumRow.isEmpty() ? 1 : 2));
    QCOMPARE(table.column("datum") >= 0, !datumRow.isEmpty());
    for (const auto &row : table.rows)
        QCOMPARE(row.size(), table.names.size());
    if (datumRow.isEmpty())
        return;
    // The position comes first and its datum cell is empty; that cell is what tells the two kinds
    // of row apart.
    QCOMPARE(QString::fromStdString(cell(table, 0, "datum")), QString());
    QString actual;
    // Takes the column names from the expected text and puts the table's cells in, giving a text
    // of the same form to compare. The expected texts are split at commas, so no cell or error
    // among them may contain one.
    for (const QString &pair : datumRow.split(QLatin1Char(','))) {
        const QString column = pair.section(QLatin1Char('='), 0, 0);
        actual += (actual.isEmpty() ? QString() : QStringLiteral(",")) + column + QLatin1Char('=') +
                  QString::fromStdString(cell(table, 1, column.toStdString()));
    }
    QCOMPARE(actual, datumRow);
    // The row rules take a datum row too: a complete one evaluates without error, and one with
    // empty coordinates is an error, matching the reader's own verdict.
    const auto result = holvane::pattern::evaluate_row(row_cells(table, 1));
    QCOMPARE(result.error(), !cell(table, 1, "qif_error").empty());
}

void TestQif::written_as_csv_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");       // the document
    QTest::addColumn<QStringList>("errors"); // each row's reader's error
    QTest::addColumn<QString>("csv");        // what holvane-batch reads of it, byte for byte
    const QString zone = QStringLiteral("the tolerance zone is not diametrical "
                                        "(NonDiametricalZone); only diametrical zones are "
                                        "evaluated");
    // The four coordinates are empty while sizes and the CMM's value are kept. The error is
    // unquoted, as it contains a semicolon but neither comma nor quotation mark.
    QTest::newRow("an error, written after qif_id")
        << u"zone.qif"_qs << QString::fromStdString(document({{"$ZONE", "<NonDiametricalZone/>"}}))
        << QStringList{zone}
        << QStringLiteral("# Units: inch\n# Source: zone.qif, QIF 3.0.0\n"
                          "pattern,serial,id,feature,modifier,tolerance,size_max,size_min,size,x,"
                          "y,mx,my,cmm_position,cmm_status,qif_id,qif_error\n"
                          "A|B,S-1,P1,hole,MMC,0.1,10.1,10,10.05,,,,,0.05,PASS,42,%1\n")
               .arg(zone);
    // A cell is quoted for a comma or a quotation mark, which is doubled inside: P "1", a becomes
    // "P ""1"", a". A semicolon or a tab needs no quoting, and the comment lines are written as
    // they are, even with a comma in the file's name. The row ends in a comma because its error is
    // empty.
    QTest::newRow("cells quoted as CSV quotes them")
        << u"comma,quote.qif"_qs
        << QString::fromStdString(document({{"$NAME", "<Name>P \"1\", a</Name>"},
                                            {"$SERIAL", "<SerialNumber>S;1\tx</SerialNumber>"}}))
        << QStringList{QString()}
        << QStringLiteral("# Units: inch\n# Source: comma,quote.qif, QIF 3.0.0\n"
                          "pattern,serial,id,feature,modifier,tolerance,size_max,size_min,size,x,"
                          "y,mx,my,cmm_position,cmm_status,qif_id,qif_error\n"
                          "A|B,S;1\tx,\"P \"\"1\"\", a\",hole,MMC,0.1,10.1,10,10.05,1,2,1.03,"
                          "2.04,0.05,PASS,42,\n");
    const QString unmeasured =
        QStringLiteral("datum B's feature DATUM_B is not measured in these results");
    // The datum column comes last, behind qif_error, so the columns before it keep their places
    // whether or not there is a datum row. The hole's row ends in two commas for its empty error
    // and empty datum.
    QTest::newRow("the datum column after the error")
        << u"datum.qif"_qs << QString::fromStdString(datum_document("MAXIMUM", false, "61"))
        << QStringList{QString(), unmeasured}
        << QStringLiteral("# Units: inch\n# Source: datum.qif, QIF 3.0.0\n"
                          "pattern,serial,id,feature,modifier,tolerance,size_max,size_min,size,x,"
                          "y,mx,my,cmm_position,cmm_status,qif_id,qif_error,datum\n"
                          "A|B,S-1,P1,hole,MMC,0.1,10.1,10,10.05,1,2,1.03,2.04,0.05,PASS,42,,\n"
                          "A|B,S-1,DATUM_B,pin,MMB,,,,,,,,,,,,%1,B\n")
               .arg(unmeasured);
}

void TestQif::written_as_csv()
{
    // A row's reader's error is the row's, not one of its cells; written as CSV text (what
    // holvane-batch reads and prints) it is the column qif_error, after qif_id.
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QStringList, errors);
    QFETCH(QString, csv);
    const QByteArray bytes = text.toUtf8();
    const QifTable table = read_qif(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                    name.toStdString());
    QVERIFY2(table.ok(), table.error.c_str());
    // The error must not also be a column of the table, or the CSV would have it twice.
    QCOMPARE(table.column(holvane::pattern::ReaderErrorColumn), -1);
    QCOMPARE(table.rows.size(), std::size_t(errors.size()));
    QCOMPARE(table.readerErrors.size(), table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        QCOMPARE(table.rows[r].size(), table.names.size());
        QCOMPARE(QString::fromStdString(table.readerErrors[r]), errors[qsizetype(r)]);
    }
    const holvane::qif::QifCsv written = holvane::qif::qif_csv(table);
    QCOMPARE(QString::fromStdString(written.text), csv);
    // The count is of the table's rows; comments and header lines are not included.
    QCOMPARE(written.rows, table.rows.size());
}

void TestQif::tilted_plane()
{
    // A hole whose axis is (1, 2, 2)/3: the measured centre lies 0.3 along the axis and
    // (0.02, 0.01, -0.02) across it, 0.03 from the axis; the position is 0.06 whatever the
    // measured point's height along the axis.
    const QifTable table =
        read_qif(document({{"$NOMINAL", "<Location>10 20 30</Location><Normal>1 2 2</Normal>"},
                           {"$MEASURED", "<Location>10.12 20.21 30.18</Location>"}}),
                 "tilted.qif");
    QVERIFY2(table.ok(), table.error.c_str());
    const auto result = holvane::pattern::evaluate_row(row_cells(table, 0));
    QVERIFY2(!result.error(), result.message.c_str());
    // Along the axis 0.3 times (1, 2, 2)/3 is (0.1, 0.2, 0.2); with (0.02, 0.01, -0.02) added the
    // offset is (0.12, 0.21, 0.18), as measured. The part across has the length 0.03, and the
    // position is a diameter, twice that. The Normal 1 2 2 has length 3, so it must be brought to
    // unit length first.
    QVERIFY(std::abs(result.position - 0.06) <= 1e-12);
}

void TestQif::read_in_pieces()
{
    // The reader's result does not depend on how the bytes arrive.
    QFile file(fixture("WIDGET_QIF_RESULTS.QIF"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Both calls are given the same name, since the name goes into the comments compared below.
    const QifTable whole = read_qif(std::string_view(bytes.constData(), bytes.size()), "w");
    // With pieces of three bytes, tags, numbers and names are cut in the middle, so a reader that
    // took a piece for a whole token or text would give other rows.
    TrickleDevice trickle(bytes.toStdString());
    const QifTable pieces = read_qif(trickle, "w");
    QVERIFY2(pieces.ok(), pieces.error.c_str());
    QCOMPARE(pieces.rows, whole.rows);
    QCOMPARE(pieces.readerErrors, whole.readerErrors);
    QCOMPARE(pieces.comments, whole.comments);
}

void TestQif::long_tokens_data()
{
    QTest::addColumn<QByteArray>("open");  // what comes before the long part
    QTest::addColumn<QByteArray>("close"); // and after it
    // Text and CDATA can be passed on piece by piece as they arrive, whereas an attribute, comment
    // or processing instruction has to be complete first. The bounds at the end of long_tokens
    // depend on this.
    QTest::addColumn<bool>("token");       // whether the whole is one token for the XML parser
    QTest::newRow("attribute") << QByteArray("<Points note=\"") << QByteArray("\"/>") << true;
    QTest::newRow("comment") << QByteArray("<!--") << QByteArray("-->") << true;
    QTest::newRow("processing instruction") << QByteArray("<?cloud ") << QByteArray("?>") << true;
    QTest::newRow("text") << QByteArray("<Points>") << QByteArray("</Points>") << false;
    QTest::newRow("CDATA section")
        << QByteArray("<Points><![CDATA[") << QByteArray("]]></Points>") << false;
}

// A long attribute, comment or text (a point cloud in one node) in a measured feature costs
// the XML parser work in proportion to the file's length: a token left unfinished at the end of
// what the parser was handed is scanned again from its start at the next call, so the bytes
// handed grow with it. Counted, not timed: the bytes handed at each call, and what the parser
// scans again at each call (what of the long token it already had), sum to a few times the file.
void TestQif::long_tokens()
{
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    QFETCH(bool, token);
    QFile file(fixture("WIDGET_QIF_RESULTS.QIF"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // A view into text, valid only until text is changed, so the expected table has to be read
    // before the insertion below.
    const std::string_view plain(text.constData(), std::size_t(text.size()));
    const QifTable expected = read_qif(plain, "w");
    const QByteArray anchor = "<CylinderFeatureMeasurement id=\"170\">";
    // When the anchor is not found indexOf gives -1, and at comes out one less than the anchor's
    // size; the check that follows then fails instead of the text being put in a wrong place.
    const qsizetype at = text.indexOf(anchor) + anchor.size();
    QVERIFY(at > anchor.size());
    // 31 bytes repeated 131072 times, about 4 million bytes. The text has no quotation mark, "<",
    // "--" or "?>", so it can stand in any of the five kinds without ending it early.
    const QByteArray points = QByteArray("12.345678 -23.456789 34.567890 ").repeated(128 * 1024);
    text.insert(at, open + points + close);
    const std::size_t size = std::size_t(text.size());
    // The byte offsets of the inserted part, used below to tell which calls began in the middle of
    // it.
    const std::size_t tokenBegin = std::size_t(at);
    const std::size_t tokenEnd =
        tokenBegin + std::size_t(open.size() + points.size() + close.size());

    std::vector<std::size_t> calls;
    // The third argument collects the number of bytes handed to the parser at each call.
    const QifTable table = read_qif(std::string_view(text.constData(), size), "w", &calls);
    QVERIFY2(table.ok(), table.error.c_str());
    QCOMPARE(table.rows, expected.rows);
    QCOMPARE(table.readerErrors, expected.readerErrors);

    std::uint64_t handed = 0, scanned = 0, largest = 0;
    for (const std::size_t bytes : calls) {
        // A call that starts strictly inside the token makes the parser scan again what it has of
        // it. With fixed pieces of 64 KiB the token would take 62 calls and 0 + 1 + ... + 61 =
        // 1891 pieces scanned again, some 30 times its length; with pieces that double, the
        // repeated part stays near the token's own length, well under the bound of 4.
        const bool inside = token && handed > tokenBegin && handed < tokenEnd;
        scanned += (inside ? handed - tokenBegin : 0) + bytes;
        handed += bytes;
        largest = std::max<std::uint64_t>(largest, bytes);
    }
    // The file is handed over once and completely; nothing is left out or given twice, so the sums
    // stand for the whole of it.
    QCOMPARE(handed, std::uint64_t(size));
    QVERIFY2(
        scanned <= 4 * std::uint64_t(size),
        qPrintable(u"%1 bytes scanned for a file of %2 in %3 calls"_qs.arg(scanned).arg(size).arg(
            calls.size())));
    // The parser's buffer grows with a long token only: a long text is handed as the rest.
    QVERIFY2(largest <= (token ? 2 * (tokenEnd - tokenBegin) : std::uint64_t(1) << 16),
             qPrintable(QString::number(largest)));
}

void TestQif::namespace_prefix()
{
    // The same document with every element written with a namespace prefix reads the same; a
    // prefixed root in another namespace is refused.
    QFile file(fixture("WIDGET_QIF_RESULTS.QIF"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString plain = QString::fromUtf8(file.readAll());
    QString prefixed = plain;
    // Matches a letter directly after "<" or "</", so tags get the prefix while the XML
    // declaration and comments are left alone: </Name> becomes </q:Name>.
    prefixed.replace(QRegularExpression(QStringLiteral("<(/?)([A-Za-z])")),
                     QStringLiteral("<\\1q:\\2"));
    // The default namespace is bound to the prefix instead. Were it left as it is, q would be
    // undeclared; declarations that already have a prefix do not match.
    prefixed.replace(QStringLiteral("xmlns=\""), QStringLiteral("xmlns:q=\""));
    // Makes sure the replacement took place, as otherwise the document would only be compared with
    // itself.
    QVERIFY(prefixed.contains(QStringLiteral("<q:QIFDocument")));
    // The views below point into these arrays, which therefore have to live as long as the calls.
    const QByteArray a = plain.toUtf8(), b = prefixed.toUtf8();
    const QifTable expected = read_qif(std::string_view(a.constData(), a.size()), "w");
    const QifTable table = read_qif(std::string_view(b.constData(), b.size()), "w");
    QVERIFY2(table.ok(), table.error.c_str());
    QCOMPARE(table.rows, expected.rows);
    QCOMPARE(table.readerErrors, expected.readerErrors);
    QCOMPARE(table.comments, expected.comments);

    // The default namespace is that of QIF 3, but the root has the prefix q, which is bound to
    // that of QIF 2. The refusal shows that the root's own namespace counts, not merely whether
    // the right one is declared somewhere.
    const std::string_view other = "<q:QIFDocument xmlns=\"http://qifstandards.org/xsd/qif3\" "
                                   "xmlns:q=\"http://qifstandards.org/xsd/qif2\"></q:QIFDocument>";
    QVERIFY(read_qif(other, "o").error.find("only QIF 3") != std::string::npos);
}

void TestQif::refused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message"); // a part of the error
    // Counted from 1. It also shows how far the reader got before it gave up.
    QTest::addColumn<int>("line");        // where the reader stopped
    const QByteArray root = "<QIFDocument xmlns=\"http://qifstandards.org/xsd/qif3\">";
    QTest::newRow("mismatched tag") << QByteArray(root + "\n<Features>\n</Feature>\n</QIFDocument>")
                                    << QStringLiteral("not well-formed XML at line 3, column") << 3;
    QTest::newRow("cut short") << QByteArray("<?xml version=\"1.0\"?>\n" + root + "\n<Features>\n")
                               << QStringLiteral("not well-formed XML at line 4") << 4;
    QTest::newRow("text after the root") << QByteArray(root + "</QIFDocument>\n<More/>")
                                         << QStringLiteral("not well-formed XML") << 2;
    QTest::newRow("undeclared entity") << QByteArray(root + "\n<Name>&secret;</Name></QIFDocument>")
                                       << QStringLiteral("line 2") << 2;
    QTest::newRow("QIF 2")
        << QByteArray(
               "<?xml version=\"1.0\"?>\n<QIFDocument xmlns=\"http://qifstandards.org/xsd/qif2\" "
               "versionQIF=\"2.1\"></QIFDocument>")
        << QStringLiteral("a QIF 2 file (namespace http://qifstandards.org/xsd/qif2): only QIF 3 "
                          "is read")
        << 2;
    // The right element name is not enough: without the namespace the document is not taken for
    // QIF 3.
    QTest::newRow("no namespace") << QByteArray("<QIFDocument></QIFDocument>")
                                  << QStringLiteral("not a QIF 3 document") << 1;
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><html/>")
                                << QStringLiteral("its first element is <html>") << 1;
    QTest::newRow("nothing") << QByteArray("<?xml version=\"1.0\"?>\n")
                             << QStringLiteral("not well-formed XML") << 2;
    // A billion laughs: refused at the declaration, before any entity is expanded.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE QIFDocument [\n<!ENTITY a0 \"laugh\">\n";
    for (int i = 1; i <= 9; ++i)
        bomb += "<!ENTITY a" + QByteArray::number(i) + " \"" +
                QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
    bomb += "]>\n" + root + "<Name>&a9;</Name></QIFDocument>";
    QTest::newRow("entity bomb") << bomb << QStringLiteral("document type declaration (DTD)") << 2;
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE QIFDocument [<!ENTITY e SYSTEM "
                      "\"file:///etc/passwd\">]>\n" +
                      root + "<Name>&e;</Name></QIFDocument>")
        << QStringLiteral("document type declaration (DTD)") << 2;
    QTest::newRow("external DTD") << QByteArray(
                                         "<?xml version=\"1.0\"?>\n<!DOCTYPE QIFDocument SYSTEM "
                                         "\"http://example.invalid/qif.dtd\">\n" +
                                         root + "</QIFDocument>")
                                  << QStringLiteral("document type declaration (DTD)") << 2;
}

void TestQif::refused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QFETCH(int, line);
    // The size is passed along with the pointer, so the reader gets the bytes of the array and
    // needs no closing zero.
    const QifTable table = read_qif(std::string_view(text.constData(), text.size()), "bad.qif");
    QVERIFY(!table.ok());
    // A refused file gives no rows at all, not even those read before the fault, so that a caller
    // cannot take part of a file for the whole.
    QVERIFY(table.rows.empty());
    QVERIFY2(table.error.find(message.toStdString()) != std::string::npos, table.error.c_str());
    QCOMPARE(table.errorLine, static_cast<long long>(line));
}

// Gives a main function without an application object, which suffices as these tests use neither
// windows nor an event loop. The moc file has to be included at the end because a class with
// Q_OBJECT is defined in this source file and not in a header, and its generated code needs the
// full definition.
QTEST_APPLESS_MAIN(TestQif)
#include "tst_qif.moc"
