// SPDX-License-Identifier: MIT
// Prints the main window through a named printer, and checks a printed page; the end-to-end
// print test drives it against a real print service.
//
//   holvane-print-check print --printer NAME --title TITLE --out DIR
//       Builds the window with a red result typed in, clicks Print, picks the printer NAME in
//       the print dialog and confirms, and writes into DIR what the page must show
//       (expect.ini, reference.png). Exit 0 when printed, 3 when the print service or the
//       dialog does not list the printer, 4 when the command reported an error (its text on
//       stderr).
//   holvane-print-check check --pdf FILE --out DIR
//       Compares the page of FILE with what DIR says. Exit 0 when it matches, 1 when not.

#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "geometry/PrintGeometry.h"
#include "tools/PrintedPageCheck.h"
#include "widgets/ErrorReport.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;
namespace check = holvane::printcheck;

namespace {

void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

void complain(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

struct DialogAnswer
{
    bool listed = false;
    QStringList offered;
    QPageLayout layout;
};

// Answers the print dialog once it shows: picks the printer by name from the dialog's list,
// gives the job its title and margins of different sizes (so the picture's corner tells the
// printable area's corner from the page's or a centred placement) and confirms.
void answerPrintDialog(const QString &printerName, const QString &title, DialogAnswer *answer)
{
    auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
    if (!dialog) {
        QTimer::singleShot(20, [=] { answerPrintDialog(printerName, title, answer); });
        return;
    }
    for (QComboBox *list : dialog->findChildren<QComboBox *>()) {
        const int index = list->findText(printerName);
        if (index < 0) {
            for (int i = 0; i < list->count(); ++i)
                answer->offered << list->itemText(i);
            continue;
        }
        answer->listed = true;
        list->setCurrentIndex(index);
        QPrinter *printer = dialog->printer();
        printer->setPrinterName(printerName);
        printer->setDocName(title);
        printer->setPageMargins(QMarginsF(20, 30, 10, 15), QPageLayout::Millimeter);
        answer->layout = printer->pageLayout();
        dialog->accept();
        return;
    }
    dialog->reject();
}

int printMode(const QString &printerName, const QString &title, const QString &outDir)
{
    const QStringList listed = QPrinterInfo::availablePrinterNames();
    if (!listed.contains(printerName)) {
        complain(u"the printer %1 is not among the printers the print service lists: %2"_s.arg(
            printerName, listed.join(u", "_s)));
        return 3;
    }

    QStringList reports;
    holvane::setErrorReporter([&reports](const QString &text) { reports << text; });

    TMainForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        complain(u"the window was not shown"_s);
        return 1;
    }
    check::typeResult(form, true);

    // Print as a user does: the Print button, the printer picked in the dialog by its name.
    DialogAnswer answer;
    QTimer::singleShot(0, &form, [&] { answerPrintDialog(printerName, title, &answer); });
    form.PrintButtonClick();
    if (!answer.listed) {
        complain(u"the print dialog does not list %1; it lists: %2"_s.arg(
            printerName, answer.offered.join(u", "_s)));
        return 3;
    }
    const auto *dialog = form.findChild<QPrintDialog *>(u"PrintDialog1"_s);
    const QPrinter &printer = *dialog->printer();
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName() != printerName) {
        complain(u"the dialog left the printer at %1 instead of %2"_s.arg(printer.printerName(),
                                                                          printerName));
        return 1;
    }
    // The queue's PPD offers 150 to 1200 dpi: the picture is sized for 1200.
    const int resolution =
        holvane::closestResolution(QPrinterInfo(printer).supportedResolutions(), 1200);
    const QPageLayout pageLayout = answer.layout;

    if (!reports.isEmpty()) {
        for (const QString &report : reports)
            complain(u"reported: "_s + report);
        return 4;
    }

