// SPDX-License-Identifier: MIT
#include "table/TableRun.h"

#include "capability/Capability.h"
#include "csv/CsvReader.h"
#include "csv/CsvText.h"
#include "pattern/CmmAgreement.h"
#include "pattern/Columns.h"
#include "pattern/DecisionRule.h"
#include "pattern/KeyIndex.h"
#include "pattern/PatternFit.h"
#include "pattern/PatternTable.h"
#include "pattern/Pipeline.h"
#include "pattern/Row.h"
#include "pattern/SheetEvaluation.h"
#include "pattern/StreamingEvaluation.h"
#include "pattern/Summary.h"
#include "pattern/TemporaryFile.h"
#include "pattern/Words.h"
#include "table/BatchCommandLine.h"
#include "table/Preamble.h"
#include "table/RowText.h"
#include "text/FixedFormat.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace holvane::table {

using namespace holvane::csv;
using namespace holvane::pattern;

namespace {

// "a, b and c"
std::string listed(const std::vector<std::string_view> &words)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? " and " : ", ";
        text += words[i];
    }
    return text;
}

// Why a header will not do: the required columns it lacks, the names read, the columns it has,
// and the delimiter to try when its cells hold another one.
std::string missing_columns_text(const std::vector<std::string_view> &missing,
                                 const std::vector<std::string> &names, char delimiter,
                                 bool delimiterGiven)
{
    std::string text = "the header has no " + listed(missing) +
                       (missing.size() == 1 ? " column" : " columns") + ". ";
    std::vector<std::string_view> required, optional;
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        const auto column = static_cast<Column>(c);
        (column_required(column) ? required : optional).push_back(column_name(column));
    }
    optional.push_back(SerialColumnName);
    text += "A table needs the columns " + listed(required) +
            " (named so, in any letter case) and may have " + listed(optional) + ". ";
    std::vector<std::string_view> found;
    for (const std::string &name : names)
        found.push_back(trimmed_word(name));
    text += found.empty() || (found.size() == 1 && found.front().empty())
                ? std::string("The header is empty.")
                : "The header has " + std::to_string(found.size()) +
                      (found.size() == 1 ? " column: " : " columns: ") + listed(found) + ".";
    // Another delimiter inside the cells: the header was split at the wrong one.
    for (const char other : {';', '\t', ','}) {
        if (other == delimiter)
            continue;
        const bool inside = std::any_of(names.begin(), names.end(), [other](const std::string &n) {
            return n.find(other) != std::string::npos;
        });
        if (!inside)
            continue;
        const std::string option = other == '\t'  ? "--delimiter tab"
                                   : other == ';' ? "--delimiter ';'"
                                                  : "--delimiter ,";
        text += std::string(" Its cells hold ") +
                (other == '\t'  ? "tabs"
                 : other == ';' ? "semicolons"
                                : "commas") +
                ": " +
                (delimiterGiven ? "the --delimiter given may be the wrong one; try "
                                : "if they separate the columns, try ") +
                option + ".";
        break;
    }
    text += " (The Pattern window's Import reads columns named otherwise.)";
    return text;
}

// Offsets of a text kept in a piece's string store.
struct Stored
{
    std::size_t begin = 0, end = 0;
};

// What a row without a fit leaves for the summary and the capability.
struct SummaryRow
{
    Verdict verdict = Verdict::Pass;
    std::optional<double> used;
    Stored key, serial, id;
    bool defaultId = false; // no id: the row's number stands for it
    capability::CapabilitySample sample;
    bool datum = false; // a datum row
};

// One row of the summary's temporary file.
struct SpilledRow
{
    std::uint64_t part = 0;
    std::uint64_t id = 0;    // its number among the ids, or the row's number | SpilledNumber
    double used = 0;         // NaN for none
    std::uint64_t flags = 0; // the verdict, | SpilledDatum for a datum row
};
constexpr std::uint64_t SpilledNumber = std::uint64_t(1) << 63;
constexpr std::uint64_t SpilledDatum = 1 << 8;

// With a fit, the head of a piece put aside in the temporary file; its bytes and then its rows'
// patterns (4 bytes each) follow.
struct SpilledPiece
{
    std::uint64_t bytes = 0;
    std::int64_t firstLine = 0, firstRow = 0;
    std::uint64_t rows = 0, last = 0;
};

// With a fit, a row as first read: its evaluation and its keys.
struct FitRow
{
    RowResult result;
    Stored key, serial, id;
};

// With a fit and the capability, a row written that is a sample of its characteristic.
struct WrittenSample
{
    std::size_t row = 0; // its place in the piece
    capability::CapabilitySample sample;
    Stored key, serial, id;
};

// What is done with a piece: with a fit, the input is read once as it comes (First), then again
// from the temporary file to gather the rows of parts not fitted yet (Gather), and once more to
// write the rows (Write).
enum class Reading { First, Gather, Write };

// A piece of the input that starts at a record boundary, and what became of it.
struct Piece
{
    std::string data;
    long firstLine = 1;
    bool last = false;
    Reading reading = Reading::First;
    std::int64_t firstRow = 0;           // the rows before it (read again)
    std::size_t pass = 0;                // Gather: the reading
    std::vector<std::uint32_t> patterns; // read again: each row's pattern

