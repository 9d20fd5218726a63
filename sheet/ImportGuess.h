// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string>

namespace holvane::qif {
struct QifTable;
}

// Reading a CSV or tab-separated file whose columns are named otherwise (a CMM export) and
// guessing which of its columns holds which of the sheet's input columns.
namespace holvane {

// The columns Import and a paste place the file's columns into are pattern::sheet_columns():
// a mapping has one entry for each, in that order.
int import_column_count();

struct ImportTable
{
    QList<QStringList> records; // every record of the file, the header among them
    char delimiter = ',';
    QString error; // "line N: ..." when the file is not well-formed
};

// The delimiter is the most frequent of tab, semicolon and comma outside quotes in the first
// lines; a UTF-8 byte-order mark is skipped. A QIF file's bytes are read as its table.
ImportTable read_import_table(QByteArrayView bytes);
// A QIF file's table as the records Import chooses from: its header and its rows as they are,
// each row's reader's error in the column pattern::ReaderErrorColumn (no comment lines).
ImportTable read_import_table(const qif::QifTable &table);

// For each entry of pattern::sheet_columns(), the index of the header cell guessed for it, or -1.
// Names are read in any letter case and spelling of blanks, underscores and capitals ("Nominal
// X", "X_NOM", "MeasX", "Tol", "Serial"); samples (data records) decide whether a "Feature",
// "Type" or "Element" column holds the features' kinds (feature_kind) or their names. Every
// header cell is given to one column at most.
QList<int> guess_import_columns(const QStringList &header, const QList<QStringList> &samples = {});

// The sheet's feature a CMM's word for a feature's type stands for, in any letter case: hole,
// cylinder, circle: "hole"; pin, boss, shaft: "pin"; slot: "slot"; tab, key: "tab". Empty when
// the word names none of them.
QString feature_kind(QStringView word);

// A Feature cell as the sheet takes it from a file or a paste: a CMM's word for the kind
// (feature_kind) in the sheet's word, anything else as it is.
QString feature_cell(const QString &text);

// The record most likely to be the header among the first ones: the first with the most
// guessed columns (0 when none names any).
int guess_header_record(const QList<QStringList> &records);

// What became rows of a QIF file and what did not, as the window says it when the file opens.
QString qif_rows_note(std::size_t rows, const std::string &leftAside);

} // namespace holvane
