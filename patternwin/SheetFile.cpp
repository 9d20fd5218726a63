// SPDX-License-Identifier: MIT
#include "patternwin/SheetFile.h"

#include "compute/BoxText.h"
#include "datafile/SafeFile.h"
#include "datafile/TextEncoding.h"
#include "pattern/CellNumber.h"
#include "pattern/Columns.h"
#include "table/CsvReader.h"
#include "table/CsvText.h"
#include "table/SheetCommand.h"
#include "table/TableRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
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
    // The cast matters where char is signed: without it a byte from 0x80 up would be negative,
    // pass this test and skip the UTF-8 decoder.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; }))
        return QString::fromLatin1(bytes);
    return decodeUtf8OrLatin1(QByteArrayView(text.data(), qsizetype(text.size())));
}

// The file's messages, translated in the context "PatternFile".
QString tr(const char *text)
{
    return QCoreApplication::translate("PatternFile", text);
}

// The reason goes in with the last arg call, so a percent sign and digit inside it, such as "%1"
// in a column name, is not taken for a place marker.
QString lineError(long line, const QString &why)
{
    return tr("line %1: %2").arg(line).arg(why);
}

// Both texts go into one arg call, so a path that contains "%2" stays as it is instead of
// receiving the reason.
QString fileMessage(const char *what, const QString &path, const QString &reason)
{
    return tr(what).arg(QDir::toNativeSeparators(path), reason);
}

// Reads the options of the command line comment that this window writes; a later one changes
// what it names.
void readCommand(std::string_view line, SheetFileContent &content)
{
    const table::BatchCommand command = table::read_batch_command(line);
    // The fit always ends up with a value here: that of this line, else that of an earlier command
    // line, else None. The options below stay unset until a line names them.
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
    // The caller must have checked the prefix; removing more characters than the line has is
    // undefined.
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
    // "1.33, by lower bound" splits into "1.33" and " by lower bound" and gives a Ppk of 1.33
    // judged by its bound. The two parts are read independently, so a number out of range still
    // lets the bound be chosen. As above, the prefix must be there already.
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

// Works in two stages: the loop takes the comment and blank lines off the front of the text, then
// the CSV parser passes the rest record by record to the handler, which maps the header's columns
// first and then fills a row for each later record.
SheetReadResult parse_sheet_csv(QByteArrayView bytes)
{
    SheetReadResult result;
    std::string_view text =
        table::without_byte_order_mark(std::string_view(bytes.data(), std::size_t(bytes.size())));

    // Comment lines and blank lines before the header.
    long line = 1;
    for (;;) {
        const table::LineEnd end = *table::find_line_end(text, 0, true);
        const std::string_view current = text.substr(0, end.end);
        if (!current.empty() && current.front() != '#')
            break;
        // A recognised line must not reach the comments: sheet_csv_bytes writes the comments back
        // and then its own setting lines, so the line would stand twice in the saved file. Command
        // lines add to each other, while a later hidden columns or target line replaces the
        // earlier one whole.
        if (current.starts_with(table::CommandPrefix))
            readCommand(current, result.content);
        else if (current.starts_with(HiddenColumnsPrefix))
            result.content.hiddenColumns = hiddenColumns(current);
        else if (current.starts_with(CapabilityTargetPrefix))
            result.content.capabilityTarget = capabilityTarget(current);
        else if (current.starts_with(table::DecisionRulePrefix))
            ; // holvane-batch's statement of the rule, written again from the command line
        else if (!current.empty())
            result.content.comments.append(fromUtf8(current));
        // Reached by an empty file and by one that ends within its comments. Without this return
        // the loop would not end, as there is no next line to move to.
        if (!end.found()) {
            result.error = tr("the file has no header line");
            return result;
        }
        text.remove_prefix(end.next);
        ++line;
    }

    // The delimiter is judged from the header alone, so commas or semicolons in the data cannot
    // sway it. It is kept in the content as well as used for parsing.
    const std::string_view headerLine = text.substr(0, text.find_first_of("\r\n"));
    const char delimiter = table::detect_delimiter(headerLine);
    result.content.delimiter = delimiter;

    std::vector<int> target; // per file column: ours, an extra (-2 - index), or dropped (-1)
    std::array<bool, pattern::ColumnCount> seen{};
    bool header = true;
    const long headerLineNumber = line;
    QString failure;
    table::CsvRecords records(delimiter);
    // Returning false stops the parse. The handler then leaves its reason in failure, which is how
    // the code after the parse tells its refusals from the parser's own errors.
    const table::CsvRecords::Handler handler = [&](const table::CsvRecord &record) {
        if (header) {
            header = false;
            bool any = false;
            for (const std::string_view name : record.fields) {
                const auto column = pattern::column_from_header(name);
                // A known column outside the fixed ones is not given a fixed place: it becomes an
                // extra under its trimmed name, and a second one of the same name is refused.
                // Names the library does not know are not compared, so two equal ones become two
                // extras.
                if (column && int(*column) < TPatternModel::FixedInputColumns) {
                    if (seen[std::size_t(*column)]) {
                        failure = lineError(record.line,
                                            tr("the column %1 is named twice")
                                                .arg(fromUtf8(pattern::column_name(*column))));
                        return false;
                    }
                    seen[std::size_t(*column)] = true;
                    target.push_back(int(*column));
                    any = true;
                } else if (!column && pattern::result_column_from_header(name)) {
                    target.push_back(-1); // recomputed, never read
                } else {
                    if (column && result.content.extraNames.contains(fromUtf8(name).trimmed(),
                                                                     Qt::CaseInsensitive)) {
                        failure = lineError(record.line,
                                            tr("the column %1 is named twice")
                                                .arg(fromUtf8(pattern::column_name(*column))));
                        return false;
                    }
                    // The index is the size before the append: the first extra gets -2, the second
                    // -3. This keeps extras apart from -1, which means dropped.
                    target.push_back(-2 - int(result.content.extraNames.size()));
                    result.content.extraNames.append(column ? fromUtf8(name).trimmed()
                                                            : fromUtf8(name));
                }
            }
            // Extras and result columns do not count here; at least one fixed input column has to
            // be named.
            if (!any) {
                failure = lineError(
                    record.line, tr("no column of a pattern sheet (such as tolerance, x, y, mx, "
                                    "my); Import reads files whose columns are named otherwise"));
                return false;
            }
            return true;
        }
        // A record with too many fields is refused because the surplus has no column. One with
        // fewer is accepted, and its remaining cells stay empty.
        if (record.fields.size() > target.size()) {
            failure = lineError(record.line, tr("%1 fields, but the header has %2")
                                                 .arg(record.fields.size())
                                                 .arg(target.size()));
            return false;
        }
        SheetRow row;
        // Each row gets the full width, whatever its number of fields; the lookup in the row above
        // relies on that.
        row.cells.resize(TPatternModel::FixedInputColumns + result.content.extraNames.size());
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            const int to = target[i];
            if (to == -1)
                continue;
            QString cell = fromUtf8(record.fields[i]);
            if (has_control_character(cell)) {
                cell = clean_box_text(cell);
                ++result.content.cellsCleaned;
            }
            // Undoes the header's coding: -2 gives the first place after the fixed columns, and -3
            // gives FixedInputColumns + 1.
            const int at = to >= 0 ? to : TPatternModel::FixedInputColumns - 2 - to;
            // A text repeated down a column (a tolerance, a limit, the pattern) shares the
            // cell above's string: a large file is kept in far less memory.
            if (!result.content.rows.isEmpty()) {
                // The current row is appended only after its cells are filled, so the last row
                // here is the one above. Assigning an equal QString shares its buffer and frees
                // the new copy.
                const QString &above = result.content.rows.constLast().cells.at(at);
                if (above == cell)
                    cell = above;
            }
            row.cells[at] = std::move(cell);
        }
        result.content.rows.append(std::move(row));
        return true;
    };
    if (!records.parse(text, headerLineNumber, true, handler)) {
        result.error = failure.isEmpty()
                           ? lineError(records.errorLine(), fromUtf8(records.errorText()))
                           : failure;
        // Rows read before the failing line are thrown away with the settings, so a failure here
        // never passes on half a sheet. The error stays.
        result.content = {};
        return result;
    }
    // The parse can succeed without passing on a single record; the flag is then still set.
    if (header)
        result.error = tr("the file has no header line");
    return result;
}

