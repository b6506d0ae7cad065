#include "platform/db/turns.h"

#include "platform/db/actiondeadline.h"
#include "platform/db/lockrequests.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace vlt::db {

namespace {

// Locks of an open file description: two opens in one process are two
// holders, and a close ends only its own.
int LockRequest(int fd, int command, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    LockRequestCounter::Note();
    const int rc = ::fcntl(fd, command, &lock);
    if (command == F_OFD_GETLK)
        return rc == 0 && lock.l_type != F_UNLCK ? 1 : 0;
    return rc;
}

int OpenTurnFile(const QString &path, bool make)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_CLOEXEC | (make ? O_CREAT : 0);
    int fd = ::open(name.constData(), O_RDWR | flags, 0666);
    // A shared lock needs reading only: a file another user made will do.
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

} // namespace

TurnFile::TurnFile(const QString &databasePath) : m_path(PathOf(databasePath))
{
    Ready(false);
}

TurnFile::~TurnFile()
{
    if (m_fd >= 0)
        ::close(m_fd);   // ends an announcement still held
}

QString TurnFile::PathOf(const QString &databasePath)
{
    return databasePath + QStringLiteral(".turns");
}

bool TurnFile::Make(const QString &databasePath)
{
    const int fd = OpenTurnFile(PathOf(databasePath), true);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool TurnFile::Ready(bool make)
{
    if (m_fd >= 0)
        return true;
    // Each try is a request to the file server in a shared folder, and a
    // wait would try at each of its polls.
    const auto now = std::chrono::steady_clock::now();
    auto &last = make ? m_lastMake : m_lastTry;
    if (last != std::chrono::steady_clock::time_point{} && now - last < std::chrono::seconds(1))
        return false;
    last = now;
    m_fd = OpenTurnFile(m_path, make);
    return m_fd >= 0;
}

void TurnFile::Announce()
{
    if (m_announced || !Ready(true))
        return;
    m_announced = LockRequest(m_fd, F_OFD_SETLK, F_RDLCK) == 0;
}

void TurnFile::Withdraw()
{
    if (!m_announced)
        return;
    m_announced = false;
    LockRequest(m_fd, F_OFD_SETLK, F_UNLCK);
}

bool TurnFile::OthersWaiting()
{
    // A write lock would meet any shared lock but this open's own.
    return Ready(false) && LockRequest(m_fd, F_OFD_GETLK, F_WRLCK) == 1;
}

void TurnFile::LetWaitersIn()
{
    if (!OthersWaiting()) {
        m_fullYields = 0;
        return;
    }
    if (m_fullYields >= kStaleYields)
        return;
    // Fine at first: a waiter in its first moments asks again within a
    // tenth of a millisecond; one that has waited long, within a tenth of
    // what it waited.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kYieldMs);
    for (qint64 pauseUs = 100; std::chrono::steady_clock::now() < until; pauseUs = std::min<qint64>(pauseUs * 2, 2000)) {
        if (!ActionDeadline::WaitMicroseconds(pauseUs))
            return;
        if (!OthersWaiting()) {
            m_fullYields = 0;
            return;
        }
    }
    ++m_fullYields;
}

bool TurnFile::ReadTurnDue()
{
    if (!OthersWaiting()) {
        m_fullYields = 0;
        return false;
    }
    return m_fullYields < kStaleYields;
}

void TurnFile::ReadTurnEnded(bool taken)
{
    m_fullYields = taken ? 0 : m_fullYields + 1;
}

} // namespace vlt::db
