// SPDX-License-Identifier: MIT
#include "datafile/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <system_error>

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

} // namespace

FileReadResult readRegularFile(const QString &path, qint64 maxSize)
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
    if (info.st_size > maxSize)
        return refused(tooLarge(maxSize));

    // Something else may have taken the file's place since: opened without blocking and
    // checked again, so even a named pipe there now is refused at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (namesNothing(error))
            return {};
        return failed(systemMessage(error));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(file.errorString());
    }
    if (::fstat(fd, &info) != 0)
        return failed(systemMessage(errno));
    if (!S_ISREG(info.st_mode))
        return refused(notARegularFile(info.st_mode));
    if (info.st_size > maxSize)
        return refused(tooLarge(maxSize));

    // A file that grows while it is read is read up to one byte past the limit, no further.
    FileReadResult result{FileReadResult::Status::Read, {}, {}};
    result.bytes.reserve(qsizetype(info.st_size));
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

FileWriteResult writeFileSafely(const QString &path, QByteArrayView bytes)
{
    // A named pipe or a device is never replaced by a file, nor written into.
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return {notARegularFile(info.st_mode)};

    // QSaveFile writes a new file beside the target (following a symbolic link to it), gives
    // it the old file's permissions and renames it over the old one in commit(). commit()
    // however renames even when the last buffered write fails inside it, as on a full disk,
    // and so would put an empty or cut file in the old one's place: the file is therefore
    // opened unbuffered, so that each write reports its own failure, and synced and checked
    // before commit() is called. QSaveFile falls back to writing the old file in place only
    // where the folder refuses a new file (EACCES) and the old file is writable.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {file.errorString()};
    const auto abandon = [&file](QString reason) {
        file.cancelWriting(); // the destructor removes the new file
        return FileWriteResult{std::move(reason)};
    };
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError)
        return abandon(file.errorString());
    // Where the file system reserves room only when the data reaches the disk (NFS, quotas,
    // compressed file systems), a full disk shows only here.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return abandon(systemMessage(errno));
    if (!file.commit())
        return {file.errorString()};
    return {};
}

} // namespace holvane
