// SPDX-License-Identifier: MIT
#include "table/TableRun.h"

#include "pattern/Columns.h"
#include "pattern/DecisionRule.h"
#include "pattern/PatternFit.h"
#include "pattern/Row.h"
#include "pattern/SheetEvaluation.h"
#include "pattern/Summary.h"
#include "table/CsvReader.h"
#include "table/CsvText.h"
#include "table/SheetCommand.h"
#include "text/FixedFormat.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace holvane::table {

using namespace holvane::pattern;

namespace {

// Offsets of a text kept in a piece's string store.
struct Stored
{
    std::size_t begin = 0, end = 0;
};

// What a row without a fit leaves for the summary.
struct SummaryRow
{
    Verdict verdict = Verdict::Pass;
    std::optional<double> used;
    Stored key, id;
    bool defaultId = false; // no id: the row's number stands for it
    bool datum = false;     // a datum row
};

// A row kept until the fit: its evaluation and its copied cells, already written out.
struct FitRow
{
    RowResult result;
    Stored prefix, key, id;
    bool defaultId = false;
    std::size_t pattern = 0; // filled in when the input has ended
};

// A piece of the input that starts at a record boundary, and what became of it.
struct Piece
{
    std::string data;
    long firstLine = 1;
    bool last = false;

    std::string out;     // finished rows (no fit) or the rows' copied cells (fit)
    std::string strings; // pattern keys and ids
    std::vector<SummaryRow> summaryRows;
    std::vector<FitRow> fitRows;
    std::int64_t rows = 0;
    bool allPass = true;
    bool failed = false;
    std::string error;
};

class Run
{
public:
    Run(const BatchOptions &options, const BatchStreams &streams, Executor &executor)
        : m_options(options)
        , m_streams(streams)
        , m_pool(executor)
        , m_sheet(options.fit, options.maxShift)
    {
        m_rowOptions.decimalComma = options.decimalComma;
        m_rowOptions.rule = options.decisionRule.value_or(DecisionRule::Simple);
        m_rowOptions.uncertainty = options.uncertainty.value_or(0);
    }

    BatchOutcome execute();

private:
    bool fitting() const { return m_options.fit != FitMode::None; }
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
    void writePrefix(std::string &out, const CsvRecord &record) const;
    void writeResults(std::string &out, const RowResult &row, const FittedRow *fitted) const;
    void writeNumber(std::string &out, double value, int decimals) const;
    Stored store(Piece &piece, std::string_view text) const;

    bool collect(Piece &piece);
    bool finishFit(std::vector<std::unique_ptr<Piece>> &pieces);
    std::string summaryText() const;

    const BatchOptions &m_options;
    const BatchStreams &m_streams;
    Executor &m_pool;
    RowOptions m_rowOptions;

    // The header.
    char m_delimiter = ',';
    std::size_t m_columns = 0;
    std::vector<bool> m_dropped; // input columns named as a result column
    bool m_dropsColumns = false;
    std::array<int, ColumnCount> m_index{}; // the input column of each of ours, or -1

    std::string m_pending; // read, not yet handed on; starts at a record boundary
    bool m_eof = false;
    long m_nextLine = 1;

