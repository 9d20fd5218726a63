// SPDX-License-Identifier: MIT
#include "patternwin/model/SheetFile.h"

#include "compute/BoxText.h"
#include "csv/CsvReader.h"
#include "csv/CsvText.h"
#include "datafile/SafeFile.h"
#include "datafile/TextEncoding.h"
#include "pattern/CellNumber.h"
#include "pattern/Columns.h"
#include "pattern/PatternTable.h"
#include "qif/QifReader.h"
#include "table/BatchCommandLine.h"
#include "table/Preamble.h"
#include "table/RowText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace holvane {

using pattern::Column;

namespace {

// The file's text: a byte that is not part of valid UTF-8 is its Latin-1 character.
QString fromUtf8(std::string_view text)
{
    // Most cells are ASCII, which reads the same as Latin-1 without the decoder's set-up.
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    if (std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; }))
        return QString::fromLatin1(bytes);
    return decodeUtf8OrLatin1(QByteArrayView(text.data(), qsizetype(text.size())));
}

// The file's messages, translated in the context "PatternFile".
QString tr(const char *text)
{
    return QCoreApplication::translate("PatternFile", text);
}

QString lineError(long line, const QString &why)
{
    return tr("line %1: %2").arg(line).arg(why);
}

QString fileMessage(const char *what, const QString &path, const QString &reason)
{
    return tr(what).arg(QDir::toNativeSeparators(path), reason);
}

// Reads the options of the command line comment that this window writes; a later one changes
// what it names.
void readCommand(std::string_view line, SheetFileContent &content)
{
    const table::BatchCommand command = table::read_batch_command(line);
    content.fit = command.fit ? command.fit : content.fit.value_or(pattern::FitMode::None);
    if (command.maxShift)
        content.maxShift = command.maxShift;
    if (command.decisionRule)
        content.decisionRule = command.decisionRule;
    if (command.uncertainty)
        content.uncertainty = command.uncertainty;
}

// The hidden columns' comment: the names after the prefix, separated by commas.
QStringList hiddenColumns(std::string_view line)
{
    line.remove_prefix(HiddenColumnsPrefix.size());
    QStringList names;
    for (const QString &name : fromUtf8(line).split(u',')) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            names << trimmed;
    }
    return names;
}

// The target's comment: a Ppk, then ", by lower bound" when the bound is judged. A value that
// is not a number from above 0 to 12 leaves the default.
capability::CapabilityTarget capabilityTarget(std::string_view line)
{
    line.remove_prefix(CapabilityTargetPrefix.size());
    const QStringList parts = fromUtf8(line).split(u',');
    capability::CapabilityTarget target;
    bool ok = false;
    const double ppk = parts.value(0).trimmed().toDouble(&ok);
    if (ok && ppk > 0 && ppk <= 12)
        target.ppk = ppk;
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i].trimmed().compare(QStringLiteral("by lower bound"), Qt::CaseInsensitive) == 0)
            target.byLowerBound = true;
    return target;
}

} // namespace

namespace {

// How much memory a row kept in the sheet takes besides its cells' texts: the row, its cells'
// strings and the model's results for it (measured on the sheet of bench_large_sheet, rounded
// up).
constexpr qint64 RowOverhead = 1200;
constexpr qint64 CellOverhead = 40;

qint64 memoryLimitForTest = -1;

// The memory the rows of a sheet may take: what the system has available (Linux's
// MemAvailable), less a margin for the window; -1 when it cannot be told.
qint64 availableMemory()
{
    if (memoryLimitForTest >= 0)
        return memoryLimitForTest;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (;;) {
        const QByteArray line = meminfo.readLine();
        if (line.isEmpty())
            return -1;
        if (line.startsWith("MemAvailable:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            bool ok = false;
            const qint64 kib = parts.value(1).toLongLong(&ok);
            return ok ? kib * 1024 * 9 / 10 : -1;
        }
    }
}

} // namespace

void set_sheet_memory_limit(qint64 bytes)
{
    memoryLimitForTest = bytes;
}

// The file read as it comes, block by block: the comment lines before the header, then the
// records through the CSV library's reader, each piece ending at a record's end. A QIF file's
// table is read through the same comment, header and record readers, its rows as they are.
class SheetCsvStream
{
public:
    SheetCsvStream()
        : m_limit(availableMemory())
    {}