    std::string out;                     // finished rows
    std::string strings;                 // pattern keys and ids
    std::vector<SummaryRow> summaryRows; // with the summary or the capability
    std::vector<FitRow> fitRows;
    std::vector<std::pair<std::size_t, RowResult>> gathered; // each row's place in the piece
    std::vector<RowOutcome> written;                         // each row written, with a fit
    std::vector<WrittenSample> samples;
    std::int64_t rows = 0;
    bool allPass = true;
    bool failed = false;
    std::string error;
    // Rows in error only because their numbers have decimal commas, and the first one's line.
    std::int64_t commaRows = 0;
    long firstCommaLine = 0;
};

// The pieces being worked on, oldest first. Should anything throw (memory), no thread may go on
// working on a piece being freed: the pieces are freed only once their work is done.
struct PiecesInFlight : std::deque<std::pair<std::unique_ptr<Piece>, std::future<void>>>
{
    PiecesInFlight() = default;
    PiecesInFlight(const PiecesInFlight &) = delete;
    PiecesInFlight &operator=(const PiecesInFlight &) = delete;
    ~PiecesInFlight()
    {
        for (auto &piece : *this)
            if (piece.second.valid())
                piece.second.wait();
    }
};

class Run
{
public:
    Run(const BatchOptions &options, const BatchStreams &streams, Executor &executor)
        : m_options(options)
        , m_streams(streams)
        , m_pool(executor)
        , m_sheet(options.fit, options.maxShift, options.fit != FitMode::None && options.summary)
    {
        m_rowOptions.decimalComma = options.decimalComma;
        m_rowOptions.rule = options.decisionRule.value_or(DecisionRule::Simple);
        m_rowOptions.uncertainty = options.uncertainty.value_or(0);
        m_stream =
            std::make_unique<pattern::StreamingEvaluation>(m_sheet, m_pool, options.mostGathered);
    }

    BatchOutcome execute();

private:
    bool fitting() const { return m_options.fit != FitMode::None; }
    OutputOptions outputOptions() const
    {
        return {m_options.fit, m_options.maxShift, m_options.decisionRule, m_options.uncertainty};
    }
    OutputFormat outputFormat() const
    {
        return {m_delimiter, m_options.decimals, m_options.decimalComma};
    }
    bool fail(std::string error)
    {
        if (m_outcome.error.empty())
            m_outcome.error = std::move(error);
        m_outcome.status = CannotProcess;
        return false;
    }
    bool readMore();
    bool write(std::string_view data);
    bool preamble();
    std::string tooLong(long line, std::string_view what) const;
    bool readHeader(std::string_view header, long line, std::string &out);

    void process(Piece &piece) const;
    bool handle(const CsvRecord &record, Piece &piece) const;
    bool reread(const CsvRecord &record, std::size_t index, Piece &piece) const;
    RowResult evaluate(const CsvRecord &record, RowCells &cells, Piece *commas) const;
    void writePrefix(std::string &out, const CsvRecord &record) const;
    void writeResults(std::string &out, const RowResult &row, const FittedRow *fitted,
                      std::string_view note = {}) const;
    void writeNumber(std::string &out, double value, int decimals) const;
    Stored store(Piece &piece, std::string_view text) const;
    static std::string_view field(const CsvRecord &record, int index);
    bool writeRow(std::string &out, const RowResult &row, const FittedRow *fitted,
                  std::string_view cmmPosition, std::string_view cmmStatus, Verdict final) const;

    bool keepsRows() const { return m_options.summary || m_options.capability; }
    std::string_view text(const Piece &piece, Stored stored) const
    {
        return {piece.strings.data() + stored.begin, stored.end - stored.begin};
    }
    bool collect(Piece &piece);
    bool collectFirst(Piece &piece);
    void collectGathered(Piece &piece);
    bool collectWritten(Piece &piece);
    bool readAgain(Reading reading, std::size_t pass);
    bool writeSummary(const std::function<bool(std::string_view)> &sink);
    std::string summaryHeader() const;
    void appendSummaryLine(std::string &out, const PatternSummary &s) const;
    void spillRow(std::size_t part, std::uint64_t id, const SummaryRow &row);
    std::string capabilityText() const;
    void writeIndex(std::string &out,
                    const std::optional<capability::CapabilityIndex> &index) const;

    const BatchOptions &m_options;
    const BatchStreams &m_streams;
    Executor &m_pool;
    RowOptions m_rowOptions;

    // The header.
    char m_delimiter = ',';
    std::size_t m_columns = 0;
    std::vector<bool> m_dropped; // input columns named as a result column
    bool m_dropsColumns = false;
    HeaderRoles m_roles;

    std::string m_pending; // read, not yet handed on; starts at a record boundary
    bool m_eof = false;
    long m_nextLine = 1;

