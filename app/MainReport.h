// SPDX-License-Identifier: MIT
#pragma once

#include "report/MainReportPage.h"
#include "traceability/ReportFields.h"

#include <QString>

class TMainForm;

// The main window's Report command: the dialog for the traceability fields, then the report as
// a PDF file or on a printer (report/MainReportPage.h draws it).
namespace holvane {

// The fields of the last report, kept while the program runs and offered again by the next one
// (with the date and time of that one).
ReportFields &remembered_report_fields();

// The report of the window as it is now: the run on its boxes, its picture, the fields given.
MainReport main_report(TMainForm &form, const ReportFields &fields);

// The file name the save dialog offers: the report's title made safe for a file name, or
// "holvane-report", with ".pdf".
QString suggested_report_file_name(const ReportFields &fields);

} // namespace holvane
