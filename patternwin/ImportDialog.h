// SPDX-License-Identifier: MIT
#pragma once

#include "patternwin/PatternModel.h"
#include "sheet/ImportGuess.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

// Import of a file whose columns are named otherwise: shows the first rows and lets the user
// give each of the sheet's input columns one of the file's columns, guessed from the names.
class TImportDialog : public QDialog
{
    Q_OBJECT

public:
    // titles: the sheet's names of the input columns, in order.
    TImportDialog(const QString &fileName, holvane::ImportTable table, const QStringList &titles,
                  QWidget *parent = nullptr);

    // The record that names the columns (from 0); the records after it are the data.
    void setHeaderRecord(int record);
    int headerRecord() const;
    // For each input column, the file's column it takes, or -1.
    std::array<int, holvane::ImportColumns> mapping() const;
    void setMapping(int inputColumn, int fileColumn);
    // The data records as sheet rows (records with no mapped value skipped).
    QList<holvane::SheetRow> rows(int columns) const;

    QSpinBox *HeaderRow = nullptr;
    QTableWidget *Preview = nullptr;
    std::array<QComboBox *, holvane::ImportColumns> Map{};

private:
    void rebuild();
    void check();

    holvane::ImportTable m_table;
    QStringList m_titles;
    QLabel *m_problem = nullptr;
    QPushButton *m_ok = nullptr;
};
