// SPDX-License-Identifier: MIT
#include "report/ReportPage.h"

#include "compute/WorkingText.h"
#include "report/ReportOutput.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

// Draws a report's building blocks with a QPainter: header, footer, verdict, tables, paragraphs,
// control frames and a picture of a window. Header, verdict, heading, table and paragraphs start
// at the top of the area given and answer the height they took, so a caller stacks them by adding
// up. None of them begins a new page; the height functions let the caller find out beforehand
// whether a block still fits. Measuring and drawing share the same fonts, cell layout and device
// metrics, and have to be changed together.
QString tr(const char *text)
{
    return QCoreApplication::translate("Report", text);
}

// Sizes in points. The difference of these two, one point, is also how much smaller a table's
// header is than its rows.
constexpr qreal bodyPoints = 8.5;
constexpr qreal labelPoints = 7.5;
// In the painter's units, on each of a cell's four sides.
constexpr qreal cellPadding = 2.5;
const QColor labelColour(0x55, 0x55, 0x55);
const QColor ruleColour(0xb0, 0xb0, 0xb0);

// The height of text wrapped to width, as the painter's device measures it.
qreal text_height(QPainter &painter, const QFont &font, qreal width, const QString &text)
{
    // The metrics are made for the painter's device, so that lines break here where they break
    // when drawn. Empty text is measured as a space and keeps the height of one line; the great
    // height of the rectangle leaves only its width as a limit.
    const QFontMetricsF metrics(font, painter.device());
    const QString measured = text.isEmpty() ? u" "_s : text;
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, measured).height();
}

// Draws text wrapped into the top of rect; answers its height.
qreal draw_wrapped(QPainter &painter, const QRectF &rect, const QFont &font, const QColor &colour,
                   const QString &text, int align = Qt::AlignLeft)
{
    // The height of rect is not looked at, which is why callers pass 0.
    const qreal height = text_height(painter, font, rect.width(), text);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), height),
                     align | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.restore();
    return height;
}

void draw_rule(QPainter &painter, qreal left, qreal right, qreal y, const QColor &colour,
               qreal width = 0.75)
{
    painter.save();
    painter.setPen(QPen(colour, width));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    painter.restore();
}

// A field's label above its value; the feature control frame drawn as a frame where it reads
// as one.
qreal draw_field(QPainter &painter, const QRectF &rect, const ReportFieldRow &row,
                 bool controlFrame = false)
{
    qreal y = rect.top();
    y += draw_wrapped(painter, QRectF(rect.left(), y, rect.width(), 0), report_font(labelPoints),
                      labelColour, row.label);
    if (controlFrame) {
        // A value that doesn't parse, or whose frame is wider than the cell, falls through to
        // plain text, which can wrap where a frame can't.
        if (const std::optional<ControlFrame> frame = parse_control_frame(row.value)) {
            const QSizeF size = control_frame_size(painter, *frame, bodyPoints);
            if (size.width() <= rect.width()) {
                draw_control_frame(painter, QPointF(rect.left(), y + 1), *frame, bodyPoints);
                return y + size.height() + 2 - rect.top();
            }
        }
    }
    // A blank value shows as a dash and still takes a line.
    const QString value = row.value.trimmed().isEmpty() ? u"\u2013"_s : row.value;
    y += draw_wrapped(painter, QRectF(rect.left(), y, rect.width(), 0), report_font(bodyPoints),
                      Qt::black, value);
    return y - rect.top();
}

} // namespace

