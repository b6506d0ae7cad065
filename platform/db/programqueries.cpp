#include "platform/db/programqueries.h"

#include <atomic>

namespace vlt {

namespace {

constinit std::atomic<RecordsetPtr (*)(const QString &)> s_open{nullptr};
constinit std::atomic<RecordsetPtr (*)(const QString &, const QString &)> s_openAndOr{nullptr};

} // namespace

namespace db {

void InstallProgramQueries(const ProgramQueries &queries)
{
    s_open.store(queries.OpenRecordset);
    s_openAndOr.store(queries.OpenRecordsetAndOr);
}

DbError NotOpenError()
{
    return DbError(ErrClosed, QStringLiteral("The database is not open."));
}

} // namespace db

namespace program {

RecordsetPtr OpenRecordset(const QString &sql)
{
    const auto open = s_open.load();
    if (!open)
        throw db::NotOpenError();
    return open(sql);
}

RecordsetPtr OpenRecordsetAndOr(const QString &sql, const QString &field)
{
    const auto open = s_openAndOr.load();
    return open ? open(sql, field) : nullptr;
}

} // namespace program

} // namespace vlt
