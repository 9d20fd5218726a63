// SPDX-License-Identifier: MIT
#pragma once

// Checks a printed PDF page against what the Print command should have put on it: one page, the
// picture of the window's layout at the top-left corner of the printable area with the computed
// size, showing the window as it was. Shared by the PDF test and the CUPS end-to-end check, so
// kept header-only (the test links the program's library, not this tool).

#include "app/MainUnit.h"
#include "geometry/PrintGeometry.h"

#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPointF>
#include <QPrinter>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace holvane::printcheck {

using namespace Qt::StringLiterals;

// What the page should hold, in the units the printer was given.
struct Expectation
{
    QSizeF pagePoints;        // the whole page, in points
    QPointF areaOriginPoints; // the printable area's top-left corner on the page, in points
    int resolution = 0;       // dots per inch the picture was sized for
    QSize picture;            // P x Q, device pixels at that resolution
    QSize contentSize;        // the layout's design surface, in its own units
    QRect resultRect;         // where the true-position result sits on the design surface
    bool resultRed = false;   // whether that result is shown in red
};

// The PDF's page, rasterised.
struct RenderedPage
{
    int pages = 0;
    QSizeF pagePoints;
    QImage image;
    int dpi = 0;
    QString error; // why the page could not be read; empty when it was
};

// Resolution at which the page is rasterised for the checks: fine enough that a design unit of
// the layout is more than one pixel on paper, coarse enough to keep the test quick.
inline constexpr int checkDpi = 150;

inline bool isInk(QRgb c)
{
    // Text, lines and outlines; not the paper, the window's light background or light fills.
    return std::min({qRed(c), qGreen(c), qBlue(c)}) < 200;
}

inline bool isRed(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}