    std::int64_t m_rowsDone = 0;
    bool m_allPass = true;
    SheetEvaluation m_sheet; // the patterns, their fits and summaries
    std::atomic<bool> m_stop{false};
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
    while (m_pending.size() < ByteOrderMark.size() && !m_eof)
        if (!readMore())
            return false;
    std::size_t pos = std::string_view(m_pending).starts_with(ByteOrderMark) ? 3 : 0;
    long line = 1;
    std::string head;
    for (;;) {
        LineEnd lineEnd;
        for (std::size_t from = pos;;) {
            if (const auto found = find_line_end(m_pending, from, m_eof)) {
                lineEnd = *found;
                break;
            }
            // What was searched needs no second look, but for carriage returns at its end.
            for (from = m_pending.size(); from > pos && m_pending[from - 1] == '\r';)
                --from;
            if (m_pending.size() - pos > m_options.maxRecord)
                return fail(tooLong(line, "a line"));
            if (!readMore())
                return false;
        }
        const std::size_t end = lineEnd.end, next = lineEnd.next;
        const std::string_view text(m_pending.data() + pos, end - pos);
        if (text.empty() && !lineEnd.found())
            return fail("no header line");
        if (!text.empty() && text.front() != '#')
            break;
        if (!text.empty()) {
            head.append(text);
            head.push_back('\n');
        }
        pos = next;
        ++line;
    }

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
    m_index.fill(-1);
    for (std::size_t i = 0; i < m_columns; ++i) {
        if (const auto column = column_from_header(names[i])) {
            int &index = m_index[static_cast<std::size_t>(*column)];
            if (index >= 0)
                return fail("line " + std::to_string(line) + ": the column " +
                            std::string(column_name(*column)) + " is named twice");
            index = static_cast<int>(i);
        } else if (result_column_from_header(names[i])) {
            m_dropped[i] = true; // replaced by the result column at the end
            m_dropsColumns = true;
        }
    }
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        const auto column = static_cast<Column>(c);
        if (column_required(column) && m_index[c] < 0)
            return fail("line " + std::to_string(line) + ": the header has no " +
                        std::string(column_name(column)) + " column");
    }

    if (m_options.decisionRule || m_options.uncertainty)
        out += "# " + decision_rule_statement(m_rowOptions.rule, m_options.uncertainty) + "\n";
    bool first = true;
    for (std::size_t i = 0; i < m_columns; ++i) {
        if (m_dropped[i])
            continue;
        if (!first)
            out.push_back(m_delimiter);
        append_field(out, names[i], m_delimiter);
        first = false;
    }
    const std::size_t results = fitting() ? ResultColumnCount : PlainResultColumnCount;
    for (std::size_t r = 0; r < results; ++r) {
        out.push_back(m_delimiter);
        out.append(result_column_name(static_cast<ResultColumn>(r)));
    }
    out.push_back('\n');
    return true;
}

Stored Run::store(Piece &piece, std::string_view text) const
{
    const std::size_t begin = piece.strings.size();
    piece.strings.append(text);
    return {begin, piece.strings.size()};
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
    out.push_back(m_delimiter);
    const std::size_t start = out.size();
    append_fixed(out, value, decimals, m_options.decimalComma);
    // With the decimal comma and the comma as delimiter a number needs its quotes.
    if (m_options.decimalComma && m_delimiter == ',' && out.find(',', start) != std::string::npos) {
        out.insert(start, 1, '"');
        out.push_back('"');
    }
}

void Run::writeResults(std::string &out, const RowResult &row, const FittedRow *fitted) const
{
    const int decimals = m_options.decimals;
    if (row.error()) {
        out.append(5, m_delimiter); // dx, dy, position, bonus, allowed
        out.push_back(m_delimiter); // used
    } else {
        writeNumber(out, row.dx, decimals);
        writeNumber(out, row.dy, decimals);
        writeNumber(out, row.position, decimals);
        if (row.is_datum())
            out.push_back(m_delimiter); // a datum row has no bonus
        else
            writeNumber(out, row.bonus, decimals);
        writeNumber(out, row.allowed, decimals);
        if (row.used)
            writeNumber(out, *row.used, 1);
        else
            out.push_back(m_delimiter);
    }
    out.push_back(m_delimiter);
    out.append(verdict_text(row.verdict));
    out.push_back(m_delimiter);
    // After a fit the fit's message, but a datum row's own (why it fails) when the fit has none.
    const bool ownMessage =
        row.error() || fitted == nullptr || (row.is_datum() && fitted->message.empty());
    append_field(out, ownMessage ? std::string_view(row.message) : fitted->message, m_delimiter);
    if (fitted == nullptr)
        return;
    if (!fitted->valid) {
        out.append(5, m_delimiter);
    } else {
        writeNumber(out, fitted->dx, decimals);
        writeNumber(out, fitted->dy, decimals);
        writeNumber(out, fitted->position, decimals);
        writeNumber(out, fitted->allowed, decimals);
        if (fitted->used)
            writeNumber(out, *fitted->used, 1);
        else
            out.push_back(m_delimiter);
    }
    out.push_back(m_delimiter);
    out.append(verdict_text(fitted->verdict));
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
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        const int index = m_index[c];
        if (index >= 0 && static_cast<std::size_t>(index) < record.fields.size())
            cells.text[c] = record.fields[static_cast<std::size_t>(index)];
    }
    RowResult row = evaluate_row(cells, m_rowOptions);
    ++piece.rows;
    const std::string_view id = cells[Column::Id];
    if (fitting()) {
        FitRow kept;
        kept.prefix.begin = piece.out.size();
        writePrefix(piece.out, record);
        kept.prefix.end = piece.out.size();
        kept.key = store(piece, cells[Column::Pattern]);
        kept.id = store(piece, id);
        kept.defaultId = id.empty();
        kept.result = std::move(row);
        piece.fitRows.push_back(std::move(kept));
        return !m_stop;
    }
    writePrefix(piece.out, record);
    writeResults(piece.out, row, nullptr);
    piece.out.push_back('\n');
    piece.allPass = piece.allPass && passes(row.verdict);
    if (m_options.summary)
        piece.summaryRows.push_back({row.verdict, row.used, store(piece, cells[Column::Pattern]),
                                     store(piece, id), id.empty(), row.is_datum()});
    return !m_stop;
}

