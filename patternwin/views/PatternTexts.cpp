// SPDX-License-Identifier: MIT
#include "patternwin/views/PatternTexts.h"

#include "sheet/ShownText.h"
#include "text/NumberFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace holvane {

using pattern::Column;
using pattern::Verdict;

namespace {

// The texts of this file, through Qt's translation like every text the windows show.
QString tr(const char *text)
{
    // Free functions have no class to supply a translation context, so the lookups share this
    // fixed one; translation files must use the same name.
    return QCoreApplication::translate("PatternTexts", text);
}

QString verdictWord(Verdict verdict)
{
    return QString::fromLatin1(pattern::verdict_text(verdict));
}

// The value is already a percentage and is not scaled: 87.34 gives "87.3 %".
QString percent(double value, const QString &decimalPoint)
{
    return fixed_text(value, 1, decimalPoint) + QStringLiteral(" %");
}

// The index must be valid, as it is not checked here. The part is added only when the sheet has a
// serial column, since one key can then stand for several parts.
QString patternName(const TPatternModel &model, int pattern)
{
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    const QString name = p.key.isEmpty() ? tr("(no name)") : shown_text(p.key);
    return model.serialColumn() >= 0 ? tr("%1, part %2").arg(name, part_name(p.serial)) : name;
}

// Whether a row of the pattern has its own fit tolerance (a composite frame).
bool compositePattern(const TPatternModel &model, const TPatternModel::Pattern &p)
{
    // One such row makes the whole pattern composite. Rows without a result or in error are passed
    // over.
    for (const int row : p.rows)
        if (const pattern::RowResult *r = model.result(row); r && !r->error() && r->ownFitTolerance)
            return true;
    return false;
}

// "H3 (row 3), H7 (row 7)", the first ten and how many more.
QString rowList(const TPatternModel &model, const QList<int> &rows)
{
    QStringList names;
    // Stops after ten names so that the text stays readable: 12 rows give ten names and "2 more".
    // Rows are stored from 0 and shown from 1.
    for (qsizetype i = 0; i < rows.size() && i < 10; ++i)
        names << tr("%1 (row %2)").arg(shown_text(model.rowId(rows[i]))).arg(rows[i] + 1);
    if (rows.size() > 10)
        names << tr("%1 more").arg(rows.size() - 10);
    return names.join(QStringLiteral(", "));
}

// The fit as the result's words use it: "translate-and-rotate".
QString fitAdjective(pattern::FitMode mode)
{
    // These forms go before the word "fit" in summary_text(), while fit_name() gives the name
    // standing alone. No fit gives an empty text.
    switch (mode) {
    case pattern::FitMode::Translate:
        return tr("translate");
    case pattern::FitMode::Rotate:
        return tr("translate-and-rotate");
    case pattern::FitMode::Datum:
        return tr("datum-shift");
    case pattern::FitMode::None:
        break;
    }
    return {};
}

} // namespace

QString fit_name(pattern::FitMode mode)
{
    switch (mode) {
    // None leaves the switch for the "none" at the end. Without a default label a compiler can
    // warn when a new mode has no name here.
    case pattern::FitMode::None:
        break;
    case pattern::FitMode::Translate:
        return tr("translate");
    case pattern::FitMode::Rotate:
        return tr("translate and rotate");
    case pattern::FitMode::Datum:
        return tr("datum shift");
    }
    return tr("none");
}

QString result_basis_text(const TPatternModel &model)
{
    QString text;
    switch (model.fitMode()) {
    case pattern::FitMode::None:
        // Returns at once, so the sentence on features with their own fit tolerance is added only
        // where a fit is made.
        return tr("as measured, each feature in its own zone");
    case pattern::FitMode::Translate:
        text = tr("after a translate fit (the pattern shifted as one body), as a composite "
                  "frame's lower segment or a datum feature at MMB allows");
        break;
    case pattern::FitMode::Rotate:
        text = tr("after a translate-and-rotate fit (the pattern shifted and turned as one "
                  "body), as a composite frame's lower segment allows");
        break;
    case pattern::FitMode::Datum:
        text = tr("after a datum-shift fit, as the datum features of size let the part move");
        break;
    }
    if (model.hasCompositeRows())
        text += tr("; features with their own fit tolerance must also be within the upper "
                   "segment as measured");
    return text;
}

