#pragma once
// The database connection: the program's one way to its data file.
//
//   auto conn = vlt::db::Connection::Open(path);          // throws DbError
//   auto rs = conn->OpenRecordset("SELECT * FROM tbl_Clients ORDER BY LastName");
//   while (!rs->EOF_()) { QString name = rs->Field("LastName").toText(); rs->MoveNext(); }
//   conn->Execute("DELETE FROM tbl_ClientsPrefs WHERE ClientFX=" + QString::number(id));
//   {
//       vlt::db::TransactionScope scope(*conn);   // all or nothing
//       conn->Execute(...); conn->Execute(...);
//   }                                            // commits; an exception rolls back
//
// SQL texts are written in the program's dialect (see dialect.h). Several
// running programs may share one file: a connection never keeps a statement
// or a read transaction open between calls; recordsets are read whole when
// they open (only ForwardRows, for one pass over many rows inside a
// ReadScope, keeps its statement running; see forwardrows.h). Writers wait
// for each other up to the busy time-out (the command time-out of 60
// seconds), then fail with SQLite's "database is locked"; the program's
// connections take turns while they wait (turns.h).
//
// A connection belongs to one thread at a time.

#include "platform/db/dberror.h"
#include "platform/db/readturns.h"

#include <QString>

#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace vlt {
class Variant;
}

struct sqlite3;
struct sqlite3_stmt;

namespace vlt::db {

class Recordset;
class TextComparer;
class TurnFile;

// What the file held at one moment, as one connection read it: two equal
// stamps mean nothing was committed to the file between them, by this
// connection or by any other (another program's included). See
// Connection::SnapshotStamp.
struct DataStamp
{
    quint64 connection = 0;   // which open connection read it
    quint64 version = 0;      // its count of the file's changes
    bool operator==(const DataStamp &) const = default;
};
class Statement;
class StatementCache;
class PreparedStatement;
struct TableInfo;

class Connection : public std::enable_shared_from_this<Connection>
{
public:
    static constexpr int DefaultBusyTimeout = 60000;   // milliseconds

    // Opens the database file for reading and writing. A missing file is never
    // created. The file is probed at once, so a file that is missing, read-only,
    // locked beyond the busy time-out or no SQLite database is reported here,
    // with the database's description (damage inside it only by QuickCheck). Rollback-journal mode is set (no
    // write-ahead log) and the layer's functions and text comparison are
    // installed (CDate, Month, Day, NOCASE, like). busyTimeout (milliseconds)
    // is how long this and every later statement waits for another program's
    // lock; 0 fails at once.
    static std::shared_ptr<Connection> Open(const QString &path, int busyTimeout = DefaultBusyTimeout);

    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &Path() const { return m_path; }   // absolute
    bool IsOpen() const { return m_db != nullptr; }
    // Closes the file; an open transaction is rolled back. Recordsets opened
    // before keep the rows they read but can no longer write or requery.
    void Close();

    // Runs one statement and returns the number of rows it changed (0 for a
    // statement that changes none). Throws DbError when it fails.
    int Execute(const QString &sql);

    // Opens a recordset on one statement. Never throws: when the statement
    // fails the recordset comes back closed, keeping the error, and its first
    // use raises that error. A statement that returns no rows (DELETE, UPDATE,
    // INSERT) is carried out and gives a closed recordset.
    std::shared_ptr<Recordset> OpenRecordset(const QString &sql);
    // The same for a statement with ? marks of its own and a value for each,
    // in order: the values never become SQL text and the text keeps its
    // literals, so every call of one shape runs one prepared statement.
    std::shared_ptr<Recordset> OpenRecordset(const QString &sql, std::vector<Variant> values);

    // Reads the whole file and throws DbError (SQLITE_CORRUPT, with SQLite's
    // first finding) when it is damaged. Its time grows with the file: for
    // where a damage must not spread (a restore, a file about to replace the
    // database), never at every open. A stop asked for on stop (from any
    // thread) ends it within moments with DbError (SQLITE_INTERRUPT).
    void QuickCheck(std::stop_token stop = {});

    // Prepares one statement with ? marks to be run many times with values
    // bound to them, for many rows of one shape: the values never become SQL
    // text. Throws DbError when the statement can't be prepared.
    std::unique_ptr<PreparedStatement> PrepareStatement(const QString &sql);

