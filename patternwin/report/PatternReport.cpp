// SPDX-License-Identifier: MIT
#include "patternwin/report/PatternReport.h"

#include "patternwin/views/CapabilityTexts.h"
#include "patternwin/views/PatternTexts.h"
#include "sheet/ShownText.h"
#include "text/NumberFormat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

using namespace Qt::StringLiterals;

namespace holvane {

using pattern::Column;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Report", text);
}

constexpr qreal movesPoints = 8;
constexpr qreal largestSheetPoints = 7;
constexpr qreal smallestSheetPoints = 5.5;

// The sheet's columns in the report: what identifies a feature, its inputs, its results, and
// with a fit the fitted position and the final result.
struct SheetColumn
{
    // Which rows fill the column: a datum row's offset and mobility have columns of their own.
    enum class Rows { All, Controlled, Datum };

    QString title;
    qreal weight;
    std::optional<Column> input;
    std::optional<ResultField> result;
    Rows rows = Rows::All;
    bool part = false; // the part's serial

    bool holds(const pattern::RowResult &row) const
    {
        return rows == Rows::All || (rows == Rows::Datum) == row.is_datum();
    }

    // Numbers are set right, as in the sheet.
    Qt::Alignment alignment() const
    {
        if (part)
            return Qt::AlignLeft;
        const bool text = (input && (*input == Column::Pattern || *input == Column::Id ||
                                     *input == Column::Feature)) ||
                          (!input && !result) || result == ResultField::Verdict;
        return text ? Qt::AlignLeft : Qt::AlignRight;
    }
};

QList<SheetColumn> sheet_columns(const TPatternModel &model, bool patterns)
{
    QList<SheetColumn> columns;
    if (patterns)
        columns.append({tr("Pattern"), 1.0, Column::Pattern, {}});
    // A lot's rows say which part they belong to.
    if (model.serialColumn() >= 0 && model.parts().size() > 1)
        columns.append({tr("Part"), 1.0, {}, {}, SheetColumn::Rows::All, true});
    columns.append({tr("ID"), 1.0, Column::Id, {}});
    columns.append({tr("Feature"), 1.1, Column::Feature, {}});
    columns.append({tr("Tol."), 0.85, Column::Tolerance, {}});
    columns.append({tr("Size\u00a0max"), 1.0, Column::SizeMax, {}});
    columns.append({tr("Size\u00a0min"), 1.0, Column::SizeMin, {}});
    columns.append({tr("Size"), 1.0, Column::Size, {}});
    columns.append({tr("X"), 1.15, Column::X, {}});
    columns.append({tr("Y"), 1.15, Column::Y, {}});
    columns.append({tr("Meas. X"), 1.15, Column::Mx, {}});
    columns.append({tr("Meas. Y"), 1.15, Column::My, {}});
    const bool fitted = model.columnOf(ResultField::FitVerdict) >= 0;
    if (!fitted) {
        columns.append({tr("dX"), 1.0, {}, ResultField::Dx});
        columns.append({tr("dY"), 1.0, {}, ResultField::Dy});
    }
    // A datum row's position is its offset and its allowed its mobility: under their own
    // headings, where the sheet has datum rows.
    bool datums = false;
    for (int row = 0; row < model.sheetRowCount() && !datums; ++row)
        datums = model.result(row) && model.result(row)->is_datum();
    using Rows = SheetColumn::Rows;
    const Rows controlled = datums ? Rows::Controlled : Rows::All;
    columns.append({tr("True position"), 0.95, {}, ResultField::Position, controlled});
    columns.append({tr("Bonus"), 0.85, {}, ResultField::Bonus, controlled});
    columns.append({tr("Allowed"), 0.9, {}, ResultField::Allowed, controlled});
    if (datums) {
        columns.append({tr("Offset"), 0.85, {}, ResultField::Position, Rows::Datum});
        columns.append({tr("Mobility"), 0.85, {}, ResultField::Allowed, Rows::Datum});
    }
    columns.append({tr("Used %"), 0.8, {}, ResultField::Used});
    // With a fit the verdict where measured is named for what it is (the sheet's title: as
    // measured, or a composite frame's upper segment); the Result decides.
    columns.append(
        {fitted ? model.columnTitle(model.columnOf(ResultField::Verdict)) : tr("Verdict"),
         0.85,
         {},
         ResultField::Verdict});
    if (fitted) {
        columns.append({tr("True position after fit"), 0.95, {}, ResultField::FitPosition});
        columns.append({tr("Fit used %"), 0.9, {}, ResultField::FitUsed});
        columns.append({tr("Result"), 0.85, {}, {}}); // the final result
    }
    return columns;
}

// Red only for a failure that decides the row; one that does not (as measured, before the fit
// that decides) is grey.
QColor verdict_cell_colour(pattern::Verdict verdict, bool decides = true)
{
    if (pattern::passes(verdict))
        return QColor(Qt::black);
    return decides ? out_of_tolerance_colour() : QColor(0x70, 0x70, 0x70);
}

