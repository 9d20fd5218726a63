// SPDX-License-Identifier: MIT
// Reads one QIF file with the QIF reader, as qif_throughput.sh times it: prints the number of
// rows and what was left aside, or with --csv the whole table (comment lines, header, rows, each
// row's reader's error in the column qif_error).
// Exit status 2 when the file cannot be read, with the reader's message.
#include "qif/QifReader.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string csv_field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qif-read FILE [--csv]\n");
        return 2;
    }
    const bool csv = argc > 2 && std::string_view(argv[2]) == "--csv";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qif-read: cannot open %s\n", argv[1]);
        return 2;
    }
    const auto table = holvane::qif::read_qif(file, file.fileName().toStdString());
    if (!table.ok()) {
        std::fprintf(stderr, "qif-read: %s\n", table.error.c_str());
        return 2;
    }
    if (!csv) {
        std::printf("%zu rows; left aside: %s\n", table.rows.size(),
                    table.left_aside_text().c_str());
        return 0;
    }
    for (const auto &comment : table.comments)
        std::printf("%s\n", comment.c_str());
    auto line = [](const std::vector<std::string_view> &cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i)
            text += (i ? "," : "") + csv_field(cells[i]);
        std::printf("%s\n", text.c_str());
    };
    line(holvane::qif::written_header(table));
    for (std::size_t row = 0; row < table.rows.size(); ++row)
        line(holvane::qif::written_row(table, row));
    return 0;
}