    // Reads a block of the file; last: the file ends with it. False once the file cannot be
    // read (result().error says why).
    bool feed(std::string_view block, bool last);
    // Reads a QIF file's table whole: its comment lines, its header and its rows, each row's
    // reader's error in the column pattern::ReaderErrorColumn (which a saved sheet writes and reads
    // back). False once a row cannot be kept (result().error says why).
    bool feed(const qif::QifTable &table);
    SheetReadResult &result() { return m_result; }
    // Whether the rows kept would need more memory than there is.
    bool outOfMemory() const { return m_outOfMemory; }
    qint64 memoryNeeded() const { return m_memory; }
    qint64 memoryLimit() const { return m_limit; }

private:
    bool comments(bool last);
    void comment(std::string_view line);
    bool records(bool last);
    bool record(const csv::CsvRecord &record);
    bool header(const csv::CsvRecord &record);

    SheetReadResult m_result;
    std::string m_pending;
    bool m_inComments = true;
    table::PreambleReader m_preamble;
    long m_line = 1;
    long m_headerLine = 1;
    std::unique_ptr<csv::CsvRecords> m_records;
    csv::RecordBoundaries m_boundaries;
    std::vector<int> m_target; // per file column: ours, an extra (-2 - index), or dropped (-1)
    bool m_header = true;
    QString m_failure;
    qint64 m_memory = 0;
    qint64 m_limit = -1;
    bool m_outOfMemory = false;
};

bool SheetCsvStream::feed(std::string_view block, bool last)
{
    m_pending.append(block);
    if (m_inComments && !comments(last))
        return false;
    if (m_inComments)
        return true;
    return records(last);
}

// Comment lines and blank lines before the header.
bool SheetCsvStream::comments(bool last)
{
    for (;;) {
        const table::PreambleReader::Step step = m_preamble.next(m_pending, last);
        if (step == table::PreambleReader::Step::Header)
            break;
        if (step == table::PreambleReader::Step::NoHeader) {
            m_result.error = tr("the file has no header line");
            return false;
        }
        if (step == table::PreambleReader::Step::More) {
            // The line goes on in the next block.
            m_pending.erase(0, m_preamble.position());
            m_preamble.consumed(m_preamble.position());
            return true;
        }
        comment(m_preamble.comment());
    }
    m_pending.erase(0, m_preamble.position());
    m_line = m_preamble.line();
    m_inComments = false;
    m_headerLine = m_line;
    const std::string_view headerLine =
        std::string_view(m_pending).substr(0, m_pending.find_first_of("\r\n"));
    const char delimiter = csv::detect_delimiter(headerLine);
    m_result.content.delimiter = delimiter;
    m_records = std::make_unique<csv::CsvRecords>(delimiter);
    return true;
}

// A comment line (or a blank line) before the header.
void SheetCsvStream::comment(std::string_view line)
{
    if (line.starts_with(table::CommandPrefix))
        readCommand(line, m_result.content);
    else if (line.starts_with(HiddenColumnsPrefix))
        m_result.content.hiddenColumns = hiddenColumns(line);
    else if (line.starts_with(CapabilityTargetPrefix))
        m_result.content.capabilityTarget = capabilityTarget(line);
    else if (line.starts_with(table::DecisionRulePrefix))
        ; // holvane-batch's statement of the rule, written again from the command line
    else if (!line.empty())
        m_result.content.comments.append(fromUtf8(line));
}

bool SheetCsvStream::feed(const qif::QifTable &table)
{
    for (const std::string &line : table.comments) {
        comment(line);
        ++m_line;
    }
    m_inComments = false;
    m_headerLine = m_line;
    m_result.content.delimiter = ',';
    const std::vector<std::string_view> names = qif::written_header(table);
    bool ok = header({names, m_line, {}});
    for (std::size_t row = 0; ok && row < table.rows.size(); ++row) {
        const std::vector<std::string_view> cells = qif::written_row(table, row);
        ok = record({cells, ++m_line, {}});
    }
    if (!ok) {
        if (!m_outOfMemory)
            m_result.error = m_failure;
        m_result.content = {};
    }
    return ok;
}

bool SheetCsvStream::records(bool last)
{
    const csv::CsvRecords::Handler handler = [this](const csv::CsvRecord &r) {
        return m_header ? header(r) : record(r);
    };
    std::string_view piece;
    std::size_t boundary = 0;
    if (last) {
        piece = m_pending;
        boundary = m_pending.size();
    } else {
        boundary = m_boundaries.scan(m_pending);
        if (boundary == 0)
            return true;
        piece = std::string_view(m_pending).substr(0, boundary);
    }
    const long firstLine = m_line;
    m_line += long(std::count(piece.begin(), piece.end(), '\n'));
    const bool ok = m_records->parse(piece, firstLine, last, handler);
    if (!ok) {
        if (!m_outOfMemory)
            m_result.error = m_failure.isEmpty() ? lineError(m_records->errorLine(),
                                                             fromUtf8(m_records->errorText()))
                                                 : m_failure;
        m_result.content = {};
        return false;
    }
    m_pending.erase(0, boundary);
    m_boundaries.consumed(boundary);
    if (last && m_header) {
        m_result.error = tr("the file has no header line");
        return false;
    }
    return true;
}

bool SheetCsvStream::header(const csv::CsvRecord &record)
{
    m_header = false;
    SheetFileContent &content = m_result.content;
    bool any = false;
    const pattern::HeaderRoles roles = pattern::read_header_roles(record.fields);
    // A column of a row's rules named twice is refused; a second serial is kept as it is.
    for (const pattern::RepeatedName &repeated : roles.repeated) {
        if (repeated.column) {
            m_failure = lineError(
                record.line, tr("the column %1 is named twice").arg(fromUtf8(repeated.name())));
            return false;
        }
    }
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const std::string_view name = record.fields[i];
        const pattern::HeaderColumn &role = roles.columns[i];
        if (role.column && int(*role.column) < TPatternModel::FixedInputColumns) {
            m_target.push_back(int(*role.column));
            any = true;
        } else if (role.role == pattern::ColumnRole::Result) {
            m_target.push_back(-1); // recomputed, never read
        } else {
            m_target.push_back(-2 - int(content.extraNames.size()));
            content.extraNames.append(role.column ? fromUtf8(name).trimmed() : fromUtf8(name));
        }
    }
    if (!any) {
        m_failure =
            lineError(record.line, tr("no column of a pattern sheet (such as tolerance, x, y, mx, "
                                      "my); Import reads files whose columns are named otherwise"));
        return false;
    }
    return true;
}

