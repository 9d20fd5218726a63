// SPDX-License-Identifier: MIT
#include "sheet/SheetClipboard.h"

#include "sheet/ImportGuess.h"

#include "pattern/Columns.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>

namespace holvane {

namespace {

QString tabCell(const QString &text)
{
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool plainNumber(QString text)
{
    text.replace(u',', u'.');
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

QList<QStringList> split_tab_text(const QString &text)
{
    QList<QStringList> grid;
    QStringList row;
    QString cell;
    bool quoted = false, inQuotes = false;
    // Characters outside quotes are taken as one slice of the text when the cell ends, not one
    // at a time: a paste of many rows makes each cell with one allocation.
    qsizetype run = -1; // where the characters not yet in cell begin, or -1
    const auto takeRun = [&](qsizetype end) {
        if (run < 0)
            return;
        if (cell.isEmpty())
            cell = text.sliced(run, end - run);
        else
            cell += QStringView(text).sliced(run, end - run);
        run = -1;
    };
    // A text repeated down a column (a tolerance, a limit, the pattern) shares the string of
    // the cell above: a large paste is kept in far less memory.
    const auto endCell = [&] {
        if (!grid.isEmpty() && row.size() < grid.constLast().size()) {
            const QString &above = grid.constLast().at(row.size());
            if (above == cell)
                cell = above;
        }
        row << cell;
        cell.clear();
    };
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const QChar c = end ? QChar(u'\n') : text[i];
        if (inQuotes) {
            if (end) {
                inQuotes = false;
            } else if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
                continue;
            } else {
                cell += c;
                continue;
            }
        }
        if (c == u'"' && cell.isEmpty() && run < 0 && !quoted) {
            quoted = inQuotes = true;
        } else if (c == u'\t') {
            takeRun(i);
            endCell();
            quoted = false;
        } else if (c == u'\n' || c == u'\r') {
            // A line ends at LF, CR LF or a lone CR (as old Mac programs and some CMM
            // software write it), as when a file is opened.
            takeRun(i);
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endCell();
            quoted = false;
            if (!(end && row.size() == 1 && row.first().isEmpty()))
                grid << row;
            row.clear();
        } else if (run < 0) {
            run = i;
        }
    }
    return grid;
}

QString tab_separated_text(const QList<CellEdit> &cells)
{
    if (cells.isEmpty())
        return {};
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    std::map<std::pair<int, int>, QString> chosen;
    for (const CellEdit &cell : cells) {
        top = std::min(top, cell.row);
        bottom = std::max(bottom, cell.row);
        left = std::min(left, cell.column);
        right = std::max(right, cell.column);
        chosen[{cell.row, cell.column}] = cell.text;
    }
    QString text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left)
                text += u'\t';
            const auto found = chosen.find({r, c});
            if (found == chosen.end())
                continue;
            text += tabCell(found->second);
        }
        text += u'\n';
    }
    return text;
}

QStringList PasteHeader::unplaced() const
{
    QStringList out;
    for (qsizetype i = 0; i < names.size() && i < columns.size(); ++i)
        if (columns[i] < 0 && !names[i].trimmed().isEmpty())
            out << names[i].trimmed();
    return out;
}

QList<CellEdit> paste_edits(const QString &text, const PasteTarget &target, PasteHeader *read)
{
    const QList<QStringList> grid = split_tab_text(text);
    if (grid.isEmpty())
        return {};
    const int startRow = target.row;
    const int startColumn = target.column;
    const auto isInputColumn = [&target](int column) {
        return column >= 0 && column < target.inputColumns;
    };
    QList<CellEdit> edits;

    // A first line that names columns (and holds no number) places the block by name.
    QList<int> named;
    bool header = true;
    int found = 0;
    for (const QString &cell : grid.first()) {
        const int column = target.columnNamed ? target.columnNamed(cell.trimmed()) : -1;
        named << column;
        found += column >= 0;
        if (plainNumber(cell))
            header = false;
    }
    if (header) {
        // The names the target does not know, guessed as Import guesses them ("Nominal X",
        // "Meas X", "Tol", "Type" of slots and cylinders), for the columns no name has taken.
        const QList<int> guess = guess_import_columns(grid.first(), grid.mid(1));
        QList<std::pair<int, int>> guesses; // (cell, entry of pattern::sheet_columns())
        for (int entry = 0; entry < guess.size(); ++entry)
            if (const int cell = guess[entry]; cell >= 0 && named[cell] < 0)
                guesses.append({cell, entry});
        // Without a name the target knows, one guess alone is no header.
        header = found > 0 || guesses.size() >= 2;
        if (header)
            for (const auto &[cell, entry] : guesses) {
                const std::string_view name = pattern::sheet_columns()[std::size_t(entry)].name;
                const int column =
                    target.sheetColumn
                        ? target.sheetColumn(entry)
                        : (target.columnNamed ? target.columnNamed(QString::fromLatin1(
                                                    name.data(), qsizetype(name.size())))
                                              : -1);
                if (column >= 0 && !named.contains(column))
                    named[cell] = column;
            }
    }
    if (read) {
        read->used = header;
        read->names = header ? grid.first() : QStringList();
        read->columns = header ? named : QList<int>();
    }

    if (header) {
        const int featureColumn = target.columnNamed ? target.columnNamed(u"feature") : -1;
        for (int r = 1; r < grid.size(); ++r)
            for (int i = 0; i < grid[r].size() && i < named.size(); ++i)
                if (named[i] >= 0)
                    edits.append(
                        {startRow + r - 1, named[i],
                         named[i] == featureColumn ? feature_cell(grid[r][i]) : grid[r][i]});
    } else if (grid.size() == 1 && grid.first().size() == 1 && target.selection.size() > 1) {
        // One value into a selection of cells: every selected input cell takes it.
        for (const auto &[row, column] : target.selection)
            if (isInputColumn(column))
                edits.append({row, column, grid.first().first()});
    } else {
        for (int r = 0; r < grid.size(); ++r)
            for (int i = 0; i < grid[r].size(); ++i)
                if (isInputColumn(startColumn + i))
                    edits.append({startRow + r, startColumn + i, grid[r][i]});
    }
    return edits;
}

bool direction_unused(const QString &feature, const QString &direction)
{
    if (direction.trimmed().isEmpty())
        return false;
    const QString kind = feature_kind(feature);
    return kind != u"slot" && kind != u"tab";
}

} // namespace holvane