// The coverage factor the report fields give ("k = 3" in the notes), else 2.
QString coverage_factor(const ReportFields &fields)
{
    static const QRegularExpression k(u"\\bk\\s*=\\s*([0-9]+(?:[.,][0-9]+)?)"_s);
    const QRegularExpressionMatch match = k.match(fields.notes);
    return match.hasMatch() ? match.captured(1) : u"2"_s;
}

// One line per datum feature of the pattern: "Datum B: hole MMB, size 10.16, boundary 10,
// mobility 0.16 (Ø), 100.0 % used".
QStringList datum_lines(const TPatternModel &model, int pattern)
{
    QStringList lines;
    const TPatternModel::Pattern &p = model.patterns()[std::size_t(pattern)];
    const QString dp = model.decimalPoint();
    static const char *const Kinds[] = {"hole", "pin", "slot", "tab"};
    static const char *const Modifiers[] = {"RMB", "MMB", "LMB"};
    for (const int row : p.rows) {
        const pattern::RowResult &r = *model.result(row);
        if (!r.is_datum())
            continue;
        const pattern::DatumRow &d = *r.datum;
        const QString name = shown_text(QString::fromStdString(d.datum));
        if (r.error()) {
            lines << tr("Datum %1: ERROR, %2").arg(name, QString::fromStdString(r.message));
            continue;
        }
        QString line = tr("Datum %1: %2 %3")
                           .arg(name, QString::fromLatin1(Kinds[int(d.feature)]),
                                QString::fromLatin1(Modifiers[int(d.modifier)]));
        if (d.size)
            line += tr(", size %1").arg(strnum(*d.size, dp));
        if (d.modifier != pattern::DatumModifier::Rmb)
            line += tr(", boundary %1").arg(strnum(d.boundary, dp));
        line += pattern::is_width(d.feature) ? tr(", mobility %1 across").arg(strnum(d.allowed, dp))
                                             : tr(", mobility \u00d8%1").arg(strnum(d.allowed, dp));
        const pattern::FittedRow *f = model.fitted(row);
        if (f && f->valid && f->used)
            line += tr(", %1 % of it used by the shift").arg(fixed_text(*f->used, 1, dp));
        else if (f && f->valid)
            line += tr(", no mobility to use");
        if (r.verdict != pattern::Verdict::Datum)
            line += u": "_s + QString::fromLatin1(pattern::verdict_text(r.verdict)) +
                    (d.message.empty() ? QString() : u", "_s + QString::fromStdString(d.message));
        lines << line;
    }
    return lines;
}

// The feature's kind and its modifier as the row was read ("hole MMC", "pin RFS" where the
// modifier cell is empty); the cells as typed where the row is in error before they were read.
QString feature_text(const TPatternModel &model, int row)
{
    const pattern::RowResult &r = *model.result(row);
    if (r.error() && r.errorColumn <= Column::Modifier)
        return model.cellText(row, model.columnOf(Column::Feature)) + u' ' +
               model.cellText(row, model.columnOf(Column::Modifier));
    if (r.is_datum()) { // "datum B slot MMB"
        static const char *const Kinds[] = {"hole", "pin", "slot", "tab"};
        static const char *const Modifiers[] = {"RMB", "MMB", "LMB"};
        return tr("datum %1 %2\u00a0%3")
            .arg(shown_text(QString::fromStdString(r.datum->datum)),
                 QString::fromLatin1(Kinds[int(r.datum->feature)]),
                 QString::fromLatin1(Modifiers[int(r.datum->modifier)]));
    }
    const QString kind = r.feature == pattern::Feature::Pin ? tr("pin") : tr("hole");
    switch (r.modifier) {
    case pattern::Modifier::Mmc:
        return kind + u"\u00a0MMC"_s;
    case pattern::Modifier::Lmc:
        return kind + u"\u00a0LMC"_s;
    case pattern::Modifier::Rfs:
        break;
    }
    return kind + u"\u00a0RFS"_s;
}

ReportRow sheet_row(const TPatternModel &model, int row, const QList<SheetColumn> &columns)
{
    ReportRow cells;
    for (const SheetColumn &column : columns) {
        if (column.part) {
            cells.append({part_name(model.serialOf(row)), {}, false, Qt::AlignLeft});
        } else if (column.input) {
            const int index = model.columnOf(*column.input);
            QString text = index < 0
                               ? QString()
                               : model.data(model.index(row, index), Qt::DisplayRole).toString();
            if (*column.input == Column::Id)
                text = shown_text(model.rowId(row));
            else if (*column.input == Column::Feature)
                text = feature_text(model, row);
            cells.append({text, {}, false, column.alignment()});
        } else if (column.result && !column.holds(*model.result(row))) {
            cells.append({QString(), {}, false, column.alignment()});
        } else if (column.result) {
            const QString text =
                model.data(model.index(row, model.columnOf(*column.result)), Qt::DisplayRole)
                    .toString();
            if (*column.result == ResultField::Verdict)
                cells.append({text,
                              verdict_cell_colour(model.result(row)->verdict,
                                                  model.verdictBasis(row).measured),
                              true});
            else
                cells.append({text, {}, false, column.alignment()});
        } else {
            const pattern::Verdict final = model.finalVerdict(row);
            cells.append({QString::fromLatin1(pattern::verdict_text(final)),
                          verdict_cell_colour(final), true});
        }
    }
    return cells;
}

