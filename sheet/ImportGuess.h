// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Reading a CSV or tab-separated file whose columns are named otherwise (a CMM export) and
// guessing which of its columns holds which of the sheet's input columns.
namespace holvane {

inline constexpr int ImportColumns = 13; // pattern::Column::Pattern to FitTolerance

struct ImportTable
{
    QList<QStringList> records; // every record of the file, the header among them
    char delimiter = ',';
    QString error; // "line N: ..." when the file is not well-formed
};

// The delimiter is the most frequent of tab, semicolon and comma outside quotes in the first
// lines; a UTF-8 byte-order mark is skipped.
ImportTable read_import_table(QByteArrayView bytes);

// For each input column, the index of the header cell guessed for it, or -1. Names are read in
// any letter case and spelling of blanks, underscores and capitals ("Nominal X", "X_NOM",
// "MeasX", "Tol"); samples (data records) decide whether a "Feature" or "Type" column holds
// hole/pin or names. Every header cell is given to one input column at most.
std::array<int, ImportColumns> guess_import_columns(const QStringList &header,
                                                    const QList<QStringList> &samples = {});

// The record most likely to be the header among the first ones: the first with the most
// guessed columns (0 when none names any).
int guess_header_record(const QList<QStringList> &records);

// When bytes are a QIF file's, the CSV text of its table (qif/QifCsv.h), else nothing; error
// holds the reader's reason (with the line and column) when the file cannot be read.
// sourceName goes into the "# Source:" comment; withComments: the comment lines lead the text.
// note (when given): how many rows, and the characteristics left aside.
std::optional<QByteArray> qif_table_csv(QByteArrayView bytes, const QString &sourceName,
                                        bool withComments, QString &error, QString *note = nullptr);

} // namespace holvane