    // True while a TransactionScope is open on this connection. The program's
    // ExecuteSQL raises instead of reporting then, so the scope rolls back.
    bool InTransaction() const { return m_depth > 0; }
    // True while a ReadScope's snapshot is open on this connection.
    bool InReadSnapshot() const { return m_reading; }
    // The stamp of the file's content as the open ReadScope's snapshot reads
    // it: for keeping what was read until something changes it. Empty
    // outside a snapshot that holds its lock (before its first read, inside
    // a TransactionScope or a transaction of its own), where no stamp can
    // tell: what is read there is kept by no one. A scope of
    // ReadScope::Turns::Given may take its lock anew between two
    // statements: take the stamp before the reads it keeps (they are then
    // read again at worst), or inside a ReadScope of their own.
    std::optional<DataStamp> SnapshotStamp() const;
    // Ends a snapshot of ReadScope::Writes::EndIt now, as a write would:
    // before slow work that needs no lock (a hash, a window shown), which
    // another workstation's save would otherwise wait for. Reads after it
    // take their own locks. Does nothing to any other snapshot.
    void EndYieldingRead();

    void SetBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds < 0 ? 0 : milliseconds; }
    int BusyTimeout() const { return m_busyTimeout; }
    // Called, on the waiting thread, each time this connection waits for a
    // lock another connection holds. For diagnostics and tests.
    void SetWaitObserver(std::function<void()> observer) { m_waitObserver = std::move(observer); }
    // How long a wait for another connection's lock sleeps before it asks
    // again, after waitedMicroseconds of waiting for that lock: fine at
    // first, then growing with the wait.
    static qint64 BusyPauseMicroseconds(qint64 waitedMicroseconds);

    // What one finished statement did: its SQL text (with the ? marks of the
    // literals the layer bound), the rows it returned, the virtual machine's
    // steps (they grow with every row read, whether returned or not), the
    // steps of full table scans, and how many runs the prepared statement has
    // served so far, this one included (1 for a statement prepared for it).
    struct StatementReport
    {
        QString sql;
        qint64 rowsReturned = 0;
        qint64 steps = 0;
        qint64 fullScanSteps = 0;
        qint64 runs = 0;
    };
    // Called after each statement this connection runs, with what it did; an
    // empty function stops the reports. For diagnostics and tests: it costs
    // time on every statement.
    void SetStatementObserver(std::function<void(const StatementReport &)> observer);

    // Gives back the memory of the pages this connection keeps cached and
    // what the heap freed since (see ReturnFreedMemory): at the end of a
    // large job, whose pages the next queries seldom need. Never throws.
    void ReturnMemory();

    // The text comparison of this connection (its NOCASE, like() and Find).
    const TextComparer &Comparer() const { return *m_comparer; }

private:
    friend class Recordset;
    friend class TransactionScope;
    friend class ReadScope;
    friend class PreparedStatement;
    friend class ForwardRows;

    Connection() = default;

    sqlite3 *Handle() const;   // throws when closed
    // runsNow: the statement runs at once, so a write inside a ReadScope is
    // refused here.
    Statement Prepare(const QByteArray &sql, bool runsNow = true) const;
    [[noreturn]] void Fail() const;
    void Probe();
    // The table or view of that name, cached; nullptr when there is none.
    std::shared_ptr<const TableInfo> Table(const QString &name);
    // The same from the cache alone, unchecked: a reader that runs its
    // statement first checks TablesCurrent inside the statement's snapshot,
    // which costs no lock of its own.
    std::shared_ptr<const TableInfo> CachedTable(const QString &name) const;
    // False (and the cache emptied) when the schema changed since it was read.
    bool TablesCurrent();
    // A write inside a transaction that SQLite rolled back on its own (a full
    // disk, an I/O error) must not go on in autocommit: the scope fails.
    void CheckTransactionAlive();
    void FailTransaction() { if (m_depth > 0) m_rollbackOnly = true; }

    void BeginScope();
    void EndScope(bool normally);
    bool BeginRead(bool endsAtWrite, bool lockAtOnce, bool givesTurns);
    void EndRead();
    void RollbackQuietly();
    // Throws DbError for a statement that would write inside a ReadScope.
    void RefuseWriteWhileReading(sqlite3_stmt *statement) const;
    static int OnBusy(void *self, int count);
    static int OnTrace(unsigned event, void *self, void *statement, void *detail);
    // The statement reports and the end of a wait (turns.h) are told
    // through SQLite's trace.
    void UpdateTrace();
    // A wait is over (its lock got, or given up): this connection is known
    // to wait no more.
    void EndWait();
    // Before a statement that writes outside a transaction (nullptr: a
    // transaction about to begin): its turn comes after the connections
    // known to wait (turns.h).
    void LetWaitersInBefore(sqlite3_stmt *statement);
    // Before and after a statement of a read of ReadScope::Turns::Given:
    // while another connection is known to wait, or after a read (afterRead)
    // while another writes (a write under way, or one committed in an
    // earlier turn), the read gives its lock up and takes it again at its
    // next read (turns.h). Never while a statement runs or a scope inside
    // needs the read's one state.
    void LetWaitersInBetweenReads(bool afterRead = false);
    // Another connection holds the file's reserved lock: its commit comes.
    bool WriteUnderWay() const;

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::shared_ptr<TextComparer> m_comparer;
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables;   // by lower-case name
    int m_tablesVersion = -1;   // the schema cookie m_tables was read at
    int m_busyTimeout = DefaultBusyTimeout;
    std::function<void()> m_waitObserver;
    std::function<void(const StatementReport &)> m_statementObserver;
    std::shared_ptr<StatementCache> m_cache;   // made at the open
    std::unique_ptr<TurnFile> m_turns;           // while open
    QHash<const void *, qint64> m_rowsReturned;   // of the statements running, while observed
    int m_depth = 0;
    bool m_rollbackOnly = false;
    bool m_reading = false;
    bool m_readEndsAtWrite = false;   // the open ReadScope's Writes::EndIt
    ReadTurns m_readTurns;            // and the turns it gives
    quint64 m_readsBegun = 0;
    quint64 m_serial = 0;   // unique among the process's connections
};

