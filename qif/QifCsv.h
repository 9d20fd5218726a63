// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// A QIF file as the text of a CSV pattern table, as holvane-batch prints QIF rows: the comment
// lines, the header and the rows as written_header and written_row give them (each row's
// reader's error in the column qif_error), comma delimited, every field written by
// csv/CsvText.h. (The Pattern window takes the table's rows as they are.)
namespace holvane::qif {

struct QifTable;

struct QifCsv
{
    std::string text;                  // the CSV text (empty when error is set)
    std::vector<std::string> comments; // the comment lines of text ("# Units: mm"...)
    std::string leftAside;             // QifTable::left_aside_text()
    std::size_t rows = 0;              // the rows of the table
    // Why the file cannot be read, with the line and column where that is known.
    std::string error;

    bool ok() const { return error.empty(); }
};

// The table's CSV text; its reading error (with line and column) in error.
QifCsv qif_csv(const QifTable &table);

// Reads a QIF file (a device open for reading, or its bytes) and gives its CSV text.
QifCsv read_qif_csv(QIODevice &device, std::string_view sourceName);
QifCsv read_qif_csv(std::string_view bytes, std::string_view sourceName);

} // namespace holvane::qif