void Run::process(Piece &piece) const
{
    if (m_stop)
        return;
    // Each row comes out a little longer than it went in, with its results.
    piece.out.reserve(piece.data.size() * 2 + 256);
    CsvRecords records(m_delimiter, m_options.quickLines);
    const CsvRecords::Handler handler = [&](const CsvRecord &record) {
        return handle(record, piece);
    };
    if (!records.parse(piece.data, piece.firstLine, piece.last, handler) && !piece.failed &&
        !m_stop) {
        piece.failed = true;
        piece.error = "line " + std::to_string(records.errorLine()) + ": " + records.errorText();
    }
    std::string().swap(piece.data);
}

// A finished piece without a fit: its rows go out, its verdicts into the summary.
bool Run::collect(Piece &piece)
{
    if (!write(piece.out))
        return false;
    m_allPass = m_allPass && piece.allPass;
    for (std::size_t i = 0; i < piece.summaryRows.size(); ++i) {
        const SummaryRow &row = piece.summaryRows[i];
        const std::string_view key(piece.strings.data() + row.key.begin,
                                   row.key.end - row.key.begin);
        const std::string number =
            row.defaultId ? std::to_string(m_rowsDone + static_cast<std::int64_t>(i) + 1) : "";
        const std::string_view id =
            row.defaultId
                ? std::string_view(number)
                : std::string_view(piece.strings.data() + row.id.begin, row.id.end - row.id.begin);
        m_sheet.add_row(m_sheet.pattern_of(key), row.verdict, row.used, id, row.datum);
    }
    m_rowsDone += piece.rows;
    if (piece.failed)
        return fail(piece.error);
    return true;
}