bool SheetCsvStream::record(const csv::CsvRecord &record)
{
    SheetFileContent &content = m_result.content;
    if (record.fields.size() > m_target.size()) {
        m_failure = lineError(
            record.line,
            tr("%1 fields, but the header has %2").arg(record.fields.size()).arg(m_target.size()));
        return false;
    }
    SheetRow row;
    row.cells.resize(TPatternModel::FixedInputColumns + content.extraNames.size());
    qint64 memory = RowOverhead + CellOverhead * row.cells.size();
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const int to = m_target[i];
        if (to == -1)
            continue;
        QString cell = fromUtf8(record.fields[i]);
        if (has_control_character(cell)) {
            cell = clean_box_text(cell);
            ++content.cellsCleaned;
        }
        const int at = to >= 0 ? to : TPatternModel::FixedInputColumns - 2 - to;
        // A text repeated down a column (a tolerance, a limit, the pattern) shares the cell
        // above's string: a large file is kept in far less memory.
        if (!content.rows.isEmpty()) {
            const QString &above = content.rows.constLast().cells.at(at);
            if (above == cell)
                cell = above;
            else
                memory += 2 * cell.size();
        }
        row.cells[at] = std::move(cell);
    }
    m_memory += memory;
    if (m_limit >= 0 && m_memory > m_limit) {
        m_outOfMemory = true;
        return false;
    }
    content.rows.append(std::move(row));
    return true;
}