    std::int64_t m_rowsDone = 0;
    bool m_allPass = true;
    SheetEvaluation m_sheet;     // the patterns, their fits and summaries
    CapabilitySamples m_samples; // each characteristic's, in order of first appearance
    // Without a fit, the summary's rows go to a temporary file (removed when closed, and by the
    // system should the program end otherwise: it has no name), and each part's summary is
    // folded from it when the input has ended, a block of parts at a time: a part's summary is
    // final only then (parts need not be contiguous), and a million parts' summaries in memory
    // would take hundreds of MB.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> m_spill{nullptr, &std::fclose};
    pattern::KeyIndex m_ids; // the ids written to the spill, by number
    // With a fit, when each part is fitted (parts need not be contiguous).
    std::unique_ptr<pattern::StreamingEvaluation> m_stream;
    // With a fit, the input put aside as it is read: each piece as a Spilled header, its bytes
    // and its rows' patterns.
    std::unique_ptr<pattern::TemporaryFile> m_input;
    std::atomic<bool> m_stop{false};
    std::int64_t m_commaRows = 0;
    long m_firstCommaLine = 0;
    BatchOutcome m_outcome;
};

bool Run::readMore()
{
    const std::size_t old = m_pending.size();
    const std::size_t want = std::max<std::size_t>(m_options.blockSize, 1);
    m_pending.resize(old + want);
    const long got = m_streams.read(m_pending.data() + old, want);
    if (got < 0) {
        m_pending.resize(old);
        m_eof = true;
        return fail("cannot read the input: " +
                    (m_streams.readErrorText ? m_streams.readErrorText() : std::string()));
    }
    m_pending.resize(old + static_cast<std::size_t>(got));
    if (got == 0)
        m_eof = true;
    return true;
}

bool Run::write(std::string_view data)
{
    if (data.empty() || m_streams.write(data))
        return true;
    return fail("cannot write the output");
}

// "line N: a line longer than 64 MiB": why the input stops where a line or record has no end.
std::string Run::tooLong(long line, std::string_view what) const
{
    constexpr std::size_t MiB = 1 << 20;
    const std::size_t most = m_options.maxRecord;
    return "line " + std::to_string(line) + ": " + std::string(what) + " longer than " +
           (most % MiB == 0 ? std::to_string(most / MiB) + " MiB"
                            : std::to_string(most) + " bytes");
}

// The byte-order mark, comment lines, blank lines and the header; leaves m_pending holding what
// follows the header.
bool Run::preamble()
{
    PreambleReader reader;
    std::string head;
    for (;;) {
        const PreambleReader::Step step = reader.next(m_pending, m_eof);
        if (step == PreambleReader::Step::Header)
            break;
        if (step == PreambleReader::Step::NoHeader)
            return fail("no header line");
        if (step == PreambleReader::Step::More) {
            if (m_pending.size() - reader.position() > m_options.maxRecord)
                return fail(tooLong(reader.line(), "a line"));
            if (!readMore())
                return false;
            continue;
        }
        append_comment(head, reader.comment(), outputOptions());
    }
    const std::size_t pos = reader.position();
    const long line = reader.line();

    // The header record ends at the first line break outside quotes.
    std::size_t i = pos;
    bool inQuotes = false;
    for (;;) {
        for (; i < m_pending.size(); ++i) {
            const char c = m_pending[i];
            if (c == '"')
                inQuotes = !inQuotes;
            else if (!inQuotes && (c == '\n' || c == '\r'))
                break;
        }
        if (i < m_pending.size() || m_eof)
            break;
        if (i - pos > m_options.maxRecord)
            return fail(tooLong(line, "a header"));
        if (!readMore())
            return false;
    }
    std::size_t dataStart = i;
    if (dataStart < m_pending.size() && m_pending[dataStart] == '\r') {
        ++dataStart;
        if (dataStart == m_pending.size() && !m_eof && !readMore())
            return false;
    }
    const bool feedEnds = dataStart < m_pending.size() && m_pending[dataStart] == '\n';
    if (feedEnds)
        ++dataStart;

    const std::string_view header(m_pending.data() + pos, i - pos);
    if (!readHeader(header, line, head))
        return false;
    m_nextLine = line + static_cast<long>(std::count(header.begin(), header.end(), '\n')) +
                 (feedEnds ? 1 : 0);
    m_pending.erase(0, dataStart);
    return write(head);
}

bool Run::readHeader(std::string_view header, long line, std::string &out)
{
    m_delimiter = m_options.delimiter ? *m_options.delimiter : detect_delimiter(header);
    std::vector<std::string> names;
    CsvRecords records(m_delimiter);
    const CsvRecords::Handler handler = [&](const CsvRecord &record) {
        if (names.empty())
            for (std::string_view field : record.fields)
                names.emplace_back(field);
        return true;
    };
    if (!records.parse(header, line, true, handler))
        return fail("line " + std::to_string(records.errorLine()) + ": " + records.errorText());

    m_columns = names.size();
    m_dropped.assign(m_columns, false);
    m_roles = read_header_roles(names);
    if (!m_roles.repeated.empty())
        return fail("line " + std::to_string(line) + ": the column " +
                    std::string(m_roles.repeated.front().name()) + " is named twice");
    for (std::size_t i = 0; i < m_columns; ++i) {
        const ColumnRole role = m_roles.columns[i].role;
        // Replaced by the result columns, and the agreement, at the end.
        if (role == ColumnRole::Result || (role == ColumnRole::CmmAgree && m_options.compareCmm)) {
            m_dropped[i] = true;
            m_dropsColumns = true;
        }
    }
    std::vector<std::string_view> missing;
    for (const Column column : m_roles.missing())
        missing.push_back(column_name(column));
    if (!missing.empty())
        return fail(
            "line " + std::to_string(line) + ": " +
            missing_columns_text(missing, names, m_delimiter, m_options.delimiter.has_value()));
    if (m_options.compareCmm && m_roles.cmmPosition < 0 && m_roles.cmmStatus < 0)
        return fail("line " + std::to_string(line) + ": the header has no " +
                    std::string(CmmPositionColumn) + " or " + std::string(CmmStatusColumn) +
                    " column to compare with");

    append_rule_statement(out, outputOptions());
    bool first = true;
    for (std::size_t i = 0; i < m_columns; ++i) {
        if (m_dropped[i])
            continue;
        if (!first)
            out.push_back(m_delimiter);
        append_field(out, names[i], m_delimiter);
        first = false;
    }
    append_result_names(out, fitting(), m_options.compareCmm, m_delimiter);
    out.push_back('\n');
    return true;
}