// Returns the connection's memory (Connection::ReturnMemory) when the scope
// ends, however it ends: the scope of a large job.
class MemoryReturnScope
{
public:
    explicit MemoryReturnScope(Connection &connection) : m_connection(connection) {}
    ~MemoryReturnScope() { m_connection.ReturnMemory(); }
    MemoryReturnScope(const MemoryReturnScope &) = delete;
    MemoryReturnScope &operator=(const MemoryReturnScope &) = delete;

private:
    Connection &m_connection;
};

// A statement of Connection::PrepareStatement. Keeps no transaction open between runs.
class PreparedStatement
{
public:
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // Binds values to the marks in order (Null and Empty as NULL, flags as 1
    // and 0, dates as serials) and runs the statement; returns the number of
    // rows it changed. Throws DbError when it fails.
    int Execute(const std::vector<Variant> &values);

private:
    friend class Connection;
    PreparedStatement(std::shared_ptr<Connection> connection, std::unique_ptr<Statement> statement);

    std::shared_ptr<Connection> m_connection;
    std::unique_ptr<Statement> m_statement;
};

// All statements between its construction and its end form one transaction.
// It begins IMMEDIATE: the write lock is taken at once, waiting up to the busy
// time-out for another writer. It commits when the scope ends normally and
// rolls back when an exception leaves it. A scope opened while another is open
// on the same connection joins it: only the outermost one commits, and when an
// inner scope ended by an exception the outermost rolls back in any case and
// raises DbError (ErrRolledBack), so a half save is never committed.
class TransactionScope
{
public:
    explicit TransactionScope(Connection &connection);   // throws DbError
    explicit TransactionScope(const std::shared_ptr<Connection> &connection);
    // Commits on a normal end; throws DbError when the commit fails (after
    // rolling back). Never throws while an exception is already under way.
    ~TransactionScope() noexcept(false);

    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

    // Ends the scope now, as its normal end would.
    void Commit();

private:
    std::shared_ptr<Connection> m_keep;
    Connection &m_connection;
    int m_uncaught;
    bool m_ended = false;
};

// All reads between its construction and its end see one state of the file:
// a read transaction whose shared lock is taken at once, so a row another
// connection saves meanwhile is in what it reads with every row it refers
// to, or not at all. Other writers wait (up to their busy time-out) to commit
// until it ends, so it is held only for the reads of one operation. Inside a
// TransactionScope it adds nothing; a TransactionScope can't begin inside
// it, and a statement that would write is refused (DbError) rather than
// undone when the scope ends.
//
// Writes::EndIt is for a series of steps that mostly read and now and then
// write: a write (a statement or a TransactionScope) ends the snapshot
// first, and the reads after it take their own locks. Lock::AtFirstRead
// takes the lock with the first read (the snapshot is of that moment): a
// scope whose reads are all answered from memory takes none, which beside
// another workstation that commits back to back saves a wait for a gap.
//
// Turns::Given (with Writes::EndIt) is for a long series of such steps (a
// start's): a writer's commit waits for every read, so while another of
// the program's connections is known to wait (turns.h) the scope gives its
// lock up between two statements and takes it again at its next read; its
// reads are then no one state. Never while a statement runs (ForwardRows),
// nor while a scope of Turns::Kept opened inside it lasts (after a turn at
// its start): that one's reads stay of one state.
class ReadScope
{
public:
    enum class Writes { Refused, EndIt };
    enum class Lock { AtOnce, AtFirstRead };
    enum class Turns { Kept, Given };
    explicit ReadScope(Connection &connection, Writes writes = Writes::Refused,
                       Lock lock = Lock::AtOnce, Turns turns = Turns::Kept);   // throws DbError
    ~ReadScope();

    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    Connection &m_connection;
    bool m_began;
    bool m_holds = false;   // inside another's read that may give its lock up
    quint64 m_read;   // which of the connection's reads it began
};

} // namespace vlt::db
