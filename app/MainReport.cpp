// SPDX-License-Identifier: MIT
// The Report command of the main window: asks for the traceability fields, then for a PDF file
// or a printer, and writes the report there. Failures are reported, never passed over.
#include "app/MainReport.h"

#include "app/MainUnit.h"
#include "app/MainWorking.h"
#include "report/ReportCommand.h"
#include "text/NumberFormat.h"

#include <memory>

namespace holvane {

MainReport main_report(TMainForm &form, const ReportFields &fields)
{
    MainReport report;
    report.fields = fields;
    // The window shows numbers with its locale's decimal point; so does its report.
    report.decimalPoint = decimal_point();
    report.run = explain_window(form, report.decimalPoint);
    report.picture = form.Content;
    return report;
}

} // namespace holvane

void TMainForm::MenuReportClick()
{
    holvane::run_report_command(
        *this, MyAppData, m_reportFields, [this](const holvane::ReportFields &fields) {
            auto report =
                std::make_shared<const holvane::MainReport>(holvane::main_report(*this, fields));
            return holvane::ReportJob{holvane::main_report_document(*report),
                                      [report](holvane::ReportCanvas &canvas) {
                                          holvane::draw_main_report(canvas, *report);
                                      }};
        });
}
