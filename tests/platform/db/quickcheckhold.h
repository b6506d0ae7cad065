#pragma once
// A quick check held at its first read of the file's pages, so that what a
// test does "while the check runs" (a stop asked from another thread, a
// newer copy put in place) happens there, whatever the scheduler does.
//
// Seen through the system call seam of SQLite's file layer: a connection
// maps its file at the first page it reads after its open (the open reads
// the header before it asks for the mapping), that is inside the check's
// step. The file is known by its inode, so it may be renamed meanwhile.
// One at a time in a process.
//
//   fixture::QuickCheckHold held(path);   // before the check's connection opens
//   std::thread other([&] {
//       if (!held.Reached())    // the check ended without reading a page
//           return;
//       stop.request_stop();
//       held.Release();
//   });
//   ... the check ...
//   held.Ended();
//   other.join();

#include <QFile>
#include <QString>

#include <condition_variable>
#include <mutex>

#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace fixture {

class QuickCheckHold
{
public:
    explicit QuickCheckHold(const QString &path)
    {
        struct stat file {};
        if (::stat(QFile::encodeName(path).constData(), &file) != 0)
            return;
        {
            const std::lock_guard lock(s_mutex);
            s_device = file.st_dev;
            s_inode = file.st_ino;
            s_state = State::Waiting;
        }
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        if (vfs && vfs->iVersion >= 3 && vfs->xSetSystemCall && vfs->xGetSystemCall) {
            s_mmap = reinterpret_cast<MmapCall>(vfs->xGetSystemCall(vfs, "mmap"));
            m_installed = s_mmap
                          && vfs->xSetSystemCall(vfs, "mmap", reinterpret_cast<sqlite3_syscall_ptr>(&HeldMmap))
                                 == SQLITE_OK;
        }
    }
    ~QuickCheckHold()
    {
        Ended();
        // Nothing named: the layer's own mmap again.
        if (m_installed) {
            sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
            vfs->xSetSystemCall(vfs, "mmap", nullptr);
        }
    }
    QuickCheckHold(const QuickCheckHold &) = delete;
    QuickCheckHold &operator=(const QuickCheckHold &) = delete;

    // False where SQLite's file layer takes no replacement of mmap.
    bool Installed() const { return m_installed; }
    // Waits until the check reads the file's pages (true: it is held there)
    // or has ended without (false).
    bool Reached()
    {
        std::unique_lock lock(s_mutex);
        s_changed.wait(lock, [] { return s_state != State::Waiting; });
        return s_state == State::Held;
    }
    // The check goes on.
    void Release()
    {
        const std::lock_guard lock(s_mutex);
        s_state = State::Released;
        s_changed.notify_all();
    }
    // The check has returned: a thread still waiting in Reached goes.
    void Ended()
    {
        const std::lock_guard lock(s_mutex);
        if (s_state == State::Waiting)
            s_state = State::Ended;
        s_changed.notify_all();
    }

private:
    using MmapCall = void *(*)(void *, size_t, int, int, int, off_t);
    enum class State { Waiting, Held, Released, Ended };

    static void *HeldMmap(void *at, size_t length, int protection, int flags, int fd, off_t offset)
    {
        struct stat file {};
        if (::fstat(fd, &file) == 0) {
            std::unique_lock lock(s_mutex);
            if (s_state == State::Waiting && file.st_dev == s_device && file.st_ino == s_inode) {
                s_state = State::Held;
                s_changed.notify_all();
                s_changed.wait(lock, [] { return s_state == State::Released; });
            }
        }
        return s_mmap(at, length, protection, flags, fd, offset);
    }

    bool m_installed = false;
    static inline MmapCall s_mmap = nullptr;
    static inline dev_t s_device = 0;
    static inline ino_t s_inode = 0;
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline State s_state = State::Ended;
};

} // namespace fixture
