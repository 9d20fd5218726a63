// SPDX-License-Identifier: MIT
#pragma once

// A small tmpfs mounted on a fresh temporary folder for the life of the object: a real file
// system that a test can fill up or turn read-only, so that a write fails the way it fails on
// a user's full or read-only disk. Mounting needs root, as in CI; elsewhere, or where the
// container forbids mounting, skipReason() says why there is none and the test skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class TmpfsMount
{
public:
    // sizeBytes is rounded up to whole pages by the kernel.
    explicit TmpfsMount(qint64 sizeBytes = 64 * 1024)
    {
        if (::geteuid() != 0) {
            m_skipReason = QStringLiteral("mounting a tmpfs needs root");
            return;
        }
        if (!m_dir.isValid()) {
            m_skipReason =
                QStringLiteral("no temporary folder to mount on: ") + m_dir.errorString();
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
        if (::mount("holvane-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData()) != 0) {
            m_skipReason = QStringLiteral("mounting a tmpfs is not permitted here: ") +
                           QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }

    ~TmpfsMount()
    {
        // Lazily, so that a file a failed test left open cannot keep the mount alive.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Writes a filler file until the file system has no page left, and checks that not even
    // one more byte fits into a new file.
    bool fill()
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray page(4096, 'x');
        while (filler.write(page) > 0) {
        }
        filler.close();
        QFile probe(filePath(QStringLiteral("probe")));
        const bool full =
            probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x", 1) != 1;
        probe.close();
        probe.remove();
        return full;
    }

    // Remounts the file system read-only: even root can write nothing there any more.
    bool makeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
    }

    // The names in the folder, the filler's included.
    QStringList entries() const
    {
        return QDir(path()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
    QString m_skipReason;
    bool m_mounted = false;
};

} // namespace testsupport
