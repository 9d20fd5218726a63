// SPDX-License-Identifier: MIT
#include "qif/QifReader.h"

#include <QIODevice>

#include <expat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace holvane::qif {

namespace {

constexpr std::string_view Qif3Namespace = "http://qifstandards.org/xsd/qif3";
// A text Holvane keeps (a number, a triple of coordinates, a name) is never longer than this;
// a longer one is kept as unreadable rather than grown without bound.
constexpr std::size_t MaxFieldText = 1024;
constexpr std::string_view TooLong = "\x01";
// Directions that agree this closely belong to one pattern.
constexpr double SameDirection = 1e-9;

const std::array<std::string_view, 17> Header = {
    "pattern",  "serial",       "id",         "feature", "modifier", "tolerance",
    "size_max", "size_min",     "size",       "x",       "y",        "mx",
    "my",       "cmm_position", "cmm_status", "qif_id",  "qif_error"};
enum Cell {
    CPattern,
    CSerial,
    CId,
    CFeature,
    CModifier,
    CTolerance,
    CSizeMax,
    CSizeMin,
    CSize,
    CX,
    CY,
    CMx,
    CMy,
    CCmmPosition,
    CCmmStatus,
    CQifId,
    CQifError,
};

// What the children of an element are: the records the reader keeps.
enum class Kind : std::uint8_t {
    None,
    FeatureDefinition,
    FeatureNominal,
    FeatureItem,
    FeatureMeasurement,
    CharacteristicDefinition,
    CharacteristicNominal,
    CharacteristicItem,
    CharacteristicMeasurement,
    DatumDefinition,
    DatumReferenceFrame,
    ActualComponent,
    MeasurementResults,
};

// One element of the open path: the kind of record its children are, and the few elements on
// the way to the file's linear unit.
enum class Code : std::uint8_t { Other, Container, FileUnits, PrimaryUnits, LinearUnit, UnitName };

struct Frame
{
    Code code = Code::Other;
    Kind children = Kind::None;
};

Kind container_kind(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, Kind>, 12> containers = {{
        {"FeatureDefinitions", Kind::FeatureDefinition},
        {"FeatureNominals", Kind::FeatureNominal},
        {"FeatureItems", Kind::FeatureItem},
        {"MeasuredFeatures", Kind::FeatureMeasurement},
        {"CharacteristicDefinitions", Kind::CharacteristicDefinition},
        {"CharacteristicNominals", Kind::CharacteristicNominal},
        {"CharacteristicItems", Kind::CharacteristicItem},
        {"CharacteristicMeasurements", Kind::CharacteristicMeasurement},
        {"DatumDefinitions", Kind::DatumDefinition},
        {"DatumReferenceFrames", Kind::DatumReferenceFrame},
        {"ActualComponentSet", Kind::ActualComponent},
        {"MeasurementResultsSet", Kind::MeasurementResults},
    }};
    for (const auto &[containerName, kind] : containers)
        if (name == containerName)
            return kind;
    return Kind::None;
}

// A record: one QIF object with an id (a feature nominal, a characteristic item...) and the few
// of its texts a row needs, by their path below it ("Axis/AxisPoint").
struct Record
{
    std::string type; // the element's name, e.g. "CylinderFeatureNominal"
    std::string id;
    std::string resultsId; // for what is measured: the MeasurementResults it belongs to
    std::size_t order = 0; // place in the file
    std::vector<std::pair<std::string, std::string>> fields;

