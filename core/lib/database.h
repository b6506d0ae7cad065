#pragma once
// The program's access to its database: the one connection (G().DbConnection),
// queries, statements, search conditions, and the two chores of the shutdown,
// the deletion of old reservations and the compaction of the file.
//
// Every running program holds a shared lock on "<database>.lock" from
// OpenDatabase until it ends; the compaction replaces the file only while it
// holds that lock alone.

#include "core/lib/errorseam.h"
#include "core/lib/shutdowncopy.h"
#include "platform/db/connection.h"
#include "platform/db/programqueries.h"
#include "platform/db/recordset.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vlt {

// Opens the database named by the settings file (section "Database", key
// "AccessDatabase"), or "Data/data.mdb" of the program folder when the key is
// empty or names no file (the settings file is not changed), into
// G().DbConnection and G().DbPath. A missing database or a failed open is
// reported through ReportError with the fixed start-up texts and gives false:
// the caller then ends the program.
//
// A folder on the way that this user may not enter is named as the cause,
// in the language of the system, not as a missing database.
//
// The open also checks that the file is a database of this program: not
// empty, and holding every table, column and saved query of the delivered
// schema. A file that isn't, or that another workstation holds locked beyond
// the wait, is reported in the language of the system (the settings aren't
// read yet) and left unchanged; false then too.
bool OpenDatabase();
// Nothing at all lies at the database path (not a folder, not a link, not a
// folder on the way that can't be entered): the installation lacks it.
bool DatabaseMissing(const QString &path);

// How long each statement waits for another workstation's lock before it
// fails as busy: a few seconds, so the program never freezes longer.
constexpr int DatabaseWaitMs = 5000;

// True for a failure because another workstation held the database locked
// beyond the wait.
bool IsBusyError(const std::exception &e);
// For such a failure the message the user reads (another workstation is
// busy, nothing was changed, with the database's description); else "".
QString BusyMessage(const std::exception &e);
// The text an error dialog shows for a failed change of that kind: the busy
// message, the full disk's (FailedChangeMessage), the database's own
// description, or the exception's text.
QString DescribeError(const std::exception &e, ChangeKind kind = ChangeKind::Save);
// The same for a change that failed with the database's code and words: for
// a lock the busy message, for a full disk that nothing was saved, deleted
// or cancelled and what to do (FullDiskMessage); else the words themselves.
QString FailedChangeMessage(int code, const QString &description, ChangeKind kind = ChangeKind::Save);
// The title of that dialog: 1203 for a lock, 1660 for a full disk, else
// otherwise.
int FailedChangeTitle(int code, int otherwise);
// The same for the exception of a failed change.
int FailedChangeTitle(const std::exception &e, int otherwise);

// Called on the waiting thread each time a statement of the program's
// connection waits for another workstation (the program shows the busy
// pointer), but for the waits of work nobody waits for
// (db::BackgroundWaits). Applies to the connections OpenDatabase opens from
// then on.
void SetDatabaseWaitObserver(std::function<void()> observer);

// What makes the database of conn no database of this program, as the user
// reads it ("the table tbl_Users is missing"); empty when every table, column
// and saved query of the delivered schema is there.
QString MissingFromSchema(db::Connection &conn);

// Releases this program's lock on the database (at the end of the shutdown;
// CompactDatabase releases it too).
void ReleaseDatabaseLock();

// The connection OpenRecordset, ExecuteSQL and everything built on them use:
// the one a ThreadConnection gave this thread, else G().DbConnection.
const std::shared_ptr<db::Connection> &CurrentConnection();
// The same, but a DbError (ErrClosed) when the database is not open.
const std::shared_ptr<db::Connection> &RequireConnection();

// While it lives, the thread that made it works on its own connection, as a
// second workstation would (tests and benchmarks of concurrent saves). The
// connection must stay on that thread.
class ThreadConnection
{
public:
    explicit ThreadConnection(std::shared_ptr<db::Connection> connection);
    ~ThreadConnection();
    ThreadConnection(const ThreadConnection &) = delete;
    ThreadConnection &operator=(const ThreadConnection &) = delete;

private:
    std::shared_ptr<db::Connection> m_previous;
};

// While it lives, the program's connection reads under one lock (taken at
// the first read) until a write comes or the event loop first waits: for
// work that runs without a pause, such as the start's steps and the main
// window's load. Beside
// another workstation that commits back to back each lock taken waits for a
// gap; and no save of another workstation ever waits for a box or for
// input, since those wait in the event loop. With turns given (the start's
// long reads) the lock is given up between two statements to another
// workstation known to wait, whose save then waits for one statement, not
// for the whole series (db::ReadScope::Turns::Given).
class ReadsUntilWait
{
public:
    explicit ReadsUntilWait(db::ReadScope::Turns turns = db::ReadScope::Turns::Kept);
    ~ReadsUntilWait();
    ReadsUntilWait(const ReadsUntilWait &) = delete;
    ReadsUntilWait &operator=(const ReadsUntilWait &) = delete;

private:
    std::optional<db::ReadScope> m_reads;
    QMetaObject::Connection m_waits;
};

