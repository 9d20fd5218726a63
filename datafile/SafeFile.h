// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>

// Reading and writing the small files the program keeps for the user (data files today, CSV
// files of a pattern later) without ever blocking on, or swallowing, something that is not a
// file, and without ever losing the old file. Errors come back as values, in words for the
// user; showing them is the caller's business.
namespace holvane {

// The largest file read: far more than any file the program writes.
inline constexpr qint64 maxReadFileSize = 16 * 1024 * 1024;

struct FileReadResult
{
    enum class Status {
        Read,    // bytes holds the whole file
        Missing, // nothing is at the path (nor behind a dangling symbolic link); no error
        Refused, // not a regular file, or larger than the limit; error says which
        Failed,  // the system failed the read; error holds its message
    };

    Status status = Status::Missing;
    QByteArray bytes;
    QString error;
};

// Reads the whole regular file at path, or the one a symbolic link at path leads to, if it
// holds at most maxSize bytes. Anything else is refused without waiting or reading: a named
// pipe, a device, a socket or a folder is checked before it is opened, and the open file is
// checked again (it is opened without blocking, so a pipe put in the file's place meanwhile
// cannot block either).
FileReadResult readRegularFile(const QString &path, qint64 maxSize = maxReadFileSize);

// Opens the regular file at path (or the one a symbolic link leads to) for reading as a stream,
// of any size, with the checks readRegularFile makes before it reads: something that is not a
// regular file is refused without waiting. On success (status Read, bytes empty) file is open
// and size holds its size; a file larger than the Pattern window's sheets are read from
// streamed, block by block, which the 16 MiB limit of a data file does not apply to.
FileReadResult openRegularFile(const QString &path, QFile &file, qint64 *size = nullptr);

// The first bytes of the regular file at path, at most headSize of them (to know a file by
// its content), with the checks of openRegularFile: a file of any size.
FileReadResult readFileHead(const QString &path, qint64 headSize);

struct FileWriteResult
{
    QString error; // empty when the file was written

    bool ok() const { return error.isEmpty(); }
};

// Replaces the file at path (or behind a symbolic link at path) by bytes. The bytes go into a
// new file beside it, which is synced to the disk and checked at each step, and only then
// renamed over the old one; on any failure the new file is removed and the old one stays as it
// was, and the error names the system's reason. The new file gets the old one's permissions.
// Something at path that is not a regular file is refused.
// Where the folder does not allow a new file but the old file may be written (a folder locked
// against new files), the old file is overwritten in place: it is kept in memory, room for the
// new bytes is reserved first and the old bytes are put back on any failure. An old file that
// cannot be read, and so not be put back, is refused.
FileWriteResult writeFileSafely(const QString &path, QByteArrayView bytes);

// Where the bytes go while a file is written as it is made: false stops the writing.
using ByteSink = std::function<bool(QByteArrayView)>;

// Replaces the file at path as writeFileSafely does, with bytes made as they are written, so
// that a large file is never whole in memory: produce hands them to the sink block by block
// and returns an error (empty when all was made). Where the folder allows no new file, the
// bytes are kept in memory up to maxReadFileSize and written in place as writeFileSafely
// does; a larger file is refused with a message that says so, and the old file stays.
FileWriteResult writeFileSafely(const QString &path,
                                const std::function<QString(const ByteSink &)> &produce);

// Removes the new file a write is filling beside the file it is to replace, if any: for a
// handler of SIGINT and SIGTERM, which then ends the program (one unlink, safe in a handler).
void removeNewFileBeingWritten() noexcept;

// Writes all of bytes into the open file fd at its position, through short writes and
// interruptions: a write that stops short (a nearly full disk) is tried again, so that a
// failure comes with the system's reason. Returns 0, or the error number.
int writeAllTo(int fd, QByteArrayView bytes);

} // namespace holvane
