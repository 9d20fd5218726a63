// SPDX-License-Identifier: MIT
#include "patternwin/model/SheetRowTexts.h"

#include "pattern/CellNumber.h"
#include "pattern/RowWorking.h"
#include "pattern/Words.h"
#include "patternwin/model/PatternModel.h"
#include "sheet/ShownText.h"
#include "text/NumberFormat.h"

#include <QBrush>
#include <QColor>

#include <numbers>
#include <string>

namespace holvane {

using pattern::Column;
using pattern::Verdict;

namespace {

// A blank row's results: none.
const pattern::RowResult NoResult{};
// Evaluated holds references, so the empty results need an object that lives as long as the
// program; a temporary made in evaluated() would be gone before its caller read it.
const pattern::FittedRow NoFit{};

// A datum row's cells are tinted, so that the datum features stand apart from the features.
const QColor DatumRowBackground(0xe4, 0xee, 0xfb);

const QColor FailColour = QColor::fromRgb(FailColourRgb);
const QColor ResultBackground(0xf2, 0xf2, 0xf2);
const QColor ErrorCellBackground(0xfb, 0xdf, 0xdf);
// A verdict that is not the row's result (as measured, before a fit that decides).
const QColor NotDecidingColour(0x80, 0x80, 0x80);
const QColor CmmDisagreementBackground(0xff, 0xe8, 0xb0);

// The test goes by the order of the Column enumerators. A column added at or after Tolerance is
// read as a number and aligned right unless it is excluded by name here, as Datum is.
bool numericColumn(Column column)
{
    // Tolerance to FitTolerance, MaxShift, Boundary, Direction, EngagedLength, MDirection and
    // Uncertainty.
    return column >= Column::Tolerance && column != Column::Datum;
}

// "12", "-1.5", "1,5", ".5": a cell whose text is a plain number, which needs no tooltip.
bool plainNumberText(QString text)
{
    // The text is taken by value, so the replacement changes only this copy and the cell keeps its
    // comma: "1,5" is tested as "1.5".
    return is_plain_number(text.replace(u',', u'.'));
}

} // namespace

// Gathers the model's separate answers for one row so that the other methods need no null checks.
// The references reach the model's own results without copying them, so callers use the struct at
// once, as a local, and do not store it.
SheetRowTexts::Evaluated SheetRowTexts::evaluated(int row) const
{
    // A null result is how the model marks a blank row. The fit is looked up separately, since a
    // row can have a result and no fit.
    const pattern::RowResult *result = m_model.result(row);
    const pattern::FittedRow *fitted = m_model.fitted(row);
    // Both arms of each conditional are const objects of one type, so the references bind to the
    // objects themselves and not to copies.
    return {result == nullptr, result ? *result : NoResult, fitted ? *fitted : NoFit,
            m_model.finalVerdict(row)};
}

// How the CMM's position or status differs from Holvane's; empty when it does not.
QString SheetRowTexts::cmmToolTip(int row, int column) const
{
    // inputData() also tints the cell when this text is not empty. A text returned for a row that
    // agrees would therefore colour it as a disagreement, so each path without a difference must
    // return an empty string.
    const pattern::CmmAgreement agreement = m_model.cmmAgreement(row);
    const Evaluated state = evaluated(row);
    const pattern::RowResult &r = state.result;
    const Verdict final = state.final;
    const auto number = [this](double value) {
        return strnum(value, m_model.decimalPoint());
    };
    // Positions with the digits that tell them apart; 1e-6 and less may be the difference.
    const auto digits = [this](double value, int precision) {
        // With 'g' the precision counts significant digits, not decimals. Positions 0.250001 and
        // 0.25 at 12 digits stay distinct, and their difference at 3 digits reads 1e-06.
        return QString::number(value, 'g', precision).replace(u'.', m_model.decimalPoint());
    };
    // This comes before the comparison of positions, because a value that was not read has no
    // difference to report. Holvane's own position is still given, so the reader can compare by
    // eye.
    if (column == m_model.cmmPositionColumn() && agreement.valueUnread())
        return agreement.value == pattern::CmmValue::BeyondRange
                   ? tr("The CMM's value is beyond the range of numbers: Holvane cannot compare "
                        "its position %1 with it.")
                         .arg(number(r.position))
                   : tr("The CMM's value is not a number: Holvane cannot compare its position %1 "
                        "with it.")
                         .arg(number(r.position));
    // The difference is the CMM's position minus Holvane's, so a negative number means the CMM
    // found the smaller deviation.
    if (column == m_model.cmmPositionColumn() && agreement.positionDiffers)
        return QStringLiteral("The CMM gives position %1, Holvane %2: they differ by %3.")
            .arg(digits(agreement.cmmPosition, 12), digits(r.position, 12),
                 digits(agreement.cmmPosition - r.position, 3));
    // From here on only the status column has anything to say. A position cell that agrees also
    // leaves here with an empty text.
    if (column != m_model.cmmStatusColumn() || !agreement.statusDiffers)
        return {};
    const QString ours = QString::fromLatin1(pattern::verdict_text(final));
    // The reasons are tried from the most specific. A size outside its limits can fail a row whose
    // position is good, and a fit can change the measured verdict, so blaming the position against
    // the allowed value is left for last.
    if (agreement.cmmPasses) {
        if (r.sizeOut)
            return QStringLiteral("The CMM passes the position; Holvane also checks the size, "
                                  "which is outside its limits (%1).")
                .arg(ours);
        if (final != r.verdict)
            return QStringLiteral("The CMM passes it; after the fit Holvane gives %1.").arg(ours);
        return QStringLiteral("The CMM passes it; Holvane's position %1 is beyond the allowed %2 "
                              "(%3).")
            .arg(number(r.position), number(r.allowed), ours);
    }
    if (r.bonus > 0 && r.position > r.tolerance)
        return QStringLiteral("The CMM gave no bonus: the position %1 is beyond the tolerance "
                              "%2 but within the allowed %3 with the bonus %4 (PASS).")
            .arg(number(r.position), number(r.tolerance), number(r.allowed), number(r.bonus));
    if (final != r.verdict)
        return QStringLiteral("The CMM fails it; the fit passes it (PASS).");
    return QStringLiteral("The CMM fails it; Holvane's position %1 is within the allowed %2 "
                          "(PASS).")
        .arg(number(r.position), number(r.allowed));
}

// Turns a header name of the library into the title the sheet shows. A name that is no known
// column comes back unchanged, which lets messageText() pass it whatever stands before a colon.
QString SheetRowTexts::displayName(std::string_view libraryName) const
{
    const auto column = pattern::column_from_header(libraryName);
    if (!column)
        return QString::fromUtf8(libraryName.data(), qsizetype(libraryName.size()));
    return m_model.columnTitle(m_model.columnOf(*column));
}

// A row's message with the column named as the sheet names it: "Measured X: empty, but a value
// is required".
QString SheetRowTexts::messageText(std::string_view message) const
{
    // Only the first colon splits the message, and it stays with the second part, so later colons
    // are kept as they are. A message without a colon is shown whole.
    const std::size_t colon = message.find(':');
    if (colon == std::string_view::npos)
        return QString::fromUtf8(message.data(), qsizetype(message.size()));
    const std::string_view rest = message.substr(colon);
    return displayName(message.substr(0, colon)) +
           QString::fromUtf8(rest.data(), qsizetype(rest.size()));
}

// Chooses between three kinds of working: an error's message alone, a datum row's mobility, or a
// feature's calculation from the pattern library. The error test comes first, so neither of the
// other two is built for a row with an error.
QStringList SheetRowTexts::workingLines(int row) const
{
    const pattern::RowResult *r = m_model.result(row);
    if (!r)
        return {};
    if (r->error())
        return {tr("ERROR: ") + messageText(r->message)};
    // A negative index means the row belongs to no pattern. The fit is then a null pointer, and
    // the index is not used to reach into the list of patterns.
    const int p = m_model.patternOf(row);
    const pattern::PatternFit *fit = p >= 0 ? &m_model.patterns()[std::size_t(p)].fit : nullptr;
    if (r->is_datum())
        return datumWorkingLines(row);
    QStringList lines = pattern::row_working_lines(
        pattern::row_working(*r, fit, m_model.fitted(row)), m_model.decimalPoint());
    // The line on the binding datum needs a datum fit that succeeded, since it is drawn from the
    // mobility used in that fit. Datum rows have returned above and tell of their own binding in
    // datumWorkingLines().
    if (fit && fit->mode == pattern::FitMode::Datum && fit->result.ok)
        lines << bindingText(p);
    return lines;
}

// Which datum stops the datum shift: those that use all of their mobility.
QString SheetRowTexts::bindingText(int pattern) const
{
    // More than one datum can bind at once, so the names are collected over the whole pattern.
    // Rows that are features, or that have no valid fit, are passed over.
    QStringList binding;
    for (const int row : m_model.patterns()[std::size_t(pattern)].rows) {
        const Evaluated state = evaluated(row);
        if (!state.result.is_datum() || !state.fitted.valid)
            continue;
        // The datum is dereferenced without a check of its own; the is_datum() test above must
        // stay ahead of it.
        const QString name = shown_text(QString::fromStdString(state.result.datum->datum));
        // All of its mobility, to the fit's rounding; a datum without mobility always binds.
        if (!state.fitted.used || *state.fitted.used >= 100 - 1e-4)
            binding << name;
    }
    if (binding.isEmpty())
        return tr("The constraint that binds: none of the datum features; the features' own "
                  "zones stop the shift.");
    // The joining text repeats the word datum, so A and B give "datum A and datum B" from the
    // single "datum" in the sentence.
    return tr("The constraint that binds: datum %1 at the limit of its mobility (the shift "
              "can go no further that way).")
        .arg(binding.join(tr(" and datum ")));
}

// A datum row's working: its mobility, its offset as measured and after the datum shift.
QStringList SheetRowTexts::datumWorkingLines(int row) const
{
    // The caller must have checked is_datum(), because the row's datum is dereferenced at once.
    // The numbers come from the evaluation; the formulas only spell out how they arose, so a
    // change in the library's calculation needs the same change in these texts.
    const Evaluated state = evaluated(row);
    const pattern::RowResult &r = state.result;
    const pattern::DatumRow &d = *r.datum;
    const auto n = [this](double value) {
        return fixed_text(value, 4, m_model.decimalPoint());
    };
    // Both tables are indexed by the enumerator's integer value. They must follow the order of the
    // enumerators, and a new kind or modifier needs its word at the matching place.
    static const char *const Kinds[] = {"hole", "pin", "slot", "tab"};
    static const char *const Modifiers[] = {"RMB", "MMB", "LMB"};
    QStringList lines;
    // Passing the texts to one arg() call keeps a datum name that itself contains "%2" from being
    // taken for a place to fill.
    lines << tr("Datum feature %1: %2 at %3")
                 .arg(shown_text(QString::fromStdString(d.datum)),
                      QString::fromLatin1(Kinds[int(d.feature)]),
                      QString::fromLatin1(Modifiers[int(d.modifier)]));
    if (d.modifier == pattern::DatumModifier::Rmb) {
        lines << tr("Mobility r = 0 (RMB: the simulator closes on the feature)");
    } else {
        // The difference is written in the order that gives a positive mobility, and the two
        // conditions flip it together. An MMB hole measured 10.2 with boundary 10.0 gives (10.2 -
        // 10.0) / 2 = 0.1; an MMB pin takes the boundary first, and LMB reverses both.
        const bool sizeFirst =
            (d.modifier == pattern::DatumModifier::Mmb) == pattern::is_internal(d.feature);
        const double size = d.size.value_or(0);
        lines << tr("Boundary = %1%2")
                     .arg(n(d.boundary),
                          d.boundaryCell ? tr(" (the Boundary cell)") : tr(" (from the limits)"));
        lines << (sizeFirst ? tr("Mobility r = (size - boundary) / 2 = (%1 - %2) / 2 = %3")
                                  .arg(n(size), n(d.boundary), n(d.r))
                            : tr("Mobility r = (boundary - size) / 2 = (%1 - %2) / 2 = %3")
                                  .arg(n(d.boundary), n(size), n(d.r)));
    }
    // A width feature is held only along its normal n, so just that part of the offset counts. A
    // tilt adds to it over the engaged length: n = (1, 0), dX = 0.03, L = 20 and phi = 0.001 rad
    // give 2 x 0.03 + 20 x 0.001 = 0.08. The angle is held in radians and shown in degrees, here
    // 0.0573.
    if (pattern::is_width(d.feature) && d.engagedLength > 0)
        lines << tr("Offset = 2 x |n . (dX, dY)| + L x |sin(phi)| = 2 x |(%1, %2) . (%3, %4)| + "
                    "%5 x |sin(%6°)| = %7 (both ends of the engaged length L)")
                     .arg(n(d.nx), n(d.ny), n(d.dx), n(d.dy), n(d.engagedLength),
                          n(d.phi * 180 / std::numbers::pi), n(d.position));
    else
        lines
            << (pattern::is_width(d.feature)
                    ? tr("Offset = 2 x |n . (dX, dY)| = 2 x |(%1, %2) . (%3, %4)| = %5")
                          .arg(n(d.nx), n(d.ny), n(d.dx), n(d.dy), n(d.position))
                    : tr("Offset = 2 x sqrt(%1² + %2²) = %3").arg(n(d.dx), n(d.dy), n(d.position)));
    // Any other verdict on a datum row gets its own message, and an empty message is read as a
    // size outside its limits.
    if (r.verdict == Verdict::Datum)
        lines << tr("DATUM: its mobility (%1 across) lets the pattern move in the datum-shift "
                    "fit; it is no bonus to any feature")
                     .arg(n(d.allowed));
    else
        lines << QStringLiteral("%1: %2").arg(
            QString::fromLatin1(pattern::verdict_text(r.verdict)),
            QString::fromStdString(d.message.empty() ? std::string("size outside its limits")
                                                     : d.message));
    const pattern::FittedRow &f = state.fitted;
    // Outside the datum fit, the working ends with the row as measured, whatever the other fits
    // hold.
    if (m_model.fitMode() == pattern::FitMode::Datum) {
        if (!f.valid) {
            lines << tr("The datum fit was not made: %1")
                         .arg(QString::fromUtf8(f.message.data(), qsizetype(f.message.size())));
        } else {
            lines << tr("After the datum shift: dX %1, dY %2, offset %3 of %4")
                         .arg(n(f.dx), n(f.dy), n(f.position), n(f.allowed));
            // The limit is the one bindingText() uses, and the two must agree, or a datum's own
            // tooltip would contradict the one on the features. The parentheses make arg() apply
            // to whichever sentence was chosen, so both need their %1. A missing value means there
            // was no mobility to use a share of.
            if (f.used)
                lines << (*f.used >= 100 - 1e-4
                              ? tr("%1 of its mobility used: this datum binds, the shift can go "
                                   "no further that way")
                              : tr("%1 of its mobility used"))
                             .arg(fixed_text(*f.used, 1, m_model.decimalPoint()) +
                                  QStringLiteral(" %"));
            else
                lines << tr("No mobility: it holds the pattern where it is");
        }
    }
    return lines;
}

QVariant SheetRowTexts::inputData(int row, int column, int role) const
{
    const QString &text = m_model.sheetRow(row).cells[column];
    // A column the library does not know has no value here. Its cells are then shown as text,
    // aligned left, and cannot be the cell an error points at.
    const auto library = m_model.libraryColumn(column);
    const bool numeric = library && numericColumn(*library);
    const Evaluated state = evaluated(row);
    // Only the one cell named by the error's column is marked, not the whole row.
    const bool errorCell =
        !state.blank && state.result.error() && library && state.result.errorColumn == *library;
    switch (role) {
    // Editing starts from the text as typed, so an expression is not replaced by its value when
    // the cell is opened.
    case Qt::EditRole:
        return text;
    case Qt::DisplayRole: {
        if (!numeric || text.isEmpty())
            return shown_text(text);
        // The view points into this array's bytes, so the array must be a named local that
        // outlives the reading below.
        const QByteArray utf8 = text.toUtf8();
        const std::string_view cell(utf8.constData(), std::size_t(utf8.size()));
        pattern::CellNumber number;
        // The maximum size has a reader of its own because its cell may hold a plus/minus
        // notation, which stands for both limits and so has no single number to show.
        if (*library == Column::SizeMax) {
            const pattern::SizeMaxReading reading = pattern::read_size_max(cell, true);
            if (reading.notationMin)
                return shown_text(text); // the plus/minus notation is shown as typed
            number = reading.max;
        } else {
            number = pattern::read_number(cell, true);
        }
        // A cell that cannot be read as a number keeps its typed text on screen, so the user sees
        // what has to be corrected.
        return number.ok() ? strnum(number.value, m_model.decimalPoint()) : shown_text(text);
    }
    case Qt::TextAlignmentRole:
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // One cell can qualify for several tints, and the first match wins: the error, then the
    // disagreement with the CMM, then the datum row.
    case Qt::BackgroundRole:
        if (errorCell)
            return QBrush(ErrorCellBackground);
        if (!state.blank &&
            (column == m_model.cmmPositionColumn() || column == m_model.cmmStatusColumn()) &&
            !cmmToolTip(row, column).isEmpty())
            return QBrush(CmmDisagreementBackground);
        if (!state.blank && state.result.is_datum())
            return QBrush(DatumRowBackground);
        return {};
    case Qt::ToolTipRole:
        if (errorCell)
            return messageText(state.result.message);
        if (!state.blank &&
            (column == m_model.cmmPositionColumn() || column == m_model.cmmStatusColumn())) {
            const QString how = cmmToolTip(row, column);
            if (!how.isEmpty())
                return how;
        }
        // The displayed value can hide what was typed, so the tooltip brings it back. "1,5" gets
        // none, while "10+0.2" does.
        if (numeric && !text.isEmpty() && !plainNumberText(text))
            return shown_text(text,
                              400); // an expression or the notation: the text behind the value
        return {};
    default:
        return {};
    }
}

QVariant SheetRowTexts::resultData(int row, ResultField field, int role) const
{
    const Evaluated state = evaluated(row);
    const bool finalField = field == ResultField::Final;
    // This relies on the order of the ResultField enumerators: the fit's fields start at FitDx,
    // and Final, which belongs to neither side, is taken out by name.
    const bool fittedField = field >= ResultField::FitDx && !finalField;
    const bool verdictField = field == ResultField::Verdict || field == ResultField::FitVerdict;
    // Answered before the blank test, so that the result columns keep their grey down the whole
    // sheet, blank rows included.
    if (role == Qt::BackgroundRole)
        return QBrush(ResultBackground);
    if (state.blank)
        return {};
    const pattern::RowResult &r = state.result;
    const pattern::FittedRow &f = state.fitted;
    // Each cell is judged by its own side: the final verdict, the fit's, or the one as measured.
    // The numbers of a side take their colour from that side's verdict too.
    const Verdict verdict = finalField ? state.final : fittedField ? f.verdict : r.verdict;
    // Red only where a failure decides the row: with a fit, the verdict as measured counts only
    // for an error, a size out of its limits and a composite frame's upper segment.
    const pattern::VerdictBasis basis = m_model.verdictBasis(row);
    const bool decides = finalField || (fittedField ? basis.fitted : basis.measured);
    switch (role) {
    // When the measured verdict fails but only the fit decides, the measured verdict's word turns
    // grey and its numbers keep the normal colour. When it does decide, word and numbers are all
    // red.
    case Qt::ForegroundRole:
        if (pattern::passes(verdict))
            return {};
        if (decides)
            return QBrush(FailColour);
        return verdictField ? QVariant(QBrush(NotDecidingColour)) : QVariant();
    case Qt::TextAlignmentRole:
        return verdictField || finalField ? QVariant(Qt::AlignCenter)
                                          : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
        QStringList lines;
        if (field == ResultField::Verdict) {
            // The message is taken directly, because workingLines() would put "ERROR: " before it
            // and the cell already shows the verdict.
            if (r.error())
                lines << messageText(r.message);
            else
                lines << workingLines(row);
            if (!m_model.sheetRow(row).note.isEmpty())
                lines << m_model.sheetRow(row).note;
        } else if (field == ResultField::FitVerdict) {
            if (r.error())
                lines << messageText(r.message);
            else if (!f.message.empty())
                lines << QString::fromUtf8(f.message.data(), qsizetype(f.message.size()));
            if (state.final != f.verdict)
                lines << tr("Final result %1: the row has its own fit tolerance, so "
                            "it must pass both segments.")
                             .arg(QString::fromLatin1(pattern::verdict_text(state.final)));
        } else if (finalField) {
            const QString word = QString::fromLatin1(pattern::verdict_text(state.final));
            if (r.error())
                lines << tr("%1: %2").arg(word, messageText(r.message));
            else if (!basis.fitted)
                lines << tr("%1 as measured: the size decides before the fit.").arg(word);
            else if (basis.measured)
                lines << tr("%1: the row has its own fit tolerance, so it must pass both "
                            "segments (upper as measured, lower after the fit).")
                             .arg(word);
            else
                lines << tr("%1 after the fit.").arg(word);
        }
        // The numeric fields add no lines, and an invalid QVariant tells Qt that there is no
        // tooltip.
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(u'\n'));
    }
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    default:
        return {};
    }

    // Verdict words are returned before the test for missing numbers, so a row with an error still
    // shows its verdict while its numeric cells stay empty.
    if (finalField || verdictField)
        return QString::fromLatin1(pattern::verdict_text(verdict));
    // The two sides are tested differently: a fit's numbers need a valid fit, while the measured
    // ones need only a row without an error.
    if (fittedField ? !f.valid : r.error())
        return QString();
    // A percentage that does not exist gives an empty cell, which keeps it apart from a real 0.0.
    const auto used = [this](std::optional<double> value) -> QVariant {
        if (!value)
            return QString();
        return fixed_text(*value, 1, m_model.decimalPoint());
    };
    switch (field) {
    case ResultField::Dx:
        return strnum(r.dx, m_model.decimalPoint());
    case ResultField::Dy:
        return strnum(r.dy, m_model.decimalPoint());
    case ResultField::Position:
        return strnum(r.position, m_model.decimalPoint());
    case ResultField::Bonus: // a datum feature has none
        return r.is_datum() ? QString() : strnum(r.bonus, m_model.decimalPoint());
    case ResultField::Allowed:
        return strnum(r.allowed, m_model.decimalPoint());
    case ResultField::Used:
        return used(r.used);
    case ResultField::FitDx:
        return strnum(f.dx, m_model.decimalPoint());
    case ResultField::FitDy:
        return strnum(f.dy, m_model.decimalPoint());
    case ResultField::FitPosition:
        return strnum(f.position, m_model.decimalPoint());
    case ResultField::FitAllowed:
        return strnum(f.allowed, m_model.decimalPoint());
    case ResultField::FitUsed:
        return used(f.used);
    // The verdict fields and Final have already returned above, so no field with a text of its own
    // ends here.
    default:
        return {};
    }
}

