// SPDX-License-Identifier: MIT
#pragma once

#include "report/ReportOutput.h"
#include "traceability/ReportFields.h"

#include <QString>

#include <functional>

class QWidget;
class TReportDialog;

// A window's Report command, the same in every window: the dialog with the window's own fields
// (and the date and time of now), then a PDF file through a save dialog or a printer through
// the print dialog (the printer chosen stays selected for the window's next report). Whatever
// fails is reported (holvane::reportError); nothing escapes.
namespace holvane {

// What a window hands in: its report's document information and pages for the fields given.
struct ReportJob
{
    ReportDocument document{};
    ReportPainter paint{};
};
using ReportMaker = std::function<ReportJob(const ReportFields &fields)>;

// Runs the command from parent, with the save dialog in folder. fields are the report fields of
// the window's document: the dialog offers them, and its answers are kept there for the next
// report (a window never sees another's fields). prepare, when given, sets up
// the dialog further before it is shown; accepted, when given, is told the dialog's answers
// before the report is made.
// A report that takes longer than a moment shows a progress dialog (objectName
// "ReportProgress") whose Cancel stops it: nothing is written or printed, and no error is shown.
void run_report_command(QWidget &parent, const QString &folder, ReportFields &fields,
                        const ReportMaker &make,
                        const std::function<void(TReportDialog &)> &prepare = {},
                        const std::function<void(const TReportDialog &)> &accepted = {});

// How long a report runs before its progress dialog shows (300 ms; tests set 0).
void set_report_progress_delay(int milliseconds);

} // namespace holvane
