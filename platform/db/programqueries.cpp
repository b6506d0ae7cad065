/*
 * Keeps the program's installed query functions in atomic pointers, so the lists reach them
 * without linking the program. Each wrapper loads its pointer once and falls back when none is
 * installed.
 */
#include "platform/db/programqueries.h"

#include "platform/base/seams.h"

#include <atomic>

namespace vlt {

namespace {

constinit std::atomic<RecordsetPtr (*)(const QString &)> s_open{nullptr};
constinit std::atomic<RecordsetPtr (*)(const QString &, const QString &, std::exception_ptr *)> s_openAndOr{nullptr};
constinit std::atomic<void (*)(int, const db::DbError &)> s_tellStopped{nullptr};

} // namespace

namespace db {

void InstallProgramQueries(const ProgramQueries &queries)
{
    s_open.store(queries.OpenRecordset);
    s_openAndOr.store(queries.OpenRecordsetAndOr);
    s_tellStopped.store(queries.TellReadStopped);
}

DbError NotOpenError()
{
    return DbError(ErrClosed, QStringLiteral("The database is not open."));
}

} // namespace db

namespace program {

RecordsetPtr OpenRecordset(const QString &sql)
{
    // Loaded once, so the call uses the same pointer that was checked.
    const auto open = s_open.load();
    if (!open)
        throw db::NotOpenError();
    return open(sql);
}

RecordsetPtr OpenRecordsetAndOr(const QString &sql, const QString &field, std::exception_ptr *failure)
{
    const auto open = s_openAndOr.load();
    if (open)
        return open(sql, field, failure);
    // When the caller gives no slot for the error, nullptr is its only sign of failure.
    if (failure)
        *failure = std::make_exception_ptr(db::NotOpenError());
    return nullptr;
}

void TellReadStopped(int what, const db::DbError &failure)
{
    // An installed teller takes over entirely; the plain report below runs only before
    // installation.
    if (const auto tell = s_tellStopped.load()) {
        tell(what, failure);
        return;
    }
    ReportError(QString(), failure.description());
}

} // namespace program

} // namespace vlt
