// SPDX-License-Identifier: MIT
#include "batch/OutputFile.h"

#include "datafile/SafeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace holvane::batch {

namespace {

// Decides whether an output path may be written, then writes it in one of two ways. What stat
// finds there, symbolic links followed, chooses the way: a device or named pipe is opened and
// written in place, anything else goes through writeFileSafely. The two checks write nothing and
// pass over devices and pipes, whose contents are not replaced.
bool isDeviceOrPipe(mode_t mode)
{
    return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode);
}

// Where a write to path lands, as the safe writer finds it (a chain of symbolic links leads to
// the file it replaces): an absolute path with its folders resolved.
QString landing(const std::string &path)
{
    QString target = QFile::decodeName(QByteArray::fromStdString(path));
    // The limit of 40 steps ends the walk when links form a cycle.
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    const QFileInfo info(target);
    const QString folder = info.absoluteDir().canonicalPath();
    // canonicalPath() is empty when the folder does not exist; the absolute path then stands
    // unresolved.
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

} // namespace

bool same_output_file(const std::string &first, const std::string &second)
{
    struct stat a = {}, b = {};
    const bool aExists = ::stat(first.c_str(), &a) == 0;
    const bool bExists = ::stat(second.c_str(), &b) == 0;
    if (aExists && bExists)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && !isDeviceOrPipe(a.st_mode);
    // A path that exists and one that does not cannot lead to the same file, so names are compared
    // only when both are missing.
    if (aExists != bExists)
        return false;
    return landing(first) == landing(second);
}

std::string output_file_refusal(const std::string &path, const std::vector<OpenFile> &open)
{
    struct stat target = {};
    if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode))
        return {};
    for (const OpenFile &file : open) {
        struct stat info = {};
        // fstat asks the descriptor, so the match holds whatever name the file was opened under; a
        // descriptor that cannot be queried matches nothing.
        if (::fstat(file.fd, &info) == 0 && info.st_dev == target.st_dev &&
            info.st_ino == target.st_ino)
            return "it is the same file as " + file.what;
    }
    return {};
}

std::string write_output_file(const std::string &path, std::string_view text)
{
    bool given = false;
    return write_output_file(path, [&]() -> std::string_view {
        // The first call finds given false and hands over the text; the second returns the empty
        // piece that ends the writing.
        if (std::exchange(given, true))
            return {};
        return text;
    });
}

std::string write_output_file(const std::string &path,
                              const std::function<std::string_view()> &next)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) == 0 && isDeviceOrPipe(info.st_mode)) {
        // Opened as a shell opens a redirection: a named pipe waits for its reader.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return std::strerror(errno);
        int error = 0;
        // An empty piece means the end, so next() must not return one while text remains.
        for (std::string_view piece = next(); !piece.empty() && !error; piece = next())
            error = writeAllTo(fd, QByteArrayView(piece.data(), qsizetype(piece.size())));
        // A write error takes precedence over one from close, which counts only if all writes
        // succeeded.
        if (::close(fd) != 0 && !error && errno != EINTR)
            error = errno;
        return error ? std::strerror(error) : std::string();
    }
    const FileWriteResult written = writeFileSafely(
        QFile::decodeName(QByteArray::fromStdString(path)), [&](const ByteSink &sink) {
            // A sink that returns false stops the pulling of pieces; the caller learns of the
            // failure from written.error.
            for (std::string_view piece = next(); !piece.empty(); piece = next())
                if (!sink(QByteArrayView(piece.data(), qsizetype(piece.size()))))
                    break;
            return QString();
        });
    return written.error.toStdString();
}

} // namespace holvane::batch