namespace {

// Reads a device block by block, asking proceed after each whether to go on: a QIF file is
// read through it as a stream, and Cancel stops the reading.
class ProgressDevice : public QIODevice
{
public:
    ProgressDevice(QIODevice &source, qint64 total, const ReadProgress &proceed)
        : m_source(source)
        , m_total(total)
        , m_proceed(proceed)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool cancelled() const { return m_cancelled; }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (m_proceed && !m_proceed(m_done, m_total)) {
            m_cancelled = true;
            setErrorString(holvane::tr("cancelled"));
            return -1;
        }
        const qint64 n = m_source.read(data, size);
        if (n < 0)
            setErrorString(m_source.errorString());
        else
            m_done += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    bool isSequential() const override { return true; }

private:
    QIODevice &m_source;
    qint64 m_total = 0;
    qint64 m_done = 0;
    const ReadProgress &m_proceed;
    bool m_cancelled = false;
};

// Blocks of a sheet file read at a time: large enough that parsing dominates, small enough that
// Cancel answers at once.
constexpr qint64 ReadBlock = 1 << 20;

QString tooLargeForMemory(const QString &path, qint64 needed, qint64 limit)
{
    const QLocale locale;
    return tr("Cannot open file %1:\nits rows need more memory than this computer has free "
              "(%2 read so far, %3 free), so the file is too large for the Pattern window. "
              "holvane-batch reads a file of any size as a stream: holvane-batch %4")
        .arg(QDir::toNativeSeparators(path),
             locale.formattedDataSize(needed, 0, QLocale::DataSizeIecFormat),
             locale.formattedDataSize(limit, 0, QLocale::DataSizeIecFormat),
             QFileInfo(path).fileName());
}

// A QIF file (known by its first bytes) read as the table of its position characteristics:
// streamed through expat from its start, its point clouds passed over, only the rows kept.
// Empty when cancelled (cancelled set) or unreadable (error set).
std::optional<qif::QifTable> readQif(QFile &file, qint64 size, const QString &path,
                                     const ReadProgress &proceed, bool &cancelled, QString &error)
{
    if (!file.seek(0)) {
        error = file.errorString();
        return std::nullopt;
    }
    ProgressDevice device(file, size, proceed);
    qif::QifTable table = qif::read_qif(device, QFileInfo(path).fileName().toStdString());
    if (device.cancelled()) {
        cancelled = true;
        return std::nullopt;
    }
    if (!table.ok()) {
        error = QString::fromStdString(table.error_text());
        return std::nullopt;
    }
    return table;
}

} // namespace

SheetReadResult read_sheet_file(const QString &path, const ReadProgress &proceed)
{
    SheetReadResult result;
    QFile file;
    qint64 size = 0;
    const FileReadResult opened = openRegularFile(path, file, &size);
    switch (opened.status) {
    case FileReadResult::Status::Read:
        break;
    case FileReadResult::Status::Missing:
        result.error = fileMessage("Cannot read file %1:\n%2.", path, tr("there is no such file"));
        return result;
    case FileReadResult::Status::Refused:
    case FileReadResult::Status::Failed:
        result.error = fileMessage("Cannot read file %1:\n%2.", path, opened.error);
        return result;
    }

    QByteArray head = file.read(4096);
    if (qif::looks_like_qif(std::string_view(head.data(), std::size_t(head.size())))) {
        QString error;
        const std::optional<qif::QifTable> table =
            readQif(file, size, path, proceed, result.cancelled, error);
        if (!table) {
            if (!error.isEmpty())
                result.error = fileMessage("Cannot read file %1:\n%2.", path, error);
            return result;
        }
        SheetCsvStream stream;
        stream.feed(*table);
        if (stream.outOfMemory()) {
            result.error = tooLargeForMemory(path, stream.memoryNeeded(), stream.memoryLimit());
            return result;
        }
        result = std::move(stream.result());
        result.content.fromQif = true;
        result.content.qifNote = qif_rows_note(table->rows.size(), table->left_aside_text());
        if (!result.ok())
            result.error = fileMessage("Cannot read file %1:\n%2.", path, result.error);
        return result;
    }

    SheetCsvStream stream;
    qint64 done = head.size();
    bool ok = stream.feed(std::string_view(head.data(), std::size_t(head.size())), false);
    QByteArray block;
    while (ok) {
        if (proceed && !proceed(done, size)) {
            result.cancelled = true;
            return result;
        }
        block = file.read(ReadBlock);
        if (block.isEmpty() && file.error() != QFileDevice::NoError) {
            result.error = fileMessage("Cannot read file %1:\n%2.", path, file.errorString());
            return result;
        }
        done += block.size();
        const bool last = block.isEmpty();
        ok = stream.feed(std::string_view(block.data(), std::size_t(block.size())), last);
        if (last)
            break;
    }
    if (stream.outOfMemory()) {
        result.error = tooLargeForMemory(path, stream.memoryNeeded(), stream.memoryLimit());
        return result;
    }
    result = std::move(stream.result());
    if (!result.ok())
        result.error = fileMessage("Cannot read file %1:\n%2.", path, result.error);
    return result;
}

