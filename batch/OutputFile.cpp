// SPDX-License-Identifier: MIT
#include "batch/OutputFile.h"

#include "datafile/SafeFile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace holvane::batch {

namespace {

bool isDeviceOrPipe(mode_t mode)
{
    return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode);
}

} // namespace

std::string output_file_refusal(const std::string &path, const std::vector<OpenFile> &open)
{
    struct stat target = {};
    if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode))
        return {};
    for (const OpenFile &file : open) {
        struct stat info = {};
        if (::fstat(file.fd, &info) == 0 && info.st_dev == target.st_dev &&
            info.st_ino == target.st_ino)
            return "it is the same file as " + file.what;
    }
    return {};
}

std::string write_output_file(const std::string &path, std::string_view text)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) == 0 && isDeviceOrPipe(info.st_mode)) {
        // Opened as a shell opens a redirection: a named pipe waits for its reader.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return std::strerror(errno);
        int error = writeAllTo(fd, QByteArrayView(text.data(), qsizetype(text.size())));
        if (::close(fd) != 0 && !error && errno != EINTR)
            error = errno;
        return error ? std::strerror(error) : std::string();
    }
    const FileWriteResult written =
        writeFileSafely(QFile::decodeName(QByteArray::fromStdString(path)),
                        QByteArrayView(text.data(), qsizetype(text.size())));
    return written.error.toStdString();
}

} // namespace holvane::batch
