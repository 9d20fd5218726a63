// SPDX-License-Identifier: MIT
#include "datafile/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace holvane {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SafeFile", text);
}

QString systemMessage(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// A file system mounted read-only takes no file, whatever the file's own permissions.
QString readOnlyFileSystem(const QString &path)
{
    return tr("The file system that holds %1 is read-only: nothing can be saved there (save "
              "to another folder or disk)")
        .arg(path);
}

// Why something that is not a regular file is not read or replaced.
QString notARegularFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return tr("Not a regular file but a folder");
    if (S_ISFIFO(mode))
        return tr("Not a regular file but a named pipe (FIFO)");
    if (S_ISCHR(mode))
        return tr("Not a regular file but a character device");
    if (S_ISBLK(mode))
        return tr("Not a regular file but a block device");
    if (S_ISSOCK(mode))
        return tr("Not a regular file but a socket");
    return tr("Not a regular file");
}

QString tooLarge(qint64 maxSize)
{
    return tr("Larger than %1")
        .arg(QLocale().formattedDataSize(maxSize, 0, QLocale::DataSizeIecFormat));
}

FileReadResult refused(QString reason)
{
    return {FileReadResult::Status::Refused, {}, std::move(reason)};
}

FileReadResult failed(QString reason)
{
    return {FileReadResult::Status::Failed, {}, std::move(reason)};
}

// Whether stat or open failing with this error means that nothing is at the path.
bool namesNothing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// Syncs the file to the disk: where the file system reserves room only when the data reaches
// the disk (NFS, quotas, compressed file systems), a full disk shows only here. Returns 0 or the
// error number.
int syncToDisk(int fd)
{
    return ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
}

// The new file that replaces a file, made beside it with a name of its own, so that the rename
// over the old one is atomic; removed again unless it replaced the old file.
//
// The program's files are written this way by hand rather than through QSaveFile: its write
// reports a write that stops short without a reason, its commit() renames even after a failed
// buffered write, and where the folder allows no new file it can only overwrite the old file in
// place with nothing to put back. A new file gets the permissions any new file gets (0666 less
// the umask), which only open() with that mode gives without changing the process's umask.
// The name of the new file being filled, for removeNewFileBeingWritten(): a plain buffer and a
// flag, which a signal handler may read.
char newFileName[4096];
volatile std::sig_atomic_t haveNewFile = 0;

class NewFileBeside
{
public:
    explicit NewFileBeside(const QByteArray &target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = target + '.' +
                                    QByteArray::number(QRandomGenerator::global()->generate(), 16)
                                        .rightJustified(8, '0');
            m_fd =
                ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (m_fd >= 0) {
                m_name = name;
                if (std::size_t(name.size()) < sizeof newFileName) {
                    haveNewFile = 0;
                    std::memcpy(newFileName, name.constData(), std::size_t(name.size()) + 1);
                    haveNewFile = 1;
                }
                return;
            }
            m_error = errno;
            if (m_error != EEXIST)
                return;
        }
    }
    ~NewFileBeside()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        haveNewFile = 0;
    }
    NewFileBeside(const NewFileBeside &) = delete;
    NewFileBeside &operator=(const NewFileBeside &) = delete;

    int fd() const { return m_fd; } // below 0 when no file could be made
    int error() const { return m_error; }

    // Syncs and closes the file and renames it over target. Returns 0 or the error number; on
    // failure the new file is removed and target stays as it was.
    int finish(const QByteArray &target)
    {
        const int fd = std::exchange(m_fd, -1);
        if (const int error = syncToDisk(fd)) {
            ::close(fd);
            return error;
        }
        if (::close(fd) != 0 && errno != EINTR)
            return errno;
        if (::rename(m_name.constData(), target.constData()) != 0)
            return errno;
        m_name.clear();
        haveNewFile = 0;
        return 0;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_error = 0;
};

// Where the folder allows no new file but the old file may be written (a folder locked against
// new files), the old file is overwritten in place. It is read first and kept in memory, and
// room for the new bytes is reserved before the first byte is written, so that a full disk
// fails before the file changes; any later failure puts the old bytes back. A file that cannot
// be read cannot be put back and is not touched.
FileWriteResult writeInPlace(const QString &target, QByteArrayView bytes)
{
    const auto refuse = [](const QString &why) {
        return FileWriteResult{
            tr("Its folder allows no new file, and it cannot be read to keep a copy while it "
               "is overwritten in place (%1): save it into another folder")
                .arg(why)};
    };
    const FileReadResult kept = readRegularFile(target, maxReadFileSize);
    if (kept.status != FileReadResult::Status::Read)
        return refuse(kept.error.isEmpty() ? systemMessage(ENOENT) : kept.error);
    const int fd =
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {systemMessage(errno)};
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return {systemMessage(errno)};
    if (!S_ISREG(info.st_mode))
        return {notARegularFile(info.st_mode)};
    if (info.st_size != kept.bytes.size())
        return refuse(tr("it changed while it was read"));

    // Without a file system that reserves room (EOPNOTSUPP), the copy alone guards the file.
    const off_t room = off_t(qMax(bytes.size(), kept.bytes.size()));
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, room) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return {systemMessage(errno)};
    int error = writeAllTo(fd, bytes);
    if (!error)
        error = syncToDisk(fd);
    if (!error && ::ftruncate(fd, off_t(bytes.size())) != 0)
        error = errno;
    if (!error)
        error = syncToDisk(fd);
    if (!error)
        return {};
    // Put back: the old bytes fit into the room the file had.
    int restore = ::lseek(fd, 0, SEEK_SET) == 0 ? writeAllTo(fd, kept.bytes) : errno;
    if (!restore && ::ftruncate(fd, off_t(kept.bytes.size())) != 0)
        restore = errno;
    if (!restore)
        restore = syncToDisk(fd);
    if (restore) {
        return {tr("%1; the old content could not be put back either: %2")
                    .arg(systemMessage(error), systemMessage(restore))};
    }
    return {systemMessage(error)};
}

} // namespace