// Bounding box of the pixels that pass test within area (empty when none does).
inline QRect boundingBox(const QImage &image, const QRect &area,
                         const std::function<bool(QRgb)> &test)
{
    const QRect a = area.intersected(image.rect());
    int left = a.right() + 1, top = a.bottom() + 1, right = a.left() - 1, bottom = a.top() - 1;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = a.left(); x <= a.right(); ++x) {
            if (test(line[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

inline int countPixels(const QImage &image, const QRect &area,
                       const std::function<bool(QRgb)> &test)
{
    const QRect a = area.intersected(image.rect());
    int n = 0;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = a.left(); x <= a.right(); ++x)
            n += test(line[x]) ? 1 : 0;
    }
    return n;
}

// Runs a poppler tool; its standard output, or an error text in *error.
inline QByteArray runTool(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error =
            u"%1 %2 failed: %3 %4"_s.arg(program, arguments.join(u' '), process.errorString(),
                                         QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    return process.readAllStandardOutput();
}

inline RenderedPage renderPdfPage(const QString &pdfPath, int dpi = checkDpi)
{
    RenderedPage page;
    page.dpi = dpi;
    const QByteArray info = runTool(u"pdfinfo"_s, {pdfPath}, &page.error);
    if (!page.error.isEmpty())
        return page;
    const QString text = QString::fromUtf8(info);
    const auto pages =
        QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption).match(text);
    const auto size = QRegularExpression(u"^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s,
                                         QRegularExpression::MultilineOption)
                          .match(text);
    if (!pages.hasMatch() || !size.hasMatch()) {
        page.error = u"pdfinfo gave no page count or page size:\n"_s + text;
        return page;
    }
    page.pages = pages.captured(1).toInt();
    page.pagePoints = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());

    QTemporaryDir dir;
    const QString base = dir.filePath(u"page"_s);
    runTool(u"pdftoppm"_s,
            {u"-r"_s, QString::number(dpi), u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s,
             u"-png"_s, pdfPath, base},
            &page.error);
    if (!page.error.isEmpty())
        return page;
    page.image = QImage(base + u".png"_s).convertToFormat(QImage::Format_RGB32);
    if (page.image.isNull())
        page.error = u"pdftoppm wrote no readable page picture"_s;
    return page;
}

// Where the picture should lie on the rasterised page: the printable area's corner, P x Q
// device pixels converted to the raster's resolution.
inline QRectF expectedPictureRect(const Expectation &e, int dpi)
{
    const double toRaster = double(dpi) / 72.0;
    const double deviceToRaster = double(dpi) / e.resolution;
    return QRectF(e.areaOriginPoints.x() * toRaster, e.areaOriginPoints.y() * toRaster,
                  e.picture.width() * deviceToRaster, e.picture.height() * deviceToRaster);
}

// The layout's content as the screen shows it, drawn at the size the picture takes on the
// rasterised page: the oracle for what the printed picture must show.
inline QImage renderReference(QWidget *content, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Fonts given in points take the screen's size relative to the controls.
    image.setDotsPerMeterX(qRound(content->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(content->logicalDpiY() / 0.0254));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.scale(double(size.width()) / content->width(),
                  double(size.height()) / content->height());
    content->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

// What print_to() should put on a page of the given layout, printed at the given resolution,
// for the window as it is now.
inline Expectation expectationFor(const QPageLayout &pageLayout, int resolution,
                                  const TMainForm &form, bool resultRed)
{
    Expectation e;
    e.pagePoints = pageLayout.fullRect(QPageLayout::Point).size();
    e.areaOriginPoints = pageLayout.paintRect(QPageLayout::Point).topLeft();
    e.resolution = resolution;
    const QRect area = pageLayout.paintRectPixels(resolution);
    const QObject *scaled = form.findChild<const QObject *>(u"ScaledLayout1"_s);
    const PrintPictureSize size =
        printPictureSize(scaled->property("Width").toFloat(), scaled->property("Height").toFloat(),
                         area.width(), area.height());
    e.picture = QSize(size.width, size.height);
    e.contentSize = form.Content->size();
    e.resultRect =
        QRect(form.HolvaneLabel->mapTo(form.Content, QPoint()), form.HolvaneLabel->size());
    e.resultRed = resultRed;
    return e;
}

// Types a result into the window: with a tolerance of 0.001 and an actual Y of 0.1 (no Y limits,
// so the box holds the deviation itself) the true position is 0.2, far out of tolerance and red;
// with a tolerance of 0.5 it is in tolerance and black.
inline void typeResult(TMainForm &form, bool red)
{
    form.Tolerance->setText(red ? u"0.001"_s : u"0.5"_s);
    form.ActualYDim->setText(u"0.1"_s);
}

inline QString rectText(const QRectF &r)
{
    return u"(%1, %2) %3 x %4"_s.arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

// Every way in which the page differs from the expectation; empty when it matches.
// reference: renderReference() at the picture's size on the raster (rounded).
inline QStringList checkPage(const RenderedPage &page, const Expectation &e,
                             const QImage &reference)
{
    QStringList failures;
    if (!page.error.isEmpty())
        return {page.error};
    if (page.pages != 1)
        failures << u"the PDF has %1 pages, not one"_s.arg(page.pages);
    if (std::abs(page.pagePoints.width() - e.pagePoints.width()) > 1.0 ||
        std::abs(page.pagePoints.height() - e.pagePoints.height()) > 1.0)
        failures << u"page size %1 x %2 pt, expected %3 x %4 pt"_s.arg(page.pagePoints.width())
                        .arg(page.pagePoints.height())
                        .arg(e.pagePoints.width())
                        .arg(e.pagePoints.height());

    const QRectF expected = expectedPictureRect(e, page.dpi);
    const QPointF origin = expected.topLeft();
    const double sx = expected.width() / e.contentSize.width();
    const double sy = expected.height() / e.contentSize.height();
    // Anti-aliased edges and the rounding of the picture's corner to raster pixels.
    constexpr double tolerance = 2.5;

    // Everything printed lies where the reference's ink lies, moved to the expected corner:
    // checks the corner and, through the far edges, the size (a picture of another size or
    // place moves at least one edge by many pixels).
    const QRect pageInk = boundingBox(page.image, page.image.rect(), isInk);
    const QRect referenceInk = boundingBox(reference, reference.rect(), isInk);
    if (referenceInk.isEmpty()) {
        failures << u"the window's reference picture is blank"_s;
        return failures;
    }
    if (pageInk.isEmpty()) {
        failures << u"the page is blank"_s;
        return failures;
    }
    const QRectF wantInk(origin + QPointF(referenceInk.topLeft()), QSizeF(referenceInk.size()));
    const auto edgesDiffer = [&](const QRectF &got, const QRectF &want) {
        return std::abs(got.left() - want.left()) > tolerance ||
               std::abs(got.top() - want.top()) > tolerance ||
               std::abs(got.right() - want.right()) > tolerance ||
               std::abs(got.bottom() - want.bottom()) > tolerance;
    };
    if (edgesDiffer(QRectF(pageInk), wantInk))
        failures << u"printed ink spans %1 px, expected %2 px (picture %3 px at %4 dpi)"_s
                        .arg(rectText(QRectF(pageInk)), rectText(wantInk), rectText(expected))
                        .arg(page.dpi);

    // The picture shows the window as it was: ink in the same places, cell by cell.
    constexpr int columns = 28, rows = 16;
    double worst = 0;
    QString worstCell;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRect cell(column * reference.width() / columns, row * reference.height() / rows,
                             reference.width() / columns, reference.height() / rows);
            const double area = double(cell.width()) * cell.height();
            const double want = countPixels(reference, cell, isInk) / area;
            const double got =
                countPixels(page.image, cell.translated(qRound(origin.x()), qRound(origin.y())),
                            isInk) /
                area;
            if (std::abs(got - want) > worst) {
                worst = std::abs(got - want);
                worstCell = u"cell %1,%2: %3 of it inked, the window %4"_s.arg(column)
                                .arg(row)
                                .arg(got, 0, 'f', 2)
                                .arg(want, 0, 'f', 2);
            }
        }
    }
    if (worst > 0.12)
        failures << u"the picture differs from the window: "_s + worstCell;

    // The result is shown as it was, red or not.
    const QRect resultOnReference(qFloor(e.resultRect.left() * sx), qFloor(e.resultRect.top() * sy),
                                  qCeil(e.resultRect.width() * sx) + 1,
                                  qCeil(e.resultRect.height() * sy) + 1);
    const QRect resultOnPage =
        resultOnReference.translated(qRound(origin.x()), qRound(origin.y())).adjusted(-3, -3, 3, 3);
    const int redOnPage = countPixels(page.image, resultOnPage, isRed);
    const int redOnReference = countPixels(reference, resultOnReference, isRed);
    if (e.resultRed) {
        if (redOnReference < 20)
            failures << u"the window shows no red result to compare with"_s;
        else if (redOnPage < redOnReference / 3)
            failures << u"the result is not red on the page (%1 red pixels, the window %2)"_s
                            .arg(redOnPage)
                            .arg(redOnReference);
        const QRect redBoxPage = boundingBox(page.image, resultOnPage, isRed);
        const QRect redBoxReference = boundingBox(reference, resultOnReference, isRed);
        if (!redBoxPage.isEmpty() &&
            edgesDiffer(QRectF(redBoxPage), QRectF(redBoxReference).translated(origin)))
            failures << u"the red result spans %1 px, expected %2 px"_s.arg(
                rectText(QRectF(redBoxPage)), rectText(QRectF(redBoxReference).translated(origin)));
    } else if (redOnPage > 5) {
        failures << u"the result is red on the page (%1 red pixels) but not in the window"_s.arg(
            redOnPage);
    }
    return failures;
}

} // namespace holvane::printcheck
