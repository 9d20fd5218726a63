// SPDX-License-Identifier: MIT
#include "report/ReportOutput.h"

#include "datafile/SafeFile.h"

#include "geometry/PrintGeometry.h"
#include "print/PrintContent.h"
#include "print/VectorPage.h"
#include "version.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

constexpr int wantedResolution = 1200;

QString tr(const char *text)
{
    return QCoreApplication::translate("Report", text);
}

// Draws the pages onto a device whose painter begins on its first page; the painter counts in
// logical pixels of the screen.
ReportOutcome paint_pages(QPagedPaintDevice &device, int resolution, const ReportDocument &doc,
                          const ReportPainter &paint, const QString &failure)
{
    const int dpi = doc.logicalDpi > 0 ? doc.logicalDpi : 96;
    VectorPage page(device, dpi, dpi);
    QPainter painter;
    if (!painter.begin(&page))
        return {failure};
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const qreal scale = static_cast<qreal>(resolution) / dpi;
    painter.scale(scale, scale);
    bool stopped = false;
    const std::function<bool()> proceed = [&doc, &stopped] {
        if (!stopped && doc.proceed && !doc.proceed())
            stopped = true;
        return !stopped;
    };
    ReportCanvas canvas{painter, QRectF(0, 0, page.width() / scale, page.height() / scale),
                        [&device, &proceed] { return proceed() && device.newPage(); }, proceed,
                        doc.reached};
    paint(canvas);
    if (!painter.end())
        return {failure};
    if (stopped)
        return {QString(), true};
    return {};
}

} // namespace

QString report_creator()
{
    return QStringLiteral(HOLVANE_PRODUCT " " HOLVANE_VERSION);
}

QPageLayout report_page_layout()
{
    const bool us = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(us ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

ReportOutcome render_report_pdf(QByteArray &pdf, const ReportDocument &document,
                                const ReportPainter &paint)
{
    pdf.clear();
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly))
        return {tr("The report could not be drawn.")};
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(wantedResolution);
        writer.setPageLayout(report_page_layout());
        writer.setTitle(document.title);
        writer.setCreator(report_creator());
        const ReportOutcome painted = paint_pages(writer, wantedResolution, document, paint,
                                                  tr("The report could not be drawn."));
        if (!painted.ok() || painted.cancelled)
            return painted;
    }
    buffer.close();
    if (!is_complete_pdf(pdf))
        return {tr("The report could not be drawn: the PDF is incomplete.")};
    return {};
}

ReportOutcome write_report_pdf(const QString &path, const ReportDocument &document,
                               const ReportPainter &paint)
{
    // A device, a named pipe or a folder at the name is refused before anything is drawn or
    // written: renaming a new file over it would replace it.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        return {tr("Cannot write file %1:\n%2.")
                    .arg(QDir::toNativeSeparators(path), tr("It is not a regular file"))};
    }
    QByteArray pdf;
    if (ReportOutcome rendered = render_report_pdf(pdf, document, paint);
        !rendered.ok() || rendered.cancelled)
        return rendered; // cancelled: the old file stays as it was
    // The program's one safe writer: a buffered QSaveFile would rename a file cut short by a
    // full disk over the old one.
    if (const FileWriteResult written = writeFileSafely(path, pdf); !written.ok()) {
        return {
            tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(path), written.error)};
    }
    return {};
}

ReportOutcome print_report(QPrinter &printer, const ReportDocument &document,
                           const ReportPainter &paint)
{
    if (!printer.isValid()) {
        return {printer.printerName().isEmpty()
                    ? tr("Printing failed: no printer is available.")
                    : tr("Printing failed: the printer \"%1\" is not available.")
                          .arg(printer.printerName())};
    }
    // A PDF file has no device resolution of its own; a printer takes the one closest to the
    // wanted one that it offers (its description knows the real list).
    QList<int> offered = QPrinterInfo(printer).supportedResolutions();
    if (offered.isEmpty())
        offered = printer.supportedResolutions();
    const int resolution = printer.outputFormat() == QPrinter::PdfFormat
                               ? wantedResolution
                               : closestResolution(offered, wantedResolution);
    printer.setResolution(resolution);
    printer.setFullPage(false);
    printer.setDocName(document.title.isEmpty() ? u"Holvane"_s : document.title);
    printer.setCreator(report_creator());
    const QString label = printer.outputFormat() == QPrinter::PdfFormat
                              ? QDir::toNativeSeparators(printer.outputFileName())
                              : printer.printerName();
    const ReportOutcome painted = paint_pages(
        printer, printer.resolution(), document, paint,
        tr("Printing failed: the print job for \"%1\" could not be completed.").arg(label));
    if (painted.cancelled)
        printer.abort(); // the pages drawn so far are not printed
    if (!painted.ok() || painted.cancelled)
        return painted;
    if (printer.printerState() == QPrinter::Error)
        return {tr("Printing failed: the print job for \"%1\" could not be completed.").arg(label)};
    return {};
}

} // namespace holvane