// While it lives, the statements of the current connection (CurrentConnection)
// don't wait for another workstation's lock, or wait only a short bound: one
// that meets it fails as busy. For work whose failure only leaves something
// undone for now (a read shown later, upkeep done at a later quiet moment),
// so that nothing the user waits for waits behind it.
class NoWaitForLocks
{
public:
    // waitMs: a wait of at most that long instead (never longer than the
    // connection's own time-out).
    explicit NoWaitForLocks(int waitMs = 0);
    ~NoWaitForLocks();
    NoWaitForLocks(const NoWaitForLocks &) = delete;
    NoWaitForLocks &operator=(const NoWaitForLocks &) = delete;

private:
    std::shared_ptr<db::Connection> m_connection;
    int m_timeout = 0;
};

// Rows of a table; 0 when the query fails or the name is no plain table name.
int CountRecords(const QString &table);

// A recordset on the SQL text; closed (raising on first use) when the query
// fails. Without a connection it raises DbError at once.
RecordsetPtr OpenRecordset(const QString &sql);
// For a statement with ? marks of its own and their values, in order
// (db::Connection::OpenRecordset). Without a connection it raises DbError.
RecordsetPtr OpenRecordset(const QString &sql, std::vector<Variant> values);

// For a text with the marker "@@AND@@" (any letter case): the rows with every
// marker replaced by "AND", or, when that gives no row, with "OR". With a
// field name the AND rows count only when that field of their first row is
// not Null. Any failure gives nullptr, never a closed recordset, and its
// error in *failure when that is given (for a notice that says why).
RecordsetPtr OpenRecordsetAndOr(const QString &sql, const QString &field = QString(),
                                std::exception_ptr *failure = nullptr);

// The words of a search text as every search compares them: a text with a
// backslash is one word, taken whole and untrimmed (whole); any other is
// trimmed of blanks and split at single blanks (two blanks in a row give an
// empty word). A blank text has none. The search conditions and the search
// index's candidates both take their words from here, so they never disagree.
struct SearchWordList
{
    QStringList words;
    bool whole = false;
};
SearchWordList SearchWords(const QString &searchText);

// The condition of one field for the words of a search text, such as
// "( LastName like '%Anna%' @@AND@@ LastName like '%Berg%')" for the field
// expression "LastName like", the text "Anna Berg", the joiner "@@AND@@" and
// the wildcard "%". A blank text gives "". A text with a backslash is taken
// whole. Single quotes of the text are doubled, so it can't end the literal.
// With a wildcard (a LIKE pattern) a typed "%", "_" or "\" matches itself:
// escaped by "\", with " ESCAPE '\'" after that word's pattern.
QString BuildSearchCondition(const QString &fieldExpression, const QString &searchText,
                             const QString &joiner, const QString &wildcard);

// A comma-separated list of keys ("4,9,12") rebuilt from whole numbers, fit
// for "IN (...)" so nothing else reaches the SQL text; nullopt for an empty
// list or one that holds anything but whole numbers.
std::optional<QString> KeyList(const QString &ids);

// Runs one statement. A failure is reported (title text 30, the database's
// description) and not passed on; inside a TransactionScope it is raised
// instead, so the scope rolls back and its owner reports once.
void ExecuteSQL(const QString &sql);

// Deletes the single reservations that ended more than the chosen
// auto-delete period ago (by their begin when they have no end). Series heads
// and occurrences are never deleted; a period of 0 days deletes nothing.
void AutoDeleteReservations();
// Its two statements for a cut-off (an OLE serial): single reservations
// without an end that begin before it, and those that end before it.
QStringList AutoDeleteStatements(double cutoff);

// Compacts the database file the connection had open into "<name>_tmp.mdb",
// checks the copy, keeps the old file as "<name>_bak.mdb" and puts the copy in
// its place by one rename. True when the file was replaced by the checked
// copy, or when fewer than a quarter of its pages were free: then only the
// copy "<name>_bak.mdb" is made and the file stays as it is. False, with the file unchanged, when path is not the file that was
// opened, the connection is still open, another program holds the lock, a
// "-journal" file lies beside the database, or any step fails.
// The copy of the file as it was is left as "<name>_bak.mdb.new" for the
// next start to check (CheckShutdownCopy): the last sound "<name>_bak.mdb"
// stays until then. When the compaction finds the database damaged, *damaged
// is set and the user is told (ReportDamagedDatabase). When the copy finds no
// room on the disk, the user is told so with the date of the last sound copy,
// and every start tells it again until a copy has room
// (NoteShutdownCopyWithoutRoom); a compaction skipped because another
// program holds the lock stays silent. Waits for another
// workstation's lock as one action does (db::ActionDeadline), then gives up
// with the file as it is.
bool CompactDatabase(const QString &path, bool *damaged = nullptr);

// Tells the user that the database at path is damaged and what to do: put
// the last sound copy "<name>_bak.mdb" in its place or restore a backup.
void ReportDamagedDatabase(const QString &path);

// The steps of the compaction, for tests that make one of them fail.
enum class CompactStep { Lock, Vacuum, Check, Backup, Replace };
// A hook asked before each step; returning false fails that step, with the
// system error number the hook left in errno as its cause (ENOSPC: no room
// on the disk). An empty hook removes it.
void SetCompactFaultHook(std::function<bool(CompactStep)> hook);

} // namespace vlt