ImportRead read_import_file(const QString &path, const ReadProgress &proceed)
{
    ImportRead result;
    QFile file;
    qint64 size = 0;
    const FileReadResult opened = openRegularFile(path, file, &size);
    if (opened.status != FileReadResult::Status::Read) {
        result.error = opened.status == FileReadResult::Status::Missing
                           ? tr("there is no such file")
                           : opened.error;
        return result;
    }
    const QByteArray head = file.read(4096);
    if (qif::looks_like_qif(std::string_view(head.data(), std::size_t(head.size())))) {
        const std::optional<qif::QifTable> table =
            readQif(file, size, path, proceed, result.cancelled, result.error);
        if (!table)
            return result;
        result.table = read_import_table(*table);
        result.error = result.table.error;
        return result;
    }
    if (!file.seek(0)) {
        result.error = file.errorString();
        return result;
    }
    // Every record is shown and chosen from, so the file's text is read whole, block by block.
    QByteArray bytes;
    for (;;) {
        if (proceed && !proceed(bytes.size(), size)) {
            result.cancelled = true;
            return result;
        }
        const QByteArray block = file.read(ReadBlock);
        if (block.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                result.error = file.errorString();
                return result;
            }
            break;
        }
        bytes.append(block);
    }
    result.table = read_import_table(bytes);
    result.error = result.table.error;
    return result;
}

QString batch_command(pattern::FitMode fit, std::optional<double> maxShift,
                      std::optional<pattern::DecisionRule> rule, std::optional<double> uncertainty)
{
    return QString::fromStdString(table::batch_command(fit, maxShift, rule, uncertainty));
}

