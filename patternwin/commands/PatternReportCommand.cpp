// SPDX-License-Identifier: MIT
// The Pattern window's Report command and the report fields its file keeps.
#include "patternwin/window/PatternUnit.h"

#include "patternwin/report/PatternReport.h"
#include "report/ReportCommand.h"
#include "report/ReportDialog.h"

#include <algorithm>
#include <memory>

// Hands run_report_command callbacks that build the report from the sheet, prepare the dialog and
// take in its answers. They share the plots choice through one shared pointer, so a report built
// after the answers are taken uses the new choice. Fields to be kept in the file become comment
// lines in m_doc.comments, which unsavedChanges() compares with the saved ones and saveTo() writes
// out.
void TPatternForm::report()
{
    // Which parts' plots a lot's report carries, as the dialog was answered.
    auto plots = std::make_shared<holvane::ReportPlots>(holvane::ReportPlots::FailingAndWorst);
    const bool lot = Model->serialColumn() >= 0 && Model->parts().size() > 1;
    holvane::run_report_command(
        *this, dialogFolder(), m_doc.reportFields,
        [this, plots](const holvane::ReportFields &fields) {
            // The drawing callback shares ownership of this report, so the data outlives the
            // lambda that built it.
            auto report = std::make_shared<const holvane::PatternReport>(
                holvane::pattern_report(*Model, fields, m_doc.path, *plots));
            return holvane::ReportJob{holvane::pattern_report_document(*report),
                                      [report](holvane::ReportCanvas &canvas) {
                                          holvane::draw_pattern_report(canvas, *report);
                                      }};
        },
        [this, lot](TReportDialog &dialog) {
            dialog.offerFieldsInFile(fileHasReportFields());
            if (lot)
                dialog.offerPlots(0);
        },
        [this, plots](const TReportDialog &dialog) {
            *plots = holvane::ReportPlots(dialog.plots());
            const holvane::ReportFields fields = dialog.fields();
            setFileReportFields(dialog.fieldsInFile() ? &fields : nullptr);
        });
}

bool TPatternForm::fileHasReportFields() const
{
    return std::any_of(m_doc.comments.begin(), m_doc.comments.end(),
                       [](const QString &line) { return holvane::is_field_comment_line(line); });
}

// Puts the new field lines first and the other comments after them in their old order. Old field
// lines are dropped, so repeated reports don't pile up duplicates. Null removes the field lines
// but leaves m_doc.reportFields as it was.
void TPatternForm::setFileReportFields(const holvane::ReportFields *fields)
{
    if (fields)
        m_doc.reportFields = *fields;
    QStringList comments = fields ? holvane::to_comment_lines(*fields) : QStringList();
    for (const QString &line : std::as_const(m_doc.comments))
        if (!holvane::is_field_comment_line(line))
            comments << line;
    m_doc.comments = comments;
    updateTitle();
}