// A table's columns, its font size and the heights of its header and rows.
struct TableLayout
{
    QList<qreal> columns{};
    qreal points = 0;
    qreal header = 0;
    std::vector<qreal> rows{};
};

// How the pages are laid out: measured once, on the pass that counts the pages (which draws
// nothing of the tables), and kept for the pass that draws them on a device of the same
// resolution. A lot of 100,000 rows is measured once, not twice.
struct Layout
{
    bool counting = false;
    std::map<const QList<ReportRow> *, TableLayout> tables{};
};

// The layout of the table of rows at points or smaller, as wide as width.
const TableLayout &table_layout(QPainter &p, Layout &layout, qreal width,
                                const QList<qreal> &weights, const ReportRow &header,
                                const QList<ReportRow> &rows, qreal points)
{
    const auto [at, added] = layout.tables.try_emplace(&rows);
    TableLayout &table = at->second;
    if (added) {
        table.points = points;
        table.columns =
            fit_table_columns(p, width, weights, header, rows, table.points, smallestSheetPoints);
        const QRectF area(0, 0, width, 0);
        table.header = table_row_height(p, area, table.columns, header, true, table.points);
        table.rows = table_row_heights(p, area, table.columns, rows, table.points);
    }
    return table;
}

// A table drawn from y on over as many pages as its rows need, its header on each page. False
// when the output refused a page. While counting the pages nothing is drawn.
template <typename NextPage>
bool draw_paged_table(QPainter &p, const QRectF &area, qreal bottom, qreal &y,
                      const TableLayout &table, const ReportRow &header,
                      const QList<ReportRow> &rows, bool counting, NextPage &nextPage)
{
    const auto below = [&area, &y] {
        return QRectF(area.left(), y, area.width(), 0);
    };
    for (qsizetype i = 0; i < rows.size();) {
        qreal height = table.header;
        qsizetype end = i;
        while (end < rows.size()) {
            const qreal row = table.rows[std::size_t(end)];
            if (y + height + row > bottom && end > i)
                break;
            height += row;
            ++end;
        }
        if (y + height > bottom && y > area.top()) {
            if (!nextPage())
                return false;
            continue;
        }
        // draw_table's height: its rows' and 2 below the last rule.
        if (counting) {
            y += height + 2;
        } else {
            std::vector<qreal> heights{table.header};
            heights.insert(heights.end(), table.rows.begin() + i, table.rows.begin() + end);
            y += draw_table(p, below(), table.columns, header, rows.mid(i, end - i), table.points,
                            heights);
        }
        i = end;
        if (i < rows.size() && !nextPage())
            return false;
    }
    return true;
}

// The capability page: the method, the table of every characteristic (over more pages if it
// must), the worst feature's scatter and run chart side by side. False when the output refused
// a page.
template <typename NextPage>
bool draw_capability(ReportCanvas &canvas, Layout &layout,
                     const PatternReport::Capability &capability, qreal &y, NextPage &nextPage)
{
    QPainter &p = canvas.painter;
    const QRectF area = canvas.area;
    const qreal bottom = area.bottom() - report_footer_height(p) - 6;
    const auto below = [&area, &y](qreal height = 0) {
        return QRectF(area.left(), y, area.width(), height);
    };
    if (!nextPage())
        return false;
    y += draw_heading(p, below(), tr("Capability of position"));
    y += draw_paragraphs(p, below(), {capability.method}, movesPoints) + 6;

    const TableLayout &table = table_layout(p, layout, area.width(), capability.columns,
                                            capability.header, capability.rows, largestSheetPoints);
    if (!draw_paged_table(p, area, bottom, y, table, capability.header, capability.rows,
                          layout.counting, nextPage))
        return false;
    y += 6;

    // A feature's plots, side by side, under their caption; on the next page where they do
    // not fit below.
    const qreal plotHeight = std::min(area.width() * 0.42, bottom - area.top() - 30);
    const auto plots = [&](const QString &caption, const CapabilityPlotContent *content) {
        const QStringList text{caption};
        const qreal height = paragraphs_height(p, area.width(), text, 9);
        if (y + height + (content ? plotHeight : 0) > bottom && y > area.top() && !nextPage())
            return false;
        y += draw_paragraphs(p, below(), text, 9) + 3;
        if (content && !layout.counting) {
            p.save();
            p.setFont(report_font(7));
            const qreal gap = 8;
            const qreal scatterWidth = std::min(plotHeight, (area.width() - gap) * 0.45);
            paint_capability_scatter(p, QRectF(area.left(), y, scatterWidth, plotHeight), *content);
            paint_capability_run_chart(p,
                                       QRectF(area.left() + scatterWidth + gap, y,
                                              area.width() - scatterWidth - gap, plotHeight),
                                       *content);
            p.restore();
        }
        if (content)
            y += plotHeight + 8;
        return true;
    };
    if (!plots(capability.worst, capability.plot ? &*capability.plot : nullptr))
        return false;
    for (const PatternReport::Capability::Plot &plot : capability.notCapable)
        if (!plots(plot.caption, &plot.content))
            return false;
    return true;
}