FileReadResult openRegularFile(const QString &path, QFile &file, qint64 *size)
{
    const QByteArray name = QFile::encodeName(path);
    // Checked before opening: opening a named pipe waits for a writer, and opening a device
    // may already act on it (a tape rewinds).
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        const int error = errno;
        if (namesNothing(error))
            return {};
        return failed(systemMessage(error));
    }
    if (!S_ISREG(info.st_mode))
        return refused(notARegularFile(info.st_mode));

    // Something else may have taken the file's place since: opened without blocking and
    // checked again, so even a named pipe there now is refused at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (namesNothing(error))
            return {};
        return failed(systemMessage(error));
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(file.errorString());
    }
    if (::fstat(fd, &info) != 0)
        return failed(systemMessage(errno));
    if (!S_ISREG(info.st_mode))
        return refused(notARegularFile(info.st_mode));
    if (size)
        *size = qint64(info.st_size);
    return {FileReadResult::Status::Read, {}, {}};
}

FileReadResult readRegularFile(const QString &path, qint64 maxSize)
{
    // The size is checked before the file is opened too, so that nothing is read of a file
    // that is too large.
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size > maxSize)
        return refused(tooLarge(maxSize));
    QFile file;
    qint64 size = 0;
    FileReadResult opened = openRegularFile(path, file, &size);
    if (opened.status != FileReadResult::Status::Read)
        return opened;
    if (size > maxSize)
        return refused(tooLarge(maxSize));

    // A file that grows while it is read is read up to one byte past the limit, no further.
    FileReadResult result{FileReadResult::Status::Read, {}, {}};
    result.bytes.reserve(qsizetype(size));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 count = file.read(chunk, sizeof chunk);
        if (count < 0)
            return failed(file.errorString());
        if (count == 0)
            break;
        if (result.bytes.size() + count > maxSize)
            return refused(tooLarge(maxSize));
        result.bytes.append(chunk, qsizetype(count));
    }
    return result;
}

FileReadResult readFileHead(const QString &path, qint64 headSize)
{
    QFile file;
    FileReadResult result = openRegularFile(path, file);
    if (result.status != FileReadResult::Status::Read)
        return result;
    result.bytes = file.read(headSize);
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    return result;
}

int writeAllTo(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        done += written;
    }
    return 0;
}

void removeNewFileBeingWritten() noexcept
{
    if (haveNewFile)
        ::unlink(newFileName);
}

namespace {

// The one replacing write: bytes made by produce go into a new file beside the old one, which
// then takes its place. inPlaceLimit bounds the copy kept in memory where the folder allows no
// new file and the file is overwritten in place.
FileWriteResult writeSafely(const QString &path,
                            const std::function<QString(const ByteSink &)> &produce,
                            qint64 inPlaceLimit)

{
    QString target = path;
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    const QByteArray name = QFile::encodeName(target);

    struct stat old = {};
    const bool exists = ::stat(name.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return {notARegularFile(old.st_mode)};
    if (exists && ::access(name.constData(), W_OK) != 0)
        return {errno == EROFS ? readOnlyFileSystem(path)
                               : tr("Existing file %1 is not writable").arg(path)};

    NewFileBeside created(name);
    if (created.fd() < 0) {
        if (created.error() == EROFS)
            return {readOnlyFileSystem(path)};
        if (created.error() != EACCES || !exists)
            return {systemMessage(created.error())};
        // A folder locked against new files: the file is overwritten in place, from a copy in
        // memory of a size that can be put back.
        QByteArray bytes;
        bool tooLargeInPlace = false;
        const QString error = produce([&](QByteArrayView block) {
            if (bytes.size() + block.size() > inPlaceLimit) {
                tooLargeInPlace = true;
                return false;
            }
            bytes.append(block);
            return true;
        });
        if (tooLargeInPlace)
            return {
                tr("Its folder allows no new file, which a save of more than %1 needs (the "
                   "file is replaced by a new one beside it, so that a failure never "
                   "loses it): save it into another folder")
                    .arg(QLocale().formattedDataSize(inPlaceLimit, 0, QLocale::DataSizeIecFormat))};
        if (!error.isEmpty())
            return {error};
        return writeInPlace(target, bytes);
    }
    int writeError = 0;
    const QString error = produce([&](QByteArrayView block) {
        writeError = writeAllTo(created.fd(), block);
        return writeError == 0;
    });
    if (writeError)
        return {systemMessage(writeError)};
    if (!error.isEmpty())
        return {error};
    if (exists)
        ::fchmod(created.fd(), old.st_mode & 07777);
    if (const int finishError = created.finish(name))
        return {systemMessage(finishError)};
    return {};
}

} // namespace

FileWriteResult writeFileSafely(const QString &path, QByteArrayView bytes)
{
    // The bytes are in memory already: an overwrite in place may take them whatever their size.
    return writeSafely(
        path,
        [&](const ByteSink &sink) {
            sink(bytes);
            return QString();
        },
        std::numeric_limits<qint64>::max());
}

FileWriteResult writeFileSafely(const QString &path,
                                const std::function<QString(const ByteSink &)> &produce)
{
    return writeSafely(path, produce, maxReadFileSize);
}

} // namespace holvane
