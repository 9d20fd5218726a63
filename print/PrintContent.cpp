// SPDX-License-Identifier: MIT
#include "print/PrintContent.h"

#include "print/VectorPage.h"

#include "geometry/PrintGeometry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QRect>
#include <QWidget>

#include <cerrno>
#include <system_error>

#include <dlfcn.h>
#include <fcntl.h>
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

// The new file a PDF is printed into, beside the file it is to replace; removed again unless
// it was renamed over that file. It is made by hand rather than by QTemporaryFile, which
// makes files readable by their owner alone: a new PDF gets the permissions any new file gets
// (0666 less the umask), which only open() with that mode gives without changing the umask
// of the whole process.
class FileBeside
{
public:
    explicit FileBeside(const QString &target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = target + u".%1"_s.arg(QRandomGenerator::global()->generate(), 8,
                                                       16, QLatin1Char('0'));
            const int fd = ::open(QFile::encodeName(name).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd >= 0) {
                ::close(fd);
                m_path = name;
                return;
            }
            if (errno != EEXIST) {
                m_error = systemMessage(errno);
                return;
            }
        }
        m_error = systemMessage(EEXIST);
    }
    ~FileBeside()
    {
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
    }
    FileBeside(const FileBeside &) = delete;
    FileBeside &operator=(const FileBeside &) = delete;

    QString path() const { return m_path; }
    QString error() const { return m_error; }

    // Renames the file over target; afterwards it is no longer removed.
    bool renameOver(const QString &target)
    {
        if (::rename(QFile::encodeName(m_path).constData(),
                     QFile::encodeName(target).constData()) != 0) {
            m_error = systemMessage(errno);
            return false;
        }
        m_path.clear();
        return true;
    }

private:
    QString m_path;
    QString m_error;
};

// Whether the printed file is whole: synced to the disk without error (a full disk may show
// only here), not empty, a PDF, and ending with the trailer "%%EOF" and at most white space.
// Qt's PDF writer ignores failed writes, so a file cut short by a full disk is found by this.
bool isWholePdf(const QString &path, QString &reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        reason = systemMessage(errno);
        return false;
    }
    const QByteArray head = file.read(5);
    const qint64 size = file.size();
    constexpr qint64 tailSize = 1024;
    file.seek(qMax<qint64>(0, size - tailSize));
    const QByteArray tail = file.read(tailSize).trimmed();
    return head == "%PDF-" && tail.endsWith("%%EOF");
}

QString printPdfFile(QWidget &content, QSizeF layoutSize, QPrinter &printer)
{
    const QString chosen = printer.outputFileName();
    const QString label = QDir::toNativeSeparators(chosen);
    const auto cannotWrite = [&label](const QString &reason) {
        return tr("Printing failed: the PDF file \"%1\" cannot be written: %2.").arg(label, reason);
    };

    // A symbolic link stays; the file it leads to is replaced.
    QString target = chosen;
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    struct stat old = {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return cannotWrite(tr("it is not a regular file"));
    // The rename would replace even a file that may not be written; such a file stays.
    if (exists && ::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return cannotWrite(systemMessage(errno));

    FileBeside printed(target);
    if (printed.path().isEmpty())
        return cannotWrite(printed.error());
    printer.setOutputFileName(printed.path());
    const QString error = paint(content, layoutSize, printer, label);
    printer.setOutputFileName(chosen);
    if (!error.isEmpty())
        return error;
    QString reason;
    if (!isWholePdf(printed.path(), reason)) {
        return reason.isEmpty() ? tr("Printing failed: the PDF file \"%1\" could not be written "
                                     "completely; is the disk full?")
                                      .arg(label)
                                : cannotWrite(reason);
    }
    if (exists)
        ::chmod(QFile::encodeName(printed.path()).constData(), old.st_mode & 07777);
    if (!printed.renameOver(target))
        return cannotWrite(printed.error());
    return {};
}

} // namespace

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