Stored Run::store(Piece &piece, std::string_view text) const
{
    const std::size_t begin = piece.strings.size();
    piece.strings.append(text);
    return {begin, piece.strings.size()};
}

std::string_view Run::field(const CsvRecord &record, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < record.fields.size()
               ? record.fields[static_cast<std::size_t>(index)]
               : std::string_view();
}

// The results of a row after its prefix, with the cmm_agree cell when the run compares (a CMM
// value that is no number says so in the message); whether the row agrees with the CMM.
bool Run::writeRow(std::string &out, const RowResult &row, const FittedRow *fitted,
                   std::string_view cmmPosition, std::string_view cmmStatus, Verdict final) const
{
    if (!m_options.compareCmm) {
        writeResults(out, row, fitted);
        return true;
    }
    const CmmAgreement agreement = compare_with_cmm(cmmPosition, cmmStatus, row, final);
    writeResults(out, row, fitted, cmm_value_problem(agreement, cmmPosition));
    out.push_back(m_delimiter);
    out.append(cmm_agreement_text(agreement));
    return agreement.agrees();
}

void Run::writePrefix(std::string &out, const CsvRecord &record) const
{
    // A line without quotes holds no field that needs them: it goes out as it came.
    if (!record.raw.empty() && record.fields.size() == m_columns && !m_dropsColumns) {
        out.append(record.raw);
        return;
    }
    const std::span<const std::string_view> fields = record.fields;
    bool first = true;
    for (std::size_t i = 0; i < m_columns; ++i) {
        if (m_dropped[i])
            continue;
        if (!first)
            out.push_back(m_delimiter);
        if (i < fields.size())
            append_field(out, fields[i], m_delimiter);
        first = false;
    }
}

void Run::writeNumber(std::string &out, double value, int decimals) const
{
    append_number(out, value, decimals, outputFormat());
}

void Run::writeResults(std::string &out, const RowResult &row, const FittedRow *fitted,
                       std::string_view note) const
{
    append_results(out, row, fitted, note, outputFormat());
}

// A record's row: its cells and its evaluation, an error when its file says so. commas: where to
// count the rows in error only because of decimal commas (the first reading).
RowResult Run::evaluate(const CsvRecord &record, RowCells &cells, Piece *commas) const
{
    cells = rule_cells(m_roles, record.fields);
    RowResult row = evaluate_row(cells, m_rowOptions);
    // A row in error that reads with decimal commas: the file wants --decimal-comma.
    if (commas != nullptr && row.error() && !m_rowOptions.decimalComma) {
        RowOptions comma = m_rowOptions;
        comma.decimalComma = true;
        if (!evaluate_row(cells, comma).error()) {
            if (commas->commaRows++ == 0)
                commas->firstCommaLine = record.line;
        }
    }
    apply_reader_error(row, reader_error_cell(m_roles, record.fields));
    return row;
}

bool Run::handle(const CsvRecord &record, Piece &piece) const
{
    if (record.fields.size() > m_columns) {
        piece.failed = true;
        piece.error = "line " + std::to_string(record.line) + ": " +
                      std::to_string(record.fields.size()) + " fields, but the header has " +
                      std::to_string(m_columns);
        return false;
    }
    RowCells cells;
    RowResult row = evaluate(record, cells, &piece);
    ++piece.rows;
    const std::string_view id = cells[Column::Id];
    const std::string_view serial = field(record, m_roles.serial);
    if (fitting()) {
        FitRow kept;
        kept.key = store(piece, cells[Column::Pattern]);
        kept.serial = store(piece, serial);
        kept.id = store(piece, id);
        kept.result = std::move(row);
        piece.fitRows.push_back(std::move(kept));
        return !m_stop;
    }
    writePrefix(piece.out, record);
    const bool agrees = writeRow(piece.out, row, nullptr, field(record, m_roles.cmmPosition),
                                 field(record, m_roles.cmmStatus), row.verdict);
    piece.out.push_back('\n');
    piece.allPass = piece.allPass && passes(row.verdict) && agrees;
    if (keepsRows()) {
        SummaryRow &kept = piece.summaryRows.emplace_back();
        kept.verdict = row.verdict;
        kept.used = row.used;
        kept.key = store(piece, cells[Column::Pattern]);
        kept.serial = store(piece, serial);
        kept.id = store(piece, id);
        kept.defaultId = capability::key_text(id).empty();
        kept.datum = row.is_datum();
        if (m_options.capability && is_characteristic(row))
            kept.sample = m_sheet.capability_sample(row, m_sheet.finish(row, {}));
    }
    return !m_stop;
}

