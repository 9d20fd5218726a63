// SPDX-License-Identifier: MIT
#include "batch/BatchInput.h"

#include "qif/QifCsv.h"
#include "qif/QifReader.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace holvane::batch {

namespace {

// Enough of a file's beginning to tell QIF from CSV: a byte-order mark, some blanks and a
// "<".
constexpr std::size_t HeadSize = 4096;

} // namespace

// Closes only a descriptor that open() obtained itself; standard input is left open.
BatchInput::~BatchInput()
{
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

// Returns the bytes read, 0 at the end, or -1 with errno kept in m_readErrno, which read_qif and
// connect's callbacks consult later. A read interrupted by a signal is repeated.
long BatchInput::readFile(char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            m_readErrno = errno;
        return static_cast<long>(got);
    }
}

bool BatchInput::open(const std::string &path, std::string &error)
{
    const bool standardInput = path.empty() || path == "-";
    if (standardInput) {
        m_fd = STDIN_FILENO;
    } else {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            error = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        m_ownFd = true;
    }
    m_name = standardInput ? std::string("standard input")
                           : QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    return true;
}

// Runs after open and before the streams are read. It leaves in m_head either the raw first bytes
// or the converted CSV text, and connect hands on either in the same way.
bool BatchInput::read_qif(std::string &error)
{
    // The first bytes; a read error is reported by the run when it reads them.
    m_head.resize(HeadSize);
    std::size_t have = 0;
    // A pipe may give fewer bytes than asked for, so reading goes on until the head is full, the
    // input ends or a read fails.
    while (have < HeadSize) {
        const long got = readFile(m_head.data() + have, HeadSize - have);
        if (got <= 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    m_head.resize(have);
    if (m_readErrno != 0 || !qif::looks_like_qif(m_head))
        return true;

    m_qif = true;
    const std::string &name = m_name;
    qif::QifCsv csv;
    QFile file;
    // The first bytes are already consumed, so the file is rewound. A pipe cannot seek and takes
    // the other branch. DontCloseHandle leaves closing to the destructor.
    if (::lseek(m_fd, 0, SEEK_SET) == 0 &&
        file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        csv = qif::read_qif_csv(file, name); // streamed from the file
    } else {
        // A pipe: what follows the first bytes is read whole.
        std::string buffer(1 << 16, '\0');
        for (;;) {
            const long got = readFile(buffer.data(), buffer.size());
            if (got < 0) {
                error = "cannot read the input: " + std::string(std::strerror(m_readErrno));
                return false;
            }
            if (got == 0)
                break;
            m_head.append(buffer, 0, static_cast<std::size_t>(got));
        }
        csv = qif::read_qif_csv(m_head, name);
    }
    if (!csv.ok()) {
        error = name + ": " + csv.error;
        return false;
    }
    // Replaces the raw XML; m_headUsed is still 0, so the table is handed on from its start.
    m_head = std::move(csv.text);
    m_comments = std::move(csv.comments);
    return true;
}

// The callbacks hold this object's address, so it must outlive their use.
void BatchInput::connect(table::BatchStreams &streams)
{
    streams.read = [this](char *buffer, std::size_t size) -> long {
        // With 4096 bytes held and a size of 1000, four calls give 1000 bytes, the fifth gives 96,
        // and the next goes on to the descriptor.
        if (m_headUsed < m_head.size()) {
            const std::size_t n = std::min(size, m_head.size() - m_headUsed);
            std::memcpy(buffer, m_head.data() + m_headUsed, n);
            m_headUsed += n;
            return static_cast<long>(n);
        }
        // Bytes read before an error are delivered first, then -1. A QIF input has been converted
        // whole, so it simply ends here.
        if (m_qif || m_readErrno != 0) {
            if (m_readErrno != 0)
                return -1;
            return 0;
        }
        return readFile(buffer, size);
    };
    streams.readErrorText = [this] {
        return std::string(std::strerror(m_readErrno));
    };
}

} // namespace holvane::batch
