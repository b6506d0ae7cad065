#pragma once
// Counts the file lock requests SQLite makes in this process (fcntl F_SETLK
// and F_SETLKW, through the system call seam of its file layer) and those of
// the turns between connections (turns.h) while a counter lives: what a wait for another program's lock asks of the file
// system, in a shared folder of the file server. For tests and benchmarks;
// one counter at a time.

#include <QtGlobal>

namespace vlt::db {

class LockRequestCounter
{
public:
    LockRequestCounter();
    ~LockRequestCounter();
    LockRequestCounter(const LockRequestCounter &) = delete;
    LockRequestCounter &operator=(const LockRequestCounter &) = delete;

    // False when SQLite's file layer takes no replacement of fcntl.
    bool Counting() const { return m_counting; }
    qint64 Count() const;
    // Counts a lock request the layer makes itself (the turns' file), while
    // a counter lives.
    static void Note();

private:
    bool m_counting = false;
};

} // namespace vlt::db
