#include "platform/db/connection.h"

#include "platform/base/heapreturn.h"
#include "platform/base/variant.h"
#include "platform/base/vlocale.h"
#include "platform/db/dialect.h"
#include "platform/db/internal.h"
#include "platform/db/lockstop.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"
#include "platform/db/turns.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vlt::db {

Statement::~Statement()
{
    Release();
}

void Statement::Release()
{
    if (m_stmt && m_home)
        m_home->Give(std::move(m_sql), m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_home.reset();
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        Release();
        m_stmt = other.m_stmt;
        m_home = std::move(other.m_home);
        m_sql = std::move(other.m_sql);
        other.m_stmt = nullptr;
    }
    return *this;
}

sqlite3_stmt *StatementCache::Take(const QByteArray &sql)
{
    for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it)
        if (it->first == sql) {
            sqlite3_stmt *stmt = it->second;
            m_waiting.erase(std::next(it).base());
            return stmt;
        }
    return nullptr;
}

void StatementCache::Give(QByteArray sql, sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_closed) {
        sqlite3_finalize(stmt);
        return;
    }
    m_waiting.emplace_back(std::move(sql), stmt);
    if (m_waiting.size() > kKept) {
        sqlite3_finalize(m_waiting.front().second);
        m_waiting.erase(m_waiting.begin());
    }
}

void StatementCache::Clear()
{
    for (const auto &waiting : m_waiting)
        sqlite3_finalize(waiting.second);
    m_waiting.clear();
    m_closed = true;
}

int TableInfo::ColumnIndex(const QString &column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TableInfo::OriginColumn(const char *table, const char *column) const
{
    if (!table || !column)
        return -1;
    // SQLite reports the names as its schema writes them; other spellings are
    // matched without regard to letter case, as SQL does.
    if (utf8Name != table && QString::fromUtf8(table).compare(name, Qt::CaseInsensitive) != 0)
        return -1;
    const auto found = columnByUtf8Name.constFind(QByteArray::fromRawData(column, qsizetype(qstrlen(column))));
    return found != columnByUtf8Name.constEnd() ? found.value() : ColumnIndex(QString::fromUtf8(column));
}

QByteArray QuotedName(const QString &name)
{
    QByteArray q = name.toUtf8();
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

namespace {

QString MessageOf(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Every query that finds rows frees its temporary trees and buffers again at
// once. By default the C library then hands the top of the heap back to the
// system and faults it in anew on the next query, which made a probe 20 to
// 40 times slower than its reading (more so on small files, whose heap top
// lies right behind those buffers). The heap keeps up to 64 MiB it no longer
// uses, and only blocks of 32 MiB or more are mapped on their own.
void KeepHeapForQueries()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    });
#endif
}

} // namespace

std::shared_ptr<Connection> Connection::Open(const QString &path, int busyTimeout)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The database file doesn't exist: %1").arg(path));
    if (!info.isFile())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The database path is no file: %1").arg(path));

    KeepHeapForQueries();
    std::shared_ptr<Connection> c(new Connection);
    static std::atomic<quint64> s_connections{0};
    c->m_serial = ++s_connections;
    c->SetBusyTimeout(busyTimeout);
    // An absolute path begins with "/", so SQLite never reads it as a URI
    // with options of its own. A connection belongs to one thread at a time,
    // so SQLite need not lock it on each call: reading a large recordset
    // makes some million calls.
    c->m_path = info.absoluteFilePath();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(c->m_path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? MessageOf(db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DbError(rc, QStringLiteral("The database can't be opened (%1): %2").arg(message, c->m_path));
    }
    c->m_db = db;
    c->m_cache = std::make_shared<StatementCache>();
    try {
        // Beside the file itself, which every workstation's locks meet.
        const QString canonical = info.canonicalFilePath();
        c->m_turns = std::make_unique<TurnFile>(canonical.isEmpty() ? c->m_path : canonical);
        c->UpdateTrace();
        sqlite3_busy_handler(db, &Connection::OnBusy, c.get());
        c->m_comparer = std::make_shared<TextComparer>(VLocale::Locale());
        if (RegisterSqlFunctions(db, c->m_comparer.get()) != SQLITE_OK)
            c->Fail();
        c->Probe();
    } catch (const DbError &e) {
        c->Close();
        throw DbError(e.code(), QStringLiteral("The database can't be opened (%1): %2").arg(e.description(), c->m_path));
    }
    return c;
}

Connection::~Connection()
{
    Close();
}