QVariant SheetRowTexts::rowHeader(int row, int role) const
{
    // The row's number and its ID, so that a row is known when the sheet is scrolled right.
    if (row < 0 || row >= m_model.sheetRowCount())
        return {};
    const Evaluated state = evaluated(row);
    const bool datum = !state.blank && state.result.is_datum();
    if (datum && role == Qt::BackgroundRole)
        return QBrush(DatumRowBackground);
    if (datum && role == Qt::ToolTipRole)
        return tr("Datum feature %1: it is no feature of the pattern; its mobility lets the "
                  "pattern move in the datum-shift fit")
            .arg(shown_text(QString::fromStdString(state.result.datum->datum)));
    if (role != Qt::DisplayRole)
        return {};
    // For datum A in the third row this gives "3  ◆ A". The text is cut to 8 characters to keep
    // the header narrow.
    if (datum) // the datum's letter, as the frame names it
        return QStringLiteral("%1  \u25c6 %2")
            .arg(row + 1)
            .arg(shown_text(QString::fromStdString(state.result.datum->datum)).left(8));
    // The cut to 64 comes first, so that simplified() works on a short text however long the cell
    // is. It also turns line breaks and runs of spaces into single spaces, which keeps the header
    // on one line.
    QString id =
        m_model.cellText(row, int(Column::Id)).left(64).simplified(); // a long ID: its start
    if (id.isEmpty())
        return QString::number(row + 1);
    // An ID of 16 characters stays whole; one of 17 becomes its first 15 and an ellipsis, so the
    // result is never longer than 16.
    if (id.size() > 16) // a CMM's feature names whole ("FLANGE-HOLE-01"), within reason
        id = id.left(15) + u'\u2026';
    // The ID is put in last, so a "%1" or "%2" inside it is left as text.
    return QStringLiteral("%1  %2").arg(row + 1).arg(id);
}

} // namespace holvane
