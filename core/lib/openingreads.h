#pragma once
// The reads of one opening: a window opening or showing a row, a picker
// showing its month, a drop-down opening. A read that another
// workstation's lock stopped is told apart from one that found nothing, so
// what could not be read is never shown, nor saved back, as data:
//
//   OpeningReads reads(1713);           // "The customer could not be read."
//   ... the reads, their failures caught as they always were ...
//   if (reads.TellStopped())
//       return;                         // the window stays as it was
//   ... show what was read ...
//
// The reads run under one lock (ReadsUntilWait): once the first has read,
// another workstation's lock can't stop the others. An opening inside
// another (a window filling itself as its opener reads) tells nothing: the
// outermost one tells, once, naming what it opens.
//
// A read whose failure of another kind (a damaged file, a missing table)
// must not be shown as no row either is noted (Failed): the opening is then
// stopped as by a lock, and told with the failure's reason.

#include "core/lib/database.h"
#include "core/lib/errorseam.h"
#include "platform/db/lockstop.h"

#include <optional>

namespace vlt {

class OpeningReads
{
public:
    // what: the number of the text that names what could not be read.
    explicit OpeningReads(int what);
    ~OpeningReads();
    OpeningReads(const OpeningReads &) = delete;
    OpeningReads &operator=(const OpeningReads &) = delete;

    // True when another workstation's lock stopped a read since it began,
    // or a read failed that was noted (Failed), here or in an opening inside.
    bool Stopped() const;
    // When one was stopped: its reads end and, unless it lies inside
    // another opening, the user is told so (once), the lock before any
    // other failure; true. False otherwise.
    bool TellStopped();

    // Gives the reads' lock back now, before a question waits for the user
    // (no other workstation's save waits for it); the reads after it take
    // locks of their own, and a lock that starts meanwhile can stop them.
    void EndLock() { m_reads.reset(); }

    // Notes a read of this opening that failed: what it was to show is not
    // read, whatever the read answered. Another workstation's lock needs no
    // note (the opening sees it).
    void Failed(const std::exception &failure);
    // The answer of read, a read of this opening; a failure it raises is
    // noted (Failed) and gives the neutral answer, which TellStopped then
    // keeps from being shown.
    template<class F>
    auto Read(F read) -> decltype(read())
    {
        try {
            return read();
        } catch (const std::exception &e) {
            Failed(e);
        }
        return {};
    }

    // True while an opening is under way on this thread.
    static bool Active();

private:
    int m_what;
    db::LockStopWatch m_watch;
    quint64 m_failedSince;
    std::optional<ReadsUntilWait> m_reads;
    bool m_told = false;
};

// The reads that show a change right after it was committed (a save, a
// delete, a cancel, a restore): while one lives on this thread, a read
// stopped or failed is told as the change made and what could not be read
// back yet (ReadBackMessage), never as an action to try again, which would
// save a new row twice or delete again. Whatever the reads leave (an editor
// closed, a set emptied) stays as without it.
//
//   if (!RunSave(...)) return;          // committed from here on
//   const ReadsAfterCommit committed(ChangeKind::Save);
//   CloseUnlessShown(ShowID(0));
class ReadsAfterCommit
{
public:
    explicit ReadsAfterCommit(ChangeKind kind);
    ~ReadsAfterCommit();
    ReadsAfterCommit(const ReadsAfterCommit &) = delete;
    ReadsAfterCommit &operator=(const ReadsAfterCommit &) = delete;

private:
    std::optional<ChangeKind> m_outer;
};

// Tells the user that another workstation's lock stopped a read: what (a
// text number) names what could not be read (LockStopMessage). Nothing while
// an opening is under way: that one tells.
void TellLockStop(int what, const db::DbError &failure);
// Tells the user that a read could not be made: for another workstation's
// lock as TellLockStop does, for any other failure what could not be read,
// the kind of the failure and the database's words (title 30).
void TellNotRead(int what, const db::DbError &failure);

} // namespace vlt
