// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// The same with the bytes handed over a piece at a time, for a file too large to hold whole:
// next() gives the next piece, an empty one at the end. Overwriting in place (a locked
// folder), which keeps the old file in memory anyway, gathers the pieces first.
FileWriteResult writeFileSafely(const QString &path, const std::function<QByteArrayView()> &next);

// Removes the new file a write is filling beside the file it is to replace, if any: for a
// handler of SIGINT and SIGTERM, which then ends the program (one unlink, safe in a handler).
void removeNewFileBeingWritten() noexcept;

// Writes all of bytes into the open file fd at its position, through short writes and
// interruptions: a write that stops short (a nearly full disk) is tried again, so that a
// failure comes with the system's reason. Returns 0, or the error number.
int writeAllTo(int fd, QByteArrayView bytes);

} // namespace holvane