// With a fit, the record at index in a piece read again: gathered for its part's fit, or
// finished with that fit and written.
bool Run::reread(const CsvRecord &record, std::size_t index, Piece &piece) const
{
    const std::size_t pattern = piece.patterns[index];
    RowCells cells;
    if (piece.reading == Reading::Gather) {
        if (m_stream->gathers(piece.pass, pattern))
            piece.gathered.emplace_back(index, evaluate(record, cells, nullptr));
        return true;
    }
    const RowResult row = evaluate(record, cells, nullptr);
    const RowOutcome &outcome =
        piece.written.emplace_back(m_sheet.finish(row, m_stream->fit(pattern)));
    writePrefix(piece.out, record);
    const bool agrees =
        writeRow(piece.out, row, &outcome.fitted, field(record, m_roles.cmmPosition),
                 field(record, m_roles.cmmStatus), outcome.final);
    piece.out.push_back('\n');
    piece.allPass = piece.allPass && passes(outcome.final) && agrees;
    if (m_options.capability && is_characteristic(row)) {
        WrittenSample &sample = piece.samples.emplace_back();
        sample.row = index;
        sample.sample = m_sheet.capability_sample(row, outcome);
        sample.key = store(piece, cells[Column::Pattern]);
        sample.serial = store(piece, field(record, m_roles.serial));
        sample.id = store(piece, cells[Column::Id]);
    }
    return true;
}

void Run::process(Piece &piece) const
{
    if (m_stop)
        return;
    // Each row comes out a little longer than it went in, with its results.
    const bool writes = piece.reading == Reading::Write || (!fitting() && !piece.failed);
    if (writes)
        piece.out.reserve(piece.data.size() * 2 + 256);
    CsvRecords records(m_delimiter, m_options.quickLines);
    std::size_t index = 0;
    const CsvRecords::Handler handler = [&](const CsvRecord &record) {
        if (piece.reading == Reading::First)
            return handle(record, piece);
        return reread(record, index++, piece);
    };
    if (!records.parse(piece.data, piece.firstLine, piece.last, handler) && !piece.failed &&
        !m_stop) {
        piece.failed = true;
        piece.error = "line " + std::to_string(records.errorLine()) + ": " + records.errorText();
    }
    // With a fit the first reading's bytes are put aside, to be read again.
    if (piece.reading != Reading::First || !fitting())
        std::string().swap(piece.data);
}

// A finished piece without a fit: its rows go out, its verdicts into the summary.
bool Run::collect(Piece &piece)
{
    if (!write(piece.out))
        return false;
    m_allPass = m_allPass && piece.allPass;
    std::string scratch;
    for (std::size_t i = 0; i < piece.summaryRows.size(); ++i) {
        const SummaryRow &row = piece.summaryRows[i];
        const std::string_view key = text(piece, row.key), serial = text(piece, row.serial);
        const std::uint64_t number = static_cast<std::uint64_t>(m_rowsDone) + i + 1;
        const std::string_view id = row_id(text(piece, row.id), std::int64_t(number), scratch);
        const std::size_t part = m_sheet.pattern_of(key, serial);
        if (m_options.summary)
            spillRow(part, row.defaultId ? number | SpilledNumber : m_ids.find_or_add(id), row);
        if (m_options.capability && !row.datum)
            m_samples.add(part, key, serial, id, row.sample);
    }
    m_rowsDone += piece.rows;
    if (piece.failed)
        return fail(piece.error);
    return true;
}

// With a fit, a piece as first read: its rows' patterns, their rows before the fit (the summary's
// counts) and, for the fit, the rows themselves; then the piece goes to the temporary file.
bool Run::collectFirst(Piece &piece)
{
    if (piece.failed)
        return fail(piece.error);
    const std::int64_t firstRow = m_rowsDone;
    piece.patterns.reserve(piece.fitRows.size());
    std::string scratch;
    for (FitRow &row : piece.fitRows) {
        const std::string_view id = row_id(text(piece, row.id), m_rowsDone + 1, scratch);
        const std::size_t pattern =
            m_sheet.pattern_of(text(piece, row.key), text(piece, row.serial));
        m_sheet.add_row(pattern, row.result, id);
        ++m_rowsDone;
        m_stream->add(pattern, std::move(row.result), m_rowsDone);
        piece.patterns.push_back(static_cast<std::uint32_t>(pattern));
    }
    if (!m_input)
        m_input = std::make_unique<TemporaryFile>();
    const SpilledPiece header{piece.data.size(), piece.firstLine, firstRow, piece.patterns.size(),
                              piece.last};
    m_input->append(&header, sizeof header);
    m_input->append(piece.data);
    m_input->append(piece.patterns.data(), piece.patterns.size() * sizeof(std::uint32_t));
    return true;
}

void Run::collectGathered(Piece &piece)
{
    for (auto &[index, row] : piece.gathered)
        m_stream->gather(piece.patterns[index], std::move(row),
                         piece.firstRow + static_cast<std::int64_t>(index) + 1);
}

