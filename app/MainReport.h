// SPDX-License-Identifier: MIT
#pragma once

#include "report/MainReportPage.h"
#include "traceability/ReportFields.h"

class TMainForm;

// The main window's Report command: the dialog for the traceability fields, then the report as
// a PDF file or on a printer (report/MainReportPage.h draws it).
namespace holvane {

// The report of the window as it is now: the run on its boxes, its picture, the fields given.
MainReport main_report(TMainForm &form, const ReportFields &fields);

} // namespace holvane
