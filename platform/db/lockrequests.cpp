/*
 * Swaps the fcntl system call of SQLite's default file layer for one that counts lock-setting
 * commands into a process-wide total, and puts the layer's own fcntl back when the counter ends.
 * Note adds the layer's own requests, but only while a counter lives.
 */
#include "platform/db/lockrequests.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdarg>

#include <fcntl.h>

namespace vlt::db {

namespace {

std::atomic<qint64> s_requests{0};
std::atomic<int> s_counters{0};

int CountingFcntl(int fd, int command, ...)
{
    va_list args;
    va_start(args, command);
    void *argument = va_arg(args, void *);
    va_end(args);
    if (command == F_SETLK || command == F_SETLKW)
        ++s_requests;
    return ::fcntl(fd, command, argument);
}

sqlite3_vfs *FileLayer()
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    // Only a version 3 layer offers the system-call seam; without it the constructor leaves
    // m_counting false and counts nothing through fcntl.
    return vfs && vfs->iVersion >= 3 && vfs->xSetSystemCall ? vfs : nullptr;
}

} // namespace

LockRequestCounter::LockRequestCounter()
{
    // Each new counter starts the shared total from zero.
    s_requests = 0;
    ++s_counters;
    if (sqlite3_vfs *vfs = FileLayer())
        m_counting = vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&CountingFcntl))
                     == SQLITE_OK;
}

LockRequestCounter::~LockRequestCounter()
{
    --s_counters;
    // Nothing named: the layer's own fcntl again.
    if (m_counting)
        FileLayer()->xSetSystemCall(FileLayer(), "fcntl", nullptr);
}

qint64 LockRequestCounter::Count() const
{
    return s_requests;
}

void LockRequestCounter::Note()
{
    if (s_counters > 0)
        ++s_requests;
}

} // namespace vlt::db