// Lays the pages out and draws them; pages is the total written in each footer (0 while
// counting). Answers the pages drawn.
int paint_pages(ReportCanvas &canvas, Layout &layouts, const PatternReport &report, int pages)
{
    QPainter &p = canvas.painter;
    const QRectF area = canvas.area;
    const qreal bottom = area.bottom() - report_footer_height(p) - 6;
    int page = 1;
    qreal y = area.top();
    const auto below = [&area, &y](qreal height = 0) {
        return QRectF(area.left(), y, area.width(), height);
    };
    const auto nextPage = [&] {
        draw_report_footer(p, area, report.fields, page, pages);
        if (canvas.reached)
            canvas.reached(page + 1, pages);
        if (!canvas.newPage())
            return false;
        ++page;
        y = area.top();
        return true;
    };
    // Goes on to the next page unless height fits below y (or the page is still empty).
    const auto room = [&](qreal height) {
        return y + height <= bottom || y <= area.top() || nextPage();
    };

    if (canvas.reached)
        canvas.reached(page, pages);
    y += draw_report_header(p, below(), tr("Hole pattern inspection report"), report.fields);
    y += 4;
    y += draw_verdict(p, below(), report.verdict, report.verdictDetail, report.warning);
    y += 2;
    y += draw_paragraphs(p, below(), report.about, movesPoints);
    y += 6;

    const qreal headingHeight = draw_heading(p, QRectF(), QString()); // one line's height
    // A lot: the parts that failed from page 1 on, then a line per part.
    if (report.lot) {
        const PatternReport::Lot &lot = *report.lot;
        const auto table = [&](const QString &heading, const QList<qreal> &weights,
                               const ReportRow &header, const QList<ReportRow> &rows) {
            const TableLayout &layout = table_layout(p, layouts, area.width(), weights, header,
                                                     rows, largestSheetPoints + 1);
            if (!room(headingHeight + 3 * layout.header))
                return false;
            y += draw_heading(p, below(), heading);
            if (!draw_paged_table(p, area, bottom, y, layout, header, rows, layouts.counting,
                                  nextPage))
                return false;
            y += 6;
            return true;
        };
        if (lot.failures.isEmpty()) {
            if (!room(headingHeight))
                return page;
            y += draw_paragraphs(p, below(), {tr("No part failed.")}, 9) + 6;
        } else if (!table(tr("Parts that failed"), lot.failureColumns, lot.failureHeader,
                          lot.failures)) {
            return page;
        }
        if (!table(tr("Parts"), lot.partColumns, lot.partHeader, lot.parts))
            return page;
        if (!room(headingHeight))
            return page;
        y += draw_paragraphs(p, below(), {lot.plots}, 9) + 6;
    }
    for (const PatternReport::Section &section : report.sections) {
        const QStringList summary{section.summary};
        const qreal summaryHeight = paragraphs_height(p, area.width(), summary, 9);
        // A lot's part starts on a new page rather than part from its plot, where the two fit
        // on one.
        const qreal plotHeight = std::min(area.width() * 0.5, bottom - area.top());
        qreal together = headingHeight + summaryHeight + 40;
        if (report.lot && section.moves.size() <= 8)
            together = headingHeight + summaryHeight + 3 +
                       paragraphs_height(p, area.width(), section.datums, movesPoints) +
                       paragraphs_height(p, area.width(), section.moves, movesPoints) + 6 +
                       plotHeight;
        if (!room(together))
            return page;
        y += draw_heading(p, below(), section.heading);
        y += draw_paragraphs(p, below(), summary, 9) + 3;
        if (!section.datums.isEmpty()) {
            if (!room(paragraphs_height(p, area.width(), section.datums, movesPoints)))
                return page;
            y += draw_paragraphs(p, below(), section.datums, movesPoints) + 3;
        }

        // The moves: one paragraph each; the lines of a long list (a move for every feature)
        // flow into three columns.
        const qsizetype columnsFrom = section.moves.size() > 8 ? 1 : section.moves.size();
        const QStringList lead = section.moves.mid(0, columnsFrom);
        if (!room(paragraphs_height(p, area.width(), lead, movesPoints)))
            return page;
        y += draw_paragraphs(p, below(), lead, movesPoints);
        const QStringList listed = section.moves.mid(columnsFrom);
        const qreal lineHeight = paragraphs_height(p, area.width() / 3, {u"Ag"_s}, movesPoints);
        for (qsizetype i = 0; i < listed.size();) {
            if (!room(lineHeight))
                return page;
            const qsizetype fit = std::max<qsizetype>(1, qsizetype((bottom - y) / lineHeight));
            const qsizetype perColumn = std::min(fit, (listed.size() - i + 2) / 3);
            qreal used = 0;
            for (int c = 0; c < 3 && i < listed.size(); ++c) {
                const QStringList lines = listed.mid(i, perColumn);
                i += lines.size();
                used = std::max(used, draw_paragraphs(p,
                                                      QRectF(area.left() + c * area.width() / 3, y,
                                                             area.width() / 3 - 6, 0),
                                                      lines, movesPoints));
            }
            y += used;
            if (i < listed.size() && !nextPage())
                return page;
        }
        y += 6;

        // The plot: the pattern and the zone overlay side by side, as in the window.
        if (!room(plotHeight))
            return page;
        if (!layouts.counting) {
            p.save();
            p.setFont(report_font(7));
            paint_pattern_plot(p, QRectF(area.left(), y, area.width(), plotHeight), section.plot);
            p.restore();
        }
        y += plotHeight + 8;
    }

    // The sheet, its header repeated on every page it runs over; its columns as wide as their
    // numbers, in a smaller font where that is what it takes.
    const TableLayout &sheet = table_layout(p, layouts, area.width(), report.columns, report.header,
                                            report.rows, largestSheetPoints);
    if (!room(headingHeight + 3 * sheet.header))
        return page;
    y += draw_heading(p, below(), tr("Features"));
    if (!draw_paged_table(p, area, bottom, y, sheet, report.header, report.rows, layouts.counting,
                          nextPage))
        return page;
    if (report.capability && !draw_capability(canvas, layouts, *report.capability, y, nextPage))
        return page;
    draw_report_footer(p, area, report.fields, page, pages);
    return page;
}