// With a fit: every pattern is fitted once the input has ended, then the rows go out in
// input order.
bool Run::finishFit(std::vector<std::unique_ptr<Piece>> &pieces)
{
    std::vector<std::vector<const RowResult *>> members;
    for (std::unique_ptr<Piece> &piece : pieces) {
        for (FitRow &row : piece->fitRows) {
            const std::string_view key(piece->strings.data() + row.key.begin,
                                       row.key.end - row.key.begin);
            const std::string number = row.defaultId ? std::to_string(m_rowsDone + 1) : "";
            const std::string_view id = row.defaultId
                                            ? std::string_view(number)
                                            : std::string_view(piece->strings.data() + row.id.begin,
                                                               row.id.end - row.id.begin);
            row.pattern = m_sheet.pattern_of(key);
            m_sheet.add_row(row.pattern, row.result, id);
            if (members.size() <= row.pattern)
                members.resize(row.pattern + 1);
            members[row.pattern].push_back(&row.result);
            ++m_rowsDone;
        }
    }

    std::vector<PatternFit> fits(members.size());
    m_pool.parallel_for(fits.size(), [&](std::size_t i) { fits[i] = m_sheet.fit(members[i]); });
    for (std::size_t i = 0; i < fits.size(); ++i)
        m_sheet.set_fit(i, fits[i]);

    std::vector<std::vector<RowOutcome>> fitted(pieces.size());
    std::vector<std::string> outputs(pieces.size());
    m_pool.parallel_for(pieces.size(), [&](std::size_t p) {
        const Piece &piece = *pieces[p];
        std::string &out = outputs[p];
        for (const FitRow &row : piece.fitRows) {
            const RowOutcome outcome = m_sheet.finish(row.result, fits[row.pattern]);
            out.append(piece.out, row.prefix.begin, row.prefix.end - row.prefix.begin);
            writeResults(out, row.result, &outcome.fitted);
            out.push_back('\n');
            fitted[p].push_back(outcome);
        }
    });
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        for (std::size_t r = 0; r < fitted[p].size(); ++r) {
            const RowOutcome &outcome = fitted[p][r];
            m_sheet.add_finished(pieces[p]->fitRows[r].pattern, outcome);
            m_allPass = m_allPass && passes(outcome.final);
        }
        if (!write(outputs[p]))
            return false;
        std::string().swap(outputs[p]);
    }
    return true;
}

std::string Run::summaryText() const
{
    std::string out;
    for (std::size_t i = 0; i < SummaryHeader.size(); ++i) {
        if (i > 0)
            out.push_back(m_delimiter);
        out.append(SummaryHeader[i]);
    }
    // The datum rows' columns when the input has a datum column, the undecided rows' under the
    // guarded rule.
    const bool hasDatums = m_index[static_cast<std::size_t>(Column::Datum)] >= 0;
    const bool guarded = m_rowOptions.rule == DecisionRule::Guarded;
    if (hasDatums) {
        out.push_back(m_delimiter);
        out.append("datums");
        out.push_back(m_delimiter);
        out.append("mobility_used");
    }
    if (guarded) {
        out.push_back(m_delimiter);
        out.append("undecided");
    }
    out.push_back('\n');
    for (const PatternSummary &s : m_sheet.summaries()) {
        append_field(out, s.pattern, m_delimiter);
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
    return out;
}

BatchOutcome Run::execute()
{
    if (!preamble())
        return m_outcome;

    const std::size_t block = std::max<std::size_t>(m_options.blockSize, 1);
    const std::size_t mostInFlight = 2 * static_cast<std::size_t>(m_pool.jobs()) + 1;
    RecordBoundaries boundaries;
    std::deque<std::pair<std::unique_ptr<Piece>, std::future<void>>> inFlight;
    // Should anything throw (memory), no thread may go on working on a piece being freed.
    struct WaitForAll
    {
        decltype(inFlight) &pieces;
        ~WaitForAll()
        {
            for (auto &piece : pieces)
                if (piece.second.valid())
                    piece.second.wait();
        }
    } waitForAll{inFlight};
    std::vector<std::unique_ptr<Piece>> kept; // with a fit, every piece until the end
    bool ok = true;
    std::string tooLongRecord; // the rows before it still go out

    const auto finishOldest = [&] {
        auto [piece, done] = std::move(inFlight.front());
        inFlight.pop_front();
        done.get();
        if (!ok)
            return;
        if (fitting()) {
            if (piece->failed)
                ok = fail(piece->error);
            kept.push_back(std::move(piece));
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
    if (fitting() && !finishFit(kept))
        return m_outcome;

    m_outcome.status = m_allPass ? AllPassed : NotAllPassed;
    m_outcome.delimiter = m_delimiter;
    if (m_options.summary)
        m_outcome.summary = summaryText();
    return m_outcome;
}

} // namespace

std::future<void> InlineExecutor::submit(std::function<void()> task)
{
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    packaged();
    return done;
}

void InlineExecutor::parallel_for(std::size_t count, const std::function<void(std::size_t)> &body)
{
    for (std::size_t i = 0; i < count; ++i)
        body(i);
}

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
    }
}

} // namespace holvane::table
