// The connection's waits for another connection's lock, and the turns it
// takes and gives (turns.h, readturns.h).
#include "platform/db/connection.h"

#include "platform/db/actiondeadline.h"
#include "platform/db/internal.h"
#include "platform/db/turns.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace vlt::db {

namespace {

// The longest pause between two polls of a wait.
constexpr qint64 kLongestUs = 250'000;
// A saver's pause sees every waiter that polls on time ask at least once,
// and every two whole pauses see its mark change: a waiter that polls is
// never passed over, even one a third holder keeps out.
static_assert(kLongestUs / 1000 <= TurnFile::kYieldMs);
static_assert(kLongestUs / 1000 + TurnFile::kMarkMs <= (TurnFile::kStaleYields - 1) * TurnFile::kYieldMs);

} // namespace

void Connection::LetWaitersInBefore(sqlite3_stmt *statement)
{
    // A write outside a transaction is a transaction of its own.
    if (!m_turns || !sqlite3_get_autocommit(m_db) || (statement && sqlite3_stmt_readonly(statement)))
        return;
    m_turns->LetWaitersIn();
}

bool Connection::WriteUnderWay() const
{
    // SQLite's own check of the reserved lock: in this process, then on the
    // file for any other.
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    int reserved = 0;
    return file->pMethods->xCheckReservedLock(file, &reserved) == SQLITE_OK && reserved != 0;
}

void Connection::LetWaitersInBetweenReads(bool afterRead)
{
    // Only a read holding its lock, between two statements, and one whose
    // reads may be of two states.
    if (!m_turns || !m_readTurns.Gives())
        return;
    const std::optional<DataStamp> stamp = SnapshotStamp();
    if (!stamp)
        return;
    for (sqlite3_stmt *st = sqlite3_next_stmt(m_db, nullptr); st; st = sqlite3_next_stmt(m_db, st))
        if (sqlite3_stmt_busy(st))
            return;
    const auto version = static_cast<unsigned int>(stamp->version);
    if (m_readTurns.Retaken(version))
        m_turns->ReadTurnEnded();
    // After a read the lock goes too while a write is under way, or once
    // another connection committed in a turn (it writes now and then): what
    // follows the read may be long work that reads nothing (a window being
    // made), which its next commit must not wait for. The next read takes
    // the lock again at once unless a commit is running.
    const bool due = m_turns->ReadTurnDue();
    if (!due && !(afterRead && (m_readTurns.WritesSeen() || WriteUnderWay())))
        return;
    // Only a known waiter's turns count against it.
    m_readTurns.Give(due, version);
    // A deferred transaction again: the next read takes the lock, after the
    // waiter's commit.
    try {
        for (const char *sql : {"ROLLBACK", "BEGIN"}) {
            Statement st = Prepare(sql);
            if (sqlite3_step(st) != SQLITE_DONE)
                Fail();
        }
    } catch (const DbError &) {
        // Reads take their own locks, as after a write.
        EndRead();
    }
}

qint64 Connection::BusyPauseMicroseconds(qint64 waitedMicroseconds)
{
    // A writer that commits back to back leaves gaps of a tenth of a
    // millisecond between its commits: for about a save's time the polls
    // are about that fine, so a wait begun in one has a fair chance at the
    // gap after it (a saver of this layer pauses for a known waiter
    // besides). A wait for another's
    // read (a start's, some tens of milliseconds) is polled every four
    // milliseconds: a save that waits for it holds the others off until it
    // has seen the read end. Beyond that each pause is a tenth of the time
    // waited so far, a quarter of a second at most: a long hold costs few
    // lock requests (each one, in a shared folder, a request to the file
    // server, and each one's wake-up processor time), about a hundred in a
    // whole allowance of 5 s.
    constexpr qint64 kFineUs = 200;
    constexpr qint64 kFineForUs = 5'000;
    constexpr qint64 kReadUs = 4'000;
    constexpr qint64 kReadForUs = 60'000;
    if (waitedMicroseconds < kFineForUs)
        return kFineUs;
    if (waitedMicroseconds < kReadForUs)
        return kReadUs;
    return std::min(waitedMicroseconds / 10, kLongestUs);
}

void Connection::EndWait()
{
    if (m_turns && m_turns->Announced()) {
        m_turns->Withdraw();
        UpdateTrace();
    }
}

int Connection::OnBusy(void *self, int count)
{
    // The time-out counts by the clock from the first wait.
    thread_local std::chrono::steady_clock::time_point t_since;
    auto *c = static_cast<Connection *>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        t_since = now;
    const qint64 priorUs = std::chrono::duration_cast<std::chrono::microseconds>(now - t_since).count();
    const qint64 timeoutUs = qint64(c->m_busyTimeout) * 1000;
    // A wait given up holds no other connection back.
    const auto giveUp = [c] {
        c->EndWait();
        return 0;
    };
    if (priorUs >= timeoutUs)
        return giveUp();
    // An open action's statements share one allowance of waiting.
    if (ActionDeadline::RemainingMs() == 0)
        return giveUp();
    const qint64 pauseUs = std::min(BusyPauseMicroseconds(priorUs), timeoutUs - priorUs);
    if (c->m_turns) {
        const bool known = c->m_turns->Announced();
        c->m_turns->Waiting();
        if (c->m_turns->Announced() != known)
            c->UpdateTrace();
    }
    if (c->m_waitObserver)
        c->m_waitObserver();
    if (!ActionDeadline::WaitMicroseconds(pauseUs))
        return giveUp();
    return 1;
}

} // namespace vlt::db