PatternReport::Capability capability_page(const TPatternModel &model)
{
    PatternReport::Capability page;
    page.method = capability_method_text();
    const int count = capability_column_count();
    const int capable = capability_column_named("capable");
    const int normal = capability_column_named("model");
    for (int c = 0; c < count; ++c) {
        const bool message = c == count - 1;
        page.columns.append(message ? 3.0 : 1.0);
        page.header.append({capability_column_title(c),
                            {},
                            false,
                            capability_numeric_column(c) ? Qt::AlignRight : Qt::AlignLeft});
    }
    for (int i = 0; i < int(model.characteristics().size()); ++i) {
        ReportRow row;
        for (int c = 0; c < count; ++c)
            // The verdict and model check stay on one line ("not capable", "not normal").
            row.append({c == capable || c == normal
                            ? capability_cell(model, i, c).replace(u' ', QChar(0x00a0))
                            : capability_cell(model, i, c),
                        {},
                        false,
                        capability_numeric_column(c) ? Qt::AlignRight : Qt::AlignLeft});
        page.rows.append(row);
    }
    const int worst = worst_characteristic(model);
    if (worst < 0) {
        page.worst = tr("No feature has enough samples for its share outside: no plots.");
    } else {
        page.worst = tr("The worst feature, %1: %2 ppm expected outside its zone, Ppk %3. Left, "
                        "each part's deviation in units of its own zone (the circle), with the "
                        "mean and the ellipse that holds 99.73 % of the fitted distribution; "
                        "right, its Used % part by part.")
                         .arg(characteristic_name(model, worst),
                              capability_cell(model, worst, capability_column_named("ppm")),
                              capability_cell(model, worst, capability_column_named("ppk")));
        page.plot = capability_plot_content(model, worst);
    }
    // The target the verdicts are judged against, and the features whose model check fails.
    const capability::CapabilityTarget &target = model.capabilityTarget();
    page.worst +=
        QLatin1Char(' ') + (target.byLowerBound ? tr("Capable: the lower bound of Ppk reaches %1.")
                                                : tr("Capable: Ppk reaches %1."))
                               .arg(fixed_text(target.ppk, 2, model.decimalPoint()));
    for (int i = 0; i < int(model.characteristics().size()); ++i) {
        const QString note = capability_model_note(model, i);
        if (!note.isEmpty())
            page.worst += QLatin1Char(' ') + note;
    }
    // Every other feature that is not capable gets its plots too.
    for (int i = 0; i < int(model.characteristics().size()); ++i) {
        if (i == worst ||
            capability_verdict_of(model, i) != capability::CapabilityVerdict::NotCapable)
            continue;
        page.notCapable.push_back(
            {tr("%1 is not capable: Ppk %2, lower bound %3, %4 ppm expected outside its zone.")
                 .arg(characteristic_name(model, i),
                      capability_cell(model, i, capability_column_named("ppk")),
                      capability_cell(model, i, capability_column_named("ppk_lower")),
                      capability_cell(model, i, capability_column_named("ppm"))),
             capability_plot_content(model, i)});
    }
    return page;
}