QString part_name(const QString &serial)
{
    return serial.isEmpty() ? tr("(no serial)") : shown_text(serial, 40);
}

QString pattern_heading(const TPatternModel &model, int pattern)
{
    // Besides a bad index, a sheet with fewer than two patterns gives an empty heading, as there
    // is nothing to tell apart. summary_text() tests for that before it adds a colon.
    if (pattern < 0 || pattern >= int(model.patterns().size()) || model.patterns().size() < 2)
        return {};
    const std::vector<TPatternModel::Pattern> &patterns = model.patterns();
    const TPatternModel::Pattern &p = patterns[std::size_t(pattern)];
    const QString name = p.key.isEmpty() ? tr("(no name)") : shown_text(p.key);
    if (model.serialColumn() < 0)
        return tr("Pattern %1 (%2 of %3 patterns)").arg(name).arg(pattern + 1).arg(patterns.size());
    // With serials each entry is one part's pattern: the part is counted among the parts, the
    // pattern among that part's patterns.
    int inPart = 0, ofPart = 0;
    // Counts the entries with the same serial, and how many of them come up to this one. For the
    // serials A, A, B, B and index 3, both counts reach 2: the second of the part's 2 patterns.
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (patterns[i].serial != p.serial)
            continue;
        ++ofPart;
        if (int(i) <= pattern)
            ++inPart;
    }
    const QStringList &parts = model.parts();
    // indexOf() counts from 0, so 1 is added. With a single part the "of" is left out.
    QString text = parts.size() > 1 ? tr("Part %1 (%2 of %3 parts)")
                                          .arg(part_name(p.serial))
                                          .arg(parts.indexOf(p.serial) + 1)
                                          .arg(parts.size())
                                    : tr("Part %1").arg(part_name(p.serial));
    text +=
        ofPart > 1
            ? tr(", pattern %1 (%2 of the part's %3 patterns)").arg(name).arg(inPart).arg(ofPart)
            : tr(", pattern %1").arg(name);
    return text;
}

QString file_total_text(const TPatternModel &model)
{
    std::int64_t rows = 0, datums = 0;
    // Indexed by the number of the verdict, so the array must grow if Verdict gains a value beyond
    // 5.
    std::int64_t counts[6] = {0, 0, 0, 0, 0, 0}; // by Verdict
    for (int row = 0; row < model.sheetRowCount(); ++row) {
        const pattern::RowResult *r = model.result(row);
        // Rows without a result are not counted at all, so the total can be smaller than the
        // number of sheet rows.
        if (!r)
            continue;
        ++rows;
        const Verdict final = model.finalVerdict(row);
        // A datum row counts as DATUM only if its final verdict says so; one in error is counted
        // under ERROR. Each row lands in one count, so the counts and the datums add up to the
        // rows.
        if (r->is_datum() && final == Verdict::Datum)
            ++datums;
        else
            ++counts[int(final)];
    }
    const auto count = [&counts](Verdict verdict) {
        return counts[int(verdict)];
    };
    const qsizetype parts = model.parts().size();
    const std::size_t patterns = model.patterns().size();
    // arg() fills the lowest place marker left. For 3 parts and 24 rows the inner call puts 3 in
    // %1 and the outer one 24 in %2; the wording for one part has just %1, which takes the rows.
    QString text = model.serialColumn() >= 0
                       ? (parts == 1 ? tr("Whole file, 1 part, %1 rows: ")
                                     : tr("Whole file, %1 parts, %2 rows: ").arg(parts))
                             .arg(rows)
                       : (patterns == 1 ? tr("Whole file, 1 pattern, %1 rows: ")
                                        : tr("Whole file, %1 patterns, %2 rows: ").arg(patterns))
                             .arg(rows);
    text += tr("%1 PASS, %2 FAIL, %3 SIZE, %4 ERROR, %5 UNDECIDED")
                .arg(count(Verdict::Pass))
                .arg(count(Verdict::Fail))
                .arg(count(Verdict::Size))
                .arg(count(Verdict::Error))
                .arg(count(Verdict::Undecided));
    if (datums > 0)
        text += tr(", %1 DATUM").arg(datums);
    return text + tr(" (final results)");
}