    const std::string *field(std::string_view name) const
    {
        for (const auto &[key, value] : fields)
            if (key == name)
                return &value;
        return nullptr;
    }
    std::vector<const std::string *> all(std::string_view name) const
    {
        std::vector<const std::string *> found;
        for (const auto &[key, value] : fields)
            if (key == name)
                found.push_back(&value);
        return found;
    }
};

// The texts a record of each kind keeps, by their path below it.
std::span<const std::string_view> wanted_paths(Kind kind)
{
    switch (kind) {
    case Kind::FeatureDefinition: {
        static constexpr std::string_view paths[] = {"InternalExternal", "Diameter"};
        return paths;
    }
    case Kind::FeatureNominal: {
        static constexpr std::string_view paths[] = {
            "FeatureDefinitionId", "Location",       "Normal",
            "Axis/AxisPoint",      "Axis/Direction", "Diameter"};
        return paths;
    }
    case Kind::FeatureItem: {
        static constexpr std::string_view paths[] = {"FeatureNominalId", "FeatureName"};
        return paths;
    }
    case Kind::FeatureMeasurement: {
        static constexpr std::string_view paths[] = {"FeatureItemId", "Location", "Axis/AxisPoint",
                                                     "Diameter"};
        return paths;
    }
    case Kind::CharacteristicDefinition: {
        static constexpr std::string_view paths[] = {
            "ToleranceValue",     "DatumReferenceFrameId", "MaterialCondition",
            "Tolerance/MaxValue", "Tolerance/MinValue",    "Tolerance/DefinedAsLimit"};
        return paths;
    }
    case Kind::CharacteristicNominal: {
        static constexpr std::string_view paths[] = {"CharacteristicDefinitionId", "TargetValue"};
        return paths;
    }
    case Kind::CharacteristicItem: {
        static constexpr std::string_view paths[] = {"Name", "CharacteristicDesignator/Designator",
                                                     "FeatureItemIds/Id",
                                                     "CharacteristicNominalId"};
        return paths;
    }
    case Kind::CharacteristicMeasurement: {
        static constexpr std::string_view paths[] = {"CharacteristicItemId",
                                                     "FeatureMeasurementIds/Id", "Value",
                                                     "Status/CharacteristicStatusEnum"};
        return paths;
    }
    case Kind::DatumDefinition: {
        static constexpr std::string_view paths[] = {"DatumLabel", "FeatureNominalIds/Id"};
        return paths;
    }
    case Kind::ActualComponent: {
        static constexpr std::string_view paths[] = {"SerialNumber"};
        return paths;
    }
    case Kind::MeasurementResults: {
        static constexpr std::string_view paths[] = {"ActualComponentIds/Id"};
        return paths;
    }
    case Kind::DatumReferenceFrame:
    case Kind::None:
        break;
    }
    return {};
}

// Whether a record of this kind keeps the text at this path below it.
bool wanted(Kind kind, std::string_view path)
{
    if (kind == Kind::DatumReferenceFrame) {
        // Simple and compound datums alike: the definitions, modifiers and precedence in order.
        const std::string_view leaf = path.substr(path.rfind('/') + 1);
        return path.starts_with("Datums/") &&
               (leaf == "DatumDefinitionId" || leaf == "MaterialModifier" ||
                leaf == "PrecedenceEnum");
    }
    const auto paths = wanted_paths(kind);
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Whether anything a record of this kind keeps lies at or below this path; what does not (a
// point cloud, a feature's attributes) is passed over without looking at it.
bool leads_somewhere(Kind kind, std::string_view path)
{
    if (kind == Kind::MeasurementResults)
        return true; // the measured features and characteristics are records inside it
    if (kind == Kind::DatumReferenceFrame)
        return path == "Datums" || path.starts_with("Datums/");
    if (kind == Kind::CharacteristicDefinition &&
        (path == "ZoneShape" || path.starts_with("ZoneShape/")))
        return true;
    for (const std::string_view candidate : wanted_paths(kind))
        if (candidate.starts_with(path) &&
            (candidate.size() == path.size() || candidate[path.size()] == '/'))
            return true;
    return false;
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The doubles of a QIF list ("1 2.5 -3e-2"), exactly count of them, all finite.
template <std::size_t N> std::optional<std::array<double, N>> numbers(const std::string *text)
{
    if (!text)
        return std::nullopt;
    std::array<double, N> values{};
    std::string_view rest = *text;
    for (std::size_t i = 0; i < N; ++i) {
        rest = trimmed(rest);
        if (!rest.empty() && rest.front() == '+')
            rest.remove_prefix(1);
        double value = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (ec != std::errc() || !std::isfinite(value))
            return std::nullopt;
        const std::size_t used = static_cast<std::size_t>(end - rest.data());
        if (used < rest.size() && rest[used] != ' ' && rest[used] != '\t' && rest[used] != '\n' &&
            rest[used] != '\r')
            return std::nullopt;
        values[i] = value;
        rest.remove_prefix(used);
    }
    if (!trimmed(rest).empty())
        return std::nullopt;
    return values;
}

std::optional<double> number(const std::string *text)
{
    const auto values = numbers<1>(text);
    return values ? std::optional<double>((*values)[0]) : std::nullopt;
}

// A size limit: the sum of two decimal texts, written with 15 significant digits so that
// 25.4 + 0.15 reads 25.55 rather than the binary sum's 25.549999999999997.
std::string format_sum(double value)
{
    if (value == 0)
        value = 0;
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 15);
    return std::string(buffer.data(), result.ptr);
}

// The shortest text that reads back as the same double.
std::string format(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

using Vec = std::array<double, 3>;

double dot(const Vec &a, const Vec &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec cross(const Vec &a, const Vec &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::optional<Vec> normalised(const Vec &v)
{
    const double length = std::sqrt(dot(v, v));
    if (!(length > 0) || !std::isfinite(length))
        return std::nullopt;
    return Vec{v[0] / length, v[1] / length, v[2] / length};
}

// The pattern's plane: e1 is the coordinate axis least aligned with n (X before Y before Z on a
// tie) with its n component removed, e2 = n x e1.
std::pair<Vec, Vec> basis(const Vec &n)
{
    std::size_t axis = 0;
    for (std::size_t i = 1; i < 3; ++i)
        if (std::abs(n[i]) < std::abs(n[axis]))
            axis = i;
    Vec e1{};
    e1[axis] = 1;
    const double along = n[axis];
    for (std::size_t i = 0; i < 3; ++i)
        e1[i] -= along * n[i];
    e1 = normalised(e1).value_or(Vec{1, 0, 0}); // never zero: |n[axis]| <= 1/sqrt(3)
    return {e1, cross(n, e1)};
}

std::string strip_suffix(std::string_view text, std::string_view suffix)
{
    if (text.ends_with(suffix))
        text.remove_suffix(suffix.size());
    return std::string(text);
}

// The XML is read with expat (Debian's libexpat1) rather than QXmlStreamReader: it hands over
// UTF-8 as it is in the file instead of converting every character to UTF-16, delivers a long
// text such as a point cloud in pieces instead of whole, and on point-cloud files it read the
// same bytes more than twice as fast (bench/qif_throughput.sh).
class Reader
{
public:
    explicit Reader(std::string_view sourceName)
        : m_sourceName(sourceName)
    {}

    // next(buffer, size) gives the next bytes: their number, 0 at the end, -1 on a read error.
    QifTable read(const std::function<long long(char *, std::size_t)> &next);
    // Told the number of bytes of each parse call (for tests).
    void observe_parse_calls(std::function<void(std::size_t)> observer)
    {
        m_parseObserver = std::move(observer);
    }

private:
    static void on_start(void *self, const XML_Char *name, const XML_Char **attributes);
    static void on_end(void *self, const XML_Char *name);
    static void on_text(void *self, const XML_Char *text, int length);
    static void on_doctype(void *self, const XML_Char *, const XML_Char *, const XML_Char *, int);

    void start_element(std::string_view space, std::string_view name, const XML_Char **attributes);
    void end_element();
    void characters(std::string_view text);
    void store(Record &&record, Kind kind);
    void fail(std::string message);
    void build_rows();

    struct Open
    {
        Record record;
        Kind kind = Kind::None;
        std::size_t depth = 0; // the record element's depth
        std::string path;      // below the record element
        std::vector<std::size_t> pathLengths;
        int capture = -1; // the field the current text goes into
    };

    XML_Parser m_parser = nullptr;
    std::function<void(std::size_t)> m_parseObserver;
    std::string m_sourceName;
    QifTable m_table;
    std::vector<Frame> m_path;
    std::vector<Open> m_open;
    std::size_t m_order = 0;
    std::string m_version;
    std::string m_units;
    bool m_capturingUnits = false;
    bool m_rootSeen = false;
    std::size_t m_skipping = 0; // the depth inside an element passed over, 0 when none

    std::unordered_map<std::string, Record> m_featureDefinitions, m_featureNominals, m_featureItems,
        m_featureMeasurements, m_characteristicDefinitions, m_characteristicNominals,
        m_characteristicItems, m_datumDefinitions, m_frames, m_components, m_results;
    std::vector<Record> m_positions;
    // Measured feature id -> the diameter characteristic item measured on it.
    std::unordered_map<std::string, std::string> m_diameterByMeasuredFeature;
};

// Expat runs without its namespace processing, which costs a tenth of the reading time of a
// file with point clouds: element names arrive as written ("QIFDocument" or "q:QIFDocument").
// Only the root's namespace is checked (from its own xmlns attributes); below it an element is
// known by its local name.
void Reader::on_start(void *self, const XML_Char *name, const XML_Char **attributes)
{
    auto *reader = static_cast<Reader *>(self);
    const std::string_view full(name);
    const auto colon = full.find(':');
    const std::string_view local = colon == std::string_view::npos ? full : full.substr(colon + 1);
    if (reader->m_rootSeen) {
        reader->start_element({}, local, attributes);
        return;
    }
    const std::string declaration =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(full.substr(0, colon));
    std::string_view space;
    for (const XML_Char **at = attributes; at[0] && at[1]; at += 2)
        if (declaration == at[0])
            space = at[1];
    reader->start_element(space, local, attributes);
}

void Reader::on_end(void *self, const XML_Char *)
{
    static_cast<Reader *>(self)->end_element();
}

void Reader::on_text(void *self, const XML_Char *text, int length)
{
    static_cast<Reader *>(self)->characters(
        std::string_view(text, static_cast<std::size_t>(length)));
}

void Reader::on_doctype(void *self, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    // Entities declared in a document type declaration are never expanded and an external one
    // is never fetched: the reader stops at the declaration itself (QIF documents have none).
    auto *reader = static_cast<Reader *>(self);
    reader->fail("line " + std::to_string(XML_GetCurrentLineNumber(reader->m_parser)) +
                 ": the file has a document type declaration (DTD), which is not read; QIF "
                 "files have none");
}

void Reader::fail(std::string message)
{
    if (!m_table.error.empty())
        return;
    m_table.errorLine = static_cast<long long>(XML_GetCurrentLineNumber(m_parser));
    m_table.errorColumn = static_cast<long long>(XML_GetCurrentColumnNumber(m_parser)) + 1;
    m_table.error = std::move(message);
    XML_StopParser(m_parser, XML_FALSE);
}

QifTable Reader::read(const std::function<long long(char *, std::size_t)> &next)
{
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser) {
        QifTable failed;
        failed.error = "out of memory";
        return failed;
    }
    m_parser = parser.get();
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &Reader::on_start, &Reader::on_end);
    XML_SetCharacterDataHandler(m_parser, &Reader::on_text);
    XML_SetStartDoctypeDeclHandler(m_parser, &Reader::on_doctype);
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);

    // Expat 2.5 (Debian 12) scans an unfinished token (a start tag with a long attribute, a
    // long comment) again from its start at each parse call, so handing it a file in chunks of
    // one size costs time that grows with the square of the token's length; 2.6 defers such
    // reparsing itself. Each chunk handed over is therefore at least as long as what the last
    // call left unfinished: every byte is then scanned a bounded number of times, and the
    // buffer grows with the longest token, not with the file.
    constexpr std::size_t Chunk = 1 << 16;
    constexpr std::size_t MaxChunk = std::size_t(1) << 30; // expat counts its buffer in int
    std::uint64_t handed = 0;
    std::uint64_t unfinished = 0;
    bool ended = false;
    while (!ended) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(MaxChunk, std::max<std::uint64_t>(Chunk, unfinished)));
        char *buffer = static_cast<char *>(XML_GetBuffer(m_parser, static_cast<int>(want)));
        if (!buffer) {
            m_table.error = "out of memory for a token of " + std::to_string(unfinished) +
                            " bytes at byte " + std::to_string(handed - unfinished);
            break;
        }
        std::size_t got = 0;
        while (got < want) {
            const long long size = next(buffer + got, want - got);
            if (size < 0) {
                m_table.error = "the file cannot be read";
                break;
            }
            if (size == 0) {
                ended = true;
                break;
            }
            got += static_cast<std::size_t>(size);
        }
        if (!m_table.error.empty())
            break;
        if (m_parseObserver)
            m_parseObserver(got);
        if (XML_ParseBuffer(m_parser, static_cast<int>(got), ended) == XML_STATUS_ERROR) {
            if (m_table.error.empty()) {
                m_table.errorLine = static_cast<long long>(XML_GetCurrentLineNumber(m_parser));
                m_table.errorColumn =
                    static_cast<long long>(XML_GetCurrentColumnNumber(m_parser)) + 1;
                m_table.error = "not well-formed XML at line " + std::to_string(m_table.errorLine) +
                                ", column " + std::to_string(m_table.errorColumn) + ": " +
                                XML_ErrorString(XML_GetErrorCode(m_parser));
            }
            break;
        }
        handed += got;
        // After a parse call the current byte is where the unfinished token begins (the end of
        // what was handed when every token is complete).
        const XML_Index at = XML_GetCurrentByteIndex(m_parser);
        unfinished = at >= 0 && static_cast<std::uint64_t>(at) <= handed
                         ? handed - static_cast<std::uint64_t>(at)
                         : 0;
    }
    if (!m_table.error.empty()) {
        QifTable failed;
        failed.error = std::move(m_table.error);
        failed.errorLine = m_table.errorLine;
        failed.errorColumn = m_table.errorColumn;
        return failed;
    }
    build_rows();
    return std::move(m_table);
}

void Reader::start_element(std::string_view space, std::string_view name,
                           const XML_Char **attributes)
{
    if (m_skipping > 0) {
        ++m_skipping;
        return;
    }
    auto attribute = [&](std::string_view wanted) {
        for (const XML_Char **at = attributes; at[0] && at[1]; at += 2)
            if (wanted == at[0])
                return std::string_view(at[1]);
        return std::string_view();
    };
    if (!m_rootSeen) {
        m_rootSeen = true;
        if (name != "QIFDocument") {
            fail("not a QIF document: its first element is <" + std::string(name) +
                 ">, not <QIFDocument>");
            return;
        }
        if (space != Qif3Namespace) {
            if (space.find("qif2") != std::string_view::npos)
                fail("a QIF 2 file (namespace " + std::string(space) + "): only QIF 3 is read");
            else
                fail("not a QIF 3 document: its namespace is \"" + std::string(space) +
                     "\", not \"" + std::string(Qif3Namespace) + "\"");
            return;
        }
        m_version = std::string(trimmed(attribute("versionQIF")));
    }

    const Frame parent = m_path.empty() ? Frame{} : m_path.back();
    Frame frame;
    if (const Kind kind = container_kind(name); kind != Kind::None)
        frame = {Code::Container, kind};
    else if (name == "FileUnits" && m_path.size() == 1)
        frame.code = Code::FileUnits;
    else if (name == "PrimaryUnits" && parent.code == Code::FileUnits)
        frame.code = Code::PrimaryUnits;
    else if (name == "LinearUnit" && parent.code == Code::PrimaryUnits)
        frame.code = Code::LinearUnit;
    else if (name == "UnitName" && parent.code == Code::LinearUnit) {
        frame.code = Code::UnitName;
        m_capturingUnits = m_units.empty();
    }

    if (!m_open.empty())
        m_open.back().capture = -1; // texts are kept from leaf elements only

    if (parent.code == Code::Container && parent.children != Kind::None) {
        Open open;
        open.kind = parent.children;
        open.depth = m_path.size();
        open.record.type = std::string(name);
        open.record.id = std::string(trimmed(attribute("id")));
        open.record.order = m_order++;
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
            if (it->kind == Kind::MeasurementResults) {
                open.record.resultsId = it->record.id;
                break;
            }
        m_open.push_back(std::move(open));
    } else if (!m_open.empty()) {
        Open &open = m_open.back();
        open.pathLengths.push_back(open.path.size());
        if (!open.path.empty())
            open.path += '/';
        open.path += name;
        if (!leads_somewhere(open.kind, open.path)) {
            open.path.resize(open.pathLengths.back());
            open.pathLengths.pop_back();
            m_skipping = 1;
            return;
        }
        if (open.kind == Kind::CharacteristicDefinition && open.pathLengths.size() == 2 &&
            open.path.starts_with("ZoneShape/"))
            open.record.fields.emplace_back("ZoneShape", std::string(name));
        else if (open.kind == Kind::DatumReferenceFrame && open.path == "Datums/Datum")
            open.record.fields.emplace_back("Datum", std::string());
        else if (wanted(open.kind, open.path)) {
            const std::string_view path = open.path;
            const std::string key(
                open.kind == Kind::DatumReferenceFrame ? path.substr(path.rfind('/') + 1) : path);
            open.record.fields.emplace_back(key, std::string());
            open.capture = static_cast<int>(open.record.fields.size()) - 1;
        }
    }
    m_path.push_back(frame);
}

void Reader::end_element()
{
    if (m_skipping > 0) {
        --m_skipping;
        return;
    }
    if (m_path.empty())
        return;
    if (m_path.back().code == Code::UnitName)
        m_capturingUnits = false;
    m_path.pop_back();
    if (m_open.empty())
        return;
    Open &open = m_open.back();
    open.capture = -1;
    if (m_path.size() == open.depth) {
        Open done = std::move(open);
        m_open.pop_back();
        for (auto &field : done.record.fields)
            if (field.second != TooLong)
                field.second = std::string(trimmed(field.second));
        store(std::move(done.record), done.kind);
        return;
    }
    if (!open.pathLengths.empty()) {
        open.path.resize(open.pathLengths.back());
        open.pathLengths.pop_back();
    }
}

void Reader::characters(std::string_view text)
{
    if (m_skipping > 0)
        return;
    if (m_capturingUnits) {
        if (m_units.size() + text.size() <= MaxFieldText)
            m_units += text;
        return;
    }
    if (m_open.empty() || m_open.back().capture < 0)
        return;
    std::string &value =
        m_open.back().record.fields[static_cast<std::size_t>(m_open.back().capture)].second;
    if (value == TooLong)
        return;
    if (value.size() + text.size() > MaxFieldText)
        value = TooLong;
    else
        value += text;
}

void Reader::store(Record &&record, Kind kind)
{
    auto keep = [&](std::unordered_map<std::string, Record> &map) {
        if (!record.id.empty())
            map.try_emplace(record.id, std::move(record)); // the first of a repeated id counts
    };
    switch (kind) {
    case Kind::FeatureDefinition:
        keep(m_featureDefinitions);
        break;
    case Kind::FeatureNominal:
        keep(m_featureNominals);
        break;
    case Kind::FeatureItem:
        keep(m_featureItems);
        break;
    case Kind::FeatureMeasurement:
        keep(m_featureMeasurements);
        break;
    case Kind::CharacteristicDefinition:
        keep(m_characteristicDefinitions);
        break;
    case Kind::CharacteristicNominal:
        keep(m_characteristicNominals);
        break;
    case Kind::CharacteristicItem:
        keep(m_characteristicItems);
        break;
    case Kind::DatumDefinition:
        keep(m_datumDefinitions);
        break;
    case Kind::DatumReferenceFrame:
        keep(m_frames);
        break;
    case Kind::ActualComponent:
        keep(m_components);
        break;
    case Kind::MeasurementResults:
        keep(m_results);
        break;
    case Kind::CharacteristicMeasurement: {
        const std::string kindName = strip_suffix(record.type, "CharacteristicMeasurement");
        if (kindName == "Position") {
            m_positions.push_back(std::move(record));
            break;
        }
        if (kindName == "Diameter")
            for (const std::string *measured : record.all("FeatureMeasurementIds/Id"))
                if (const std::string *item = record.field("CharacteristicItemId"))
                    m_diameterByMeasuredFeature.try_emplace(*measured, *item);
        auto &aside = m_table.leftAside;
        auto it = std::find_if(aside.begin(), aside.end(),
                               [&](const auto &entry) { return entry.first == kindName; });
        if (it == aside.end())
            aside.emplace_back(kindName, 1);
        else
            ++it->second;
        break;
    }
    case Kind::None:
        break;
    }
}

const Record *find(const std::unordered_map<std::string, Record> &map, const std::string *id)
{
    if (!id)
        return nullptr;
    const auto it = map.find(*id);
    return it == map.end() ? nullptr : &it->second;
}

std::string text_or_empty(const std::string *text)
{
    return text && *text != TooLong ? *text : std::string();
}

// A pattern: the rows of one datum reference frame (and one part) whose features share one
// direction, and their plane.
struct Group
{
    std::string frameId;
    std::string resultsId;
    std::optional<Vec> n;
    Vec e1{}, e2{};
    std::string name;
};

void Reader::build_rows()
{
    m_table.header.assign(Header.begin(), Header.end());
    m_table.comments.push_back("# Units: " + (m_units.empty() ? std::string("not given in the file")
                                                              : std::string(trimmed(m_units))));
    m_table.comments.push_back("# Source: " + m_sourceName + ", QIF " +
                               (m_version.empty() ? std::string("3") : m_version));
    if (!m_table.leftAside.empty())
        m_table.comments.push_back("# Other characteristics, not rows: " +
                                   m_table.left_aside_text());

    // The first diameter characteristic item of each feature item.
    std::unordered_map<std::string, const Record *> diameterByFeatureItem;
    for (const auto &[id, item] : m_characteristicItems) {
        if (item.type != "DiameterCharacteristicItem")
            continue;
        for (const std::string *feature : item.all("FeatureItemIds/Id")) {
            auto [it, inserted] = diameterByFeatureItem.try_emplace(*feature, &item);
            if (!inserted && item.order < it->second->order)
                it->second = &item;
        }
    }

    // The diameter characteristic of a measured feature: the one measured on it, else the first
    // on its feature item.
    auto diameter_of = [&](const Record *measured, const Record *featureItem) -> const Record * {
        if (measured) {
            const auto it = m_diameterByMeasuredFeature.find(measured->id);
            if (it != m_diameterByMeasuredFeature.end())
                if (const Record *item = find(m_characteristicItems, &it->second))
                    return item;
        }
        if (featureItem) {
            const auto it = diameterByFeatureItem.find(featureItem->id);
            if (it != diameterByFeatureItem.end())
                return it->second;
        }
        return nullptr;
    };
    // A diameter characteristic's limits as texts (maximum, minimum): its nominal, else the
    // feature's nominal diameter, plus its tolerance's deviations, or the limits themselves.
    auto size_limits =
        [&](const Record &diameter, const Record *featureDefinition,
            const Record *featureNominal) -> std::optional<std::pair<std::string, std::string>> {
        const Record *nominal =
            find(m_characteristicNominals, diameter.field("CharacteristicNominalId"));
        const Record *definition = nominal ? find(m_characteristicDefinitions,
                                                  nominal->field("CharacteristicDefinitionId"))
                                           : nullptr;
        if (!definition)
            return std::nullopt;
        std::optional<double> size = number(nominal->field("TargetValue"));
        if (!size && featureDefinition)
            size = number(featureDefinition->field("Diameter"));
        if (!size && featureNominal)
            size = number(featureNominal->field("Diameter"));
        const auto max = number(definition->field("Tolerance/MaxValue"));
        const auto min = number(definition->field("Tolerance/MinValue"));
        const bool limits = text_or_empty(definition->field("Tolerance/DefinedAsLimit")) == "true";
        if (!max || !min || (!limits && !size))
            return std::nullopt;
        const double base = limits ? 0 : size.value_or(0);
        return std::pair(format_sum(base + *max), format_sum(base + *min));
    };

    // The part: its serial number, else the results' id.
    auto serial_of = [&](const std::string &resultsId) {
        if (const Record *results = find(m_results, &resultsId))
            for (const std::string *componentId : results->all("ActualComponentIds/Id"))
                if (const Record *component = find(m_components, componentId)) {
                    std::string serial = text_or_empty(component->field("SerialNumber"));
                    if (!serial.empty())
                        return serial;
                }
        return resultsId;
    };
    // A feature's nominal or measured point: its Location, else its axis point.
    auto point_of = [](const Record &feature) {
        const std::string *point = feature.field("Location");
        return numbers<3>(point ? point : feature.field("Axis/AxisPoint"));
    };

    std::vector<Group> groups;
    std::unordered_map<std::string, int> nameUses;
    struct PatternName
    {
        std::string frameId;
        Vec n{};
        std::string name;
    };
    std::vector<PatternName> patternNames;           // the named frames and directions
    std::unordered_map<std::string, int> usesInPart; // part and name -> patterns so named
    auto unique_name = [&](const std::string &base) {
        const int uses = ++nameUses[base];
        return uses == 1 ? base : base + " (" + std::to_string(uses) + ")";
    };
    auto frame_name = [&](const std::string &frameId) {
        const Record *frame = find(m_frames, &frameId);
        std::vector<std::pair<int, std::string>> datums; // precedence, label
        bool labelled = frame != nullptr;
        if (frame) {
            for (const auto &[key, value] : frame->fields) {
                if (key == "Datum")
                    datums.emplace_back(3, std::string());
                else if (datums.empty())
                    continue;
                else if (key == "PrecedenceEnum")
                    datums.back().first = value == "PRIMARY"     ? 0
                                          : value == "SECONDARY" ? 1
                                          : value == "TERTIARY"  ? 2
                                                                 : 3;
                else if (key == "DatumDefinitionId") {
                    const Record *definition = find(m_datumDefinitions, &value);
                    const std::string label =
                        definition ? text_or_empty(definition->field("DatumLabel")) : "";
                    if (label.empty())
                        labelled = false;
                    std::string &text = datums.back().second;
                    text += (text.empty() ? "" : "-") + label;
                }
            }
        }
        if (!labelled || datums.empty())
            return "DRF" + frameId;
        std::stable_sort(datums.begin(), datums.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        std::string name;
        for (const auto &datum : datums)
            name += (name.empty() ? "" : "|") + datum.second;
        return name;
    };

    // The feature a position measurement is on: the feature item of its (first) measured
    // feature, else its characteristic item's first feature.
    struct MeasuredOn
    {
        const Record *measured = nullptr;
        const std::string *featureItemId = nullptr;
    };
    auto measured_on = [&](const Record &measurement, const Record *item) {
        MeasuredOn on;
        const auto measuredIds = measurement.all("FeatureMeasurementIds/Id");
        on.measured =
            measuredIds.empty() ? nullptr : find(m_featureMeasurements, measuredIds.front());
        on.featureItemId = on.measured ? on.measured->field("FeatureItemId")
                           : item      ? item->field("FeatureItemIds/Id")
                                       : nullptr;
        return on;
    };

    // A characteristic whose rows lie on several features (three holes under one position
    // characteristic "18") gives each of them its own id, "18/HOLE_3": the feature's name, or
    // its place among the characteristic's features (its own list of features first, then the
    // others as its rows meet them) when the feature has no name or shares it. The features are
    // counted over the whole file, so that a feature has the same id in every part.
    std::unordered_map<std::string, std::vector<std::string>> featuresOf; // item id -> features
    {
        std::unordered_map<std::string, std::unordered_set<std::string>> seen;
        for (const Record &measurement : m_positions) {
            const std::string itemId = text_or_empty(measurement.field("CharacteristicItemId"));
            const MeasuredOn on = measured_on(measurement, find(m_characteristicItems, &itemId));
            const std::string feature = text_or_empty(on.featureItemId);
            if (seen[itemId].insert(feature).second)
                featuresOf[itemId].push_back(feature);
        }
    }
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> idSuffix;
    for (const auto &[itemId, features] : featuresOf) {
        if (features.size() < 2)
            continue;
        std::vector<std::string> order;
        std::unordered_set<std::string> listed;
        if (const Record *item = find(m_characteristicItems, &itemId))
            for (const std::string *feature : item->all("FeatureItemIds/Id"))
                if (listed.insert(*feature).second)
                    order.push_back(*feature);
        for (const std::string &feature : features)
            if (listed.insert(feature).second)
                order.push_back(feature);
        std::unordered_map<std::string, int> nameCount;
        std::vector<std::string> names(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Record *featureItem = find(m_featureItems, &order[i]);
            names[i] = featureItem ? text_or_empty(featureItem->field("FeatureName")) : "";
            ++nameCount[names[i]];
        }
        std::unordered_map<std::string, std::string> &suffix = idSuffix[itemId];
        std::unordered_set<std::string> used;
        bool clash = false;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const bool named = !names[i].empty() && nameCount[names[i]] == 1;
            suffix[order[i]] = named ? names[i] : std::to_string(i + 1);
            clash = !used.insert(suffix[order[i]]).second || clash;
        }
        if (clash) // a name that reads as another feature's place: places for all of them
            for (std::size_t i = 0; i < order.size(); ++i)
                suffix[order[i]] = std::to_string(i + 1);
    }

    for (const Record &measurement : m_positions) {
        std::vector<std::string> row(Header.size());
        std::string problem;
        auto missing = [&](std::string why) {
            if (problem.empty())
                problem = std::move(why);
        };
        row[CQifId] = measurement.id;
        row[CCmmPosition] = text_or_empty(measurement.field("Value"));
        row[CCmmStatus] = text_or_empty(measurement.field("Status/CharacteristicStatusEnum"));

        row[CSerial] = serial_of(measurement.resultsId);

        const std::string *itemId = measurement.field("CharacteristicItemId");
        const Record *item = find(m_characteristicItems, itemId);
        const Record *nominal =
            item ? find(m_characteristicNominals, item->field("CharacteristicNominalId")) : nullptr;
        const Record *definition = nominal ? find(m_characteristicDefinitions,
                                                  nominal->field("CharacteristicDefinitionId"))
                                           : nullptr;
        if (item) {
            row[CId] = text_or_empty(item->field("Name"));
            if (row[CId].empty())
                row[CId] = text_or_empty(item->field("CharacteristicDesignator/Designator"));
            if (row[CId].empty())
                row[CId] = "#" + item->id;
        } else {
            row[CId] = "#" + text_or_empty(itemId);
            missing("the file has no characteristic item " + text_or_empty(itemId) +
                    " for this measurement");
        }
        if (item && !nominal)
            missing("the file has no nominal of characteristic " + row[CId]);
        if (nominal && !definition)
            missing("the file has no definition of characteristic " + row[CId]);

        std::string frameId;
        if (definition) {
            row[CTolerance] = text_or_empty(definition->field("ToleranceValue"));
            if (row[CTolerance].empty())
                missing("the characteristic's definition gives no ToleranceValue");
            const std::string condition = text_or_empty(definition->field("MaterialCondition"));
            row[CModifier] = condition == "MAXIMUM" ? "MMC" : condition == "LEAST" ? "LMC" : "RFS";
            frameId = text_or_empty(definition->field("DatumReferenceFrameId"));
            const std::string zone = text_or_empty(definition->field("ZoneShape"));
            if (zone == "NonDiametricalZone")
                missing("the tolerance zone is not diametrical (NonDiametricalZone); only "
                        "diametrical zones are evaluated");
            else if (zone == "SphericalZone")
                missing("the tolerance zone is spherical; only diametrical zones are evaluated");
            else if (!zone.empty() && zone != "DiametricalZone")
                missing("the tolerance zone is a " + zone +
                        "; only diametrical zones are "
                        "evaluated");
        }

        // The feature: measured, its item, nominal and definition.
        const auto [measured, featureItemId] = measured_on(measurement, item);
        if (const auto suffixes = idSuffix.find(text_or_empty(itemId)); suffixes != idSuffix.end())
            row[CId] += '/' + suffixes->second.at(text_or_empty(featureItemId));
        const Record *featureItem = find(m_featureItems, featureItemId);
        const Record *featureNominal =
            featureItem ? find(m_featureNominals, featureItem->field("FeatureNominalId")) : nullptr;
        const Record *featureDefinition =
            featureNominal
                ? find(m_featureDefinitions, featureNominal->field("FeatureDefinitionId"))
                : nullptr;
        std::string featureName =
            featureItem ? text_or_empty(featureItem->field("FeatureName")) : std::string();
        if (featureName.empty())
            featureName = "#" + text_or_empty(featureItemId);

        const std::string side =
            featureDefinition ? text_or_empty(featureDefinition->field("InternalExternal")) : "";
        row[CFeature] = side == "EXTERNAL" ? "pin" : "hole";

        std::optional<Vec> nominalPoint, direction, measuredPoint;
        if (!measured)
            missing("the measurement names no measured feature");
        else if (!featureItem)
            missing("the file has no feature item of measured feature " + measured->id);
        else if (!featureNominal)
            missing("the file has no nominal of feature " + featureName);
        if (featureNominal) {
            const std::string kind = strip_suffix(featureNominal->type, "FeatureNominal");
            const std::string *point = featureNominal->field("Location");
            if (!point)
                point = featureNominal->field("Axis/AxisPoint");
            const std::string *axis = featureNominal->field("Normal");
            if (!axis)
                axis = featureNominal->field("Axis/Direction");
            nominalPoint = numbers<3>(point);
            if (const auto raw = numbers<3>(axis))
                direction = normalised(*raw);
            if (!point)
                missing("the nominal " + kind + " feature " + featureName +
                        " has no Location or AxisPoint");
            else if (!nominalPoint)
                missing("the nominal location of feature " + featureName + " is not three numbers");
            else if (!axis)
                missing("the nominal " + kind + " feature " + featureName +
                        " has no Normal or axis Direction");
            else if (!direction)
                missing("the nominal direction of feature " + featureName +
                        " is not a non-zero vector of three numbers");
        }
        if (measured) {
            const std::string *point = measured->field("Location");
            if (!point)
                point = measured->field("Axis/AxisPoint");
            measuredPoint = numbers<3>(point);
            if (!point)
                missing("the measured feature " + featureName + " has no Location or AxisPoint");
            else if (!measuredPoint)
                missing("the measured location of feature " + featureName +
                        " is not three numbers");
            if (number(measured->field("Diameter")))
                row[CSize] = text_or_empty(measured->field("Diameter"));
        }

        // The size limits: the diameter characteristic on the same feature.
        const Record *diameter = diameter_of(measured, featureItem);
        const bool needsSize = row[CModifier] == "MMC" || row[CModifier] == "LMC";
        if (diameter) {
            if (const auto limits = size_limits(*diameter, featureDefinition, featureNominal)) {
                row[CSizeMax] = limits->first;
                row[CSizeMin] = limits->second;
            } else if (needsSize) {
                missing("the diameter characteristic of feature " + featureName +
                        " gives no size limits (a nominal size with MaxValue and MinValue)");
            }
        } else if (needsSize) {
            missing("the file gives no size limits for feature " + featureName +
                    " (no diameter characteristic on it)");
        }

        // The pattern and its plane.
        Group *group = nullptr;
        if (!frameId.empty() && direction)
            for (Group &candidate : groups)
                if (candidate.frameId == frameId && candidate.resultsId == measurement.resultsId &&
                    candidate.n && std::abs((*candidate.n)[0] - (*direction)[0]) <= SameDirection &&
                    std::abs((*candidate.n)[1] - (*direction)[1]) <= SameDirection &&
                    std::abs((*candidate.n)[2] - (*direction)[2]) <= SameDirection) {
                    group = &candidate;
                    break;
                }
        if (!group) {
            Group created;
            created.frameId = frameId;
            created.resultsId = measurement.resultsId;
            created.n = direction;
            if (direction)
                std::tie(created.e1, created.e2) = basis(*direction);
            // One frame and direction is one pattern name in every part, so that the parts of
            // a characteristic meet under one (pattern, id); other patterns are numbered within
            // their part.
            if (!frameId.empty() && direction) {
                const auto named = std::find_if(
                    patternNames.begin(), patternNames.end(), [&](const PatternName &known) {
                        return known.frameId == frameId &&
                               std::abs(known.n[0] - (*direction)[0]) <= SameDirection &&
                               std::abs(known.n[1] - (*direction)[1]) <= SameDirection &&
                               std::abs(known.n[2] - (*direction)[2]) <= SameDirection;
                    });
                if (named != patternNames.end()) {
                    created.name = named->name;
                } else {
                    created.name = unique_name(frame_name(frameId));
                    patternNames.push_back({frameId, *direction, created.name});
                }
            } else {
                const std::string base = frameId.empty() ? row[CId] : frame_name(frameId);
                const int uses = ++usesInPart[measurement.resultsId + '\n' + base];
                created.name = uses == 1 ? base : base + " (" + std::to_string(uses) + ")";
            }
            groups.push_back(std::move(created));
            group = &groups.back();
        }
        row[CPattern] = group->name;

        const bool geometry = nominalPoint && direction && measuredPoint;
        const bool evaluable =
            problem.empty() || (geometry && problem.find("size limits") != std::string::npos);
        if (geometry && evaluable) {
            row[CX] = format(dot(group->e1, *nominalPoint));
            row[CY] = format(dot(group->e2, *nominalPoint));
            row[CMx] = format(dot(group->e1, *measuredPoint));
            row[CMy] = format(dot(group->e2, *measuredPoint));
        }
        row[CQifError] = problem;
        m_table.rows.push_back(std::move(row));
    }

    // Datum features of size referenced at MMB or LMB: where the datum's definition names its
    // feature and the file holds that feature's nominal and measured geometry and size, a datum
    // row in each pattern of that frame, so that a datum fit works on the file as it stands.
    std::unordered_map<std::string, const Record *> itemByNominal, measuredByItem;
    auto keep_first = [](std::unordered_map<std::string, const Record *> &map, std::string key,
                         const Record &record) {
        auto [it, inserted] = map.try_emplace(std::move(key), &record);
        if (!inserted && record.order < it->second->order)
            it->second = &record;
    };
    for (const auto &[id, item] : m_featureItems)
        if (const std::string *nominalId = item.field("FeatureNominalId"))
            keep_first(itemByNominal, *nominalId, item);
    for (const auto &[id, measured] : m_featureMeasurements)
        if (const std::string *itemId = measured.field("FeatureItemId"))
            keep_first(measuredByItem, *itemId + '\n' + measured.resultsId, measured);
    auto found = [](const std::unordered_map<std::string, const Record *> &map,
                    const std::string &key) -> const Record * {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    };

    std::vector<std::vector<std::string>> datumRows;
    for (const Group &group : groups) {
        const Record *frame = group.n ? find(m_frames, &group.frameId) : nullptr;
        if (!frame)
            continue;
        // The frame's simple datums: definition and modifier.
        std::vector<std::pair<std::vector<std::string>, std::string>> datums;
        for (const auto &[key, value] : frame->fields)
            if (key == "Datum")
                datums.emplace_back();
            else if (datums.empty())
                continue;
            else if (key == "DatumDefinitionId")
                datums.back().first.push_back(value);
            else if (key == "MaterialModifier" && datums.back().second.empty())
                datums.back().second = value;
        for (const auto &[definitions, modifier] : datums) {
            if (definitions.size() != 1 || (modifier != "MAXIMUM" && modifier != "LEAST"))
                continue;
            const Record *definition = find(m_datumDefinitions, &definitions.front());
            const std::string *nominalId =
                definition ? definition->field("FeatureNominalIds/Id") : nullptr;
            if (!nominalId)
                continue; // the datum names no feature: the file gives nothing to fit
            // A datum that names its feature gets its row; what the file lacks for it makes the
            // row an ERROR that says so, rather than a datum silently left out of the fit.
            const std::string label = text_or_empty(definition->field("DatumLabel"));
            const std::string datum = "datum " + (label.empty() ? "#" + definition->id : label);
            std::string problem;
            auto missing = [&](std::string why) {
                if (problem.empty())
                    problem = std::move(why);
            };
            const Record *featureNominal = find(m_featureNominals, nominalId);
            const Record *featureItem = found(itemByNominal, *nominalId);
            const Record *measured =
                featureItem ? found(measuredByItem, featureItem->id + '\n' + group.resultsId)
                            : nullptr;
            const std::string featureName =
                featureItem ? text_or_empty(featureItem->field("FeatureName")) : std::string();
            const std::string feature =
                "feature " +
                (featureName.empty() ? "nominal " + text_or_empty(nominalId) : featureName);
            if (!featureNominal)
                missing(datum + " names feature nominal " + text_or_empty(nominalId) +
                        " (FeatureNominalIds): the file has no such feature");
            else if (!featureItem)
                missing("the file has no feature item of " + datum + "'s " + feature);
            else if (!measured)
                missing(datum + "'s " + feature + " is not measured in these results");
            const Record *featureDefinition =
                featureNominal
                    ? find(m_featureDefinitions, featureNominal->field("FeatureDefinitionId"))
                    : nullptr;
            // (Points as plain arrays with a flag: GCC 12 takes an empty optional's payload
            // for uninitialised where it is dot()'s argument.)
            Vec nominalPoint{}, measuredPoint{};
            bool nominalRead = false, measuredRead = false;
            if (const auto point = featureNominal ? point_of(*featureNominal) : std::nullopt)
                std::tie(nominalPoint, nominalRead) = std::pair(*point, true);
            if (const auto point = measured ? point_of(*measured) : std::nullopt)
                std::tie(measuredPoint, measuredRead) = std::pair(*point, true);
            const auto size = measured ? number(measured->field("Diameter")) : std::nullopt;
            const Record *diameter = measured ? diameter_of(measured, featureItem) : nullptr;
            const auto limits =
                diameter ? size_limits(*diameter, featureDefinition, featureNominal) : std::nullopt;
            if (featureNominal && !nominalRead)
                missing("the nominal location of " + datum + "'s " + feature +
                        " is not three numbers");
            else if (measured && !measuredRead)
                missing("the measured location of " + datum + "'s " + feature +
                        " is not three numbers");
            else if (measured && !size)
                missing("the measured " + feature + " of " + datum + " gives no diameter");
            else if (measured && !limits)
                missing("the file gives no size limits for " + datum + "'s " + feature);

            std::vector<std::string> row(Header.size());
            row[CPattern] = group.name;
            row[CSerial] = serial_of(group.resultsId);
            row[CId] = featureName.empty() ? datum : featureName;
            const std::string side =
                featureDefinition ? text_or_empty(featureDefinition->field("InternalExternal"))
                                  : "";
            row[CFeature] = side == "EXTERNAL" ? "pin" : "hole";
            row[CModifier] = modifier == "MAXIMUM" ? "MMB" : "LMB";
            if (problem.empty() && limits) {
                row[CSizeMax] = limits->first;
                row[CSizeMin] = limits->second;
                row[CSize] = text_or_empty(measured->field("Diameter"));
                row[CX] = format(dot(group.e1, nominalPoint));
                row[CY] = format(dot(group.e2, nominalPoint));
                row[CMx] = format(dot(group.e1, measuredPoint));
                row[CMy] = format(dot(group.e2, measuredPoint));
            }
            row[CQifId] = measured ? measured->id : std::string();
            row[CQifError] = problem;
            row.push_back(label.empty() ? "#" + definition->id : label);
            datumRows.push_back(std::move(row));
        }
    }
    if (!datumRows.empty()) {
        m_table.header.emplace_back("datum");
        for (auto &row : m_table.rows)
            row.emplace_back();
        for (auto &row : datumRows)
            m_table.rows.push_back(std::move(row));
    }
}

} // namespace

