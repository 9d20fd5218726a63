// SPDX-License-Identifier: MIT
// The Report command of the main window: asks for the traceability fields, then for a PDF file
// or a printer, and writes the report there. Failures are reported, never passed over.
#include "app/MainReport.h"

#include "app/MainUnit.h"
#include "app/MainWorking.h"
#include "report/ReportDialog.h"
#include "widgets/ErrorReport.h"

#include <QFileDialog>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <exception>

using namespace Qt::StringLiterals;

namespace holvane {

ReportFields &remembered_report_fields()
{
    static ReportFields fields;
    return fields;
}

MainReport main_report(TMainForm &form, const ReportFields &fields)
{
    MainReport report;
    report.fields = fields;
    // The window shows numbers with its locale's decimal point; so does its report.
    report.decimalPoint = QLocale().decimalPoint();
    report.run = explain_window(form, report.decimalPoint);
    report.picture = form.Content;
    return report;
}

QString suggested_report_file_name(const ReportFields &fields)
{
    QString name = report_title(fields);
    name.replace(QRegularExpression(u"[^A-Za-z0-9._-]+"_s), u"-"_s);
    name.remove(QRegularExpression(u"^[-.]+|-+$"_s));
    return (name.isEmpty() ? u"holvane-report"_s : name) + u".pdf"_s;
}

} // namespace holvane

void TMainForm::MenuReportClick()
{
    try {
        TReportDialog dialog(this);
        holvane::ReportFields fields = holvane::remembered_report_fields();
        fields.dateTime = holvane::current_date_time_text();
        dialog.setFields(fields);
        if (dialog.exec() != QDialog::Accepted)
            return;
        holvane::remembered_report_fields() = dialog.fields();
        const holvane::MainReport report = holvane::main_report(*this, dialog.fields());

        holvane::ReportOutcome outcome;
        if (dialog.output() == TReportDialog::Output::Pdf) {
            QFileDialog files(this);
            files.setObjectName(u"ReportSaveDialog"_s);
            files.setAcceptMode(QFileDialog::AcceptSave);
            files.setFileMode(QFileDialog::AnyFile);
            files.setDefaultSuffix(u"pdf"_s);
            files.setDirectory(MyAppData);
            files.setNameFilters({tr("PDF Files (*.pdf)"), tr("All Files (*)")});
            files.selectFile(holvane::suggested_report_file_name(report.fields));
            if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
                return;
            outcome = holvane::write_main_report_pdf(files.selectedFiles().constFirst(), report);
        } else {
            // The printer chosen stays selected for the next report.
            auto *printDialog =
                findChild<QPrintDialog *>(u"ReportPrintDialog"_s, Qt::FindDirectChildrenOnly);
            if (!printDialog) {
                printDialog = new QPrintDialog(this);
                printDialog->setObjectName(u"ReportPrintDialog"_s);
            }
            if (printDialog->exec() != QDialog::Accepted)
                return;
            outcome = holvane::print_main_report(*printDialog->printer(), report);
        }
        if (!outcome.ok())
            holvane::reportError(outcome.error);
    } catch (const std::exception &e) {
        holvane::reportError(tr("The report failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        holvane::reportError(tr("The report failed."));
    }
}