// Without a fit the line gives one set of counts and the measured verdict. With a fit it gives the
// measured counts, the worst after the fit, the final counts and the verdict after the fit.
QString summary_text(const TPatternModel &model, int pattern)
{
    if (pattern < 0 || pattern >= int(model.patterns().size()))
        return tr("No features yet: type or paste them into the sheet.");
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    const pattern::PatternSummary &s = p.summary;
    const QString dp = model.decimalPoint();
    QString text = pattern_heading(model, pattern);
    if (!text.isEmpty())
        text += QStringLiteral(": ");
    const bool guarded = model.decisionRule() == pattern::DecisionRule::Guarded;
    // "2 pass, 4 fail, 0 size, 0 error[, 1 undecided]"
    const auto counts = [guarded](std::int64_t pass, std::int64_t fail, std::int64_t size,
                                  std::int64_t error, std::int64_t undecided) {
        QString text =
            tr("%1 pass, %2 fail, %3 size, %4 error").arg(pass).arg(fail).arg(size).arg(error);
        // Under the guarded rule the undecided count is shown even when it is 0, since that
        // outcome is then possible; otherwise only when there are some.
        if (guarded || undecided > 0)
            text += tr(", %1 undecided").arg(undecided);
        return text;
    };
    const QString features =
        tr("%1 %2").arg(s.features).arg(s.features == 1 ? tr("feature") : tr("features"));
    const QString datums =
        s.datums > 0 ? tr(" (and %1 %2)")
                           .arg(s.datums)
                           .arg(s.datums == 1 ? tr("datum feature") : tr("datum features"))
                     : QString();
    // Empty when no feature has a used percentage. The two-value arg() fills both places in one
    // pass, so a percent sign and digit within an id is not taken for a marker.
    const QString worstMeasured =
        s.worstUsed
            ? tr("; worst %1 at %2")
                  .arg(shown_text(QString::fromStdString(s.worstId)), percent(*s.worstUsed, dp))
            : QString();
    const QString measured = counts(s.pass, s.fail, s.size, s.error, s.undecided);
    // The parts that may be empty bring their own separators, so the pattern has none between
    // them. An example is "4 features: 3 pass, 1 fail, 0 size, 0 error (and 1 datum feature);
    // worst H2 at 120.0 %" and then the verdict.
    if (!s.fitted) {
        text += tr("%1: %2%3%4; %5")
                    .arg(features, measured, datums, worstMeasured, verdictWord(s.verdict));
        return text;
    }
    // With a fit the counts as measured do not decide alone: each set of counts says what it
    // counts, and the result stands by the final ones.
    const bool composite = compositePattern(model, p);
    text +=
        (composite ? tr("%1%2, upper segment as measured: %3%4") : tr("%1%2, as measured: %3%4"))
            .arg(features, datums, measured, worstMeasured);
    text += (composite ? tr("; lower segment after the %1 fit: ") : tr("; after the %1 fit: "))
                .arg(fitAdjective(p.fit.mode));
    if (s.fitWorstUsed)
        text += tr("worst %1; ").arg(percent(*s.fitWorstUsed, dp));
    // These are the final counts, with the undecided ones taken from after the fit, so they can
    // differ from the measured counts earlier in the same line.
    text += tr("final: %1; ")
                .arg(counts(s.finalPass, s.finalFail, s.finalSize, s.finalError, s.fitUndecided));
    text += (composite ? tr("result %1 (both segments)") : tr("result %1"))
                .arg(verdictWord(s.fitVerdict));
    return text;
}

QString decision_rule_text(const TPatternModel &model)
{
    return QString::fromStdString(
        pattern::decision_rule_statement(model.decisionRule(), model.uncertainty()));
}