namespace {

// A sheet's file as holvane-batch writes it for the sheet's rows (table/RowText.h), with the
// results the model already holds: its comment lines, header and rows, made a few rows at a time,
// so that a large sheet is never held whole as text.
class SheetWriter
{
public:
    SheetWriter(const TPatternModel &model, const SheetSaveSettings &settings)
        : m_model(model)
        , m_options{settings.fit, settings.maxShift, settings.decisionRule, settings.uncertainty}
        , m_format{settings.delimiter, 4, false}
    {
        long line = 1;
        const auto comment = [&](const std::string &text) {
            table::append_comment(m_text, text, m_options);
            ++line;
        };
        for (const QString &text : settings.comments)
            comment(text.toStdString());
        if (!settings.hiddenColumns.isEmpty())
            comment(std::string(HiddenColumnsPrefix) + ' ' +
                    settings.hiddenColumns.join(QStringLiteral(", ")).toStdString());
        const capability::CapabilityTarget &target = settings.capabilityTarget;
        if (target.ppk != capability::default_ppk_target || target.byLowerBound)
            comment(std::string(CapabilityTargetPrefix) + ' ' +
                    QString::number(target.ppk, 'g', 15).toStdString() +
                    (target.byLowerBound ? ", by lower bound" : ""));
        comment(std::string(table::CommandPrefix));
        table::append_rule_statement(m_text, m_options);

        // The optional columns a row uses, and every column of the file; a result column's name
        // is no input column (the results are written after them).
        std::vector<std::string> names;
        for (int c = 0; c < model.inputColumnCount(); ++c) {
            if (model.savedColumn(c)) {
                m_columns.push_back(c);
                names.push_back(model.fileName(c).toStdString());
            }
        }
        const pattern::HeaderRoles roles = pattern::read_header_roles(names);
        if (!roles.repeated.empty()) {
            m_error = "line " + std::to_string(line) + ": the column " +
                      std::string(roles.repeated.front().name()) + " is named twice";
            return;
        }
        std::vector<int> kept;
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            if (roles.columns[i].role != pattern::ColumnRole::Result)
                kept.push_back(m_columns[i]);
        m_columns = std::move(kept);
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (i > 0)
                m_text.push_back(m_format.delimiter);
            csv::append_field(m_text, model.fileName(m_columns[i]).toStdString(),
                              m_format.delimiter);
        }
        table::append_result_names(m_text, settings.fit != pattern::FitMode::None, false,
                                   m_format.delimiter);
        m_text.push_back('\n');
    }

    // Why the file cannot be written as holvane-batch would write it; empty when it can.
    const std::string &error() const { return m_error; }

    // Hands the text to sink, a few rows at a time; false when sink stops.
    bool write(const ByteSink &sink)
    {
        const auto flush = [&] {
            const bool written =
                m_text.empty() || sink(QByteArrayView(m_text.data(), qsizetype(m_text.size())));
            m_text.clear();
            return written;
        };
        if (!flush())
            return false;
        for (int row = 0; row < m_model.sheetRowCount(); ++row) {
            appendRow(row);
            if (m_text.size() >= (1 << 19) && !flush())
                return false;
        }
        return flush();
    }

private:
    void appendRow(int row)
    {
        if (m_model.isBlank(row))
            return;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const int c = m_columns[i];
            if (i > 0)
                m_text.push_back(m_format.delimiter);
            std::string cell = m_model.cellText(row, c).toStdString();
            // The sheet reads a comma in a number as a decimal point; the batch tool reads it
            // so only with --decimal-comma, so the file has the point.
            const auto library = m_model.libraryColumn(c);
            if (library && *library >= Column::Tolerance && *library != Column::Datum)
                for (char &ch : cell)
                    if (ch == ',')
                        ch = '.';
            csv::append_field(m_text, cell, m_format.delimiter);
        }
        table::append_results(m_text, *m_model.result(row), m_model.fitted(row), {}, m_format);
        m_text.push_back('\n');
    }

    const TPatternModel &m_model;
    table::OutputOptions m_options;
    table::OutputFormat m_format;
    std::vector<int> m_columns;
    std::string m_text;
    std::string m_error;
};

} // namespace

QString write_sheet_csv(const TPatternModel &model, const SheetSaveSettings &settings,
                        const ByteSink &sink)
{
    SheetWriter writer(model, settings);
    if (!writer.error().empty())
        return fromUtf8(writer.error());
    writer.write(sink);
    return {};
}

QByteArray sheet_csv_bytes(const TPatternModel &model, const SheetSaveSettings &settings,
                           QString *error)
{
    QByteArray output;
    const QString why = write_sheet_csv(model, settings, [&output](QByteArrayView data) {
        output.append(data);
        return true;
    });
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return {};
    }
    return output;
}

QString write_sheet_file(const QString &path, const TPatternModel &model,
                         const SheetSaveSettings &settings)
{
    // Written as the rows are made, into a new file beside the old one that replaces it only
    // once it is whole (datafile/SafeFile.h).
    const FileWriteResult written = writeFileSafely(path, [&](const ByteSink &sink) {
        const QString why = write_sheet_csv(model, settings, sink);
        return why;
    });
    if (!written.ok())
        return fileMessage("Cannot write file %1:\n%2.", path, written.error);
    return {};
}

} // namespace holvane
