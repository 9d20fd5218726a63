// SPDX-License-Identifier: MIT
#include "report/ReportCommand.h"

#include "report/ReportDialog.h"
#include "widgets/ErrorReport.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <exception>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Report", text);
}

void run(QWidget &parent, const QString &folder, const ReportMaker &make,
         const std::function<void(TReportDialog &)> &prepare,
         const std::function<void(const TReportDialog &)> &accepted)
{
    TReportDialog dialog(&parent);
    ReportFields fields = remembered_report_fields();
    fields.dateTime = current_date_time_text();
    dialog.setFields(fields);
    if (prepare)
        prepare(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    remembered_report_fields() = dialog.fields();
    if (accepted)
        accepted(dialog);
    const ReportJob job = make(dialog.fields());

    ReportOutcome outcome;
    if (dialog.output() == TReportDialog::Output::Pdf) {
        QFileDialog files(&parent);
        files.setObjectName(u"ReportSaveDialog"_s);
        files.setAcceptMode(QFileDialog::AcceptSave);
        files.setFileMode(QFileDialog::AnyFile);
        files.setDefaultSuffix(u"pdf"_s);
        files.setDirectory(folder);
        files.setNameFilters({tr("PDF Files (*.pdf)"), tr("All Files (*)")});
        files.selectFile(suggested_report_file_name(dialog.fields()));
        if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
            return;
        outcome = write_report_pdf(files.selectedFiles().constFirst(), job.document, job.paint);
    } else {
        auto *printDialog =
            parent.findChild<QPrintDialog *>(u"ReportPrintDialog"_s, Qt::FindDirectChildrenOnly);
        if (!printDialog) {
            printDialog = new QPrintDialog(&parent);
            printDialog->setObjectName(u"ReportPrintDialog"_s);
        }
        if (printDialog->exec() != QDialog::Accepted)
            return;
        outcome = print_report(*printDialog->printer(), job.document, job.paint);
    }
    if (!outcome.ok())
        reportError(outcome.error);
}

} // namespace

void run_report_command(QWidget &parent, const QString &folder, const ReportMaker &make,
                        const std::function<void(TReportDialog &)> &prepare,
                        const std::function<void(const TReportDialog &)> &accepted)
{
    try {
        run(parent, folder, make, prepare, accepted);
    } catch (const std::exception &e) {
        reportError(tr("The report failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        reportError(tr("The report failed."));
    }
}

} // namespace holvane