void Connection::Probe()
{
    if (sqlite3_db_readonly(m_db, "main") == 1)
        throw DbError(SQLITE_READONLY, QStringLiteral("the file is read-only"));

    // Rollback journal: the write-ahead log of this SQLite has a fault with
    // several connections. Reading the mode also reads the file's header, so
    // a file that is no database fails here.
    {
        Statement st = Prepare("PRAGMA journal_mode=DELETE");
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW)
            Fail();
        const QString mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            throw DbError(SQLITE_ERROR,
                          QStringLiteral("the file is in %1 journal mode and another program keeps it so").arg(mode));
    }
    // A page cache and mapped reads big enough for a business's reservations:
    // the free-period probes walk many rows, and SQLite's 2 MiB default
    // makes each of them wait on reads.
    for (const char *pragma : {"PRAGMA cache_size=-65536", "PRAGMA mmap_size=268435456"}) {
        Statement st = Prepare(pragma);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            Fail();
    }
}

void Connection::SetStatementObserver(std::function<void(const StatementReport &)> observer)
{
    if (observer)
        Handle();
    m_statementObserver = std::move(observer);
    m_rowsReturned.clear();
    UpdateTrace();
}

void Connection::UpdateTrace()
{
    if (!m_db)
        return;
    // A statement's end (and, while this connection is known to wait, its
    // first row) tells that its wait is over: the announcement goes then.
    unsigned mask = m_turns ? SQLITE_TRACE_PROFILE : 0;
    if (m_statementObserver || (m_turns && m_turns->Announced()))
        mask |= SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE;
    if (mask != 0)
        sqlite3_trace_v2(m_db, mask, &Connection::OnTrace, this);
    else
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int Connection::OnTrace(unsigned event, void *self, void *statement, void * /*detail*/)
{
    auto *c = static_cast<Connection *>(self);
    c->EndWait();
    if (!c->m_statementObserver)
        return 0;
    if (event == SQLITE_TRACE_ROW) {
        ++c->m_rowsReturned[statement];
        return 0;
    }
    auto *st = static_cast<sqlite3_stmt *>(statement);
    StatementReport report;
    report.sql = QString::fromUtf8(sqlite3_sql(st));
    report.rowsReturned = c->m_rowsReturned.take(statement);
    report.steps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    report.fullScanSteps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
    report.runs = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_RUN, 0);
    c->m_statementObserver(report);
    return 0;
}

void Connection::QuickCheck(std::stop_token stop)
{
    sqlite3 *db = Handle();
    // The check is one long step of SQLite's: a stop interrupts it from the
    // thread that asks for it.
    const std::stop_callback interrupt(stop, [db] { sqlite3_interrupt(db); });
    if (stop.stop_requested())
        throw DbError(SQLITE_INTERRUPT, QStringLiteral("The check was stopped."));
    Statement st = Prepare("PRAGMA quick_check");
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW)
        Fail();
    const QString first = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    if (first != QLatin1String("ok"))
        throw DbError(SQLITE_CORRUPT, QStringLiteral("the file is damaged: %1").arg(first));
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        Fail();
}

void Connection::ReturnMemory()
{
    if (m_db)
        sqlite3_db_release_memory(m_db);
    ReturnFreedMemory();
}

void Connection::Close()
{
    if (!m_db)
        return;
    if (m_depth > 0)
        RollbackQuietly();
    m_depth = 0;
    m_rollbackOnly = false;
    m_reading = false;
    // Every statement of the layer is finalized or waits in the cache when
    // its call ends, so the handle closes at once.
    m_cache->Clear();
    m_turns.reset();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_tables.clear();
}

sqlite3 *Connection::Handle() const
{
    if (!m_db)
        throw DbError(ErrClosed, QStringLiteral("The database connection is closed."));
    return m_db;
}

void Connection::Fail() const
{
    DbError error(sqlite3_extended_errcode(m_db), MessageOf(m_db));
    // Counted where it arises: most reads catch it and answer "none".
    detail::NoteFailure(error);
    throw error;
}

Statement Connection::Prepare(const QByteArray &sql, bool runsNow) const
{
    sqlite3 *db = Handle();
    if (sqlite3_stmt *waiting = m_cache->Take(sql)) {
        Statement st(waiting, m_cache, sql);
        if (runsNow)
            RefuseWriteWhileReading(st);
        return st;
    }
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, &tail) != SQLITE_OK)
        Fail();
    Statement st(raw);
    if (!raw)
        throw DbError(SQLITE_ERROR, QStringLiteral("The SQL text holds no statement."));
    // The dialect refused a second statement already; this keeps it so should
    // SQLite ever end the first one elsewhere.
    for (const char *end = sql.constData() + sql.size(); tail && tail < end; ++tail) {
        const char c = *tail;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';')
            throw DbError(SQLITE_ERROR,
                          QStringLiteral("Only one statement can be run at a time: %1").arg(QString::fromUtf8(sql)));
    }
    // Prepared once per text: SQLite prepares a waiting statement again by
    // itself when the schema changed since.
    st.ReturnTo(m_cache, sql);
    if (runsNow)
        RefuseWriteWhileReading(st);
    return st;
}

