#pragma once
// Statements that another program's lock stopped: told apart from a read
// that found nothing. Every statement of a connection that fails because
// another connection holds the file locked (SQLite's busy or locked, once
// its wait is over) is counted on its thread, whoever catches its error.
//
//   const vlt::db::LockStopWatch watch;
//   ... any number of reads, their errors caught or not ...
//   if (watch.Stopped()) ... tell the user, show nothing of what was read
//
// Reads that catch their errors and go on with a neutral answer (no row, an
// empty text) need not pass the failure on: a watch around them sees it.

#include "platform/db/dberror.h"

#include <QtGlobal>

namespace vlt::db {

// True for the code of a failure because another connection held a lock.
bool IsLockStop(int code);

class LockStopWatch
{
public:
    LockStopWatch();

    // True when a statement of this thread was stopped by a lock since the
    // watch began.
    bool Stopped() const;
    // The latest such failure (the database's code and words); meaningful
    // only when Stopped.
    DbError Failure() const;

private:
    quint64 m_since;
};

namespace detail {
// Counts a statement that failed with error, when a lock stopped it.
void NoteFailure(const DbError &error);
} // namespace detail

} // namespace vlt::db
