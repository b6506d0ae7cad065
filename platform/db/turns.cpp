#include "platform/db/turns.h"

#include "platform/db/actiondeadline.h"
#include "platform/db/lockrequests.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlt::db {

namespace {

// A waiter's bytes: its slot's first byte and the mark's room behind it.
// Byte 0 is no slot: a waiter of an earlier version locks it alone, and is
// known as one all the same. Offsets stay below 2^31 for file servers that
// take no larger ones.
constexpr qint64 kSlotBytes = 256;
constexpr quint32 kSlots = 1u << 23;

// Locks of an open file description: two opens in one process are two
// holders, and a close ends only its own. length 0: to the file's end,
// however far it grows.
int LockRequest(int fd, int command, short type, qint64 start, qint64 length)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(start);
    lock.l_len = off_t(length);
    LockRequestCounter::Note();
    return ::fcntl(fd, command, &lock);
}

// Another open's lock on some of those bytes: where it begins and its
// length. A write lock would meet any shared lock but this open's own.
bool FindLock(int fd, qint64 start, qint64 length, qint64 *foundStart, qint64 *foundLength)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(start);
    lock.l_len = off_t(length);
    LockRequestCounter::Note();
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK)
        return false;
    *foundStart = lock.l_start;
    *foundLength = lock.l_len;
    return true;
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
    m_lastFollow = now;
    return m_fd >= 0;
}

void TurnFile::FollowPath()
{
    if (m_fd < 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastFollow < std::chrono::seconds(1))
        return;
    m_lastFollow = now;
    struct stat open {};
    struct stat atPath {};
    if (::fstat(m_fd, &open) != 0)
        return;
    if (::stat(QFile::encodeName(m_path).constData(), &atPath) == 0) {
        if (atPath.st_dev == open.st_dev && atPath.st_ino == open.st_ino)
            return;
    } else if (errno != ENOENT) {
        return;   // the folder out of reach for now: kept as it is
    }
    // Deleted (someone tidied the folder) or replaced: the connections
    // opened after it meet in the file at the path, and so must this one.
    const bool announced = Announced();
    ::close(m_fd);
    m_fd = -1;
    m_slot = -1;
    m_known.clear();
    m_readTurnFor.clear();
    m_lastTry = m_lastMake = {};
    if (announced)
        Announce();
    else
        Ready(false);
}

void TurnFile::Announce()
{
    if (!Ready(true))
        return;
    // A new slot at each wait: a saver knows nothing of this one yet.
    const qint64 old = m_slot;
    const qint64 length = m_mark;
    qint64 slot = old;
    while (slot == old)
        slot = qint64(QRandomGenerator::global()->bounded(1u, kSlots)) * kSlotBytes;
    if (LockRequest(m_fd, F_OFD_SETLK, F_RDLCK, slot, 1) != 0)
        return;
    m_slot = slot;
    m_mark = 1;
    m_marked = std::chrono::steady_clock::now();
    // Known by the new one alone: the old one goes.
    if (old >= 0)
        LockRequest(m_fd, F_OFD_SETLK, F_UNLCK, old, length);
}

void TurnFile::Waiting()
{
    FollowPath();
    if (!Announced()) {
        Announce();
        return;
    }
    // Asking at all shows it goes on, whatever keeps it out: a saver sees
    // the mark change within two of its whole pauses. One byte more is one
    // request.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_marked < std::chrono::milliseconds(kMarkMs))
        return;
    m_marked = now;
    if (m_mark + 1 < kSlotBytes) {
        if (LockRequest(m_fd, F_OFD_SETLK, F_RDLCK, m_slot + m_mark, 1) == 0)
            ++m_mark;
    } else {
        // Its slot is full: a new one.
        Announce();
    }
}

void TurnFile::Withdraw()
{
    if (!Announced())
        return;
    LockRequest(m_fd, F_OFD_SETLK, F_UNLCK, m_slot, m_mark);
    m_slot = -1;
}

bool TurnFile::OthersWaiting()
{
    FollowPath();
    qint64 start = 0;
    qint64 length = 0;
    return Ready(false) && FindLock(m_fd, 0, 0, &start, &length);
}

void TurnFile::Survey()
{
    std::vector<Seen> seen;
    if (Ready(false)) {
        // One request finds one lock: the bytes on either side of it are
        // asked again, two requests more for each waiter.
        std::vector<std::pair<qint64, qint64>> open{{0, 0}};   // from, length (0: to the end)
        while (!open.empty()) {
            const auto [from, length] = open.back();
            open.pop_back();
            qint64 start = 0;
            qint64 found = 0;
            if (!FindLock(m_fd, from, length, &start, &found))
                continue;
            // Only a lock on the bytes asked for: each step asks fewer.
            if ((found > 0 && start + found <= from) || (length > 0 && start >= from + length))
                continue;
            seen.push_back({start, found, 0});
            if (start > from)
                open.emplace_back(from, start - from);
            if (found > 0 && (length == 0 || start + found < from + length))
                open.emplace_back(start + found, length == 0 ? 0 : from + length - start - found);
        }
    }
    std::sort(seen.begin(), seen.end(), [](const Seen &a, const Seen &b) { return a.slot < b.slot; });
    for (Seen &now : seen) {
        const auto known = std::find_if(m_known.begin(), m_known.end(), [&now](const Seen &k) {
            return k.slot == now.slot && k.mark == now.mark;
        });
        if (known != m_known.end())
            now.letPass = known->letPass;
    }
    m_known = std::move(seen);
}

std::vector<TurnFile::Seen> TurnFile::Due() const
{
    std::vector<Seen> due;
    for (const Seen &known : m_known)
        if (known.letPass < kStaleYields)
            due.push_back(known);
    return due;
}

void TurnFile::CountLetPass(const std::vector<Seen> &givenFor)
{
    for (Seen &known : m_known)
        for (const Seen &given : givenFor)
            if (known.slot == given.slot && known.mark == given.mark)
                ++known.letPass;
}

bool TurnFile::Holds(qint64 slot)
{
    qint64 start = 0;
    qint64 length = 0;
    return m_fd >= 0 && FindLock(m_fd, slot, 1, &start, &length);
}

void TurnFile::LetWaitersIn()
{
    FollowPath();
    Survey();
    std::vector<Seen> waiting = Due();
    if (waiting.empty())
        return;
    // Fine at first: a waiter in its first moments asks again within a
    // fifth of a millisecond; one that has waited long, within a quarter
    // of a second.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kYieldMs);
    for (qint64 pauseUs = 100; std::chrono::steady_clock::now() < until;
         pauseUs = std::min<qint64>(pauseUs * 2, 4000)) {
        if (!ActionDeadline::WaitMicroseconds(pauseUs))
            return;
        std::erase_if(waiting, [this](const Seen &w) { return !Holds(w.slot); });
        if (waiting.empty())
            return;
    }
    // A whole pause: those still there let it go by (or wait for a
    // program that takes no turns, which these pauses don't help either);
    // the next look at the waiters sees which are.
    CountLetPass(waiting);
}

bool TurnFile::ReadTurnDue()
{
    FollowPath();
    Survey();
    m_readTurnFor = Due();
    return !m_readTurnFor.empty();
}

void TurnFile::ReadTurnEnded()
{
    CountLetPass(m_readTurnFor);
    m_readTurnFor.clear();
}

std::vector<TurnFile::Waiter> TurnFile::Waiters()
{
    FollowPath();
    Survey();
    std::vector<Waiter> waiters;
    for (const Seen &known : m_known)
        waiters.push_back({known.slot, known.letPass >= kStaleYields});
    return waiters;
}

} // namespace vlt::db