QString not_bonus_text()
{
    return tr("The datum shift is not bonus: the datum features' mobility only lets the whole "
              "pattern move as one body, as the part may move on its gauge; no feature's "
              "tolerance grows by it.");
}

// Empty for a bad index and for a pattern fitted in another way, so the text can be asked for
// without checking the mode first.
QString datum_shift_text(const TPatternModel &model, int pattern)
{
    if (pattern < 0 || pattern >= int(model.patterns().size()))
        return {};
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    if (p.fit.mode != pattern::FitMode::Datum)
        return {};
    const QString dp = model.decimalPoint();
    if (!p.fit.result.ok) {
        const std::string_view why = p.fit.failure();
        // A string_view need not end in a zero byte, so its length is passed along.
        return tr("The datum fit cannot be made: %1.")
            .arg(QString::fromUtf8(why.data(), qsizetype(why.size())));
    }
    const pattern::FitTransform &t = p.fit.result.transform;
    // The rotation is in radians, positive counter-clockwise. The text shows the size of the angle
    // and puts the sign into words: -0.01 rad is about 0.573° clockwise. A rotation of 0 is worded
    // as counter-clockwise.
    const double degrees = t.rotation * 180 / std::numbers::pi;
    QString text =
        tr("The datum features let the pattern move by X %1, Y %2 and turn by %3° %4 about "
           "(%5, %6)")
            .arg(strnum(t.tx, dp), strnum(t.ty, dp), strnum(std::abs(degrees), dp),
                 degrees < 0 ? tr("clockwise") : tr("counter-clockwise"), strnum(t.cx, dp),
                 strnum(t.cy, dp));
    QStringList datums;
    for (const int row : p.rows) {
        // Relies on each row listed in a pattern having a result.
        const pattern::RowResult *r = model.result(row);
        if (!r->is_datum())
            continue;
        const QString name =
            tr("datum %1").arg(shown_text(QString::fromStdString(r->datum->datum)));
        const pattern::FittedRow *f = model.fitted(row);
        // The order matters: an error or a missing fitted row is settled first, because f->used is
        // read after it. A fitted datum without a used value has no mobility to take a share of.
        if (r->error() || !f || !f->valid)
            datums << tr("%1 takes no part (ERROR)").arg(name);
        else if (!f->used)
            datums << tr("%1 has no mobility").arg(name);
        else if (datums.isEmpty())
            datums << tr("%1 uses %2 of its mobility").arg(name, percent(*f->used, dp));
        else
            datums << QStringLiteral("%1 %2").arg(name, percent(*f->used, dp));
    }
    if (!datums.isEmpty())
        text += QStringLiteral("; ") + datums.join(QStringLiteral(", "));
    return text + u'.';
}

