#pragma once
// A small disk for a test: a file system of a chosen size (tmpfs) on a folder,
// seen by the test's process alone. The process takes mounts of its own first
// thing in main, while it has one thread: as the superuser a mount namespace,
// as anyone else a user namespace with one (where the system allows those).
// Nothing outside the process sees the disk; it goes with the process.
//
//   int main(int argc, char **argv) {
//       const bool ownMounts = fixture::EnterOwnMounts();
//       QCoreApplication app(argc, argv);
//       ...
//   }
//   fixture::MountSmallDisk(folder, 4 << 20);     // a disk of 4 MB on folder
//   fixture::MountSmallDisk(folder, 4 << 20, 64); // the same, for 64 files at most
//   fixture::ResizeSmallDisk(folder, fixture::SmallDiskUsed(folder) + 4096);   // full
//   fixture::ResizeSmallDisk(folder, 64 << 20);   // room made

#include <QFile>
#include <QString>

#include <cstdio>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fixture {

namespace detail {

inline bool WriteProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

} // namespace detail

// False when the system allows the process no mounts of its own.
inline bool EnterOwnMounts()
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // The user itself inside, with the right to mount there.
        if (!detail::WriteProcFile("/proc/self/setgroups", "deny")
            || !detail::WriteProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !detail::WriteProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return false;
    }
    // What is mounted from here on stays in this process.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

inline bool MountSmallDisk(const QString &folder, qint64 bytes, qint64 files = 0)
{
    QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (files > 0)
        options += ",nr_inodes=" + QByteArray::number(files);
    return ::mount("smalldisk", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

// A new size, at least what the disk holds.
inline bool ResizeSmallDisk(const QString &folder, qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return ::mount("smalldisk", QFile::encodeName(folder).constData(), "tmpfs", MS_REMOUNT, options.constData()) == 0;
}

// What the disk on folder holds, in bytes; -1 when it can't be read.
inline qint64 SmallDiskUsed(const QString &folder)
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_blocks - disk.f_bfree) * qint64(disk.f_frsize);
}

inline bool UnmountSmallDisk(const QString &folder)
{
    return ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH) == 0;
}

} // namespace fixture
