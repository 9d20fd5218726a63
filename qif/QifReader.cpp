// SPDX-License-Identifier: MIT
#include "qif/QifReader.h"

#include "qif/QifIndex.h"
#include "qif/QifRows.h"

#include <QIODevice>

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace holvane::qif {

namespace {

constexpr std::string_view Qif3Namespace = "http://qifstandards.org/xsd/qif3";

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
    void fail(std::string message);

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
    QifTable m_failure; // why the file cannot be read
    std::vector<Frame> m_path;
    std::vector<Open> m_open;
    std::size_t m_order = 0;
    bool m_capturingUnits = false;
    bool m_rootSeen = false;
    std::size_t m_skipping = 0; // the depth inside an element passed over, 0 when none
    QifIndex m_index;           // what the rows need, by id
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
    if (!m_failure.error.empty())
        return;
    m_failure.errorLine = static_cast<long long>(XML_GetCurrentLineNumber(m_parser));
    m_failure.errorColumn = static_cast<long long>(XML_GetCurrentColumnNumber(m_parser)) + 1;
    m_failure.error = std::move(message);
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
            m_failure.error = "out of memory for a token of " + std::to_string(unfinished) +
                              " bytes at byte " + std::to_string(handed - unfinished);
            break;
        }
        std::size_t got = 0;
        while (got < want) {
            const long long size = next(buffer + got, want - got);
            if (size < 0) {
                m_failure.error = "the file cannot be read";
                break;
            }
            if (size == 0) {
                ended = true;
                break;
            }
            got += static_cast<std::size_t>(size);
        }
        if (!m_failure.error.empty())
            break;
        if (m_parseObserver)
            m_parseObserver(got);
        if (XML_ParseBuffer(m_parser, static_cast<int>(got), ended) == XML_STATUS_ERROR) {
            if (m_failure.error.empty()) {
                m_failure.errorLine = static_cast<long long>(XML_GetCurrentLineNumber(m_parser));
                m_failure.errorColumn =
                    static_cast<long long>(XML_GetCurrentColumnNumber(m_parser)) + 1;
                m_failure.error = "not well-formed XML at line " +
                                  std::to_string(m_failure.errorLine) + ", column " +
                                  std::to_string(m_failure.errorColumn) + ": " +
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
    if (!m_failure.error.empty()) {
        QifTable failed;
        failed.error = std::move(m_failure.error);
        failed.errorLine = m_failure.errorLine;
        failed.errorColumn = m_failure.errorColumn;
        return failed;
    }
    return build_table(m_index, m_sourceName);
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
        m_index.version = std::string(trimmed(attribute("versionQIF")));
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
        m_capturingUnits = m_index.units.empty();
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
        m_index.store(std::move(done.record), done.kind);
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
        if (m_index.units.size() + text.size() <= MaxFieldText)
            m_index.units += text;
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

} // namespace

int QifTable::column(std::string_view name) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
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

std::string QifTable::error_text() const
{
    if (errorLine <= 0 || error.find("line " + std::to_string(errorLine)) != std::string::npos)
        return error;
    return "line " + std::to_string(errorLine) + ", column " + std::to_string(errorColumn) + ": " +
           error;
}

std::vector<std::string_view> written_header(const QifTable &table)
{
    std::vector<std::string_view> names(table.names.begin(), table.names.end());
    names.insert(names.begin() + std::ptrdiff_t(std::min(table.readerErrorAt, names.size())),
                 pattern::ReaderErrorColumn);
    return names;
}

std::vector<std::string_view> written_row(const QifTable &table, std::size_t row)
{
    const std::vector<std::string> &cells = table.rows[row];
    std::vector<std::string_view> written(cells.begin(), cells.end());
    written.insert(written.begin() + std::ptrdiff_t(std::min(table.readerErrorAt, written.size())),
                   table.readerErrors[row]);
    return written;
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