// How far a final result that fails is out: a position beyond its zone, a size beyond its
// limits, or why a row has no result.
QString failure_amount(const TPatternModel &model, int row, pattern::Verdict final)
{
    const pattern::RowResult &r = *model.result(row);
    const QString dp = model.decimalPoint();
    if (final == pattern::Verdict::Error)
        return r.message.empty() ? tr("no result") : QString::fromStdString(r.message);
    if (final == pattern::Verdict::Size && r.size) {
        if (r.sizeMax && *r.size > *r.sizeMax)
            return tr("size %1, %2 above its max %3")
                .arg(strnum(*r.size, dp), strnum(*r.size - *r.sizeMax, dp), strnum(*r.sizeMax, dp));
        if (r.sizeMin && *r.size < *r.sizeMin)
            return tr("size %1, %2 below its min %3")
                .arg(strnum(*r.size, dp), strnum(*r.sizeMin - *r.size, dp), strnum(*r.sizeMin, dp));
        return tr("size %1 outside its limits").arg(strnum(*r.size, dp));
    }
    double position = r.position, allowed = r.allowed;
    std::optional<double> used = r.used;
    if (const pattern::FittedRow *f = model.fitted(row); f && f->valid) {
        position = f->position;
        allowed = f->allowed;
        used = f->used;
    }
    QString text =
        tr("position %1, %2 beyond its zone of %3")
            .arg(strnum(position, dp), strnum(position - allowed, dp), strnum(allowed, dp));
    if (used)
        text += tr(" (%1 % used)").arg(fixed_text(*used, 1, dp));
    return text;
}

// A row's final Used %: after the fit where one was made.
std::optional<double> final_used(const TPatternModel &model, int row)
{
    if (const pattern::FittedRow *f = model.fitted(row); f && f->valid)
        return f->used;
    return model.result(row)->used;
}

// How the fit moved a pattern, in a table cell ("X 0.01, Y -0.02, 0.003°").
QString move_cell(const TPatternModel &model, const TPatternModel::Pattern &p)
{
    if (!p.fit.fitted())
        return tr("no fit");
    if (!p.fit.result.ok || p.fit.participants == 0)
        return tr("none");
    const QString dp = model.decimalPoint();
    const pattern::FitTransform &t = p.fit.result.transform;
    QString text = tr("X %1, Y %2").arg(strnum(t.tx, dp), strnum(t.ty, dp));
    if (p.fit.mode != pattern::FitMode::Translate)
        text += tr(", %1°").arg(strnum(t.rotation * 180 / std::numbers::pi, dp));
    return text;
}

