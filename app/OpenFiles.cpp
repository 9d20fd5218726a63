// SPDX-License-Identifier: MIT
#include "app/OpenFiles.h"

#include "app/MainUnit.h"
#include "datafile/SafeFile.h"
#include "qif/QifReader.h"
#include "widgets/ErrorReport.h"
#include "widgets/ScaledLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TMainForm", text);
}

PatternFileOpener &patternOpener()
{
    static PatternFileOpener opener;
    return opener;
}

// Local files carried by a drag; empty when it carries none.
QStringList dropped_files(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

// Takes file drags for a window, and opens them through the main window; every other event goes
// on as before.
class FileDrops final : public QObject
{
public:
    FileDrops(QObject &window, TMainForm &main)
        : QObject(&window)
        , m_main(&main)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (dropped_files(drag->mimeData()).isEmpty())
                break;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList files = dropped_files(drop->mimeData());
            if (files.isEmpty())
                break;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // Opened once the drop is over, so that an error report does not open inside the
            // drag and drop's own event loop.
            if (m_main)
                open_files_when_shown(*m_main, files);
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<TMainForm> m_main;
};

} // namespace

FileKind file_kind(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv"_s || suffix == u"tsv"_s || suffix == u"txt"_s || suffix == u"qif"_s)
        return FileKind::PatternFile;
    return FileKind::DataFile;
}

PatternFileOpener setPatternFileOpener(PatternFileOpener opener)
{
    return std::exchange(patternOpener(), std::move(opener));
}

bool open_file(TMainForm &main, const QString &path)
{
    // Checked here, before anything changes: a name given on the command line or dropped that
    // is missing must be reported, and a named pipe or a device must not be waited on. Only its
    // first bytes are read: a pattern file may be of any size (the Pattern window streams it),
    // and a data file is read, with its own limit, when it is opened.
    const FileReadResult read = readFileHead(path, 4096);
    if (read.status != FileReadResult::Status::Read) {
        const QString reason = read.status == FileReadResult::Status::Missing
                                   ? tr("No such file or directory")
                                   : read.error;
        reportError(tr("Cannot read file %1:\n%2.").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }

    try {
        // A QIF file is known by its content too, whatever its name.
        const std::string_view head(read.bytes.data(), std::size_t(read.bytes.size()));
        if (file_kind(path) == FileKind::PatternFile || qif::looks_like_qif(head)) {
            if (const PatternFileOpener &opener = patternOpener()) {
                opener(path);
            } else {
                reportError(tr("Pattern files open in the Pattern window, and none is there to "
                               "open this one:\n%1")
                                .arg(QDir::toNativeSeparators(path)));
                return false;
            }
            return true;
        }
        return main.load_from(path);
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportError(tr("Unexpected error."));
    }
    return false;
}

void open_files_when_shown(TMainForm &main, const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    QPointer<TMainForm> window(&main);
    QMetaObject::invokeMethod(
        &main,
        [window, paths] {
            for (const QString &path : paths) {
                if (window)
                    open_file(*window, path);
            }
        },
        Qt::QueuedConnection);
}

void accept_file_drops(QWidget &window, TMainForm &main)
{
    auto *drops = new FileDrops(window, main);
    window.setAcceptDrops(true);
    window.installEventFilter(drops);
}

void accept_file_drops(TMainForm &main)
{
    auto *drops = new FileDrops(main, main);
    main.setAcceptDrops(true);
    main.installEventFilter(drops);
    // The scaled layout's view hands drags on to the box under the mouse; files are the window's.
    if (main.ScaledLayout1) {
        main.ScaledLayout1->viewport()->setAcceptDrops(true);
        main.ScaledLayout1->viewport()->installEventFilter(drops);
    }
}

} // namespace holvane
