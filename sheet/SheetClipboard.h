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
};

// The cells a paste sets. A first line that names columns (and holds no number) places the
// block's columns by name from the current row on; names a CMM report would use ("Nominal X",
// "Meas X") are guessed as an import guesses them. One value into a selection of several cells
// goes into every selected input cell; otherwise the block lands at the current cell. Rows
// beyond the sheet's last are the caller's to add; cells outside the input columns are left.
QList<CellEdit> paste_edits(const QString &text, const PasteTarget &target);

} // namespace holvane
