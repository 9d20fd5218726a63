// SPDX-License-Identifier: MIT
#pragma once

#include "patternwin/model/PatternModel.h"
#include "sheet/ImportGuess.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTableWidget;

// Import of a file whose columns are named otherwise: shows the first rows and lets the user
// give each column a sheet can have (pattern::sheet_columns(): the batch tool's input columns,
// the serial and the CMM's columns) one of the file's columns, guessed from the names.
// Feature, modifier and tolerance the file has no column for take a value given here for every
// row; the rows replace the sheet's or go after them; IDs that come twice within a pattern are
// pointed out before the import.
class TImportDialog : public QDialog
{
    Q_OBJECT

public:
    TImportDialog(const QString &fileName, holvane::ImportTable table, QWidget *parent = nullptr);

    // The record that names the columns (from 0); the records after it are the data.
    void setHeaderRecord(int record);
    int headerRecord() const;
    // For each entry of pattern::sheet_columns(), the file's column it takes, or -1.
    QList<int> mapping() const;
    void setMapping(int entry, int fileColumn);
    // The data records as rows with one cell for each entry of pattern::sheet_columns()
    // (records with no mapped value skipped), with the values for the columns left without a
    // file column; a Feature cell in the sheet's word for the CMM's (feature_cell).
    QList<holvane::SheetRow> rows() const;
    // The rows are to replace the sheet's (else they go after them).
    bool replaces() const;
    // The (pattern, ID) of the sheet's rows that the imported rows would join when appended,
    // so that an ID used there too is pointed out.
    void setSheetIds(QList<std::pair<QString, QString>> ids);
    // The warning about IDs used more than once within a pattern, or empty.
    QString duplicateWarning() const;

    QSpinBox *HeaderRow = nullptr;
    QTableWidget *Preview = nullptr;
    QList<QComboBox *> Map;          // one for each entry of pattern::sheet_columns(): "Map_serial"
    QRadioButton *Append = nullptr;  // "ImportAppend"
    QRadioButton *Replace = nullptr; // "ImportReplace"
    // The values for every row when no file column is chosen.
    QComboBox *DefaultFeature = nullptr;   // "ImportDefaultFeature": hole, pin, slot or tab
    QComboBox *DefaultModifier = nullptr;  // "ImportDefaultModifier": RFS, MMC or LMC
    QLineEdit *DefaultTolerance = nullptr; // "ImportDefaultTolerance"

private:
    void rebuild();
    void check();

    holvane::ImportTable m_table;
    QLabel *m_problem = nullptr;
    QLabel *m_duplicates = nullptr;
    QList<std::pair<QString, QString>> m_sheetIds;
    QPushButton *m_ok = nullptr;
};