SheetReadResult read_sheet_file(const QString &path)
{
    const FileReadResult file = readRegularFile(path);
    SheetReadResult result;
    switch (file.status) {
    case FileReadResult::Status::Read: {
        QString qifError, qifNote;
        // Three outcomes: an error text ends the read, a table replaces the file's bytes, and no
        // value means the bytes are parsed as they are.
        const std::optional<QByteArray> qif =
            qif_table_csv(file.bytes, QFileInfo(path).fileName(), true, qifError, &qifNote);
        if (!qifError.isEmpty()) {
            result.error = fileMessage("Cannot read file %1:\n%2.", path, qifError);
            return result;
        }
        result = parse_sheet_csv(qif ? QByteArrayView(*qif) : QByteArrayView(file.bytes));
        // These are set after the parse because its result replaces the whole object.
        result.content.fromQif = qif.has_value();
        result.content.qifNote = qifNote;
        if (!result.ok())
            result.error = fileMessage("Cannot read file %1:\n%2.", path, result.error);
        return result;
    }
    case FileReadResult::Status::Missing:
        result.error = fileMessage("Cannot read file %1:\n%2.", path, tr("there is no such file"));
        return result;
    case FileReadResult::Status::Refused:
    case FileReadResult::Status::Failed:
        break;
    }
    result.error = fileMessage("Cannot read file %1:\n%2.", path, file.error);
    return result;
}

QString batch_command(pattern::FitMode fit, std::optional<double> maxShift,
                      std::optional<pattern::DecisionRule> rule, std::optional<double> uncertainty)
{
    return QString::fromStdString(table::batch_command(fit, maxShift, rule, uncertainty));
}

