// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/PatternTable.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QIODevice;

// QIF 3 results files read as a pattern table: one row per position characteristic measured,
// with the columns of a pattern file (pattern, id, feature, modifier, tolerance, sizes, basic and
// measured coordinates) and the CMM's own value and status beside them, and the reader's error of
// each row. The batch tool prints the table as CSV text (QifCsv.h); the Pattern window takes its
// rows as they are. Widget-free: Qt Core for the devices, expat for the XML.
//
// The reader's parts: the streaming XML reading (QifReader.cpp) fills the document's index
// (QifIndex.h); the row builder (QifRows.h) makes the rows, each cell found by the resolvers
// (QifResolvers.h: features and their geometry, diameters, parts, frames and patterns).
namespace holvane::qif {

// Whether a file's first bytes are XML, to be read as QIF: after an optional byte-order mark
// (UTF-8, UTF-16 or UTF-32) and blanks, the text begins with "<" (an XML declaration, a comment,
// a processing instruction or the root element).
bool looks_like_qif(std::string_view head);

// A QIF file read as a pattern table: names (the header), comments, rows and each row's
// reader's error (why Holvane cannot evaluate the row, empty when it can: such a row is an ERROR
// with it as its message, whatever its cells), and what the reading says besides.
//   names: the pattern columns, cmm_position, cmm_status and qif_id, then datum when the file
//     gives datum rows (the datum's label on those rows, empty on the others).
//   rows: one per PositionCharacteristicMeasurement, in file order, then the datum rows; as
//     many cells as names.
//   comments: each beginning with "# ": the units, the source and, when there are any, the
//     other characteristics left aside.
struct QifTable : pattern::PatternTable
{
    // Where the rows' errors go when the table is written out as columns (written_header):
    // the column pattern::ReaderErrorColumn comes before names[readerErrorAt] (after qif_id).
    std::size_t readerErrorAt = 0;
    // Characteristics measured that are not rows (diameters, profiles, flatness...): their kind
    // as the file names it ("Diameter", "PointProfile") and how many, in order of first sight.
    std::vector<std::pair<std::string, std::size_t>> leftAside;

    // When the file cannot be read: why, with the line and column (1-based) where the reader
    // stopped (0 when the failure has no place, e.g. an unreadable device). Rows are then empty.
    std::string error;
    long long errorLine = 0;
    long long errorColumn = 0;

    bool ok() const { return error.empty(); }
    // The index of a column by its name, or -1.
    int column(std::string_view name) const;
    // "Diameter 6, PointProfile 10" (empty when nothing was left aside).
    std::string left_aside_text() const;
    // The reader's message with the line and column where it stopped, unless the message names
    // them already.
    std::string error_text() const;
};

// The table written out as columns of text, as the CSV text holvane-batch prints and the
// columns of the Pattern window's sheet (which a saved sheet writes and reads back): the names
// and each row with the reader's error in the column pattern::ReaderErrorColumn, at
// readerErrorAt.
std::vector<std::string_view> written_header(const QifTable &table);
std::vector<std::string_view> written_row(const QifTable &table, std::size_t row);

// Reads a QIF 3 results document from a device open for reading, until a read gives no more
// bytes (a file, or standard input opened as a QFile: reads that block until data comes), with a
// streaming reader: memory grows with the characteristics and features the file holds, not with
// its point clouds. sourceName (the file's name) goes into the "# Source:" comment. Never throws
// for bad input.
QifTable read_qif(QIODevice &device, std::string_view sourceName);
QifTable read_qif(std::string_view bytes, std::string_view sourceName);
// The same, telling parseCalls the number of bytes handed to the XML parser at each of its calls,
// in order (what a test needs to see that each byte is parsed a bounded number of times).
QifTable read_qif(std::string_view bytes, std::string_view sourceName,
                  std::vector<std::size_t> *parseCalls);

} // namespace holvane::qif
