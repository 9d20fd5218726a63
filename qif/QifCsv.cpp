// SPDX-License-Identifier: MIT
#include "qif/QifCsv.h"

#include "csv/CsvText.h"
#include "qif/QifReader.h"

namespace holvane::qif {

namespace {

// Flattens a QIF table into CSV text. Both readers load the whole table first and pass it to
// qif_csv(), which writes comment lines, header and rows in that order. A table that failed to
// load yields its error alone, with no partial text.
void appendRecord(std::string &out, const std::vector<std::string_view> &fields)
{
    bool first = true;
    for (const std::string_view field : fields) {
        // A flag decides the comma because out already holds the earlier lines.
        if (!first)
            out.push_back(',');
        csv::append_field(out, field, ',');
        first = false;
    }
    out.push_back('\n');
}

} // namespace

QifCsv qif_csv(const QifTable &table)
{
    QifCsv csv;
    if (!table.ok()) {
        csv.error = table.error_text();
        return csv;
    }
    csv.comments = table.comments;
    csv.leftAside = table.left_aside_text();
    csv.rows = table.rows.size();
    for (const std::string &comment : table.comments) {
        // Comment lines bypass append_field(), so commas and quotes in them stay unquoted.
        csv.text.append(comment);
        csv.text.push_back('\n');
    }
    appendRecord(csv.text, written_header(table));
    for (std::size_t row = 0; row < table.rows.size(); ++row)
        appendRecord(csv.text, written_row(table, row));
    return csv;
}

QifCsv read_qif_csv(QIODevice &device, std::string_view sourceName)
{
    return qif_csv(read_qif(device, sourceName));
}

QifCsv read_qif_csv(std::string_view bytes, std::string_view sourceName)
{
    return qif_csv(read_qif(bytes, sourceName));
}

} // namespace holvane::qif