// The lot's tables: every failed final result, then one line per part. plotted answers, per
// part (the model's parts() order), whether its pattern plots follow.
PatternReport::Lot lot_tables(const TPatternModel &model, ReportPlots plots,
                              std::vector<bool> &plotted, QString &counts)
{
    PatternReport::Lot lot;
    const QStringList &parts = model.parts();
    const auto partOf = [&parts](const QString &serial) {
        return int(parts.indexOf(serial));
    };
    bool named = false; // patterns with more than one name: a feature is named with its pattern's
    for (const TPatternModel::Pattern &p : model.patterns())
        named = named || p.key != model.patterns().front().key;

    struct Part
    {
        int features = 0, pass = 0, fail = 0, size = 0, error = 0, undecided = 0;
        QString worst{};
        std::optional<double> used{};
        QStringList moves{};
    };
    std::vector<Part> lines(std::size_t(parts.size()));
    const auto cell = [](const QString &text, Qt::Alignment alignment = Qt::AlignLeft) {
        return ReportCell{text, {}, false, alignment};
    };
    for (const TPatternModel::Pattern &p : model.patterns()) {
        const int index = partOf(p.serial);
        if (index < 0)
            continue;
        Part &part = lines[std::size_t(index)];
        part.moves << move_cell(model, p);
        for (const int row : p.rows) {
            const pattern::RowResult *r = model.result(row);
            if (!r)
                continue;
            const pattern::Verdict final = model.finalVerdict(row);
            if (r->is_datum() && final == pattern::Verdict::Datum)
                continue;
            const QString name = named && !p.key.isEmpty()
                                     ? shown_text(p.key) + u' ' + shown_text(model.rowId(row))
                                     : shown_text(model.rowId(row));
            ++part.features;
            switch (final) {
            case pattern::Verdict::Pass:
                ++part.pass;
                break;
            case pattern::Verdict::Fail:
                ++part.fail;
                break;
            case pattern::Verdict::Size:
                ++part.size;
                break;
            case pattern::Verdict::Error:
                ++part.error;
                break;
            case pattern::Verdict::Undecided:
                ++part.undecided;
                break;
            default:
                break;
            }
            if (final == pattern::Verdict::Fail || final == pattern::Verdict::Size ||
                final == pattern::Verdict::Error)
                lot.failures.append({cell(part_name(p.serial)), cell(name),
                                     ReportCell{QString::fromLatin1(pattern::verdict_text(final)),
                                                out_of_tolerance_colour(), true},
                                     cell(failure_amount(model, row, final))});
            const std::optional<double> used = final_used(model, row);
            if (used && (!part.used || *used > *part.used)) {
                part.used = used;
                part.worst = name;
            }
        }
    }

    lot.failureColumns = {1.2, 1.2, 0.8, 4.0};
    lot.failureHeader = {cell(tr("Part")), cell(tr("Feature")), cell(tr("Result")),
                         cell(tr("By how much"))};
    lot.partColumns = {1.2, 0.8, 0.7, 0.7, 0.7, 0.9, 1.2, 0.8, 2.0};
    lot.partHeader = {cell(tr("Part")),
                      cell(tr("Features"), Qt::AlignRight),
                      cell(tr("Pass"), Qt::AlignRight),
                      cell(tr("Fail"), Qt::AlignRight),
                      cell(tr("Size"), Qt::AlignRight),
                      cell(tr("Undecided"), Qt::AlignRight),
                      cell(tr("Worst feature")),
                      cell(tr("Used %"), Qt::AlignRight),
                      cell(tr("Fit's move"))};
    const QString dp = model.decimalPoint();
    int worstPart = -1;
    int counted[5] = {0, 0, 0, 0, 0}; // pass, fail, size, error, undecided
    plotted.assign(std::size_t(parts.size()), plots == ReportPlots::All);
    for (int i = 0; i < int(parts.size()); ++i) {
        const Part &part = lines[std::size_t(i)];
        const bool failed = part.fail + part.size + part.error > 0;
        ++counted[part.fail ? 1 : part.size ? 2 : part.error ? 3 : part.undecided ? 4 : 0];
        if (failed && plots == ReportPlots::FailingAndWorst)
            plotted[std::size_t(i)] = true;
        if (part.used && (worstPart < 0 || *part.used > *lines[std::size_t(worstPart)].used))
            worstPart = i;
        const auto number = [&cell](int n, bool red = false) {
            ReportCell c = cell(QString::number(n), Qt::AlignRight);
            if (red && n > 0)
                c.colour = out_of_tolerance_colour();
            return c;
        };
        lot.parts.append(
            {cell(part_name(parts[i])), number(part.features), number(part.pass),
             number(part.fail, true), number(part.size, true), number(part.undecided),
             cell(part.worst),
             cell(part.used ? fixed_text(*part.used, 1, dp) : QString(), Qt::AlignRight),
             cell(part.moves.join(u"; "_s))});
    }
    if (worstPart >= 0 && plots == ReportPlots::FailingAndWorst)
        plotted[std::size_t(worstPart)] = true;
    counts = tr("%1 parts: %2 pass, %3 fail, %4 size, %5 error")
                 .arg(parts.size())
                 .arg(counted[0])
                 .arg(counted[1])
                 .arg(counted[2])
                 .arg(counted[3]);
    if (counted[4] > 0 || model.decisionRule() == pattern::DecisionRule::Guarded)
        counts += tr(", %1 undecided").arg(counted[4]);
    switch (plots) {
    case ReportPlots::FailingAndWorst:
        lot.plots = worstPart < 0
                        ? tr("The pattern plots follow for the parts that failed.")
                        : tr("The pattern plots follow for the parts that failed and for the "
                             "worst part, %1 (%2 % used).")
                              .arg(part_name(parts[worstPart]),
                                   fixed_text(*lines[std::size_t(worstPart)].used, 1, dp));
        break;
    case ReportPlots::All:
        lot.plots = tr("The pattern plots follow for every part.");
        break;
    case ReportPlots::None:
        lot.plots = tr("No pattern plots: the report was asked for without them.");
        break;
    }
    return lot;
}

} // namespace

