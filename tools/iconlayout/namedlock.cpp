/*
 * Implements NamedLock with flock on one file per name in a folder that only the user can reach. A
 * process-wide table maps each name to its open descriptor and a count. A second acquire of the
 * same name in the same process only increments the count, and the file is unlocked and closed
 * when the count falls back to zero. acquire polls a non-blocking flock every 10 ms until it
 * succeeds or the timeout passes.
 */
#include "tools/iconlayout/namedlock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace layvault {

namespace {

// The locks this process holds: one open file per name and how often it was
// taken. flock would refuse a second open file of the same process.
struct Held {
    int fd = -1;
    int depth = 0;
};
QHash<QString, Held> &HeldLocks()
{
    static QHash<QString, Held> held;
    return held;
}

// A folder that is ours alone: a real directory (no link), owned by us, 0700.
bool PrivateFolder(const QString &path)
{
    struct stat st;
    const QByteArray p = QFile::encodeName(path);
    // lstat does not follow links, so a symlink in place of the folder fails the S_ISDIR test
    // below. A missing folder is created with mode 0700 and then checked again.
    if (::lstat(p.constData(), &st) != 0) {
        if (errno != ENOENT || ::mkdir(p.constData(), 0700) != 0)
            return false;
        if (::lstat(p.constData(), &st) != 0)
            return false;
    }
    // The mode mask 077 rejects any group or other permission bit.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// Lock names may hold braces; anything that could leave the folder is replaced.
QString FileName(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QChar(0))
            c = QLatin1Char('_');
    }
    // For example, "" becomes "_.lock", ".." becomes "_...lock" and "a/b" becomes "a_b.lock".
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("_") + safe;
    return safe + QStringLiteral(".lock");
}

} // namespace

QString NamedLock::LockFolder()
{
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    // The runtime folder is used only when it is absolute and passes the same ownership and mode
    // checks.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && PrivateFolder(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString folder = cache + QStringLiteral("/layvault-locks");
    return PrivateFolder(folder) ? folder : QString();
}

NamedLock::NamedLock(const QString &name) : m_name(name) {}

NamedLock::~NamedLock()
{
    release();
}

bool NamedLock::acquire(int timeoutMs)
{
    if (m_held)
        return true;
    auto &held = HeldLocks();
    auto it = held.find(m_name);
    if (it != held.end()) {
        ++it->depth;
        m_held = true;
        return true;
    }
    const QString folder = LockFolder();
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + FileName(m_name));
    // O_NOFOLLOW refuses a lock file that is a symlink, and O_CLOEXEC keeps the descriptor out of
    // child processes.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        // EINTR is retried like a busy lock, and any other error gives up at once. With timeoutMs
        // 0, the first busy result already ends the loop.
        if ((errno != EWOULDBLOCK && errno != EINTR) || timer.elapsed() >= timeoutMs) {
            ::close(fd);
            return false;
        }
        QThread::msleep(10);
    }
    held.insert(m_name, Held{fd, 1});
    m_held = true;
    return true;
}

void NamedLock::release()
{
    if (!m_held)
        return;
    // Cleared before the lookup, so a second release through this object does nothing.
    m_held = false;
    auto &held = HeldLocks();
    auto it = held.find(m_name);
    if (it == held.end())
        return;
    // Only the last holder in the process unlocks and closes the file.
    if (--it->depth > 0)
        return;
    ::flock(it->fd, LOCK_UN);
    ::close(it->fd);
    held.erase(it);
}

} // namespace layvault