// With a fit, a piece's finished rows: out they go, into the summary and the capability.
bool Run::collectWritten(Piece &piece)
{
    if (!write(piece.out))
        return false;
    m_allPass = m_allPass && piece.allPass;
    std::string scratch;
    for (std::size_t r = 0; r < piece.written.size(); ++r)
        m_sheet.add_finished(piece.patterns[r], piece.written[r]);
    for (const WrittenSample &sample : piece.samples)
        m_samples.add(piece.patterns[sample.row], text(piece, sample.key),
                      text(piece, sample.serial),
                      row_id(text(piece, sample.id),
                             piece.firstRow + static_cast<std::int64_t>(sample.row) + 1, scratch),
                      sample.sample);
    return true;
}

// With a fit, the input read again from the temporary file, a piece at a time, the pieces
// worked on by the executor and collected in order.
bool Run::readAgain(Reading reading, std::size_t pass)
{
    // One piece a thread and one more: the parts' fits and summaries are all in memory now.
    const std::size_t mostInFlight = static_cast<std::size_t>(m_pool.jobs()) + 1;
    PiecesInFlight inFlight;
    bool ok = true;
    const auto finishOldest = [&] {
        auto [piece, done] = std::move(inFlight.front());
        inFlight.pop_front();
        done.get();
        if (!ok)
            return;
        if (reading == Reading::Gather)
            collectGathered(*piece);
        else
            ok = collectWritten(*piece);
    };
    for (std::uint64_t at = 0; ok && at < m_input->size();) {
        SpilledPiece header;
        m_input->read(at, &header, sizeof header);
        at += sizeof header;
        auto piece = std::make_unique<Piece>();
        piece->reading = reading;
        piece->pass = pass;
        piece->firstLine = static_cast<long>(header.firstLine);
        piece->firstRow = header.firstRow;
        piece->last = header.last != 0;
        piece->data.resize(header.bytes);
        m_input->read(at, piece->data.data(), piece->data.size());
        at += header.bytes;
        piece->patterns.resize(header.rows);
        m_input->read(at, piece->patterns.data(), header.rows * sizeof(std::uint32_t));
        at += header.rows * sizeof(std::uint32_t);
        Piece *work = piece.get();
        inFlight.emplace_back(std::move(piece), m_pool.submit([this, work] { process(*work); }));
        while (inFlight.size() > mostInFlight)
            finishOldest();
    }
    while (!inFlight.empty())
        finishOldest();
    return ok;
}

void Run::spillRow(std::size_t part, std::uint64_t id, const SummaryRow &row)
{
    if (!m_spill) {
        m_spill.reset(std::tmpfile());
        if (!m_spill)
            throw std::system_error(errno, std::generic_category(), "a temporary file");
    }
    const SpilledRow spilled{
        part, id, row.used ? *row.used : std::numeric_limits<double>::quiet_NaN(),
        static_cast<std::uint64_t>(row.verdict) | (row.datum ? SpilledDatum : 0)};
    if (std::fwrite(&spilled, sizeof spilled, 1, m_spill.get()) != 1)
        throw std::system_error(errno, std::generic_category(), "a temporary file");
}

std::string Run::summaryHeader() const
{
    std::string out;
    for (std::size_t i = 0; i < SummaryHeader.size(); ++i) {
        if (i > 0)
            out.push_back(m_delimiter);
        out.append(SummaryHeader[i]);
        if (i == 0 && m_roles.serial >= 0) {
            out.push_back(m_delimiter);
            out.append(SerialColumnName);
        }
    }
    // The datum rows' columns when the input has a datum column, the undecided rows' under the
    // guarded rule.
    if (m_roles.of(Column::Datum) >= 0) {
        out.push_back(m_delimiter);
        out.append("datums");
        out.push_back(m_delimiter);
        out.append("mobility_used");
    }
    if (m_rowOptions.rule == DecisionRule::Guarded) {
        out.push_back(m_delimiter);
        out.append("undecided");
    }
    out.push_back('\n');
    return out;
}

void Run::appendSummaryLine(std::string &out, const PatternSummary &s) const
{
    const bool hasDatums = m_roles.of(Column::Datum) >= 0;
    const bool guarded = m_rowOptions.rule == DecisionRule::Guarded;
    append_field(out, s.pattern, m_delimiter);
    if (m_roles.serial >= 0) {
        out.push_back(m_delimiter);
        append_field(out, s.serial, m_delimiter);
    }
    for (std::int64_t count : {s.features, s.pass, s.fail, s.size, s.error}) {
        out.push_back(m_delimiter);
        out.append(std::to_string(count));
    }
    out.push_back(m_delimiter);
    append_field(out, s.worstId, m_delimiter);
    if (s.worstUsed)
        writeNumber(out, *s.worstUsed, 1);
    else
        out.push_back(m_delimiter);
    out.push_back(m_delimiter);
    out.append(verdict_text(s.verdict));
    if (s.fitted) {
        writeNumber(out, s.fitX, m_options.decimals);
        writeNumber(out, s.fitY, m_options.decimals);
        writeNumber(out, s.fitRotation, m_options.decimals);
        if (s.fitWorstUsed)
            writeNumber(out, *s.fitWorstUsed, 1);
        else
            out.push_back(m_delimiter);
        out.push_back(m_delimiter);
        out.append(verdict_text(s.fitVerdict));
    } else {
        out.append(5, m_delimiter);
    }
    if (hasDatums) {
        out.push_back(m_delimiter);
        out.append(std::to_string(s.datums));
        if (s.mobilityUsed)
            writeNumber(out, *s.mobilityUsed, 1);
        else
            out.push_back(m_delimiter);
    }
    if (guarded) {
        out.push_back(m_delimiter);
        out.append(std::to_string(s.fitted ? s.fitUndecided : s.undecided));
    }
    out.push_back('\n');
}

