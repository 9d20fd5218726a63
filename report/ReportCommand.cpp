// SPDX-License-Identifier: MIT
#include "report/ReportCommand.h"

#include "report/ReportDialog.h"
#include "widgets/DelayedProgress.h"
#include "widgets/ErrorReport.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

// Takes one report from the window's fields to a PDF file or a printer. run() shows the report
// dialog, keeps its answers for the window, lets the window's maker turn them into a job, and
// hands that job to write_report_pdf or print_report. While pages are made, the job's two
// callbacks feed a ReportProgress that lives in run(), so the job is used up before run() returns.
// The public entry wraps this in a catch, so a failure ends as a message.
QString tr(const char *text)
{
    return QCoreApplication::translate("Report", text);
}

// Read when a ReportProgress is constructed: a change counts from the next report on.
int progressDelay = 300; // ms

// The progress of a report being made: a dialog with Cancel once it has taken progressDelay.
class ReportProgress
{
public:
    explicit ReportProgress(QWidget &parent)
        : m_progress(parent, tr("Report"), u"ReportProgress"_s, progressDelay)
    {}

    // Called at every page: false once the user has cancelled.
    bool proceed()
    {
        // Counts calls, not pages, and is shown only while reached() has told no page.
        ++m_pages;
        // A report that counts its pages first says which page of how many it is drawing.
        if (m_total > 0)
            return m_progress.proceed(
                tr("Making the report: page %L1 of %L2...").arg(m_page).arg(m_total),
                std::clamp(m_page - 1, 0, m_total), m_total);
        if (m_page > 0)
            return m_progress.proceed(
                tr("Making the report: counting the pages, %L1 so far...").arg(m_page));
        return m_progress.proceed(tr("Making the report: %1 pages laid out...").arg(m_pages));
    }

    // The page the report goes on to, of pages (0 while they are counted).
    void reached(int page, int pages)
    {
        // Stored only; the text changes at the next proceed(), so reached() has to come first.
        m_page = page;
        m_total = pages;
    }

private:
    DelayedProgress m_progress;
    int m_pages = 0;
    // Page 3 of 10 shows as 2 of 10 done, since page 3 is still being drawn.
    int m_page = 0, m_total = 0;
};

void run(QWidget &parent, const QString &folder, ReportFields &kept, const ReportMaker &make,
         const std::function<void(TReportDialog &)> &prepare,
         const std::function<void(const TReportDialog &)> &accepted)
{
    TReportDialog dialog(&parent);
    ReportFields fields = kept;
    // The date kept from the last report is replaced, so the dialog opens with the present time.
    fields.dateTime = current_date_time_text();
    dialog.setFields(fields);
    if (prepare)
        prepare(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept before a file or printer is chosen, so that cancelling there doesn't lose what was
    // typed.
    kept = dialog.fields();
    if (accepted)
        accepted(dialog);
    ReportJob job = make(dialog.fields());
    ReportProgress progress(parent);
    job.document.proceed = [&progress] {
        return progress.proceed();
    };
    job.document.reached = [&progress](int page, int pages) {
        progress.reached(page, pages);
    };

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
        // A child of the window, found again by name: the second report reuses the first one's
        // dialog with its printer and settings.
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
    // A cancelled report has an empty error, so it counts as ok here and shows no message.
    if (!outcome.ok())
        reportError(outcome.error);
}

} // namespace

void set_report_progress_delay(int milliseconds)
{
    progressDelay = milliseconds;
}

// Exceptions from make, prepare and accepted end here too; fields may already hold the new answers
// by then.
void run_report_command(QWidget &parent, const QString &folder, ReportFields &fields,
                        const ReportMaker &make,
                        const std::function<void(TReportDialog &)> &prepare,
                        const std::function<void(const TReportDialog &)> &accepted)
{
    try {
        run(parent, folder, fields, make, prepare, accepted);
    } catch (const std::exception &e) {
        reportError(tr("The report failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        reportError(tr("The report failed."));
    }
}

} // namespace holvane
