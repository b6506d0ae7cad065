#include "platform/db/lockstop.h"

#include <sqlite3.h>

namespace vlt::db {

namespace {

struct Stops
{
    quint64 count = 0;
    int code = SQLITE_BUSY;
    QString description;
};
thread_local Stops t_stops;

} // namespace

bool IsLockStop(int code)
{
    // The layer's own numbers are ADO's, above SQLite's extended codes' range
    // of primary codes; none of them is a lock.
    const int primary = code & 0xff;
    return code < 3000 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

LockStopWatch::LockStopWatch() : m_since(t_stops.count) {}

bool LockStopWatch::Stopped() const
{
    return t_stops.count != m_since;
}

DbError LockStopWatch::Failure() const
{
    return DbError(t_stops.code, t_stops.description);
}

void detail::NoteFailure(const DbError &error)
{
    if (!IsLockStop(error.code()))
        return;
    ++t_stops.count;
    t_stops.code = error.code();
    t_stops.description = error.description();
}

} // namespace vlt::db
