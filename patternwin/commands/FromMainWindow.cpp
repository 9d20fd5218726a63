// SPDX-License-Identifier: MIT
#include "patternwin/commands/FromMainWindow.h"

#include "compute/TruePosition.h"
#include "pattern/CellNumber.h"
#include "pattern/Columns.h"
#include "pattern/Row.h"
#include "text/FixedFormat.h"
#include "text/LimitNotation.h"
#include "text/NumberFormat.h"

#include <QCoreApplication>

#include <cmath>
#include <exception>
#include <string>

namespace holvane {

using pattern::Column;
using pattern::Verdict;

namespace {

// The texts of this file, through Qt's translation like every text the windows show.
QString tr(const char *text)
{
    return QCoreApplication::translate("FromMainWindow", text);
}

QString shortest(double value)
{
    // -0.0 compares equal to 0 as well, so the assignment replaces it with a positive zero.
    if (value == 0)
        value = 0; // no "-0"
    return QString::fromStdString(shortest_text(value));
}

// Turns a radial tolerance into the diameter the sheet expects. "0.25" becomes "0.5"; a sum such
// as "0.1+0.2" becomes "2*(0.1+0.2)", where the brackets make the factor apply to both terms. A
// blank box is returned as it is, so the sheet still sees a missing value and not "2*()".
QString doubled(const QString &text)
{
    if (text.trimmed().isEmpty())
        return text;
    const std::string utf8 = text.toStdString();
    const pattern::CellNumber plain = pattern::read_number(utf8, false);
    // A plain number is doubled; anything else is doubled by the evaluator.
    if (is_plain_number(text) && plain.ok())
        return shortest(2 * plain.value);
    return QStringLiteral("2*(%1)").arg(text);
}

struct MainWindowAnswer
{
    // False until the computation has run to its end; the fields below then still hold their
    // defaults, so they are compared with the sheet only when ok and result are both true.
    bool ok = false;     // no value overflowed
    bool result = false; // no pair in error: the main window shows results
    double position = 0; // as a diameter
    double bonus = 0;
    bool mmcCounts = false;
    bool pass = false;
};

// The main window's own computation of the same boxes (compute/TruePosition.h).
MainWindowAnswer mainWindowAnswer(const CalculateInputs &in)
{
    MainWindowAnswer answer;
    try {
        ResultInputs res;
        res.tolerance = parsew(in.tolerance);
        res.dia = read_limit_pair(in.maxHoleDia, in.minHoleDia);
        res.y = read_limit_pair(in.maxYDim, in.minYDim);
        res.x = read_limit_pair(in.maxXDim, in.minXDim);
        // A reversed pair does not stop the computation; it only makes result false further down.
        res.pairInError = res.dia.inError() || res.y.inError() || res.x.inError();
        res.actualDia = parsew(in.actualHoleDia);
        res.actualY = parsew(in.actualYDim);
        res.actualX = parsew(in.actualXDim);
        res.diameterMode = in.diameterMode;
        res.mmcApplied = in.mmcApplied;
        const Results r = compute_results(res, u".");
        answer.ok = true;
        answer.result = !res.pairInError;
        answer.position = r.d;
        // MMC has an effect only with an actual diameter and a minimum diameter above zero.
        // Otherwise the bonus is taken as 0 and the verdict rests on r.shown instead of r.mmc.
        answer.mmcCounts = in.mmcApplied && res.actualDia > 0 && res.dia.min > 0;
        answer.bonus = answer.mmcCounts ? r.bonus : 0;
        // The tolerance here is the one typed, not doubled, unlike the sheet's in radial mode.
        // Equality passes.
        answer.pass = (answer.mmcCounts ? r.mmc : r.shown) <= res.tolerance;
    } catch (const std::exception &) {
        answer.ok = false;
    }
    return answer;
}

// The margin is relative, with a floor of 1: up to magnitude 1 it is 1e-9, at 1000 it is 1e-6.
// Rounding in two separate computations, such as 0.1 + 0.2 against 0.3, therefore gives no note.
bool differs(double a, double b)
{
    return std::abs(a - b) > 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

} // namespace

SheetRow row_from_main_window(const CalculateInputs &in, int columns)
{
    SheetRow row;
    // columns must cover the fixed input columns: the writes and reads below index the list
    // directly and do not grow it.
    row.cells.resize(columns);
    const auto set = [&row](Column column, const QString &text) {
        row.cells[static_cast<int>(column)] = text;
    };
    set(Column::Feature, QStringLiteral("hole"));
    set(Column::Modifier, in.mmcApplied ? QStringLiteral("MMC") : QStringLiteral("RFS"));
    set(Column::Tolerance, in.diameterMode ? in.tolerance : doubled(in.tolerance));
    set(Column::SizeMax, in.maxHoleDia);
    set(Column::SizeMin, in.minHoleDia);
    set(Column::Size, in.actualHoleDia);

    QStringList notes;
    // Fills nominal and measured for one axis. With a usable limit pair the nominal is its basic
    // value; without one it is 0, so an actual box of 0.003 counts as a deviation of 0.003. The
    // actual text is passed on unchanged in both cases.
    const auto axis = [&](const QString &maxText, const QString &minText, const QString &actual,
                          Column nominal, Column measured, const QString &name) {
        LimitPair pair;
        try {
            pair = read_limit_pair(maxText, minText);
        } catch (const std::exception &) {
            // An overflow is noted and the axis carries on with the pair as constructed, so the
            // row is still built.
            notes << tr("The %1 limits are beyond the range of numbers.").arg(name);
        }
        if (pair.given() && !pair.inError()) {
            set(nominal, shortest(pair.basic()));
        } else {
            // A pair that was simply left out also lands in this branch, but gets no note: that is
            // the short-cut method, not a mistake.
            if (pair.inError())
                notes << tr("The %1 limits are reversed (the main window shows no "
                            "result); the row takes nominal 0.")
                             .arg(name);
            set(nominal, QStringLiteral("0"));
        }
        set(measured, actual);
    };
    axis(in.maxXDim, in.minXDim, in.actualXDim, Column::X, Column::Mx, QStringLiteral("X"));
    axis(in.maxYDim, in.minYDim, in.actualYDim, Column::Y, Column::My, QStringLiteral("Y"));

    // The row as the sheet reads it, beside the main window's answer.
    std::array<std::string, pattern::ColumnCount> texts;
    // The UTF-8 copies in texts are declared first and stay alive for as long as cells is used.
    pattern::RowCells cells;
    for (int c = 0; c < TPatternModel::FixedInputColumns; ++c) {
        texts[std::size_t(c)] = row.cells[c].toStdString();
        cells[static_cast<Column>(c)] = texts[std::size_t(c)];
    }
    // This evaluation serves the notes alone; its figures are not stored in the row.
    const pattern::RowResult sheet = pattern::evaluate_row(cells, {.decimalComma = true});
    const MainWindowAnswer main = mainWindowAnswer(in);
    const QString dp = decimal_point();
    // Overflow is tested first, because result and pass mean nothing when ok is false.
    const QString mainWords = !main.ok       ? tr("an overflow")
                              : !main.result ? tr("no result")
                              : main.pass    ? tr("within tolerance")
                                             : tr("out of tolerance");

    // With an error in the row there are no sheet figures worth comparing, so this one note
    // replaces the comparisons below.
    if (sheet.error()) {
        notes << tr("The sheet needs every value it reads, where the main window "
                    "counts an empty or unreadable box as 0 (main window: %1).")
                     .arg(mainWords);
    } else if (main.ok && main.result) {
        // The three values are dereferenced without a test, which relies on the Size verdict being
        // given only when the size and both limits were read.
        if (sheet.verdict == Verdict::Size)
            notes << tr("The size %1 is outside its limits %2 to %3: the sheet checks "
                        "the size, the main window does not (main window: %4).")
                         .arg(strnum(*sheet.size, dp), strnum(*sheet.sizeMin, dp),
                              strnum(*sheet.sizeMax, dp), mainWords);
        // Both positions are diameters, so they can be compared in radial mode too.
        if (differs(sheet.position, main.position))
            notes << tr("Position %1 in the sheet, %2 in the main window.")
                         .arg(strnum(sheet.position, dp), strnum(main.position, dp));
        if (differs(sheet.bonus, main.bonus)) {
            // A bonus exactly equal to the whole size tolerance is taken as clamped: with limits
            // 0.510 and 0.500, a sheet bonus of 0.010 against a larger one in the main window.
            // Other differences get the neutral wording.
            if (sheet.modifier == pattern::Modifier::Mmc && sheet.sizeMax && sheet.sizeMin &&
                sheet.bonus == *sheet.sizeMax - *sheet.sizeMin)
                notes << tr("The bonus is clamped to the size tolerance: %1 in the "
                            "sheet, %2 in the main window.")
                             .arg(strnum(sheet.bonus, dp), strnum(main.bonus, dp));
            else
                notes << tr("Bonus %1 in the sheet, %2 in the main window.")
                             .arg(strnum(sheet.bonus, dp), strnum(main.bonus, dp));
        }
        const bool sheetPass = sheet.verdict == Verdict::Pass;
        // A Size verdict has its own note above and is not reported a second time. The remark
        // about equality is added only when position and allowed value agree within the margin of
        // differs().
        if (sheetPass != main.pass && sheet.verdict != Verdict::Size) {
            notes << tr("The main window says %1, the sheet %2%3.")
                         .arg(mainWords, QString::fromLatin1(pattern::verdict_text(sheet.verdict)),
                              differs(sheet.position, sheet.allowed)
                                  ? QString()
                                  : tr(" (a position equal to its tolerance passes)"));
        }
    } else if (sheet.verdict == Verdict::Pass || !main.ok) {
        // Reached when the main window overflowed, or when it shows no result while the sheet
        // passes the row. If it shows no result and the sheet does not pass the row either,
        // nothing is added here.
        notes << tr("The main window shows %1; the sheet %2.")
                     .arg(mainWords, QString::fromLatin1(pattern::verdict_text(sheet.verdict)));
    }
    // Without remarks the note stays empty, so a note on such a row signals something to look at.
    if (!notes.isEmpty())
        row.note = tr("From the main window. ") + notes.join(u' ');
    return row;
}

} // namespace holvane
