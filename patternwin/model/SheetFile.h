// SPDX-License-Identifier: MIT
#pragma once

#include "sheet/ImportGuess.h"

#include "datafile/SafeFile.h"
#include "pattern/BestFit.h"
#include "patternwin/model/PatternModel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The Pattern window's files: CSV in the batch tool's format. A saved file is exactly what
// holvane-batch writes for the sheet's rows with the window's fit (written through the batch
// library's own writers, table/RowText.h, from the results the model already holds), headed by a
// comment with the command that gives the same results:
//     # holvane-batch --fit rotate --max-shift 0.05
// so that the file run through holvane-batch gives the same verdicts, and opening it again
// brings the fit settings back. Result columns are recomputed when a file is opened, never read.
namespace holvane {

struct SheetFileContent
{
    QStringList comments;   // the lines before the header, but the command line
    QStringList extraNames; // columns kept as they are (max_shift and columns of other names)
    QList<SheetRow> rows;
    char delimiter = ',';
    // From the command line comment.
    std::optional<pattern::FitMode> fit;
    std::optional<double> maxShift;
    std::optional<pattern::DecisionRule> decisionRule;
    std::optional<double> uncertainty;
    // The columns the sheet hides (their file names), from the hidden-columns comment.
    QStringList hiddenColumns;
    // The Capability view's target, from its comment.
    std::optional<capability::CapabilityTarget> capabilityTarget;
    // Cells that held control characters, which a cell never keeps (compute/BoxText.h).
    int cellsCleaned = 0;
    // Read from a QIF file: a save must not go back over it.
    bool fromQif = false;
    // For a QIF file, what became rows and what did not, to be told when it opens.
    QString qifNote;
};

struct SheetReadResult
{
    QString error; // "line N: ..." when a line is to blame
    SheetFileContent content;
    bool cancelled = false; // the reading was cancelled: no error, no content

    bool ok() const { return error.isEmpty(); }
};

// Asked as a file is read, with the bytes read so far and the file's size: false cancels.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads the file at path (datafile/SafeFile.h: regular files only, of any size); the error
// names the file. It is read as a stream, block by block, asking proceed (when given) after
// each: memory grows with the rows kept, never with the file's size. Its text is UTF-8, with or
// without a byte-order mark, each byte that is not part of valid UTF-8 read as its Latin-1
// character (as a data file is read); what comes before the header is read as holvane-batch
// reads it (table/Preamble.h). A cell keeps what an input box keeps of its text: control
// characters are dropped, and the count says so. A QIF file (known by its first bytes) is read
// as the table of its position characteristics, its point clouds passed over. Rows that would
// need more memory than the system has free are refused with a message that says so and names
// holvane-batch, which reads any size.
SheetReadResult read_sheet_file(const QString &path, const ReadProgress &proceed = {});

struct ImportRead
{
    ImportTable table;
    QString error; // why the file cannot be read (without its name)
    bool cancelled = false;
};

// Reads a file for Import (sheet/ImportGuess.h), of any size, block by block with proceed: a
// QIF file as the table of its position characteristics, streamed.
ImportRead read_import_file(const QString &path, const ReadProgress &proceed = {});

// For tests: the memory the rows of a file read may take (-1: what the system has free).
void set_sheet_memory_limit(qint64 bytes);

struct SheetSaveSettings
{
    QStringList comments;
    char delimiter = ',';
    pattern::FitMode fit = pattern::FitMode::None;
    std::optional<double> maxShift;
    // The decision rule and U, written when chosen (the guarded rule, or a U).
    std::optional<pattern::DecisionRule> decisionRule;
    std::optional<double> uncertainty;
    // Hidden columns (file names), kept in a comment line holvane-batch passes over.
    QStringList hiddenColumns;
    // The Capability view's target, kept in a comment line of its own when it is not the
    // default (a Ppk of 1.33 judged by its estimate).
    capability::CapabilityTarget capabilityTarget;
};

// The comment line that keeps the sheet's hidden columns, as it begins:
//     # holvane-sheet hidden columns: datum, boundary
inline constexpr std::string_view HiddenColumnsPrefix = "# holvane-sheet hidden columns:";

// The comment line that keeps the Capability view's target, as it begins:
//     # holvane-sheet capability target: 1.67, by lower bound
inline constexpr std::string_view CapabilityTargetPrefix = "# holvane-sheet capability target:";

// The command line comment for the settings, without "# ": "holvane-batch --fit rotate".
QString batch_command(pattern::FitMode fit, std::optional<double> maxShift,
                      std::optional<pattern::DecisionRule> rule = std::nullopt,
                      std::optional<double> uncertainty = std::nullopt);

// The bytes of the file for the sheet's rows that are not blank, with the model's results: the
// settings' fit, maximum shift, decision rule and U are the model's. Empty with error set when
// holvane-batch would refuse the sheet (a column of a row's rules or the serial named twice).
QByteArray sheet_csv_bytes(const TPatternModel &model, const SheetSaveSettings &settings,
                           QString *error);
// The same bytes handed to sink as they are made, a few rows at a time; the reason when
// holvane-batch would refuse the sheet, else empty (also when sink stopped the writing).
QString write_sheet_csv(const TPatternModel &model, const SheetSaveSettings &settings,
                        const ByteSink &sink);

// Writes the file (replaced whole or not at all); the error names the file, empty when written.
QString write_sheet_file(const QString &path, const TPatternModel &model,
                         const SheetSaveSettings &settings);

} // namespace holvane
