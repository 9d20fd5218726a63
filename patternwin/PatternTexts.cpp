// SPDX-License-Identifier: MIT
#include "patternwin/PatternTexts.h"

#include "sheet/ShownText.h"
#include "text/NumberFormat.h"

#include <QCoreApplication>

#include <cmath>
#include <numbers>

namespace holvane {

using pattern::Column;
using pattern::Verdict;

namespace {

// The texts of this file, through Qt's translation like every text the windows show.
QString tr(const char *text)
{
    // The context string is part of the lookup key. A translation filed under another context is
    // not found, and the source text shows instead.
    return QCoreApplication::translate("PatternTexts", text);
}

// These words do not go through tr(), so a verdict reads the same in every interface language.
QString verdictWord(Verdict verdict)
{
    return QString::fromLatin1(pattern::verdict_text(verdict));
}

// The value is a percentage already, not a ratio: 81.2 gives "81.2 %", and nothing here multiplies
// by 100.
QString percent(double value, const QString &decimalPoint)
{
    return fixed_text(value, 1, decimalPoint) + QStringLiteral(" %");
}

// The index is used unchecked, so callers test its range first, as summary_text() and moves_text()
// do. The serial is added only when the sheet has a serial column, even if this pattern's own
// serial is empty: "A, part (no serial)".
QString patternName(const TPatternModel &model, int pattern)
{
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    const QString name = p.key.isEmpty() ? tr("(no name)") : shown_text(p.key);
    return model.serialColumn() >= 0 ? tr("%1, part %2").arg(name, part_name(p.serial)) : name;
}

} // namespace

QString part_name(const QString &serial)
{
    return serial.isEmpty() ? tr("(no serial)") : shown_text(serial, 40);
}

QString summary_text(const TPatternModel &model, int pattern)
{
    // Callers pass -1 when there is no pattern to show. An index past the end, as after rows were
    // deleted, takes the same way out.
    if (pattern < 0 || pattern >= int(model.patterns().size()))
        return tr("No features yet: type or paste them into the sheet.");
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    const pattern::PatternSummary &s = p.summary;
    const QString dp = model.decimalPoint();
    QString text;
    if (model.patterns().size() > 1)
        text += tr("Pattern %1 (%2 of %3): ")
                    .arg(patternName(model, pattern))
                    .arg(pattern + 1)
                    .arg(model.patterns().size());
    // Each arg() call fills the lowest-numbered marker still left, so the calls must keep the
    // order of the markers. The noun is a marker of its own: 1 gives "1 feature", and 0 gives "0
    // features".
    text += tr("%1 %2: %3 pass, %4 fail, %5 size, %6 error")
                .arg(s.features)
                .arg(s.features == 1 ? tr("feature") : tr("features"))
                .arg(s.pass)
                .arg(s.fail)
                .arg(s.size)
                .arg(s.error);
    // worstUsed is optional and may be read only behind this test. Both texts go in with a single
    // arg() call, so a "%2" inside an ID stays plain text and is not taken for a marker.
    if (s.worstUsed)
        text += tr("; worst %1 at %2")
                    .arg(shown_text(QString::fromStdString(s.worstId)), percent(*s.worstUsed, dp));
    text += QStringLiteral("; %1").arg(verdictWord(s.verdict));
    // The fit's verdict is added to the measured one and does not replace it. Without a worst
    // value the part after "after the fit: " is the verdict alone.
    if (s.fitted) {
        text += tr("; after the fit: ");
        if (s.fitWorstUsed)
            text += tr("worst %1, ").arg(percent(*s.fitWorstUsed, dp));
        text += verdictWord(s.fitVerdict);
    }
    return text;
}

QString moves_text(const TPatternModel &model, int pattern)
{
    if (pattern < 0 || pattern >= int(model.patterns().size()))
        return QString();
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    const QString dp = model.decimalPoint();
    QStringList lines;
    if (model.patterns().size() > 1)
        lines << tr("Pattern %1").arg(patternName(model, pattern));

    // A fit that was asked for can still have no usable result, so ok and the number of
    // participants are tested before the transform is read. Each of the two failures ends the text
    // with its reason.
    if (p.fit.fitted()) {
        const pattern::FitResult &fit = p.fit.result;
        if (!fit.ok) {
            lines << tr("The fit cannot be made: coordinates or ratios beyond 1e100.");
            return lines.join(u'\n');
        }
        if (p.fit.participants == 0) {
            lines << tr("No feature takes part in the fit (every row is an error or "
                        "has a zone of 0): nothing moves.");
            return lines.join(u'\n');
        }
        const pattern::FitTransform &t = fit.transform;
        const QString move = QStringLiteral("X %1, Y %2").arg(strnum(t.tx, dp), strnum(t.ty, dp));
        if (p.fit.mode == pattern::FitMode::Rotate) {
            // The rotation is in radians: 0.01 gives about 0.573 degrees. Its sign is told by the
            // word, so the number goes in as an absolute value, and -0.5 degrees reads "0.5°
            // clockwise".
            const double degrees = t.rotation * 180 / std::numbers::pi;
            lines << tr("Turn the pattern by %1° %2 about (%3, %4), then move it by "
                        "%5.")
                         .arg(strnum(std::abs(degrees), dp),
                              degrees < 0 ? tr("clockwise") : tr("counter-clockwise"),
                              strnum(t.cx, dp), strnum(t.cy, dp), move);
        } else {
            lines << tr("Move the pattern by %1.").arg(move);
        }
        lines << tr("(X right, Y up, as the move is applied to the measured centres.)");
        // The limit is given only when one is set, so that the reader can tell a move held back by
        // it from a free one.
        if (p.fit.maxShift)
            lines << tr("The shift may be at most %1.").arg(strnum(*p.fit.maxShift, dp));
        const pattern::PatternSummary &s = p.summary;
        if (s.fitWorstUsed)
            lines << tr("Then the worst feature uses %1 of its zone: %2.")
                         .arg(percent(*s.fitWorstUsed, dp), verdictWord(s.fitVerdict));
        return lines.join(u'\n');
    }

    lines << tr("Moves that would centre each feature (X right, Y up):");
    // Every row listed in a pattern must have a result, because the pointer is read without a null
    // test.
    for (const int row : p.rows) {
        const pattern::RowResult *r = model.result(row);
        const QString id = shown_text(model.rowId(row));
        if (r->error()) {
            lines << tr("%1: ERROR").arg(id);
            continue;
        }
        // The move is the deviation with its sign turned round: a feature measured at dX 0.02, dY
        // -0.01 has to move by X -0.02, Y 0.01.
        lines << QStringLiteral("%1: X %2, Y %3").arg(id, strnum(-r->dx, dp), strnum(-r->dy, dp));
    }
    return lines.join(u'\n');
}

QString row_details(const TPatternModel &model, int row)
{
    const pattern::RowResult *r = model.result(row);
    // A row without a result gives an empty text, which is no error.
    if (!r)
        return {};
    const QString dp = model.decimalPoint();
    QStringList lines;
    lines << tr("%1 (row %2)").arg(shown_text(model.rowId(row))).arg(row + 1);
    if (r->error()) {
        // The reason is taken from the tooltip of the row's Verdict cell, so the sheet and this
        // text give the same words for the same error.
        lines << tr("ERROR: %1")
                     .arg(model
                              .data(model.index(row, model.columnOf(ResultField::Verdict)),
                                    Qt::ToolTipRole)
                              .toString());
        return lines.join(u'\n');
    }
    lines << tr("dX %1, dY %2").arg(strnum(r->dx, dp), strnum(r->dy, dp));
    // The share of the zone in %3 is optional. Without it an empty text goes in, and the line
    // reads on from "allowed" to the colon.
    lines << tr("Position %1 of %2 allowed%3: %4")
                 .arg(strnum(r->position, dp), strnum(r->allowed, dp),
                      r->used ? QStringLiteral(" (%1)").arg(percent(*r->used, dp)) : QString(),
                      verdictWord(r->verdict));
    // The pointer can be null, and a fitted row can be invalid, so both are tested. The verdict on
    // the last line comes from finalVerdict(), not from the fitted row.
    if (const pattern::FittedRow *f = model.fitted(row); f && f->valid) {
        lines << tr("After the fit: dX %1, dY %2").arg(strnum(f->dx, dp), strnum(f->dy, dp));
        lines << tr("Position %1 of %2 allowed%3: %4")
                     .arg(strnum(f->position, dp), strnum(f->allowed, dp),
                          f->used ? QStringLiteral(" (%1)").arg(percent(*f->used, dp)) : QString(),
                          verdictWord(model.finalVerdict(row)));
    }
    return lines.join(u'\n');
}

PlotContent plot_content(const TPatternModel &model, int pattern)
{
    PlotContent content;
    // Set before the range check, so that even an empty plot has the sheet's decimal point.
    content.decimalPoint = model.decimalPoint();
    if (pattern < 0 || pattern >= int(model.patterns().size()))
        return content;
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    content.title = shown_text(p.key);
    // An unnamed pattern gets no "(no name)" here, unlike in patternName(): with a serial column
    // the part stands alone, and without one the title stays as it is.
    if (model.serialColumn() >= 0)
        content.title = content.title.isEmpty()
                            ? part_name(p.serial)
                            : tr("%1, part %2").arg(content.title, part_name(p.serial));
    // A fit that was asked for but failed counts as no fit for the plot.
    content.fitted = p.fit.fitted() && p.fit.result.ok;
    content.features.reserve(p.rows.size());
    for (const int row : p.rows) {
        const pattern::RowResult &r = *model.result(row);
        PlotFeature f;
        f.row = row;
        f.id = shown_text(model.rowId(row));
        // An error in a column after Y still leaves the feature its nominal place on the plot.
        // This rests on the order of the Column values, so a column moved to the other side of Y
        // changes which features are drawn.
        f.located = !r.error() || r.errorColumn > Column::Y;
        f.x = r.x;
        f.y = r.y;
        f.measured = !r.error();
        f.dx = r.dx;
        f.dy = r.dy;
        f.allowed = r.allowed;
        f.verdict = r.verdict;
        // Without a valid fitted row the fit members keep the defaults of PlotFeature, so f.fitted
        // has to be looked at before them.
        if (const pattern::FittedRow *fitted = model.fitted(row); fitted && fitted->valid) {
            f.fitted = true;
            f.fitDx = fitted->dx;
            f.fitDy = fitted->dy;
            f.fitAllowed = fitted->allowed;
            f.fitVerdict = fitted->verdict;
        }
        f.final = model.finalVerdict(row);
        content.features.push_back(std::move(f));
    }
    return content;
}

} // namespace holvane