int QifTable::column(std::string_view name) const
{
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string QifTable::left_aside_text() const
{
    std::string text;
    for (const auto &[kind, count] : leftAside)
        text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    return text;
}

bool looks_like_qif(std::string_view head)
{
    // The byte-order marks of UTF-8, UTF-32 LE/BE and UTF-16 LE/BE; for the wide encodings the
    // text is compared with its zero bytes dropped.
    std::string narrow;
    bool wide = false;
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    else if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
             head.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        head.remove_prefix(4);
        wide = true;
    } else if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
        head.remove_prefix(2);
        wide = true;
    }
    if (wide) {
        for (const char c : head)
            if (c != '\0')
                narrow += c;
        head = narrow;
    }
    const auto first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    // No CSV file begins with "<", and an XML file may begin with a comment or a processing
    // instruction before its declaration or root: the XML reader then says what it is.
    return head[first] == '<';
}

QifTable read_qif(QIODevice &device, std::string_view sourceName)
{
    if (!device.isReadable()) {
        QifTable failed;
        failed.error = "the file cannot be read";
        return failed;
    }
    return Reader(sourceName).read([&](char *buffer, std::size_t size) -> long long {
        return device.read(buffer, static_cast<qint64>(size));
    });
}

QifTable read_qif(std::string_view bytes, std::string_view sourceName)
{
    return read_qif(bytes, sourceName, nullptr);
}

QifTable read_qif(std::string_view bytes, std::string_view sourceName,
                  std::vector<std::size_t> *parseCalls)
{
    Reader reader(sourceName);
    if (parseCalls)
        reader.observe_parse_calls(
            [parseCalls](std::size_t bytes) { parseCalls->push_back(bytes); });
    return reader.read([&](char *buffer, std::size_t size) -> long long {
        const std::size_t n = std::min(size, bytes.size());
        std::memcpy(buffer, bytes.data(), n);
        bytes.remove_prefix(n);
        return static_cast<long long>(n);
    });
}

} // namespace holvane::qif
