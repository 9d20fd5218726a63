// SPDX-License-Identifier: MIT
#pragma once

#include "sheet/CellEdit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <utility>

// The Pattern window's clipboard without widgets: cells as tab-separated text, as spreadsheets
// copy and paste them, and where a pasted block lands in the sheet.
namespace holvane {

// Tab-separated text split into cells, a line a row: a line ends at a line feed, a carriage
// return and line feed, or a carriage return alone, as when a file is opened. A cell in quotes
// (as spreadsheets write a cell that holds a tab, a quote or a line break) loses them and keeps
// its line breaks.
QList<QStringList> split_tab_text(const QString &text);

// The smallest block around the cells, one line each row (each ended by a line feed), cells
// separated by tabs, those not given empty; a cell holding a tab, a line break or a quote is
// quoted.
QString tab_separated_text(const QList<CellEdit> &cells);

// Where a paste goes.
struct PasteTarget
{
    int row = 0; // the current cell
    int column = 0;
    int inputColumns = 0;                 // columns 0 to inputColumns - 1 take text
    QList<std::pair<int, int>> selection; // the selected cells, (row, column)
    // The input column a header name stands for (a title or a file name), or -1.
    std::function<int(QStringView)> columnNamed;
    // The input column of an entry of pattern::sheet_columns() that a name was guessed for, or
    // -1; asked only once the first line is taken as names, so that the target may add the
    // column then (a serial). Without it, the column named by the entry's name.
    std::function<int(int entry)> sheetColumn;
};

// A pasted block's first line when it named the columns: its names and the input column each
// went to (-1: none).
struct PasteHeader
{
    bool used = false; // the first line was taken as names
    QStringList names;
    QList<int> columns;

    // The names (not empty) that no column took.
    QStringList unplaced() const;
};

// The cells a paste sets. A first line that names columns (and holds no number) places the
// block's columns by name from the current row on: a name the target knows goes to its column,
// and every other name is guessed as Import guesses it (sheet/ImportGuess.h: "Nominal X",
// "Meas X", "Diameter") for the columns still free. One value into a selection of several cells
// goes into every selected input cell; otherwise the block lands at the current cell. Rows
// beyond the sheet's last are the caller's to add; cells outside the input columns are left.
// A cell pasted into the Feature column by name takes the sheet's word for a CMM's kind of
// feature (feature_cell in sheet/ImportGuess.h: "cylinder" is a hole, "key" a tab).
// header (when given) says how a first line of names was read.
QList<CellEdit> paste_edits(const QString &text, const PasteTarget &target,
                            PasteHeader *header = nullptr);

// Whether a row's Direction cell is given but counts for nothing: a direction is the length
// direction of a slot or tab only, and the row's Feature cell names neither.
bool direction_unused(const QString &feature, const QString &direction);

} // namespace holvane