// Writes the settings and input cells as CSV text in memory, then runs the batch tool's table code
// over that text; what the run writes is the file's content. On failure the result is empty and
// the reason goes to error, which may be null.
QByteArray sheet_csv_bytes(const TPatternModel &model, const SheetSaveSettings &settings,
                           QString *error)
{
    const char delimiter = settings.delimiter;
    std::string input;
    for (const QString &comment : settings.comments) {
        input.append(comment.toStdString());
        input.push_back('\n');
    }
    if (!settings.hiddenColumns.isEmpty()) {
        input.append(HiddenColumnsPrefix);
        input.push_back(' ');
        input.append(settings.hiddenColumns.join(QStringLiteral(", ")).toStdString());
        input.push_back('\n');
    }
    const capability::CapabilityTarget &target = settings.capabilityTarget;
    // The line is left out for the default target. Fifteen digits write 1.33 as "1.33", where
    // seventeen would give 1.3300000000000001. QString::number uses a point in any locale; a comma
    // would split the value when it is read back.
    if (target.ppk != capability::default_ppk_target || target.byLowerBound) {
        input.append(CapabilityTargetPrefix);
        input.push_back(' ');
        input.append(QString::number(target.ppk, 'g', 15).toStdString());
        if (target.byLowerBound)
            input.append(", by lower bound");
        input.push_back('\n');
    }
    input.append("# ");
    input.append(
        batch_command(settings.fit, settings.maxShift, settings.decisionRule, settings.uncertainty)
            .toStdString());
    input.push_back('\n');

    // The optional columns a row uses, and every column of the file.
    std::vector<int> columns;
    for (int c = 0; c < model.inputColumnCount(); ++c)
        if (model.savedColumn(c))
            columns.push_back(c);
    for (const int c : columns) {
        if (c != columns.front())
            input.push_back(delimiter);
        table::append_field(input, model.fileName(c).toStdString(), delimiter);
    }
    input.push_back('\n');
    // Blank rows are dropped, so a record's place in the file can differ from its row in the
    // sheet: with row 2 blank, row 3 becomes the second record.
    for (int row = 0; row < model.sheetRowCount(); ++row) {
        if (model.isBlank(row))
            continue;
        for (const int c : columns) {
            if (c != columns.front())
                input.push_back(delimiter);
            std::string cell = model.cellText(row, c).toStdString();
            // The sheet reads a comma in a number as a decimal point; the batch tool reads it
            // so only with --decimal-comma, so the file has the point.
            const auto library = model.libraryColumn(c);
            // Depends on the order of the Column enum: from Tolerance on, all but Datum are
            // treated as numbers, so "4,5" becomes "4.5". Text columns and extras, which have no
            // library column, keep their commas. A new text column placed after Tolerance must be
            // excluded here too.
            if (library && *library >= Column::Tolerance && *library != Column::Datum)
                for (char &ch : cell)
                    if (ch == ',')
                        ch = '.';
            table::append_field(input, cell, delimiter);
        }
        input.push_back('\n');
    }

    table::BatchOptions options;
    // The same settings as in the command line comment above, so the results agree with the
    // command that the file states.
    options.fit = settings.fit;
    options.maxShift = settings.maxShift;
    options.decisionRule = settings.decisionRule;
    options.uncertainty = settings.uncertainty;
    options.jobs = 1;
    options.delimiter = delimiter;
    std::size_t offset = 0;
    QByteArray output;
    table::BatchStreams streams;
    // Hands out the text in pieces of at most size bytes; once offset reaches the end it returns
    // 0, which ends the input. The streams refer to input, offset and output, so these must
    // outlive the run.
    streams.read = [&](char *buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, input.size() - offset);
        std::memcpy(buffer, input.data() + offset, n);
        offset += n;
        return long(n);
    };
    streams.readErrorText = [] {
        return std::string();
    };
    streams.write = [&](std::string_view data) {
        output.append(data.data(), qsizetype(data.size()));
        return true;
    };
    table::InlineExecutor inOneThread;
    const table::BatchOutcome outcome = table::run_table(options, streams, inOneThread);
    // Only this status counts as failure, and output written up to then is discarded. Any other
    // status returns the output.
    if (outcome.status == table::CannotProcess) {
        if (error)
            *error = fromUtf8(outcome.error);
        return {};
    }
    return output;
}

// Returns an empty string on success, else the message to show. The bytes are complete before the
// file is written, so a failed run leaves the existing file untouched.
QString write_sheet_file(const QString &path, const TPatternModel &model,
                         const SheetSaveSettings &settings)
{
    QString why;
    const QByteArray bytes = sheet_csv_bytes(model, settings, &why);
    if (!why.isEmpty())
        return fileMessage("Cannot write file %1:\n%2.", path, why);
    const FileWriteResult written = writeFileSafely(path, bytes);
    if (!written.ok())
        return fileMessage("Cannot write file %1:\n%2.", path, written.error);
    return {};
}

} // namespace holvane