void Connection::RefuseWriteWhileReading(sqlite3_stmt *statement) const
{
    // The snapshot ends in a rollback: a change made inside it would be lost
    // without a word.
    if (!m_reading || m_depth > 0 || sqlite3_stmt_readonly(statement))
        return;
    if (!m_readEndsAtWrite)
        throw DbError(ErrNotUpdatable, QStringLiteral("A change can't be saved while a read snapshot is open; "
                                                      "nothing was changed."));
    const_cast<Connection *>(this)->EndYieldingRead();
}

int Connection::Execute(const QString &sql)
{
    const TranslatedSql tr = TranslateSql(sql);
    Statement st = Prepare(tr.sql);
    if (BindLifted(st, tr) != SQLITE_OK)
        Fail();
    LetWaitersInBefore(st);
    LetWaitersInBetweenReads();
    // sqlite3_changes() keeps the count of the last INSERT, UPDATE or DELETE
    // through any other statement; the running total tells whether this one
    // changed rows at all.
    const sqlite3_int64 before = sqlite3_total_changes64(m_db);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        Fail();
    CheckTransactionAlive();
    const int changed = sqlite3_total_changes64(m_db) == before ? 0 : sqlite3_changes(m_db);
    // A waiter or a writer that came during the statement gets its turn
    // before the work that follows, which may be long (a window being made)
    // and read nothing.
    LetWaitersInBetweenReads(true);
    return changed;
}

std::shared_ptr<Recordset> Connection::OpenRecordset(const QString &sql)
{
    std::shared_ptr<Recordset> rs(new Recordset(shared_from_this(), sql));
    rs->Load();
    return rs;
}

std::shared_ptr<Recordset> Connection::OpenRecordset(const QString &sql, std::vector<Variant> values)
{
    std::shared_ptr<Recordset> rs(new Recordset(shared_from_this(), sql, std::move(values)));
    rs->Load();
    return rs;
}

std::unique_ptr<PreparedStatement> Connection::PrepareStatement(const QString &sql)
{
    const TranslatedSql tr = TranslateSql(sql, false);
    // Checked when it runs: it may be prepared inside a read scope for later.
    auto st = std::make_unique<Statement>(Prepare(tr.sql, false));
    return std::unique_ptr<PreparedStatement>(new PreparedStatement(shared_from_this(), std::move(st)));
}

PreparedStatement::PreparedStatement(std::shared_ptr<Connection> connection, std::unique_ptr<Statement> statement)
    : m_connection(std::move(connection)), m_statement(std::move(statement))
{
}

PreparedStatement::~PreparedStatement() = default;

int PreparedStatement::Execute(const std::vector<Variant> &values)
{
    sqlite3 *db = m_connection->Handle();
    sqlite3_stmt *st = *m_statement;
    m_connection->RefuseWriteWhileReading(st);
    m_connection->LetWaitersInBefore(st);
    sqlite3_reset(st);
    m_connection->LetWaitersInBetweenReads();
    sqlite3_clear_bindings(st);
    BindValues(st, values);
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const DbError error(sqlite3_extended_errcode(db), MessageOf(db));
        sqlite3_reset(st);
        throw error;
    }
    // Reset at once: a finished statement holds no lock, but a reset one
    // can't be mistaken for a running one either.
    sqlite3_reset(st);
    m_connection->CheckTransactionAlive();
    const int changed = sqlite3_total_changes64(db) == before ? 0 : sqlite3_changes(db);
    m_connection->LetWaitersInBetweenReads(true);
    return changed;
}

bool Connection::TablesCurrent()
{
    // Another program may have changed a table's columns meanwhile: SQLite
    // counts every schema change in the file's schema cookie.
    Statement st = Prepare("PRAGMA schema_version");
    if (sqlite3_step(st) != SQLITE_ROW)
        Fail();
    const int version = sqlite3_column_int(st, 0);
    if (version == m_tablesVersion)
        return true;
    m_tables.clear();
    m_tablesVersion = version;
    return false;
}

std::shared_ptr<const TableInfo> Connection::CachedTable(const QString &name) const
{
    return m_tables.value(name.toLower());
}

