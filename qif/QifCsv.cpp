// SPDX-License-Identifier: MIT
#include "qif/QifCsv.h"

#include "csv/CsvText.h"
#include "qif/QifReader.h"

namespace holvane::qif {

namespace {

void appendRecord(std::string &out, const std::vector<std::string> &fields)
{
    bool first = true;
    for (const std::string &field : fields) {
        if (!first)
            out.push_back(',');
        csv::append_field(out, field, ',');
        first = false;
    }
    out.push_back('\n');
}

// The reader's message with the place it stopped, unless the message names it already.
std::string errorText(const QifTable &table)
{
    if (table.errorLine <= 0 ||
        table.error.find("line " + std::to_string(table.errorLine)) != std::string::npos)
        return table.error;
    return "line " + std::to_string(table.errorLine) + ", column " +
           std::to_string(table.errorColumn) + ": " + table.error;
}

} // namespace

QifCsv qif_csv(const QifTable &table)
{
    QifCsv csv;
    if (!table.ok()) {
        csv.error = errorText(table);
        return csv;
    }
    csv.comments = table.comments;
    csv.leftAside = table.left_aside_text();
    csv.rows = table.rows.size();
    for (const std::string &comment : table.comments) {
        csv.text.append(comment);
        csv.text.push_back('\n');
    }
    appendRecord(csv.text, table.header);
    for (const std::vector<std::string> &row : table.rows)
        appendRecord(csv.text, row);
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