// The summary, handed to sink a piece at a time. With a fit the patterns' summaries are in
// memory; without one they are folded from the temporary file, as many parts at a time as a
// few MB hold (at least a 32nd of them, so that the file is read at most 32 times).
bool Run::writeSummary(const std::function<bool(std::string_view)> &sink)
{
    std::string out = summaryHeader();
    const auto flush = [&](std::size_t above) {
        if (out.size() <= above)
            return true;
        const bool written = sink(out);
        out.clear();
        return written;
    };
    if (fitting()) {
        for (const PatternSummary &s : m_sheet.summaries()) {
            appendSummaryLine(out, s);
            if (!flush(1 << 20))
                return false;
        }
        return flush(0);
    }
    const std::size_t parts = m_sheet.pattern_count();
    const std::size_t block = std::max<std::size_t>(1 << 15, (parts + 31) / 32);
    std::vector<SpilledRow> rows(4096);
    std::string number;
    for (std::size_t first = 0; first < parts; first += block) {
        const std::size_t last = std::min(parts, first + block);
        std::vector<PatternSummary> summaries(last - first);
        if (std::fflush(m_spill.get()) != 0 || std::fseek(m_spill.get(), 0, SEEK_SET) != 0)
            throw std::system_error(errno, std::generic_category(), "a temporary file");
        for (;;) {
            const std::size_t got =
                std::fread(rows.data(), sizeof(SpilledRow), rows.size(), m_spill.get());
            for (std::size_t r = 0; r < got; ++r) {
                const SpilledRow &row = rows[r];
                if (row.part < first || row.part >= last)
                    continue;
                std::string_view id;
                if (row.id & SpilledNumber) {
                    number = std::to_string(row.id & ~SpilledNumber);
                    id = number;
                } else {
                    id = m_ids.text(row.id);
                }
                summaries[row.part - first].add(
                    static_cast<Verdict>(row.flags & 0xff),
                    std::isnan(row.used) ? std::nullopt : std::optional<double>(row.used), id,
                    (row.flags & SpilledDatum) != 0);
            }
            if (got < rows.size())
                break;
        }
        if (std::ferror(m_spill.get()))
            throw std::system_error(EIO, std::generic_category(), "a temporary file");
        for (std::size_t p = first; p < last; ++p) {
            PatternSummary &s = summaries[p - first];
            s.pattern.assign(m_sheet.pattern_key(p));
            s.serial.assign(m_sheet.serial_key(p));
            appendSummaryLine(out, s);
            if (!flush(1 << 20))
                return false;
        }
    }
    return flush(0);
}

void Run::writeIndex(std::string &out,
                     const std::optional<capability::CapabilityIndex> &index) const
{
    if (!index) {
        out.push_back(m_delimiter);
    } else if (const char *beyond = capability::beyond_text(*index)) {
        out.push_back(m_delimiter);
        out.append(beyond);
    } else {
        writeNumber(out, index->value, 2);
    }
}

std::string Run::capabilityText() const
{
    std::string out;
    for (std::size_t i = 0; i < CapabilityHeader.size(); ++i) {
        if (i > 0)
            out.push_back(m_delimiter);
        out.append(CapabilityHeader[i]);
    }
    out.push_back('\n');
    const int decimals = m_options.decimals;
    for (const auto &characteristic : m_samples.set().characteristics()) {
        const capability::CapabilityResult r = characteristic.samples.result();
        append_field(out, characteristic.pattern, m_delimiter);
        out.push_back(m_delimiter);
        append_field(out, characteristic.id, m_delimiter);
        for (std::int64_t count : {r.n, r.out}) {
            out.push_back(m_delimiter);
            out.append(std::to_string(count));
        }
        for (const std::optional<double> &value :
             {r.mean_dx, r.mean_dy, r.sd_dx, r.sd_dy, r.corr, r.mean_position, r.max_position}) {
            if (value)
                writeNumber(out, *value, decimals);
            else
                out.push_back(m_delimiter);
        }
        if (r.ppm)
            writeNumber(out, *r.ppm, 1);
        else
            out.push_back(m_delimiter);
        writeIndex(out, r.ppk);
        writeIndex(out, r.pp);
        out.push_back(m_delimiter);
        append_field(out, r.message(), m_delimiter);
        writeIndex(out, r.ppk_lower);
        out.push_back(m_delimiter);
        out.append(capability::verdict_text(
            capability::capability_verdict(r, m_options.capabilityTarget)));
        out.push_back(m_delimiter);
        out.append(capability::model_text(capability::model_verdict(r)));
        out.push_back('\n');
    }
    return out;
}