std::shared_ptr<const TableInfo> Connection::Table(const QString &name)
{
    // Every table and view of the file is described at the first need, all
    // under one lock: beside a writer that commits back to back, each lock
    // taken is a wait for a gap, and a start touches many tables.
    // Its first read (the schema's version) takes the lock.
    const ReadScope read(*this, ReadScope::Writes::Refused, ReadScope::Lock::AtFirstRead);
    // A table's columns and key; false when they can't be read (a view
    // whose tables are gone): its queries then run, and fail, on their own.
    const auto describe = [this](TableInfo *info) {
        Statement st = Prepare("SELECT name, type, dflt_value, pk FROM pragma_table_info(?1)");
        const QByteArray utf8 = info->name.toUtf8();
        sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        std::vector<std::pair<int, int>> pk;   // (position in key, column)
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ColumnInfo col;
            const QByteArray utf8Name(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            info->columnByUtf8Name.insert(utf8Name, int(info->columns.size()));
            col.name = QString::fromUtf8(utf8Name);
            col.declared = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            col.hasDefault = sqlite3_column_type(st, 2) != SQLITE_NULL;
            if (col.hasDefault)
                col.defaultExpr = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
            const int pkPos = sqlite3_column_int(st, 3);
            if (pkPos > 0)
                pk.emplace_back(pkPos, int(info->columns.size()));
            info->columns.push_back(col);
        }
        if (rc != SQLITE_DONE)
            Fail();
        std::sort(pk.begin(), pk.end());
        const bool rowidAlias = !info->isView && pk.size() == 1
                                && info->columns[size_t(pk.front().second)].declared.compare(
                                       QLatin1String("INTEGER"), Qt::CaseInsensitive)
                                       == 0;
        if (rowidAlias) {
            // INTEGER PRIMARY KEY is the rowid: without a default the database
            // numbers it, an autonumber the program never assigns.
            ColumnInfo &rowid = info->columns[size_t(pk.front().second)];
            rowid.autoNumber = !rowid.hasDefault;
        } else if (!pk.empty()) {
            info->keyIsRowid = false;
            for (const auto &p : pk)
                info->keyColumns.push_back(p.second);
        }
        return true;
    };
    TablesCurrent();
    // The empty name marks the cache as holding the whole schema.
    if (!m_tables.contains(QString())) {
        std::vector<std::pair<bool, QByteArray>> names;   // is a view, name
        {
            Statement st = Prepare("SELECT type, name FROM sqlite_master WHERE type IN ('table','view')");
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                names.emplace_back(qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "view") == 0,
                                   QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))));
            if (rc != SQLITE_DONE)
                Fail();
        }
        for (const auto &[isView, utf8Name] : names) {
            auto info = std::make_shared<TableInfo>();
            info->isView = isView;
            info->utf8Name = utf8Name;
            info->name = QString::fromUtf8(utf8Name);
            bool described = false;
            try {
                described = describe(info.get());
            } catch (const DbError &e) {
                // A lock is no fault of the table's: the cache stays unfilled.
                if ((e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED)
                    throw;
            }
            if (described)
                m_tables.insert(info->name.toLower(), info);
        }
        m_tables.insert(QString(), nullptr);
    }
    const QString key = name.toLower();
    return key.isEmpty() ? nullptr : m_tables.value(key);
}

void Connection::CheckTransactionAlive()
{
    if (m_depth > 0 && m_db && sqlite3_get_autocommit(m_db)) {
        m_rollbackOnly = true;
        throw DbError(ErrRolledBack,
                      QStringLiteral("The database undid the transaction after a failure; none of its changes "
                                     "were saved."));
    }
}

void Connection::BeginScope()
{
    Handle();
    EndYieldingRead();
    if (m_reading)
        throw DbError(ErrNotUpdatable, QStringLiteral("A transaction can't begin while a read snapshot is open."));
    if (m_depth == 0) {
        LetWaitersInBefore(nullptr);
        Statement st = Prepare("BEGIN IMMEDIATE");
        if (sqlite3_step(st) != SQLITE_DONE)
            Fail();
        m_rollbackOnly = false;
    }
    ++m_depth;
}

bool Connection::BeginRead(bool endsAtWrite, bool lockAtOnce, bool givesTurns)
{
    // Inside a transaction (a scope's, or one begun by a statement) its reads
    // are of its own state already.
    if (m_depth > 0 || m_reading || !sqlite3_get_autocommit(Handle()))
        return false;
    {
        Statement st = Prepare("BEGIN");
        if (sqlite3_step(st) != SQLITE_DONE)
            Fail();
    }
    // A deferred transaction takes its shared lock at the first read: taken
    // now, every later read sees the state of this moment, and the file
    // stays as it is while the scope lasts even when nothing is read.
    if (lockAtOnce) {
        try {
            Statement st = Prepare("SELECT count(*) FROM sqlite_master");
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                Fail();
        } catch (...) {
            RollbackQuietly();
            throw;
        }
    }
    m_reading = true;
    m_readEndsAtWrite = endsAtWrite;
    m_readTurns.Begin(endsAtWrite && givesTurns);
    ++m_readsBegun;
    return true;
}

