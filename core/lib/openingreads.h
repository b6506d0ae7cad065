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

#include "core/lib/database.h"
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

    // True when another workstation's lock stopped a read since it began.
    bool Stopped() const { return m_watch.Stopped(); }
    // When one was stopped: its reads end and, unless it lies inside
    // another opening, the user is told so (once); true. False otherwise.
    bool TellStopped();

    // Gives the reads' lock back now, before a question waits for the user
    // (no other workstation's save waits for it); the reads after it take
    // locks of their own, and a lock that starts meanwhile can stop them.
    void EndLock() { m_reads.reset(); }

    // True while an opening is under way on this thread.
    static bool Active();

private:
    int m_what;
    db::LockStopWatch m_watch;
    std::optional<ReadsUntilWait> m_reads;
    bool m_told = false;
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