BatchOutcome Run::execute()
{
    if (!preamble())
        return m_outcome;

    const std::size_t block = std::max<std::size_t>(m_options.blockSize, 1);
    const std::size_t mostInFlight = 2 * static_cast<std::size_t>(m_pool.jobs()) + 1;
    RecordBoundaries boundaries;
    PiecesInFlight inFlight;
    bool ok = true;
    std::string tooLongRecord; // the rows before it still go out

    const auto finishOldest = [&] {
        auto [piece, done] = std::move(inFlight.front());
        inFlight.pop_front();
        done.get();
        if (!ok)
            return;
        if (piece->commaRows > 0 && m_commaRows == 0)
            m_firstCommaLine = piece->firstCommaLine;
        m_commaRows += piece->commaRows;
        if (fitting()) {
            ok = collectFirst(*piece);
        } else {
            ok = collect(*piece);
        }
        if (!ok)
            m_stop = true;
    };

    while (ok) {
        while (!m_eof && m_pending.size() < block)
            if (!readMore())
                break;
        if (m_outcome.status == CannotProcess)
            break; // a read error: what was read before it still goes out below
        const std::size_t boundary = boundaries.scan(m_pending);
        auto piece = std::make_unique<Piece>();
        if (m_eof) {
            piece->data = std::move(m_pending);
            m_pending.clear();
            piece->last = true;
        } else if (boundary == 0) {
            // One record longer than a block; endless input without a line end stops here.
            if (m_pending.size() > m_options.maxRecord) {
                tooLongRecord = tooLong(m_nextLine, "a record");
                break;
            }
            if (!readMore())
                break;
            continue;
        } else {
            piece->data.assign(m_pending, 0, boundary);
            m_pending.erase(0, boundary);
            boundaries.consumed(boundary);
        }
        piece->firstLine = m_nextLine;
        m_nextLine += static_cast<long>(std::count(piece->data.begin(), piece->data.end(), '\n'));
        const bool last = piece->last;
        Piece *work = piece.get();
        inFlight.emplace_back(std::move(piece), m_pool.submit([this, work] { process(*work); }));
        while (!inFlight.empty() && (inFlight.size() > mostInFlight || last))
            finishOldest();
        if (last)
            break;
    }
    const bool readFailed = m_outcome.status == CannotProcess;
    while (!inFlight.empty())
        finishOldest();
    if (!tooLongRecord.empty())
        ok = fail(std::move(tooLongRecord));
    if (!ok || readFailed)
        return m_outcome;
    if (fitting()) {
        // Every part fitted, then the rows written in input order.
        m_stream->input_ended();
        for (std::size_t pass = 0; pass < m_stream->gather_passes(); ++pass) {
            if (!readAgain(Reading::Gather, pass))
                return m_outcome;
            m_stream->pass_ended();
        }
        if (!readAgain(Reading::Write, 0))
            return m_outcome;
    }

    m_outcome.status = m_allPass ? AllPassed : NotAllPassed;
    m_outcome.delimiter = m_delimiter;
    if (m_commaRows > 0)
        m_outcome.advice =
            std::to_string(m_commaRows) + (m_commaRows == 1 ? " row is" : " rows are") +
            " in error only because a number has a decimal comma (the first on line " +
            std::to_string(m_firstCommaLine) + "): try --decimal-comma" +
            (m_delimiter == ';' ? " --delimiter ';'" : "") +
            ", which reads and writes numbers with a decimal comma";
    if (m_options.summary) {
        if (m_options.summaryInFile) {
            // Into a temporary file without a name, which the caller copies where it belongs.
            std::shared_ptr<std::FILE> file(std::tmpfile(), [](std::FILE *f) {
                if (f)
                    std::fclose(f);
            });
            const auto put = [&](std::string_view data) {
                return std::fwrite(data.data(), 1, data.size(), file.get()) == data.size();
            };
            if (!file || !writeSummary(put) || std::fflush(file.get()) != 0 ||
                std::fseek(file.get(), 0, SEEK_SET) != 0) {
                fail(std::string("cannot write the summary into a temporary file: ") +
                     std::strerror(errno));
                return m_outcome;
            }
            m_outcome.summaryFile = std::move(file);
        } else {
            writeSummary([&](std::string_view data) {
                m_outcome.summary.append(data);
                return true;
            });
        }
    }
    if (m_options.capability)
        m_outcome.capability = capabilityText();
    return m_outcome;
}

} // namespace

BatchOutcome run_table(const BatchOptions &options, const BatchStreams &streams, Executor &executor)
{
    try {
        Run run(options, streams, executor);
        return run.execute();
    } catch (const std::bad_alloc &) {
        BatchOutcome outcome;
        outcome.status = CannotProcess;
        outcome.error = "out of memory";
        return outcome;
    } catch (const std::system_error &error) {
        // A temporary file: the summary's, or the input kept for the fit.
        BatchOutcome outcome;
        outcome.status = CannotProcess;
        outcome.error = std::string("cannot write ") + error.what();
        return outcome;
    } catch (const std::length_error &error) { // beyond 4 billion keys
        BatchOutcome outcome;
        outcome.status = CannotProcess;
        outcome.error = error.what();
        return outcome;
    }
}

} // namespace holvane::table