    if (printer.resolution() != resolution) {
        complain(u"printed at %1 dpi; the printer offers %2"_s.arg(printer.resolution())
                     .arg(resolution));
        return 1;
    }
    const check::Expectation e = check::expectationFor(pageLayout, resolution, form, true);
    const QRectF onRaster = check::expectedPictureRect(e, check::checkDpi);
    const QImage reference = check::renderReference(form.Content, onRaster.size().toSize());
    QSettings out(outDir + u"/expect.ini"_s, QSettings::IniFormat);
    out.setValue(u"pagePoints"_s, e.pagePoints);
    out.setValue(u"areaOriginPoints"_s, e.areaOriginPoints);
    out.setValue(u"resolution"_s, e.resolution);
    out.setValue(u"picture"_s, e.picture);
    out.setValue(u"contentSize"_s, e.contentSize);
    out.setValue(u"resultRect"_s, e.resultRect);
    out.setValue(u"resultRed"_s, e.resultRed);
    out.sync();
    if (out.status() != QSettings::NoError || !reference.save(outDir + u"/reference.png"_s)) {
        complain(u"cannot write the expectation into %1"_s.arg(outDir));
        return 1;
    }
    say(u"printed to %1 at %2 dpi: picture %3 x %4 device pixels at (%5, %6) pt of a %7 x %8 pt page"_s
            .arg(printerName)
            .arg(e.resolution)
            .arg(e.picture.width())
            .arg(e.picture.height())
            .arg(e.areaOriginPoints.x())
            .arg(e.areaOriginPoints.y())
            .arg(e.pagePoints.width())
            .arg(e.pagePoints.height()));
    return 0;
}

int checkMode(const QString &pdf, const QString &outDir)
{
    QSettings in(outDir + u"/expect.ini"_s, QSettings::IniFormat);
    check::Expectation e;
    e.pagePoints = in.value(u"pagePoints"_s).toSizeF();
    e.areaOriginPoints = in.value(u"areaOriginPoints"_s).toPointF();
    e.resolution = in.value(u"resolution"_s).toInt();
    e.picture = in.value(u"picture"_s).toSize();
    e.contentSize = in.value(u"contentSize"_s).toSize();
    e.resultRect = in.value(u"resultRect"_s).toRect();
    e.resultRed = in.value(u"resultRed"_s).toBool();
    const QImage reference(outDir + u"/reference.png"_s);
    if (e.resolution <= 0 || e.picture.isEmpty() || reference.isNull()) {
        complain(u"no expectation in %1"_s.arg(outDir));
        return 1;
    }
    const check::RenderedPage page = check::renderPdfPage(pdf);
    const QStringList failures =
        check::checkPage(page, e, reference.convertToFormat(QImage::Format_RGB32));
    for (const QString &failure : failures)
        complain(failure);
    if (!failures.isEmpty())
        return 1;
    say(u"the page matches: one %1 x %2 pt page, the window's picture at %3 (%4 dpi raster)"_s
            .arg(page.pagePoints.width())
            .arg(page.pagePoints.height())
            .arg(check::rectText(check::expectedPictureRect(e, page.dpi)))
            .arg(page.dpi));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    holvane::setup_application();
    // A steady text cursor: the window looks the same when printed and when compared.
    QApplication::setCursorFlashTime(0);
    QCommandLineParser parser;
    parser.addPositionalArgument(u"mode"_s, u"print or check"_s);
    const QCommandLineOption printerOption(u"printer"_s, u"Printer name"_s, u"name"_s);
    const QCommandLineOption titleOption(u"title"_s, u"Job title"_s, u"title"_s);
    const QCommandLineOption outOption(u"out"_s, u"Folder of the expectation"_s, u"dir"_s);
    const QCommandLineOption pdfOption(u"pdf"_s, u"Printed PDF"_s, u"file"_s);
    parser.addOptions({printerOption, titleOption, outOption, pdfOption});
    parser.addHelpOption();
    parser.process(app);

    const QStringList mode = parser.positionalArguments();
    if (mode == QStringList{u"print"_s} && parser.isSet(printerOption) && parser.isSet(outOption))
        return printMode(parser.value(printerOption),
                         parser.isSet(titleOption) ? parser.value(titleOption) : u"Holvane"_s,
                         parser.value(outOption));
    if (mode == QStringList{u"check"_s} && parser.isSet(pdfOption) && parser.isSet(outOption))
        return checkMode(parser.value(pdfOption), parser.value(outOption));
    complain(parser.helpText());
    return 2;
}