QFont report_font(qreal points, bool bold)
{
    QFont font(u"Liberation Sans"_s);
    // Symbola has the drawing symbols a feature control frame is written with (position, the
    // circled M), which the text fonts lack.
    font.setFamilies(
        {u"Liberation Sans"_s, u"Arial"_s, u"Helvetica"_s, u"DejaVu Sans"_s, u"Symbola"_s});
    // Used when none of the families above is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QColor verdict_colour(Verdict verdict)
{
    switch (verdict) {
    case Verdict::InTolerance:
        return QColor(0x1b, 0x7a, 0x32);
    case Verdict::OutOfTolerance:
    case Verdict::OutOfSize:
        return out_of_tolerance_colour();
    case Verdict::NoResult:
        // Leaves the switch for the grey below it. Without a default case, a compiler can warn
        // when a new verdict is not handled.
        break;
    }
    return QColor(0x61, 0x61, 0x61);
}

QColor out_of_tolerance_colour()
{
    return QColor(0xc6, 0x28, 0x28);
}

qreal draw_report_header(QPainter &painter, const QRectF &area, const QString &heading,
                         const ReportFields &fields)
{
    qreal y = area.top();
    const QFont title = report_font(14, true);
    // The heading has 70% of the width and the creator's text the other 30%: 350 and 150 of 500.
    // Only the heading's height moves y on.
    const qreal titleHeight = draw_wrapped(painter, QRectF(area.left(), y, area.width() * 0.7, 0),
                                           title, Qt::black, heading);
    draw_wrapped(painter, QRectF(area.left() + area.width() * 0.7, y, area.width() * 0.3, 0),
                 report_font(labelPoints), labelColour, report_creator(), Qt::AlignRight);
    y += titleHeight + 3;
    draw_rule(painter, area.left(), area.right(), y, Qt::black, 1.0);
    y += 5;

    // Two columns of fields: what identifies the part on the left, who and how on the right;
    // three fields to a row.
    const QList<ReportFieldRow> rows = report_field_rows(fields);
    // Indexes into report_field_rows in the order drawn, giving rows of 3, 3, 3 and 2 cells. Row
    // 10, the notes, is left out because it gets the full width below. If report_field_rows
    // changes its order, this list, controlFrameRow and the 10 below have to follow.
    const QList<int> order = {0, 1, 2, 3, 5, 11, 6, 7, 8, 9, 4};
    constexpr int controlFrameRow = 4; // report_field_rows: "Feature control frame"
    const qreal gap = 10;
    // For an area 500 wide: (500 - 20) / 3 = 160, so the cells start at 0, 170 and 340.
    const qreal cellWidth = (area.width() - 2 * gap) / 3;
    for (qsizetype i = 0; i < order.size(); i += 3) {
        qreal rowHeight = 0;
        for (qsizetype j = 0; j < 3 && i + j < order.size(); ++j) {
            const QRectF cell(area.left() + j * (cellWidth + gap), y, cellWidth, 0);
            // The tallest cell sets the height of its row, so a value that wraps pushes down the
            // next row instead of running into it.
            rowHeight = std::max(rowHeight, draw_field(painter, cell, rows[order[i + j]],
                                                       order[i + j] == controlFrameRow));
        }
        y += rowHeight + 4;
    }
    // The notes across the page.
    if (!fields.notes.trimmed().isEmpty())
        y += draw_field(painter, QRectF(area.left(), y, area.width(), 0), rows[10]) + 4;
    draw_rule(painter, area.left(), area.right(), y, ruleColour);
    return y + 4 - area.top();
}

// Both the size and the drawing of a frame come from this list, so they agree on the boxes. A
// diameter tolerance of 0.014 with a modifier and the datums A, B and C gives five boxes: the
// position symbol, the tolerance with its modifier, and one for each datum.
QStringList control_frame_boxes(const ControlFrame &frame)
{
    QString tolerance = frame.diameter ? u"\u00d8"_s + frame.tolerance : frame.tolerance;
    if (frame.modifier != FrameModifier::None)
        tolerance += u' ' + modifier_symbol(frame.modifier);
    QStringList boxes{u"\u2316"_s, tolerance};
    for (const FrameDatum &datum : frame.datums)
        boxes << datum.letter + modifier_symbol(datum.modifier);
    return boxes;
}

namespace {

// A frame's fonts: the text's, and a larger one for the symbols (position, circled letters),
// which Symbola draws small for their size.
struct FrameFonts
{
    // The fonts are declared before the metrics because members are initialised in this order and
    // the metrics are built from the fonts.
    QFont text;
    QFont symbol;
    QFontMetricsF textMetrics;
    QFontMetricsF symbolMetrics;

    FrameFonts(qreal points, const QPaintDevice *device)
        : text(report_font(points))
        , symbol(report_font(points * 1.45))
        , textMetrics(text, device)
        , symbolMetrics(symbol, device)
    {}

    // The position symbol and the circled letters (the diameter sign is the text font's).
    static bool isSymbol(QChar c) { return c.unicode() >= 0x2300; }

    // The box's text in runs of one font each.
    static QList<QString> runs(const QString &text)
    {
        QList<QString> out;
        for (const QChar c : text) {
            if (out.isEmpty() || isSymbol(c) != isSymbol(out.last().front()))
                out.append(QString());
            out.last() += c;
        }
        return out;
    }

    qreal advance(const QString &text) const
    {
        // Each run counts in its own font. draw_control_frame moves on by the same widths, which
        // keeps the text centred in its box.
        qreal width = 0;
        for (const QString &run : runs(text))
            width += (isSymbol(run.front()) ? symbolMetrics : textMetrics).horizontalAdvance(run);
        return width;
    }

    // From the text font alone, so that the boxes of a frame are equally tall whether or not they
    // hold a symbol.
    qreal boxHeight() const { return textMetrics.height() + 4; }
    // At least square.
    qreal boxWidth(const QString &text) const
    {
        // 3.5 units on either side of the text; a single narrow letter gets the box's height as
        // its width.
        return std::max(boxHeight(), advance(text) + 2 * 3.5);
    }
};

} // namespace

QSizeF control_frame_size(QPainter &painter, const ControlFrame &frame, qreal points)
{
    // Adds up the same box widths that draw_control_frame uses, so a caller can check the room
    // before it draws.
    const FrameFonts fonts(points, painter.device());
    qreal width = 0;
    for (const QString &box : control_frame_boxes(frame))
        width += fonts.boxWidth(box);
    return {width, fonts.boxHeight()};
}

QSizeF draw_control_frame(QPainter &painter, QPointF topLeft, const ControlFrame &frame,
                          qreal points)
{
    const FrameFonts fonts(points, painter.device());
    // With an ascent of 8 and a descent of 2 the box is 14 high. From a top of 100 the baseline
    // below comes to 100 + 7 + 3 = 110, and the text reaches from 102 to 112 with 2 units free
    // above and below.
    const qreal height = fonts.boxHeight();
    painter.save();
    painter.setPen(QPen(Qt::black, 0.75));
    painter.setBrush(Qt::NoBrush);
    qreal x = topLeft.x();
    // The text's baseline centred in the box; the symbols stand on the same baseline.
    const qreal baseline =
        topLeft.y() + height / 2 + (fonts.textMetrics.ascent() - fonts.textMetrics.descent()) / 2;
    for (const QString &text : control_frame_boxes(frame)) {
        const QRectF box(x, topLeft.y(), fonts.boxWidth(text), height);
        painter.drawRect(box);
        qreal at = box.center().x() - fonts.advance(text) / 2;
        for (const QString &run : FrameFonts::runs(text)) {
            const bool symbol = FrameFonts::isSymbol(run.front());
            painter.setFont(symbol ? fonts.symbol : fonts.text);
            painter.drawText(QPointF(at, baseline), run);
            at += (symbol ? fonts.symbolMetrics : fonts.textMetrics).horizontalAdvance(run);
        }
        // The next box starts on this one's right edge, so neighbours share one line.
        x = box.right();
    }
    painter.restore();
    return {x - topLeft.x(), height};
}

qreal report_footer_height(QPainter &painter)
{
    // The height of one line: at a width of 1000 the sample can't wrap. Of the 5 units added, 4
    // lie above the text, where the rule is drawn, and 1 below it.
    return text_height(painter, report_font(labelPoints), 1000, u"Ag"_s) + 5;
}

void draw_report_footer(QPainter &painter, const QRectF &area, const ReportFields &fields, int page,
                        int pages)
{
    const qreal height = report_footer_height(painter);
    // The footer hangs from the bottom of the area, unlike the other blocks. The page's content
    // has to end report_footer_height() above that bottom.
    const qreal top = area.bottom() - height;
    draw_rule(painter, area.left(), area.right(), top + 1, ruleColour);
    const QFont font = report_font(labelPoints);
    QStringList left{report_creator()};
    // Without a title the left side is the creator alone, with no separator after it.
    if (const QString title = report_title(fields); !title.isEmpty())
        left << title;
    const QRectF line(area.left(), top + 4, area.width(), height - 4);
    draw_wrapped(painter, line, font, labelColour, left.join(u"  \u00b7  "));
    draw_wrapped(painter, line, font, labelColour,
                 tr("page %1 of %2").arg(QString::number(page), QString::number(pages)),
                 Qt::AlignRight);
}

qreal draw_verdict(QPainter &painter, const QRectF &area, Verdict verdict, const QString &detail,
                   const QString &warning)
{
    const QColor colour = verdict_colour(verdict);
    const QFont big = report_font(15, true);
    const QString words = verdict_text(verdict);
    const QFontMetricsF metrics(big, painter.device());
    const qreal wordsWidth = metrics.horizontalAdvance(words);
    // A detail too long for one line makes the box taller rather than running out of it.
    const QFont body = report_font(bodyPoints);
    // 8 units before the words and 16 after them. In an area 500 wide, words 120 wide put the
    // detail at 144 and leave it 500 - 144 - 8 = 348.
    const qreal detailLeftOffset = 8 + wordsWidth + 16;
    // At least 1, so that words wider than the area don't give a negative width to wrap in.
    const qreal detailWidth = std::max<qreal>(1, area.width() - detailLeftOffset - 8);
    const qreal detailHeight =
        QFontMetricsF(body, painter.device())
            .boundingRect(QRectF(0, 0, detailWidth, 1e6), Qt::TextWordWrap, detail)
            .height();
    // The taller of words and detail, with 4 units above and 4 below it.
    const qreal boxHeight = std::max(metrics.height(), detailHeight) + 8;

    painter.save();
    painter.setPen(QPen(colour, 1.5));
    QColor tint = colour;
    tint.setAlphaF(0.08);
    painter.setBrush(tint);
    const QRectF box(area.left(), area.top(), area.width(), boxHeight);
    // Drawn half the pen's width inside, so that the 1.5 wide outline stays within the box.
    painter.drawRect(box.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.setFont(big);
    painter.setPen(colour);
    painter.drawText(QRectF(box.left() + 8, box.top(), wordsWidth + 2, boxHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, words);
    painter.setFont(body);
    painter.setPen(Qt::black);
    const qreal detailLeft = box.left() + detailLeftOffset;
    painter.drawText(QRectF(detailLeft, box.top(), box.right() - 8 - detailLeft, boxHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, detail);
    painter.restore();

    // The warning goes below the box and adds to the height answered; without one, only the gap of
    // 3 follows.
    qreal y = area.top() + boxHeight + 3;
    if (!warning.isEmpty())
        y += draw_wrapped(painter, QRectF(area.left(), y, area.width(), 0),
                          report_font(bodyPoints, true), out_of_tolerance_colour(), warning) +
             2;
    return y - area.top();
}

qreal draw_heading(QPainter &painter, const QRectF &area, const QString &text)
{
    return draw_wrapped(painter, area, report_font(9.5, true), Qt::black, text) + 2;
}

namespace {

// The cells of a table row: each column's text rectangle (of no height), its font and colour.
struct TableCell
{
    QRectF rect;
    QFont font;
    QColor colour;
    Qt::Alignment alignment;
};

QList<TableCell> table_cells(const QRectF &area, qreal y, const QList<qreal> &columns,
                             const ReportRow &row, bool header, qreal points)
{
    // Cells are left out only at the end of a short row, so cells[i] belongs to row[i], which the
    // callers rely on. A row's cells beyond the last column are not drawn.
    QList<TableCell> cells;
    qreal x = area.left();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Columns are fractions of the area's width. In 400 units, 0.25 and 0.75 start at 0 and
        // 100, with 95 and 295 left for text inside the padding.
        const qreal width = columns[i] * area.width();
        if (i < row.size()) {
            const ReportCell &cell = row[i];
            // A cell's own colour wins, in the header too; the row's kind decides only when the
            // cell has none.
            const QColor colour = cell.colour.isValid() ? cell.colour
                                  : header              ? labelColour
                                                        : QColor(Qt::black);
            cells.append({QRectF(x + cellPadding, y + cellPadding, width - 2 * cellPadding, 0),
                          report_font(header ? points - (bodyPoints - labelPoints) : points,
                                      header || cell.bold),
                          colour, cell.alignment});
        }
        x += width;
    }
    return cells;
}

} // namespace

qreal table_row_height(QPainter &painter, const QRectF &area, const QList<qreal> &columns,
                       const ReportRow &row, bool header, qreal points)
{
    // The position doesn't matter for a height, so the cells are laid out at y 0. The height holds
    // for drawing only with the same area width, columns and points.
    qreal height = 0;
    const QList<TableCell> cells = table_cells(area, 0, columns, row, header, points);
    for (qsizetype i = 0; i < cells.size(); ++i)
        height = std::max(height,
                          text_height(painter, cells[i].font, cells[i].rect.width(), row[i].text));
    // Text 10 units high makes a row of 15.
    return height + 2 * cellPadding;
}

std::vector<qreal> table_row_heights(QPainter &painter, const QRectF &area,
                                     const QList<qreal> &columns, const QList<ReportRow> &rows,
                                     qreal points)
{
    // One height for each row, without the header's. draw_table expects the header's height first,
    // from table_row_height with header set.
    std::vector<qreal> heights;
    heights.reserve(std::size_t(rows.size()));
    // Per column and font (plain or bold): the height of each text met so far.
    std::vector<std::array<QHash<QString, qreal>, 2>> known(std::size_t(columns.size()));
    for (const ReportRow &row : rows) {
        qreal height = 0;
        const QList<TableCell> cells = table_cells(area, 0, columns, row, false, points);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // The text is enough as a key here: the column fixes the width, and bold fixes the
            // font at this size. Colour and alignment don't change the height. A column that
            // repeats its texts is measured once for each different one.
            QHash<QString, qreal> &texts = known[std::size_t(i)][row[i].bold ? 1 : 0];
            auto at = texts.constFind(row[i].text);
            if (at == texts.constEnd())
                at = texts.insert(row[i].text, text_height(painter, cells[i].font,
                                                           cells[i].rect.width(), row[i].text));
            height = std::max(height, *at);
        }
        heights.push_back(height + 2 * cellPadding);
    }
    return heights;
}

qreal draw_table(QPainter &painter, const QRectF &area, const QList<qreal> &columns,
                 const ReportRow &header, const QList<ReportRow> &rows, qreal points,
                 std::span<const qreal> heights)
{
    // Heights count only when there is one for the header and one for each row: 3 rows need 4.
    // With any other number, none included, each cell is measured as it is drawn.
    const bool measured = heights.size() == std::size_t(rows.size()) + 1;
    qreal y = area.top();
    std::size_t index = 0;
    // bold marks the header row: it selects the header's font and colours and the heavier black
    // rule below.
    const auto drawRow = [&](const ReportRow &row, bool bold) {
        qreal height = 0;
        const QList<TableCell> cells = table_cells(area, y, columns, row, bold, points);
        if (measured) {
            // Its height known: each cell drawn into it, without measuring its text again.
            height = heights[index++] - 2 * cellPadding;
            // The font and pen changed only where a cell's differ from the last one's: a
            // change costs a PDF's engine more than the comparison.
            for (qsizetype i = 0; i < cells.size(); ++i) {
                // The first cell sets its font and pen without comparing, because the ones in
                // force are left from the row before.
                if (i == 0 || cells[i].font != cells[i - 1].font)
                    painter.setFont(cells[i].font);
                if (i == 0 || cells[i].colour != cells[i - 1].colour)
                    painter.setPen(cells[i].colour);
                painter.drawText(QRectF(cells[i].rect.left(), cells[i].rect.top(),
                                        cells[i].rect.width(), height),
                                 int(cells[i].alignment) | Qt::AlignTop | Qt::TextWordWrap,
                                 row[i].text);
            }
        } else {
            // draw_wrapped measures, saves and restores for each cell, so this way needs no save
            // around the table.
            for (qsizetype i = 0; i < cells.size(); ++i)
                height = std::max(height, draw_wrapped(painter, cells[i].rect, cells[i].font,
                                                       cells[i].colour, row[i].text,
                                                       int(cells[i].alignment)));
        }
        // The given height had its padding taken off above, so both ways add it back here.
        y += height + 2 * cellPadding;
        draw_rule(painter, area.left(), area.right(), y, bold ? Qt::black : ruleColour,
                  bold ? 0.75 : 0.5);
    };
    // Measured: one save for the whole table, each row setting its font and pen.
    if (measured)
        painter.save();
    drawRow(header, true);
    for (const ReportRow &row : rows)
        drawRow(row, false);
    if (measured)
        painter.restore();
    return y - area.top() + 2;
}

QList<qreal> fit_table_columns(QPainter &painter, qreal width, const QList<qreal> &weights,
                               const ReportRow &header, const QList<ReportRow> &rows, qreal &points,
                               qreal minPoints)
{
    const qsizetype count = weights.size();
    // Weights share out only the room left over once the columns have what they need. If they add
    // up to 0, the columns share it equally.
    qreal totalWeight = 0;
    for (const qreal w : weights)
        totalWeight += w;
    // What each column needs at a size: its longest word, or with whole headers its header on
    // one line too. Answers the sum.
    const auto measure = [&](qreal size, bool wholeHeaders, QList<qreal> &needed) {
        // The same font sizes as in table_cells; if they differed, a column could come out too
        // narrow for its words.
        const QFontMetricsF headerMetrics(report_font(size - (bodyPoints - labelPoints), true),
                                          painter.device());
        const QFontMetricsF plain(report_font(size), painter.device());
        const QFontMetricsF bold(report_font(size, true), painter.device());
        const auto longestWord = [](const QFontMetricsF &metrics, const QString &text) {
            qreal longest = 0;
            for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
                longest = std::max(longest, metrics.horizontalAdvance(word));
            return longest;
        };
        needed.fill(0, count);
        qreal sum = 0;
        for (qsizetype i = 0; i < count; ++i) {
            qreal longest = 0;
            if (i < header.size())
                longest = wholeHeaders ? headerMetrics.horizontalAdvance(header[i].text)
                                       : longestWord(headerMetrics, header[i].text);
            for (const ReportRow &row : rows)
                if (i < row.size())
                    longest =
                        std::max(longest, longestWord(row[i].bold ? bold : plain, row[i].text));
            // Padding on both sides and 1 unit to spare: a word 40 wide needs a column of 46.
            needed[i] = longest + 2 * cellPadding + 1;
            sum += needed[i];
        }
        return sum;
    };
    const auto fractions = [&](const QList<qreal> &needed, qreal sum) {
        QList<qreal> out;
        // In a width of 400, needs of 100 and 200 leave 100. Weights 1 and 3 split it into 25 and
        // 75, so the fractions are 125/400 and 275/400. Needs of 200 and 300 don't fit and shrink
        // in proportion to 0.4 and 0.6. Either way the fractions add up to 1.
        const qreal slack = std::max<qreal>(0, width - sum);
        for (qsizetype i = 0; i < count; ++i) {
            const qreal share = totalWeight > 0 ? weights[i] / totalWeight : 1.0 / count;
            out.append(sum <= width ? (needed[i] + slack * share) / width : needed[i] / sum);
        }
        return out;
    };

    // Headers on one line, at the size asked for or at most one point smaller.
    QList<qreal> needed;
    // From 8.5 points with a minimum of 6, this tries 8.5, 8 and 7.5.
    for (qreal size = points; size >= std::max(minPoints, points - 1); size -= 0.5) {
        if (const qreal sum = measure(size, true, needed); sum <= width) {
            // The size goes back to the caller through points. The fractions fit only at that
            // size, so the table has to be measured and drawn with it.
            points = size;
            return fractions(needed, sum);
        }
    }
    // Else headers broken between words, the words whole, as large as they fit; then as many
    // headers as the room left allows on one line, the cheapest first. Where half a point or a
    // point less puts more headers on one line, that size is taken.
    const auto wrapping = [&](qreal size, QList<qreal> &out, qreal &sum) {
        // out and sum are filled even when the answer is -1, because the loop below uses them when
        // no smaller size is allowed.
        sum = measure(size, false, out);
        if (sum > width)
            return qsizetype(-1);
        QList<qreal> whole;
        measure(size, true, whole);
        // The width each broken header still lacks to stand on one line, with its column; sorting
        // puts the smallest first.
        std::vector<std::pair<qreal, qsizetype>> grow;
        for (qsizetype i = 0; i < count; ++i)
            if (whole[i] > out[i])
                grow.push_back({whole[i] - out[i], i});
        std::sort(grow.begin(), grow.end());
        qsizetype wrapped = qsizetype(grow.size());
        for (const auto &[extra, i] : grow) {
            // The headers after this one lack at least as much, so they can't fit either. With 30
            // units left and 10, 15 and 20 lacking, the first two are widened and one stays
            // wrapped.
            if (sum + extra > width)
                break;
            out[i] += extra;
            sum += extra;
            --wrapped;
        }
        return wrapped;
    };
    for (;;) {
        qreal sum = 0;
        const qsizetype wrapped = wrapping(points, needed, sum);
        // Goes round again only while words don't fit and half a point less is allowed. At the
        // smallest size the -1 passes on, and fractions() squeezes the columns into the width.
        if (wrapped < 0 && points - 0.5 >= minPoints) {
            points -= 0.5;
            continue;
        }
        if (wrapped > 0) {
            qsizetype fewest = wrapped;
            for (qreal size = points - 0.5; size >= std::max(minPoints, points - 1); size -= 0.5) {
                QList<qreal> smaller;
                qreal smallerSum = 0;
                // Only strictly fewer wrapped headers are worth a smaller size; at an equal number
                // the larger text stays. A size where words don't fit is passed over.
                if (const qsizetype w = wrapping(size, smaller, smallerSum); w >= 0 && w < fewest) {
                    fewest = w;
                    needed = smaller;
                    sum = smallerSum;
                    points = size;
                }
            }
        }
        return fractions(needed, sum);
    }
}

qreal paragraphs_height(QPainter &painter, qreal width, const QStringList &paragraphs, qreal points)
{
    // The same sum as draw_paragraphs makes, with 1 unit after each paragraph, the last one
    // included. An empty list takes no height, an empty paragraph one line.
    qreal height = 0;
    const QFont font = report_font(points);
    for (const QString &paragraph : paragraphs)
        height += text_height(painter, font, width, paragraph) + 1;
    return height;
}

qreal draw_paragraphs(QPainter &painter, const QRectF &area, const QStringList &paragraphs,
                      qreal points)
{
    // Each paragraph starts where the one before it ended, so one that wraps moves the rest down.
    qreal y = area.top();
    const QFont font = report_font(points);
    for (const QString &paragraph : paragraphs)
        y += draw_wrapped(painter, QRectF(area.left(), y, area.width(), 0), font, Qt::black,
                          paragraph) +
             1;
    return y - area.top();
}

QRectF draw_widget_picture(QPainter &painter, QWidget &content, const QRectF &target,
                           WidgetPictureButtons buttons)
{
    // The controls drawn, and the part of the content they take.
    QList<QWidget *> controls;
    QRect source;
    for (QObject *child : content.children()) {
        auto *control = qobject_cast<QWidget *>(child);
        // Dialogs that have content as their parent are windows and stay out. isHidden() rather
        // than a test for visibility, because the children of a window not on screen are not
        // visible and would be lost from the picture.
        if (!control || control->isWindow() || control->isHidden())
            continue;
        // Looks only at content's direct children; a button inside another control is drawn along
        // with it.
        if (buttons == WidgetPictureButtons::LeftOut && qobject_cast<QPushButton *>(control))
            continue;
        controls.append(control);
        source |= control->geometry();
    }
    if (buttons == WidgetPictureButtons::Kept || source.isEmpty())
        source = content.rect();
    else // a margin as the window's own around the controls, within the content
        source = source.adjusted(-6, -6, 6, 6).intersected(content.rect());
    // Also keeps the divisions below from a zero size. The empty rectangle tells the caller that
    // nothing was drawn.
    if (source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return {};
    // The smaller ratio keeps the proportions: 800 by 600 into 400 by 200 gives 0.5 and 0.333, so
    // the picture is about 267 by 200 in the target's top left corner.
    const qreal scale =
        std::min(target.width() / source.width(), target.height() / source.height());
    const QRectF used(target.topLeft(), QSizeF(source.width() * scale, source.height() * scale));

    // The box with the keyboard focus would put its text cursor on paper: it is read-only while
    // it is drawn (its text, look and signals stay as they are), then editable again.
    auto *focused = qobject_cast<QLineEdit *>(content.focusWidget());
    // A box that was already read-only is left out, or the restore below would make it editable.
    const bool hideCursor = focused && !focused->isReadOnly();
    if (hideCursor)
        focused->setReadOnly(true);

    painter.save();
    // The painter applies these to a point from the last to the first: the source's corner moves
    // to the origin, is scaled, and then lands on the corner of used.
    painter.translate(used.topLeft());
    painter.scale(scale, scale);
    painter.translate(-source.topLeft());
    // Only the controls, not the window's background behind them.
    for (QWidget *control : std::as_const(controls))
        control->render(&painter, control->pos(), QRegion(), QWidget::DrawChildren);
    painter.restore();
    if (hideCursor)
        focused->setReadOnly(false);

    // Drawn after the scale is undone, so that the frame's line has the same width whatever the
    // size of the picture.
    painter.save();
    painter.setPen(QPen(ruleColour, 0.75));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(used);
    painter.restore();
    return used;
}

} // namespace holvane
