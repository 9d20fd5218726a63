// SPDX-License-Identifier: MIT
#pragma once

#include "report/ReportPage.h"

#include "print/PrintContent.h" // is_complete_pdf

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <functional>

class QPrinter;

// A report's output: a PDF file or a printer. Every report draws its pages through a
// ReportPainter onto a ReportCanvas, the same way for both.
namespace holvane {

// Draws the report's pages: the first is begun; canvas.newPage() goes on to the next.
using ReportPainter = std::function<void(ReportCanvas &canvas)>;

struct ReportOutcome
{
    QString error{}; // empty when the report was written or printed; the user's message otherwise
    bool cancelled = false; // the user cancelled it: nothing was written, nor printed

    bool ok() const { return error.isEmpty(); }
};

struct ReportDocument
{
    QString title{}; // the PDF's title (report_title of the fields)
    int logicalDpi =
        96; // the screen's logical resolution, which the windows' pictures are drawn at
    // Asked at every page while the report is laid out and drawn (a long one shows its progress
    // there); false cancels it: a PDF file is then not written, a print job is aborted.
    std::function<bool()> proceed{};
    // Told the page the report goes on to and its total (0 while the pages are being counted),
    // before proceed is asked; see ReportCanvas::reached.
    std::function<void(int page, int pages)> reached{};
};

// "Holvane" and the version, e.g. "Holvane 1.0.0.3": the PDF's creator and the footer's.
QString report_creator();

// A report's page when the printer does not choose: A4, or Letter where the locale measures in US
// units; portrait, 15 mm margins.
QPageLayout report_page_layout();

// The report as the bytes of a PDF file: its pages drawn as vectors with real text, the title
// and creator in the document's information. Fails when the PDF cannot be drawn.
ReportOutcome render_report_pdf(QByteArray &pdf, const ReportDocument &document,
                                const ReportPainter &paint);

// Writes the report as a PDF file. The PDF is drawn whole first and checked to be complete
// (is_complete_pdf, print/PrintContent.h); the program's one safe writer (datafile/SafeFile.h)
// then replaces the old file with it whole or not at all. On any failure the old file stays as it
// was, and the error says what went wrong. Something at path that is not a regular file (a folder,
// a device, a named pipe) is refused.
ReportOutcome write_report_pdf(const QString &path, const ReportDocument &document,
                               const ReportPainter &paint);

// Prints the report on the printer as the user set it up (its paper; the resolution closest to
// 1200 dpi it offers). Fails when the printer is not available or does not take the job.
ReportOutcome print_report(QPrinter &printer, const ReportDocument &document,
                           const ReportPainter &paint);

} // namespace holvane
