#pragma once
// Locks shared by all processes of the user, by name: flock on a 0600 file
// in $XDG_RUNTIME_DIR (or a private 0700 folder under the user's cache).
// Within one process a lock is re-entrant, as a mutex is for its owner.

#include <QString>

namespace layvault {

class NamedLock {
public:
    explicit NamedLock(const QString &name);
    ~NamedLock();  // releases what this object holds
    NamedLock(const NamedLock &) = delete;
    NamedLock &operator=(const NamedLock &) = delete;

    // Takes the lock, waiting at most timeoutMs (0: try once). False on a
    // time-out or when the lock file can't be opened.
    bool acquire(int timeoutMs);
    void release();
    bool held() const { return m_held; }

    // The folder of the lock files; empty when none can be had safely.
    static QString LockFolder();

private:
    QString m_name;
    bool m_held = false;
};

} // namespace layvault
