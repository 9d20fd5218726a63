// SPDX-License-Identifier: MIT
#include "print/PrintContent.h"

#include "print/VectorPage.h"

#include "datafile/SafeFile.h"
#include "geometry/PrintGeometry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRect>
#include <QTemporaryFile>
#include <QWidget>

#include <cerrno>
#include <system_error>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace holvane {

namespace {

constexpr int wantedResolution = 1200;

QString tr(const char *text)
{
    return QCoreApplication::translate("Print", text);
}

QString systemMessage(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// The resolutions the selected printer offers. QPrinter::supportedResolutions() answers 72 for
// every CUPS printer; the printer's description (its PPD) knows the real list.
QList<int> supportedResolutions(const QPrinter &printer)
{
    const QList<int> described = QPrinterInfo(printer).supportedResolutions();
    return described.isEmpty() ? printer.supportedResolutions() : described;
}

// CUPS' answer to the job just submitted, when it refused it; empty otherwise. Qt hands a job
// for a CUPS printer to CUPS itself, on this thread, when the painter ends, but does not pass
// the answer on; libcups keeps the status of the last request made on each thread, which is
// that submission. libcups is looked up here, not linked: linking it would load it and its
// twenty-odd dependencies at every start-up for the sake of this one question after a print.
// Only a libcups that is already loaded (by Qt's CUPS print support) can have submitted a job,
// so an unloaded one means there is nothing to report.
QString refusal(const QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return {};
    void *cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!cups)
        return {};
    // cupsLastError() answers an ipp_status_t; IPP_STATUS_REDIRECTION_OTHER_SITE (0x0200) and
    // above are the refusals and errors.
    constexpr int firstRefusal = 0x0200;
    using LastError = int (*)();
    using LastErrorString = const char *(*)();
    const auto lastError = reinterpret_cast<LastError>(dlsym(cups, "cupsLastError"));
    const auto lastErrorString =
        reinterpret_cast<LastErrorString>(dlsym(cups, "cupsLastErrorString"));
    QString answer;
    if (lastError && lastErrorString && lastError() >= firstRefusal)
        answer = QString::fromLocal8Bit(lastErrorString());
    dlclose(cups); // drops only the reference taken above; Qt's own stays
    return answer;
}

// Draws the layout's controls, not the window's background behind them: the picture shows the
// controls on the paper, as a picture of the layout alone would. Hidden controls stay out, and
// the controls are drawn in their stacking order, as on screen.
void renderControls(QWidget &content, QPainter &painter)
{
    for (QObject *child : content.children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow() || control->isHidden())
            continue;
        control->render(&painter, control->pos(), QRegion(), QWidget::DrawChildren);
    }
}

// Prints the page into the printer as it is set up; label names the printer or the chosen
// file in messages.
QString paint(QWidget &content, QSizeF layoutSize, QPrinter &printer, const QString &label)
{
    // The picture's size follows the layout's current size and the printable area at the
    // selected resolution. A PDF file has no device resolution of its own, so it takes the
    // wanted one exactly.
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    const int resolution =
        pdf ? wantedResolution : closestResolution(supportedResolutions(printer), wantedResolution);
    printer.setResolution(resolution);
    // The painter's origin is then the top-left corner of the printable area.
    printer.setFullPage(false);
    if (printer.docName().isEmpty())
        printer.setDocName(u"Holvane"_s);

    const QRect area = printer.pageLayout().paintRectPixels(resolution);
    const PrintPictureSize picture = printPictureSize(
        float(layoutSize.width()), float(layoutSize.height()), area.width(), area.height());
    if (picture.width <= 0 || picture.height <= 0)
        return tr("Printing failed: the page of \"%1\" leaves no printable area.").arg(label);

    VectorPage page(printer, content.logicalDpiX(), content.logicalDpiY());
    QPainter painter;
    if (!painter.begin(&page)) {
        return pdf ? tr("Printing failed: the PDF file \"%1\" cannot be written.").arg(label)
                   : tr("Printing failed: the printer \"%1\" did not accept the print job.")
                         .arg(label);
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // The content is the layout's design surface; the layout shows it stretched to its
    // current size, so stretching the surface onto (0, 0)-(P, Q) prints the layout's picture.
    painter.scale(static_cast<qreal>(picture.width) / content.width(),
                  static_cast<qreal>(picture.height) / content.height());
    renderControls(content, painter);
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        return tr("Printing failed: the print job for \"%1\" could not be completed.").arg(label);
    if (const QString reason = refusal(printer); !reason.isEmpty())
        return tr("Printing failed: the printer \"%1\" refused the print job: %2")
            .arg(label, reason);
    return {};
}

QString printPdfFile(QWidget &content, QSizeF layoutSize, QPrinter &printer)
{
    const QString chosen = printer.outputFileName();
    const QString label = QDir::toNativeSeparators(chosen);
    const auto cannotWrite = [&label](const QString &reason) {
        return tr("Printing failed: the PDF file \"%1\" cannot be written: %2.").arg(label, reason);
    };

    // Refused before anything is printed: something that is not a regular file (a symbolic
    // link counts as the file it leads to), and a file that may not be written.
    const QByteArray name = QFile::encodeName(chosen);
    struct stat old = {};
    const bool exists = ::stat(name.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return cannotWrite(tr("it is not a regular file"));
    if (exists && ::access(name.constData(), W_OK) != 0)
        return cannotWrite(systemMessage(errno));

    // Qt's printer writes a PDF only into a file of its own: it prints into a temporary file,
    // which is read back and checked, and the program's one safe writer then replaces the
    // chosen file with it.
    QTemporaryFile printed(QDir::temp().filePath(u"holvane-print-XXXXXX.pdf"_s));
    if (!printed.open())
        return cannotWrite(printed.errorString());
    printed.close();
    printer.setOutputFileName(printed.fileName());
    const QString error = paint(content, layoutSize, printer, label);
    printer.setOutputFileName(chosen);
    if (!error.isEmpty())
        return error;
    if (!printed.open())
        return cannotWrite(printed.errorString());
    const QByteArray pdf = printed.readAll();
    if (printed.error() != QFileDevice::NoError)
        return cannotWrite(printed.errorString());
    if (!is_complete_pdf(pdf)) {
        return tr("Printing failed: the PDF file \"%1\" could not be written completely; is the "
                  "disk full?")
            .arg(label);
    }
    if (const FileWriteResult written = writeFileSafely(chosen, pdf); !written.ok())
        return cannotWrite(written.error);
    return {};
}

} // namespace

bool is_complete_pdf(const QByteArray &bytes)
{
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

PrintResult printContent(QWidget &content, QSizeF layoutSize, QPrinter &printer)
{
    if (content.width() <= 0 || content.height() <= 0 || layoutSize.isEmpty())
        return {tr("Printing failed: there is nothing to print.")};
    if (!printer.isValid()) {
        return {printer.printerName().isEmpty()
                    ? tr("Printing failed: no printer is available.")
                    : tr("Printing failed: the printer \"%1\" is not available.")
                          .arg(printer.printerName())};
    }
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return {printPdfFile(content, layoutSize, printer)};
    const QString label = printer.outputFormat() == QPrinter::PdfFormat
                              ? QDir::toNativeSeparators(printer.outputFileName())
                              : printer.printerName();
    return {paint(content, layoutSize, printer, label)};
}

} // namespace holvane