std::optional<DataStamp> Connection::SnapshotStamp() const
{
    // The pager counts the commits it makes and each change of the file it
    // finds when it takes its shared lock; with the snapshot's lock held the
    // count is that of the state the snapshot reads. A transaction that may
    // hold writes of its own has no such count yet.
    if (!m_db || !m_reading || m_depth > 0 || sqlite3_txn_state(m_db, "main") != SQLITE_TXN_READ)
        return std::nullopt;
    unsigned int version = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return DataStamp{m_serial, version};
}

void Connection::EndRead()
{
    if (!m_reading)
        return;
    m_reading = false;
    m_readEndsAtWrite = false;
    m_readTurns.End();
    // Nothing was written: ending it only gives the lock back (by a statement
    // kept prepared: a read scope ends on every period test and listing).
    if (!m_db || sqlite3_get_autocommit(m_db))
        return;
    try {
        Statement st = Prepare("ROLLBACK");
        if (sqlite3_step(st) == SQLITE_DONE)
            return;
    } catch (const DbError &) {
    }
    RollbackQuietly();
}

void Connection::EndYieldingRead()
{
    if (m_reading && m_readEndsAtWrite && m_depth == 0)
        EndRead();
}

void Connection::RollbackQuietly()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Connection::EndScope(bool normally)
{
    if (m_depth == 0) {
        // The connection was closed inside the scope, which rolled it back.
        if (normally)
            throw DbError(ErrClosed, QStringLiteral("The connection was closed before the transaction ended; its "
                                                    "changes were undone."));
        return;
    }
    if (--m_depth > 0) {
        if (!normally)
            m_rollbackOnly = true;
        return;
    }
    if (!normally) {
        RollbackQuietly();
        m_rollbackOnly = false;
        return;
    }
    if (m_rollbackOnly || sqlite3_get_autocommit(m_db)) {
        RollbackQuietly();
        m_rollbackOnly = false;
        throw DbError(ErrRolledBack,
                      QStringLiteral("A part of the transaction failed; all of its changes were undone."));
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const DbError error(sqlite3_extended_errcode(m_db), MessageOf(m_db));
        RollbackQuietly();
        throw error;
    }
}

TransactionScope::TransactionScope(Connection &connection)
    : m_connection(connection), m_uncaught(std::uncaught_exceptions())
{
    m_connection.BeginScope();
}

TransactionScope::TransactionScope(const std::shared_ptr<Connection> &connection)
    : m_keep(connection), m_connection(*connection), m_uncaught(std::uncaught_exceptions())
{
    m_connection.BeginScope();
}

TransactionScope::~TransactionScope() noexcept(false)
{
    if (m_ended)
        return;
    m_ended = true;
    if (std::uncaught_exceptions() > m_uncaught)
        m_connection.EndScope(false);
    else
        m_connection.EndScope(true);
}

ReadScope::ReadScope(Connection &connection, Writes writes, Lock lock, Turns turns)
    : m_connection(connection),
      m_began(connection.BeginRead(writes == Writes::EndIt, lock == Lock::AtOnce, turns == Turns::Given)),
      m_read(connection.m_readsBegun)
{
    // Inside a read that may give its lock up, this one's reads stay of
    // one state: a turn first, then none while it lasts.
    if (!m_began && connection.m_reading && (writes == Writes::Refused || turns == Turns::Kept)) {
        connection.LetWaitersInBetweenReads();
        m_holds = true;
        connection.m_readTurns.Hold();
    }
}

ReadScope::~ReadScope()
{
    if (m_holds) {
        m_connection.m_readTurns.Release();
        // Its reads are done: a waiter's or a writer's turn comes now, not
        // at the next statement, which may come after long work (a window
        // being made).
        m_connection.LetWaitersInBetweenReads(true);
    }
    // Ended by a write already, its end leaves a later scope's read alone.
    if (m_began && m_connection.m_readsBegun == m_read)
        m_connection.EndRead();
}

void TransactionScope::Commit()
{
    if (m_ended)
        return;
    m_ended = true;
    m_connection.EndScope(true);
}

} // namespace vlt::db
