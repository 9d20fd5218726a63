// SPDX-License-Identifier: MIT
// The Print command: one page with the picture of the window's scaled layout at the top-left
// of the printable area, five sixths of the shorter printable side wide.

#include "app/MainUnit.h"
#include "print/PrintGeometry.h"
#include "widgets/ErrorReport.h"

#include <QDir>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRect>
#include <QWidget>

#include <exception>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int wantedResolution = 1200;

// QWidget::render() on a painter that paints a QPrinter draws the widget into a bitmap first
// and prints that bitmap. To print the controls as vectors instead (text as embedded glyphs,
// lines and outlines as paths) the painter paints this device: it hands out the printer's own
// paint engine, so every stroke still goes into the printer's job, and reports the printer's
// page but the screen's logical resolution. Fonts given in points then keep the size they have
// on screen relative to the controls, which are drawn in their own units and scaled by the
// painter's transform onto the page.
class PrinterPage final : public QPaintDevice
{
public:
    PrinterPage(QPrinter &printer, const QWidget &screenSide)
        : m_printer(printer)
        , m_dpiX(screenSide.logicalDpiX())
        , m_dpiY(screenSide.logicalDpiY())
    {}
    ~PrinterPage() override = default;

    QPaintEngine *paintEngine() const override { return m_printer.paintEngine(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_printer.width();
        case PdmHeight:
            return m_printer.height();
        case PdmWidthMM:
            return m_printer.widthMM();
        case PdmHeightMM:
            return m_printer.heightMM();
        case PdmNumColors:
            return m_printer.colorCount();
        case PdmDepth:
            return m_printer.depth();
        case PdmDpiX:
            return m_dpiX;
        case PdmDpiY:
            return m_dpiY;
        case PdmPhysicalDpiX:
            return m_printer.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_printer.physicalDpiY();
        case PdmDevicePixelRatio:
            return m_printer.devicePixelRatio();
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(m_printer.devicePixelRatioF() *
                                    QPaintDevice::devicePixelRatioFScale());
        }
        return QPaintDevice::metric(metric);
    }

private:
    QPrinter &m_printer;
    int m_dpiX;
    int m_dpiY;
};

// The resolutions the selected printer offers. QPrinter::supportedResolutions() answers 72 for
// every CUPS printer; the printer's description (its PPD) knows the real list.
QList<int> supportedResolutions(const QPrinter &printer)
{
    const QList<int> described = QPrinterInfo(printer).supportedResolutions();
    return described.isEmpty() ? printer.supportedResolutions() : described;
}

QString printerLabel(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QDir::toNativeSeparators(printer.outputFileName());
    return printer.printerName();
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

} // namespace

void TMainForm::PrintButtonClick()
{
    try {
        // The dialog, and with it the printer it configures, belongs to the window: the printer,
        // paper and resolution chosen stay selected for the next Print.
        auto *dialog = findChild<QPrintDialog *>(u"PrintDialog1"_s, Qt::FindDirectChildrenOnly);
        if (!dialog) {
            dialog = new QPrintDialog(this);
            dialog->setObjectName(u"PrintDialog1"_s);
        }
        if (dialog->exec() != QDialog::Accepted)
            return;
        print_to(*dialog->printer());
    } catch (const std::exception &e) {
        holvane::reportError(tr("Printing failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void TMainForm::print_to(QPrinter &printer)
{
    const QObject *layout = findChild<const QObject *>(u"ScaledLayout1"_s);
    QWidget *content = Content;
    if (!layout || !content || content->width() <= 0 || content->height() <= 0) {
        holvane::reportError(tr("Printing failed: the window has no layout to print."));
        return;
    }
    if (!printer.isValid()) {
        holvane::reportError(printer.printerName().isEmpty()
                                 ? tr("Printing failed: no printer is available.")
                                 : tr("Printing failed: the printer \"%1\" is not available.")
                                       .arg(printer.printerName()));
        return;
    }

    // The picture's size follows the layout's current size (its float Width and Height) and
    // the printable area at the selected resolution. A PDF file has no device resolution of
    // its own, so it takes the wanted one exactly.
    const float layoutWidth = layout->property("Width").toFloat();
    const float layoutHeight = layout->property("Height").toFloat();
    const int resolution =
        printer.outputFormat() == QPrinter::PdfFormat
            ? wantedResolution
            : holvane::closestResolution(supportedResolutions(printer), wantedResolution);
    printer.setResolution(resolution);
    // The painter's origin is then the top-left corner of the printable area.
    printer.setFullPage(false);
    if (printer.docName().isEmpty())
        printer.setDocName(u"Holvane"_s);

    const QRect area = printer.pageLayout().paintRectPixels(resolution);
    const holvane::PrintPictureSize picture =
        holvane::printPictureSize(layoutWidth, layoutHeight, area.width(), area.height());
    if (picture.width <= 0 || picture.height <= 0) {
        holvane::reportError(tr("Printing failed: the page of \"%1\" leaves no printable area.")
                                 .arg(printerLabel(printer)));
        return;
    }

    PrinterPage page(printer, *content);
    QPainter painter;
    if (!painter.begin(&page)) {
        holvane::reportError(
            printer.outputFormat() == QPrinter::PdfFormat
                ? tr("Printing failed: the PDF file \"%1\" cannot be written.")
                      .arg(printerLabel(printer))
                : tr("Printing failed: the printer \"%1\" did not accept the print job.")
                      .arg(printerLabel(printer)));
        return;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // The content is the layout's design surface; the layout shows it stretched to its
    // current size, so stretching the surface onto (0, 0)-(P, Q) prints the layout's picture.
    painter.scale(static_cast<qreal>(picture.width) / content->width(),
                  static_cast<qreal>(picture.height) / content->height());
    renderControls(*content, painter);
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error) {
        holvane::reportError(tr("Printing failed: the print job for \"%1\" could not be completed.")
                                 .arg(printerLabel(printer)));
        return;
    }
    if (const QString reason = refusal(printer); !reason.isEmpty())
        holvane::reportError(tr("Printing failed: the printer \"%1\" refused the print job: %2")
                                 .arg(printerLabel(printer), reason));
}
