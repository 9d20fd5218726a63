// SPDX-License-Identifier: MIT
#pragma once

#include "compute/Working.h"
#include "traceability/ControlFrame.h"
#include "traceability/ReportFields.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <vector>

class QPainter;
class QWidget;

// The parts every report page is drawn from, for the main window's page (MainReportPage.h) and
// any other window's. Each part draws at the top of the area it is given and answers the height
// it used, so that a page is laid out from top to bottom.
//
// Units: the painter of a report (ReportOutput.h) counts in logical pixels of the screen, so
// that a window's picture comes out as on screen; fonts are given in points and come out at
// their size on paper.
namespace holvane {

// A page being drawn: the painter, the page inside its margins (origin at its top-left), and how
// to go on to the next page (false when the output refused).
struct ReportCanvas
{
    QPainter &painter;
    QRectF area;
    std::function<bool()> newPage;
    // Called at every page of every pass over the report (a pass that only counts the pages
    // too); false when the user cancelled: the report stops where it is. Empty: go on.
    std::function<bool()> proceed{};
    // Told, by a report that counts its pages first, the page it goes on to and the total (0
    // while counting), so that its progress can say "page 12 of 1,481". Empty: nobody asks.
    std::function<void(int page, int pages)> reached{};
};

// The report's font (the program's, Liberation Sans) at a size in points.
QFont report_font(qreal points, bool bold = false);

// The colour a verdict is shown in: green, red, or grey for no result.
QColor verdict_colour(Verdict verdict);
// The red of a result above its tolerance.
QColor out_of_tolerance_colour();

// The heading (e.g. "True position inspection report") with the creator at its right, and the
// traceability fields in two columns, the notes below them. Answers the height used.
qreal draw_report_header(QPainter &painter, const QRectF &area, const QString &heading,
                         const ReportFields &fields);

// A feature control frame as the drawing shows it: a row of boxes with the position symbol, the
// tolerance (Ø, the value, the modifier's circled letter) and each datum reference, at a font
// size in points. The header draws the "Feature control frame" field this way when it reads as
// a frame (parse_control_frame) and fits, else as written. Answers the size used.
QSizeF draw_control_frame(QPainter &painter, QPointF topLeft, const ControlFrame &frame,
                          qreal points);
QSizeF control_frame_size(QPainter &painter, const ControlFrame &frame, qreal points);
// The texts of the frame's boxes: the position symbol, the tolerance with its diameter sign and
// modifier, each datum with its modifier.
QStringList control_frame_boxes(const ControlFrame &frame);

// The height the footer takes at the bottom of a page.
qreal report_footer_height(QPainter &painter);
// Along the bottom of area: the creator, the report's title (part and serial) and "page n of m".
void draw_report_footer(QPainter &painter, const QRectF &area, const ReportFields &fields, int page,
                        int pages);

// The verdict in words and colour in a frame, with detail after it (e.g. the deciding
// comparison) and, below, a warning line in red when not empty.
qreal draw_verdict(QPainter &painter, const QRectF &area, Verdict verdict, const QString &detail,
                   const QString &warning);

// A section's heading.
qreal draw_heading(QPainter &painter, const QRectF &area, const QString &text);

struct ReportCell
{
    QString text{};
    QColor colour{}; // invalid: the text colour
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
};
using ReportRow = QList<ReportCell>;

// A table with a bold header row (a point smaller), columns as fractions of the area's width;
// cells wrap. The height used is the header's and the rows' table_row_height, and 2 below the
// last rule.
// heights, when given, are the header's and the rows' table_row_height as measured before (a
// long table's pages are laid out first): they are not measured again.
qreal draw_table(QPainter &painter, const QRectF &area, const QList<qreal> &columns,
                 const ReportRow &header, const QList<ReportRow> &rows, qreal points = 8.5,
                 std::span<const qreal> heights = {});
// The height draw_table gives one row (header: as its header row), so that a long table can be
// split over pages.
qreal table_row_height(QPainter &painter, const QRectF &area, const QList<qreal> &columns,
                       const ReportRow &row, bool header, qreal points = 8.5);

// The heights draw_table gives each of rows, as table_row_height gives them; a text that
// comes again in a column (a sheet's "PASS", its nominal) is measured once.
std::vector<qreal> table_row_heights(QPainter &painter, const QRectF &area,
                                     const QList<qreal> &columns, const QList<ReportRow> &rows,
                                     qreal points = 8.5);

// Column fractions for a table whose numbers and words are not to be broken: each column at
// least as wide as its longest word and its whole header (headers on one line), the rest of the
// width shared by weights. Where that does not fit at points, up to one point smaller is tried;
// then headers may break between words, and where the words do not fit either, the font is
// made half a point smaller at a time, down to minPoints. points is set to the size used.
QList<qreal> fit_table_columns(QPainter &painter, qreal width, const QList<qreal> &weights,
                               const ReportRow &header, const QList<ReportRow> &rows, qreal &points,
                               qreal minPoints);

// Each paragraph on lines of its own, wrapped to the area's width.
qreal draw_paragraphs(QPainter &painter, const QRectF &area, const QStringList &paragraphs,
                      qreal points);

// The height draw_paragraphs uses for the paragraphs at a width.
qreal paragraphs_height(QPainter &painter, qreal width, const QStringList &paragraphs,
                        qreal points);

// A window's controls drawn as vectors (see VectorPage.h), as large as fits into target with the
// content's proportions, at target's top-left, in a thin frame. Hidden controls stay out, and the
// controls are drawn in their stacking order, as on screen. With the buttons left out, so is
// their push buttons, and the picture shows the rest of the controls cropped to them. Answers
// the rectangle used.
enum class WidgetPictureButtons { Kept, LeftOut };
QRectF draw_widget_picture(QPainter &painter, QWidget &content, const QRectF &target,
                           WidgetPictureButtons buttons = WidgetPictureButtons::Kept);

} // namespace holvane