PatternReport pattern_report(const TPatternModel &model, const ReportFields &fields,
                             const QString &file, ReportPlots plots)
{
    PatternReport report;
    report.fields = fields;

    const bool several = model.patterns().size() > 1;
    const QList<SheetColumn> columns = sheet_columns(model, several);
    qreal total = 0;
    for (const SheetColumn &column : columns)
        total += column.weight;
    for (const SheetColumn &column : columns) {
        report.columns.append(column.weight / total);
        report.header.append({column.title, {}, false, column.alignment()});
    }

    int counts[6] = {0, 0, 0, 0, 0, 0}; // by Verdict
    int datums = 0;
    for (int row = 0; row < model.sheetRowCount(); ++row) {
        if (!model.result(row))
            continue;
        // A datum row's DATUM is no feature's result; its FAIL, SIZE or ERROR fails the part.
        if (model.result(row)->is_datum()) {
            ++datums;
            if (model.finalVerdict(row) != pattern::Verdict::Datum)
                ++counts[int(model.finalVerdict(row))];
        } else {
            ++counts[int(model.finalVerdict(row))];
        }
        report.rows.append(sheet_row(model, row, columns));
    }
    const int pass = counts[int(pattern::Verdict::Pass)];
    const int fail = counts[int(pattern::Verdict::Fail)];
    const int size = counts[int(pattern::Verdict::Size)];
    const int error = counts[int(pattern::Verdict::Error)];
    const int undecided = counts[int(pattern::Verdict::Undecided)];
    const int features = pass + fail + size + error + undecided;
    if (features > 0 && pass == features)
        report.verdict = Verdict::InTolerance;
    else if (fail + size > 0)
        report.verdict = Verdict::OutOfTolerance;
    report.verdictDetail = features == 0 ? tr("The sheet holds no features.")
                                         : tr("%1 features: %2 pass, %3 fail, %4 size, %5 error")
                                               .arg(features)
                                               .arg(pass)
                                               .arg(fail)
                                               .arg(size)
                                               .arg(error);
    if (model.decisionRule() == pattern::DecisionRule::Guarded || undecided > 0)
        report.verdictDetail += tr(", %1 undecided").arg(undecided);
    if (datums > 0)
        report.verdictDetail += tr("; %1 datum features").arg(datums);
    // The banner says what its words are based on: the final results, as measured or after
    // the fit and as what the fit stands for.
    if (features > 0)
        report.verdictDetail += tr("; final results %1.").arg(result_basis_text(model));
    // A lot of parts: its counts by part first, then the lines of its failures and of its parts.
    std::vector<bool> plotted;
    if (model.serialColumn() >= 0 && model.parts().size() > 1) {
        QString counts;
        report.lot = lot_tables(model, plots, plotted, counts);
        report.verdictDetail = counts + u"; "_s + report.verdictDetail;
    }
    if (error > 0)
        report.warning = tr("%1 of the features have no result: their rows are in error (see "
                            "the sheet).")
                             .arg(error);

    if (!file.isEmpty())
        report.about << tr("Sheet: %1").arg(QFileInfo(file).fileName());
    QString fit = tr("Fit: %1").arg(fit_name(model.fitMode()));
    if (model.fitMode() != pattern::FitMode::None && model.maxShift())
        fit += tr("; the shift may be at most %1 where a pattern gives no max shift")
                   .arg(strnum(*model.maxShift(), model.decimalPoint()));
    report.about << fit;
    if (model.decisionRuleSet()) {
        QString rule = decision_rule_text(model);
        const QString k = coverage_factor(fields);
        if (k != u"2"_s)
            rule.replace(u"(k = 2)"_s, u"(k = %1)"_s.arg(k));
        report.about << rule + tr("; %1 features UNDECIDED (neither proven in nor out of "
                                  "tolerance: no pass)")
                                   .arg(undecided);
    }

    for (int i = 0; i < int(model.patterns().size()); ++i) {
        if (report.lot) {
            const qsizetype part = model.parts().indexOf(model.patterns()[std::size_t(i)].serial);
            if (part < 0 || !plotted[std::size_t(part)])
                continue;
        }
        PatternReport::Section section;
        const QString &key = model.patterns()[std::size_t(i)].key;
        // Named as in the sheet's Pattern column, a single pattern too.
        section.heading = !key.isEmpty() ? tr("Pattern %1").arg(shown_text(key))
                          : several      ? tr("Pattern %1").arg(tr("(no name)"))
                                         : tr("Pattern");
        if (model.serialColumn() >= 0)
            section.heading +=
                tr(", part %1").arg(part_name(model.patterns()[std::size_t(i)].serial));
        section.summary = summary_text(model, i);
        if (model.fitMode() == pattern::FitMode::Datum)
            section.datums = datum_lines(model, i);
        section.moves = moves_text(model, i).split(u'\n');
        if (several && !section.moves.isEmpty())
            section.moves.removeFirst(); // the pattern's name, which the heading gives
        section.plot = plot_content(model, i);
        report.sections.push_back(std::move(section));
    }
    if (model.serialColumn() >= 0)
        report.capability = capability_page(model);
    return report;
}

int draw_pattern_report(ReportCanvas &canvas, const PatternReport &report)
{
    // A first pass on a blank image of the page's size and resolution counts the pages, so that
    // every footer can say "page n of m".
    const QPaintDevice *device = canvas.painter.device();
    const int dpi = device ? device->logicalDpiX() : 96;
    QImage scratch(std::max(1, int(std::ceil(canvas.area.right()))),
                   std::max(1, int(std::ceil(canvas.area.bottom()))), QImage::Format_RGB32);
    scratch.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    scratch.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    int pages = 1;
    Layout layouts;
    {
        QPainter counter(&scratch);
        // Counting goes as the drawing goes: a long report shows progress and can be cancelled
        // here too.
        ReportCanvas counting{counter, canvas.area,
                              [&canvas] { return !canvas.proceed || canvas.proceed(); },
                              canvas.proceed, canvas.reached};
        layouts.counting = true;
        pages = paint_pages(counting, layouts, report, 0);
    }
    layouts.counting = false;
    return paint_pages(canvas, layouts, report, pages);
}

ReportDocument pattern_report_document(const PatternReport &report)
{
    ReportDocument document;
    document.title = report_title(report.fields);
    return document;
}

} // namespace holvane
