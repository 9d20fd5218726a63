// SPDX-License-Identifier: MIT
#pragma once

#include "compute/Working.h"
#include "report/ReportOutput.h"
#include "report/ReportPage.h"
#include "traceability/ReportFields.h"

#include <QString>

class QWidget;

// The main window's report: one page with the traceability fields, the verdict in words and
// colour, the boxes as typed with their values, the results, the working of every value, and
// the window's picture drawn as vectors.
namespace holvane {

struct MainReport
{
    ReportFields fields{};
    RunExplanation run{};                       // the run on the window's boxes
    QString decimalPoint = QStringLiteral("."); // the locale's, as the window shows numbers
    QWidget *picture = nullptr;                 // the window's design surface; no picture when null
};

// Draws the page onto the canvas.
void draw_main_report(ReportCanvas &canvas, const MainReport &report);

// The document's information for the report (its title from the fields).
ReportDocument main_report_document(const MainReport &report);

// The main window's report as a PDF file (write_report_pdf) or on a printer (print_report).
ReportOutcome write_main_report_pdf(const QString &path, const MainReport &report);
ReportOutcome print_main_report(QPrinter &printer, const MainReport &report);

} // namespace holvane