// Three cases: a datum-shift fit, another fit, or no fit, where the move that would centre each
// feature is listed instead. The first two return before the list.
QString moves_text(const TPatternModel &model, int pattern)
{
    if (pattern < 0 || pattern >= int(model.patterns().size()))
        return QString();
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    const QString dp = model.decimalPoint();
    QStringList lines;
    if (model.patterns().size() > 1)
        lines << tr("Pattern %1").arg(patternName(model, pattern));

    // Taken before the general fit, because datum_shift_text() words both the move and its
    // failure. After a failure the lines about the move are left out, but the note on bonus still
    // follows.
    if (p.fit.mode == pattern::FitMode::Datum) {
        lines << datum_shift_text(model, pattern);
        if (p.fit.result.ok) {
            lines << tr("(X right, Y up, as the move is applied to the measured centres.)");
            const pattern::PatternSummary &s = p.summary;
            if (s.fitWorstUsed)
                lines << tr("Then the worst feature uses %1 of its zone: %2.")
                             .arg(percent(*s.fitWorstUsed, dp), verdictWord(s.fitVerdict));
        }
        lines << not_bonus_text();
        return lines.join(u'\n');
    }
    if (p.fit.fitted()) {
        const pattern::FitResult &fit = p.fit.result;
        // A failed fit, and further down one without participants, ends the text early: there is
        // no move to describe.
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
        // The turn comes before the shift in the sentence, and the centre of the turn is named,
        // because the same numbers in another order would place the pattern elsewhere.
        if (p.fit.mode == pattern::FitMode::Rotate) {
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
        if (p.fit.maxShift)
            lines << tr("The shift may be at most %1.").arg(strnum(*p.fit.maxShift, dp));
        // The worst zone's verdict leaves out the rows in error and out of size, which the
        // fit does not change: they are named apart.
        QList<int> errors, sizes;
        // Starts from Pass and keeps the worst of the remaining verdicts. Finals of Pass, Fail and
        // Size leave Fail here and one row in the size list; datum rows do not count.
        Verdict zones = Verdict::Pass;
        for (const int row : p.rows) {
            const Verdict final = model.finalVerdict(row);
            if (final == Verdict::Error)
                errors << row;
            else if (final == Verdict::Size)
                sizes << row;
            else if (final != Verdict::Datum)
                zones = pattern::worst(zones, final);
        }
        const pattern::PatternSummary &s = p.summary;
        if (s.fitWorstUsed)
            lines << tr("Then the worst feature uses %1 of its zone: %2.")
                         .arg(percent(*s.fitWorstUsed, dp), verdictWord(zones));
        if (errors.size() == 1)
            lines << tr("1 row is in error and has no result: %1.").arg(rowList(model, errors));
        else if (errors.size() > 1)
            lines << tr("%1 rows are in error and have no result: %2.")
                         .arg(errors.size())
                         .arg(rowList(model, errors));
        if (sizes.size() == 1)
            lines << tr("1 feature is out of its size limits: %1.").arg(rowList(model, sizes));
        else if (sizes.size() > 1)
            lines << tr("%1 features are out of their size limits: %2.")
                         .arg(sizes.size())
                         .arg(rowList(model, sizes));
        return lines.join(u'\n');
    }

    lines << tr("Moves that would centre each feature (X right, Y up):");
    for (const int row : p.rows) {
        const pattern::RowResult *r = model.result(row);
        const QString id = shown_text(model.rowId(row));
        if (r->error()) {
            lines << tr("%1: ERROR").arg(id);
            continue;
        }
        // The move that centres a feature is its deviation reversed: dX 0.12 and dY -0.05 give X
        // -0.12, Y 0.05.
        lines << QStringLiteral("%1: X %2, Y %3").arg(id, strnum(-r->dx, dp), strnum(-r->dy, dp));
    }
    return lines.join(u'\n');
}

// Gives the lines for one row, or an empty text for a row without a result. Errors are handled
// first, then datum rows, so the deviations and positions below are read for measured features
// only.
QString row_details(const TPatternModel &model, int row)
{
    const pattern::RowResult *r = model.result(row);
    if (!r)
        return {};
    const QString dp = model.decimalPoint();
    QStringList lines;
    lines << tr("%1 (row %2)").arg(shown_text(model.rowId(row))).arg(row + 1);
    if (r->error()) {
        // The reason is the tool tip of the row's verdict cell, so the same words appear in the
        // sheet and here.
        lines << tr("ERROR: %1")
                     .arg(model
                              .data(model.index(row, model.columnOf(ResultField::Verdict)),
                                    Qt::ToolTipRole)
                              .toString());
        return lines.join(u'\n');
    }
    if (r->is_datum()) {
        lines << model.workingLines(row);
        return lines.join(u'\n');
    }
    lines << tr("dX %1, dY %2").arg(strnum(r->dx, dp), strnum(r->dy, dp));
    // Closes with the verdict as measured. The share of the tolerance is left out when there is
    // none to give.
    lines << tr("Position %1 of %2 allowed%3: %4")
                 .arg(strnum(r->position, dp), strnum(r->allowed, dp),
                      r->used ? QStringLiteral(" (%1)").arg(percent(*r->used, dp)) : QString(),
                      verdictWord(r->verdict));
    if (const pattern::FittedRow *f = model.fitted(row); f && f->valid) {
        lines << tr("After the fit: dX %1, dY %2").arg(strnum(f->dx, dp), strnum(f->dy, dp));
        // Uses finalVerdict() instead of the fitted row's own verdict, so this line agrees with
        // the final results counted in file_total_text().
        lines << tr("Position %1 of %2 allowed%3: %4")
                     .arg(strnum(f->position, dp), strnum(f->allowed, dp),
                          f->used ? QStringLiteral(" (%1)").arg(percent(*f->used, dp)) : QString(),
                          verdictWord(model.finalVerdict(row)));
    }
    return lines.join(u'\n');
}

// Copies the results of one pattern into what the plot draws, with datum rows and features in
// separate lists. The rows are sheet rows, which is how a click in the plot finds its way back to
// the sheet.
PlotContent plot_content(const TPatternModel &model, int pattern)
{
    PlotContent content;
    content.decimalPoint = model.decimalPoint();
    // For a bad index the content has no features, but it does carry the decimal point.
    if (pattern < 0 || pattern >= int(model.patterns().size()))
        return content;
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    content.title = shown_text(p.key);
    if (model.serialColumn() >= 0)
        content.title = content.title.isEmpty()
                            ? part_name(p.serial)
                            : tr("%1, part %2").arg(content.title, part_name(p.serial));
    // A fit that was asked for but failed counts as not fitted.
    content.fitted = p.fit.fitted() && p.fit.result.ok;
    content.features.reserve(p.rows.size());
    for (const int row : p.rows) {
        // The result is dereferenced unchecked: a pattern's rows must have one.
        const pattern::RowResult &r = *model.result(row);
        if (r.is_datum()) {
            const pattern::DatumRow &d = *r.datum;
            // An error in a column up to Y means the position could not be established, so the
            // datum is left out. One in a later column leaves the datum on the plot, marked as not
            // ok.
            if (r.error() && r.errorColumn <= Column::Y)
                continue; // not located
            PlotDatum datum;
            datum.row = row;
            datum.name = shown_text(QString::fromStdString(d.datum));
            datum.width = pattern::is_width(d.feature);
            datum.nx = d.nx;
            datum.ny = d.ny;
            datum.x = d.x;
            datum.y = d.y;
            datum.ok = !r.error() && r.verdict == Verdict::Datum;
            // A datum that is not ok gets a mobility of 0, and one in error also deviations of 0,
            // so no figures from an unfinished result are passed on.
            datum.r = datum.ok ? d.fit_mobility() : 0;
            datum.dx = r.error() ? 0 : d.dx;
            datum.dy = r.error() ? 0 : d.dy;
            if (const pattern::FittedRow *fitted = model.fitted(row); fitted && fitted->valid) {
                datum.fitted = true;
                datum.fitDx = fitted->dx;
                datum.fitDy = fitted->dy;
                datum.used = fitted->used;
            }
            content.datums.push_back(std::move(datum));
            continue;
        }
        PlotFeature f;
        f.row = row;
        f.id = shown_text(model.rowId(row));
        // Unlike a datum, a feature without a position stays in the list and is marked here. An
        // error in a later column leaves it located but not measured.
        f.located = !r.error() || r.errorColumn > Column::Y;
        f.x = r.x;
        f.y = r.y;
        f.measured = !r.error();
        f.dx = r.dx;
        f.dy = r.dy;
        f.allowed = r.allowed;
        f.verdict = r.verdict;
        // The fitted values are copied only from a valid fitted row; otherwise the feature keeps
        // its defaults.
        if (const pattern::FittedRow *fitted = model.fitted(row); fitted && fitted->valid) {
            f.fitted = true;
            f.fitDx = fitted->dx;
            f.fitDy = fitted->dy;
            f.fitAllowed = fitted->allowed;
            f.fitVerdict = fitted->verdict;
        }
        // Set with or without a fit, beside the measured verdict and the one after the fit, so the
        // plot can tell the three apart.
        f.final = model.finalVerdict(row);
        content.features.push_back(std::move(f));
    }
    return content;
}

} // namespace holvane
