// SPDX-License-Identifier: MIT
#include "pattern/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace holvane::pattern {

namespace {

[[noreturn]] void failed(int error)
{
    throw std::system_error(error, std::generic_category(), "a temporary file");
}

} // namespace

TemporaryFile::TemporaryFile()
{
    const char *folder = std::getenv("TMPDIR");
    const std::string dir = folder != nullptr && *folder != '\0' ? folder : P_tmpdir;
    // O_TMPFILE makes a file that never has a name; where the file system has none, a named one
    // loses its name at once. std::tmpfile() would do the latter, but always in /tmp.
    m_fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        std::string path = dir + "/holvane-XXXXXX";
        m_fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (m_fd < 0)
            failed(errno);
        ::unlink(path.c_str());
    }
}

TemporaryFile::~TemporaryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TemporaryFile::append(std::string_view data)
{
    while (!data.empty()) {
        const ssize_t put = ::pwrite(m_fd, data.data(), data.size(), static_cast<off_t>(m_size));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            failed(put < 0 ? errno : ENOSPC);
        m_size += static_cast<std::uint64_t>(put);
        data.remove_prefix(static_cast<std::size_t>(put));
    }
}

void TemporaryFile::read(std::uint64_t offset, void *into, std::size_t size) const
{
    auto *to = static_cast<char *>(into);
    while (size > 0) {
        const ssize_t got = ::pread(m_fd, to, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            failed(got < 0 ? errno : EIO);
        to += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
}

} // namespace holvane::pattern
