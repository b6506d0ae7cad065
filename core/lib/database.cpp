#include "core/lib/database.h"

#include "core/lib/conversions.h"
#include "core/lib/errorseam.h"
#include "core/lib/filehelpers.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/lookups.h"
#include "core/lib/settings.h"
#include "core/lib/shutdowncopy.h"
#include "core/lib/texts.h"
#include "platform/base/heapreturn.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vbtext.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/lockstop.h"
#include "platform/db/textcompare.h"
#include "platform/db/turns.h"

#include "vlt_schema.h"

#include <QDir>
#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlt {

namespace {

const QString AndMarker = QStringLiteral("@@AND@@");
// SQLite's primary result code of a lock another connection holds.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteCantOpen = 14;

// The lock every running program holds on "<database>.lock": shared while it
// runs, exclusive while it compacts.
struct DatabaseLock
{
    int fd = -1;
    QString dbPath;   // canonical path of the database it guards
};
DatabaseLock s_lock;
// Canonical path of the file OpenDatabase opened; the only file CompactDatabase touches.
QString s_openedPath;
std::function<bool(CompactStep)> s_faultHook;
std::function<void()> s_waitObserver;

struct SchemaTable
{
    QString name;
    QStringList columns;   // empty for a saved query
};

// The tables with their columns and the saved queries of the delivered schema.
const std::vector<SchemaTable> &DeliveredSchema()
{
    static const std::vector<SchemaTable> schema = [] {
        std::vector<SchemaTable> tables;
        static const QStringList notColumns = {QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                               QStringLiteral("FOREIGN"), QStringLiteral("CHECK"),
                                               QStringLiteral("CONSTRAINT")};
        bool inTable = false;
        for (const QString &raw : QString::fromUtf8(kDeliveredSchemaSql).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() >= 3 && words[0] == QLatin1String("CREATE")
                && (words[1] == QLatin1String("TABLE") || words[1] == QLatin1String("VIEW"))) {
                tables.push_back({words[2], {}});
                inTable = words[1] == QLatin1String("TABLE");
            } else if (inTable && line.startsWith(QLatin1Char(')'))) {
                inTable = false;
            } else if (inTable && !words.isEmpty() && !line.startsWith(QLatin1String("--"))
                       && !notColumns.contains(words[0], Qt::CaseInsensitive)) {
                tables.back().columns << words[0];
            }
        }
        return tables;
    }();
    return schema;
}

// The texts of the open's messages come before the settings choose the
// language: the system's language when its file is there, else German, else
// English. Without any language file the fixed German texts stand.
void LoadStartLanguage()
{
    if (!GetText(1206).isEmpty())
        return;
    QStringList names;
    if (QLocale::system().language() != QLocale::German)
        names << QStringLiteral("English");
    names << QStringLiteral("Deutsch") << QStringLiteral("English");
    for (const QString &name : names) {
        if (!IsInstalledLanguage(name))
            continue;
        try {
            LoadLanguageLines(LanguageFileOf(name));
            BuildTextTable();
            return;
        } catch (const std::exception &) {
            // The next one, then.
        }
    }
}

// Reports a database the open refuses: the start-up language's text n with
// path and reason, or the fixed German message when no language is there.
void ReportOpenFailure(int title, int message, const QString &path, const QString &reason)
{
    LoadStartLanguage();
    if (GetText(title).isEmpty()) {
        ReportError(QStringLiteral("Datenbankfehler"),
                    QStringLiteral("Fehler beim \u00d6ffnen der Datenbank!\n\n") + reason);
        return;
    }
    ReportError(GetText(title), GetText(message, QDir::toNativeSeparators(path), reason));
}

QString LockPathOf(const QString &dbPath)
{
    return dbPath + QStringLiteral(".lock");
}

int OpenLockFile(const QString &dbPath)
{
    const QByteArray lockPath = QFile::encodeName(LockPathOf(dbPath));
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        return fd;
    // Why it could not be made (no room, no rights) outranks its absence.
    const int error = errno;
    fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        errno = error;
    return fd;
}

// Takes the shared lock, waiting while another program compacts (never
// longer than a statement waits, nor than the open action may). 0 when it
// was taken, else the reason: EWOULDBLOCK while another program holds it
// alone, else why the lock file can't be opened.
int AcquireSharedLock(const QString &dbPath)
{
    const int fd = OpenLockFile(dbPath);
    if (fd < 0)
        return errno;
    constexpr int kPollMs = 50;
    for (int waited = 0;; waited += kPollMs) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
            break;
        const int error = errno;
        const qint64 left = db::ActionDeadline::RemainingMs();
        if ((error != EWOULDBLOCK && error != EINTR) || waited >= DatabaseWaitMs || left == 0) {
            ::close(fd);
            return error == EINTR ? EWOULDBLOCK : error;
        }
        db::ActionDeadline::Wait(kPollMs);
    }
    s_lock.fd = fd;
    s_lock.dbPath = dbPath;
    return 0;
}

// Whether the program may create its files (lock, journal) in the folder:
// tried, since only an attempt answers for every kind of file system and user.
// 0 when it may, else why not (ENOSPC: the disk has no room even for them).
int FolderFileError(const QString &folder)
{
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.vorlanta-probe-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(probe.constData());
    return 0;
}

// Something lies at the path: a file, a folder, a link (even one that leads
// nowhere or in a circle).
bool PathTaken(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool SqliteDamage(int code)
{
    constexpr int kSqliteCorrupt = 11;
    constexpr int kSqliteNotADb = 26;
    return code < 3000 && ((code & 0xff) == kSqliteCorrupt || (code & 0xff) == kSqliteNotADb);
}

// The cause the user reads when the database at path can't be opened, in
// the start-up language; "" when none of the known ones.
QString OpenFailureCause(const QString &path, int sqliteCode, int lockError)
{
    constexpr int kSqliteReadOnly = 8;
    constexpr int kSqliteNotADb = 26;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ELOOP)
            return GetText(1437);
        // A link whose target is gone.
        if (errno == ENOENT && ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return GetText(1578, QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()));
    }
    if (::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return GetText(1436);
    // Tried, as the folder is: only an attempt answers for every user and file system.
    if (const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC); fd >= 0)
        ::close(fd);
    else if (errno == EACCES || errno == EPERM)
        return GetText(1577);
    const QString folder = QFileInfo(path).absolutePath();
    if (lockError == EACCES || lockError == EPERM || lockError == EROFS || FolderFileError(folder) != 0)
        return GetText(1435, QDir::toNativeSeparators(folder));
    if ((sqliteCode & 0xff) == kSqliteReadOnly)
        return GetText(1434);
    if ((sqliteCode & 0xff) == kSqliteNotADb)
        return GetText(1438);
    if (SqliteDamage(sqliteCode))
        return GetText(1163);
    return QString();
}

// The lock alone, without waiting: converts this program's shared lock, or
// takes a new one. False when any other program holds it.
bool AcquireExclusiveLock(const QString &dbPath)
{
    if (s_lock.fd >= 0 && s_lock.dbPath != dbPath)
        ReleaseDatabaseLock();
    if (s_lock.fd < 0) {
        s_lock.fd = OpenLockFile(dbPath);
        s_lock.dbPath = dbPath;
        if (s_lock.fd < 0)
            return false;
    }
    if (::flock(s_lock.fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    // A failed conversion may have dropped the shared lock: take it back.
    ::flock(s_lock.fd, LOCK_SH | LOCK_NB);
    return false;
}

// 0 when the step may run; else the error it fails with: the system error
// number the test hook left in errno, or EIO.
int StepFault(CompactStep step)
{
    if (!s_faultHook)
        return 0;
    errno = 0;
    if (s_faultHook(step))
        return 0;
    return errno != 0 ? errno : EIO;
}

// 0 when the file was renamed, else the system's error number.
int RenameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

// Gives the file at path the group and permissions of original, and its
// owner where this user may (see KeepOwnership).
bool KeepsOwnership(const QString &path, const QString &original)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool kept = KeepOwnership(fd, original);
    ::close(fd);
    return kept;
}

// A copy that is either complete under its name or not there at all, taken
// under a shared lock, so no writer is half-way through. 0 when it was made,
// else the system's error number of the step that failed (ENOSPC: no room).
int CopyFileWhole(const QString &from, const QString &to)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    int error = EIO;
    try {
        auto conn = db::Connection::Open(from);
        {
            const db::ReadScope read(*conn);
            error = CopyFileContent(from, part);
        }
        conn->Close();
    } catch (const std::exception &) {
        error = error == 0 ? EIO : error;
    }
    if (error == 0 && !KeepsOwnership(part, from))
        error = EPERM;
    if (error == 0)
        error = SyncToDisk(part);
    if (error == 0)
        error = RenameFile(part, to);
    if (error != 0)
        QFile::remove(part);
    return error;
}

// Worth rewriting the file when at least a quarter of its pages are free;
// below that the rewrite would cost the shutdown its time for little room.
// A file whose counts can't be read is compacted, as it always was.
bool CompactionDue(const QString &path)
{
    try {
        auto conn = db::Connection::Open(path);
        const auto count = [&](const char *pragma) {
            auto rs = conn->OpenRecordset(QString::fromLatin1(pragma));
            return rs->EOF_() ? 0.0 : rs->Field(0).toDouble();
        };
        const double pages = count("PRAGMA page_count");
        const double free = count("PRAGMA freelist_count");
        conn->Close();
        return free * 4 >= pages;
    } catch (const std::exception &) {
        return true;
    }
}

} // namespace

bool DatabaseMissing(const QString &path)
{
    return !PathTaken(path) && FolderNotEntered(path).isEmpty();
}

bool OpenDatabase()
{
    GlobalState &g = G();
    g.DbPath = NextStartDatabasePath();
    if (!PathTaken(g.DbPath)) {
        // A folder that can't be entered hides the database: its rights are
        // the cause, not a missing installation (DatabaseMissing).
        if (const QString folder = FolderNotEntered(g.DbPath); !folder.isEmpty()) {
            LoadStartLanguage();
            ReportOpenFailure(1206, 1211, g.DbPath, GetText(1664, QDir::toNativeSeparators(folder)));
            return false;
        }
        ReportError(QStringLiteral("Datenbank nicht gefunden"),
                    QStringLiteral("Die Datenbank 'data.mdb' konnte nicht gefunden werden!\n\n"
                                   "Bitte Installieren Sie vorlanta erneut."));
        return false;
    }
    if (g.DbConnection && g.DbConnection->IsOpen())
        g.DbConnection->Close();
    g.DbConnection.reset();
    s_openedPath.clear();
    ReleaseDatabaseLock();
    // SQLite takes an empty file for an empty database; it is none of ours.
    if (QFileInfo(g.DbPath).isFile() && QFileInfo(g.DbPath).size() == 0) {
        LoadStartLanguage();
        ReportOpenFailure(1206, 1207, g.DbPath, GetText(1208));
        return false;
    }
    // The start waits for another workstation as one action does.
    const db::ActionDeadline action;
    int lockError = 0;
    int folderError = 0;
    try {
        const QString canonical = QFileInfo(g.DbPath).canonicalFilePath();
        if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
            throw db::DbError(kSqliteCantOpen, QStringLiteral("The database path is no file."));
        // Without the lock a compaction elsewhere could replace the file under us.
        lockError = AcquireSharedLock(canonical);
        if (lockError == EWOULDBLOCK)
            throw db::DbError(kSqliteBusy, QStringLiteral("The database lock can't be taken."));
        if (lockError != 0)
            throw db::DbError(kSqliteCantOpen, QStringLiteral("The lock file can't be opened: ")
                                                   + QString::fromLocal8Bit(std::strerror(lockError)));
        // Where it can't be made, waits are as without it.
        db::TurnFile::Make(canonical);
        auto conn = db::Connection::Open(g.DbPath, DatabaseWaitMs);
        // A folder that takes no files lets the file be read, but no change be saved.
        if (const int error = FolderFileError(QFileInfo(canonical).absolutePath()); error != 0) {
            folderError = error;
            throw db::DbError(kSqliteCantOpen, QStringLiteral("The database's folder can't be written: ")
                                                   + QString::fromLocal8Bit(std::strerror(error)));
        }
        // The upkeep's waits at a quiet moment are nobody's: no hourglass.
        if (s_waitObserver)
            conn->SetWaitObserver([] {
                if (!db::BackgroundWaits::Active())
                    s_waitObserver();
            });
        QString missing;
        {
            const db::ReadScope read(*conn);
            missing = MissingFromSchema(*conn);
        }
        if (!missing.isEmpty()) {
            conn->Close();
            ReleaseDatabaseLock();
            ReportOpenFailure(1206, 1207, g.DbPath, missing);
            return false;
        }
        g.DbConnection = conn;
        s_openedPath = canonical;
    } catch (const std::exception &e) {
        ReleaseDatabaseLock();
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        const QString reason = dbError ? dbError->description() : QString::fromUtf8(e.what());
        // The advice names the cause once, in the start-up language; only
        // what has no name of its own shows SQLite's words, as the detail.
        LoadStartLanguage();
        const auto detail = [&reason] {
            const QString line = GetText(1166, reason);
            return line.isEmpty() ? reason : line;
        };
        if (IsBusyError(e)) {
            ReportOpenFailure(1203, 1212, g.DbPath, detail());
        } else if (IsNoRoom(lockError) || IsNoRoom(folderError)) {
            // Not even the program's lock file finds room: what to do.
            const int error = IsNoRoom(lockError) ? lockError : folderError;
            ReportOpenFailure(1206, 1666, g.DbPath, DetailLine(QString::fromLocal8Bit(std::strerror(error))));
        } else {
            const QString cause = OpenFailureCause(g.DbPath, dbError ? dbError->code() : 0, lockError);
            ReportOpenFailure(1206, 1211, g.DbPath, cause.isEmpty() ? detail() : cause);
        }
        return false;
    }
    return true;
}

bool IsBusyError(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    if (!dbError)
        return false;
    return db::IsLockStop(dbError->code());
}

QString BusyMessage(const std::exception &e)
{
    if (!IsBusyError(e))
        return QString();
    const auto &dbError = static_cast<const db::DbError &>(e);
    return DatabaseErrorMessage(dbError.code(), dbError.description());
}

QString DescribeError(const std::exception &e, ChangeKind kind)
{
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&e))
        return FailedChangeMessage(dbError->code(), dbError->description(), kind);
    return QString::fromUtf8(e.what());
}

QString FailedChangeMessage(int code, const QString &description, ChangeKind kind)
{
    if (db::IsLockStop(code))
        return DatabaseErrorMessage(code, description);
    if (IsNoRoom(code, true))
        return FullDiskMessage(kind, description);
    return description;
}

int FailedChangeTitle(int code, int otherwise)
{
    if (db::IsLockStop(code))
        return 1203;
    return IsNoRoom(code, true) ? 1660 : otherwise;
}

int FailedChangeTitle(const std::exception &e, int otherwise)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    return dbError ? FailedChangeTitle(dbError->code(), otherwise) : otherwise;
}

ReadsUntilWait::ReadsUntilWait(db::ReadScope::Turns turns)
{
    if (const auto &conn = CurrentConnection())
        m_reads.emplace(*conn, db::ReadScope::Writes::EndIt, db::ReadScope::Lock::AtFirstRead, turns);
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        m_waits = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { m_reads.reset(); });
}

ReadsUntilWait::~ReadsUntilWait()
{
    QObject::disconnect(m_waits);
}

NoWaitForLocks::NoWaitForLocks(int waitMs) : m_connection(CurrentConnection())
{
    if (!m_connection)
        return;
    m_timeout = m_connection->BusyTimeout();
    m_connection->SetBusyTimeout(std::min(waitMs, m_timeout));
}

NoWaitForLocks::~NoWaitForLocks()
{
    if (m_connection)
        m_connection->SetBusyTimeout(m_timeout);
}

void SetDatabaseWaitObserver(std::function<void()> observer)
{
    s_waitObserver = std::move(observer);
}

QString MissingFromSchema(db::Connection &conn)
{
    QSet<QString> present;
    auto names = conn.OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
    for (; !names->EOF_(); names->MoveNext())
        present.insert(names->Field(0).toText().toLower());
    const auto told = [](int number, const QString &a, const QString &b = QString()) {
        LoadStartLanguage();
        const QString text = GetText(number, a, b);
        return text.isEmpty() ? (b.isEmpty() ? a : b + QLatin1Char('.') + a) : text;
    };
    for (const SchemaTable &table : DeliveredSchema()) {
        if (!present.contains(table.name.toLower()))
            return told(1209, table.name);
        if (table.columns.isEmpty())
            continue;
        QSet<QString> columns;
        auto info = conn.OpenRecordset(QStringLiteral("PRAGMA table_info(") + table.name + QLatin1Char(')'));
        for (; !info->EOF_(); info->MoveNext())
            columns.insert(info->Field(QStringLiteral("name")).toText().toLower());
        for (const QString &column : table.columns)
            if (!columns.contains(column.toLower()))
                return told(1210, column, table.name);
    }
    return QString();
}

void ReleaseDatabaseLock()
{
    if (s_lock.fd >= 0)
        ::close(s_lock.fd);   // closing drops the flock
    s_lock = DatabaseLock();
}

int CountRecords(const QString &table)
{
    if (!IsIdentifier(table))
        return 0;
    try {
        auto rs = OpenRecordset(QStringLiteral("SELECT Count(*) AS myCount FROM ") + table);
        return int(ToLong(rs->Field(QStringLiteral("myCount"))));
    } catch (const std::exception &) {
        return 0;
    }
}

namespace {
thread_local std::shared_ptr<db::Connection> t_connection;
}

const std::shared_ptr<db::Connection> &CurrentConnection()
{
    return t_connection ? t_connection : G().DbConnection;
}

ThreadConnection::ThreadConnection(std::shared_ptr<db::Connection> connection)
    : m_previous(std::exchange(t_connection, std::move(connection)))
{
}

ThreadConnection::~ThreadConnection()
{
    t_connection = std::move(m_previous);
}

const std::shared_ptr<db::Connection> &RequireConnection()
{
    const auto &conn = CurrentConnection();
    if (!conn)
        throw db::NotOpenError();
    return conn;
}

RecordsetPtr OpenRecordset(const QString &sql)
{
    return RequireConnection()->OpenRecordset(sql);
}

RecordsetPtr OpenRecordset(const QString &sql, std::vector<Variant> values)
{
    return RequireConnection()->OpenRecordset(sql, std::move(values));
}

RecordsetPtr OpenRecordsetAndOr(const QString &sql, const QString &field, std::exception_ptr *failure)
{
    try {
        if (!sql.contains(AndMarker, Qt::CaseInsensitive)) {
            auto rs = OpenRecordset(sql);
            rs->RecordCount();   // raises the error of a failed open
            return rs;
        }
        QString andSql = sql;
        andSql.replace(AndMarker, QStringLiteral("AND"), Qt::CaseInsensitive);
        auto rs = OpenRecordset(andSql);
        const bool hasRow = !rs->EOF_();
        if (field.isEmpty() ? hasRow : hasRow && !rs->Field(field).isNull())
            return rs;
        rs->Close();
        QString orSql = sql;
        orSql.replace(AndMarker, QStringLiteral("OR"), Qt::CaseInsensitive);
        rs = OpenRecordset(orSql);
        rs->RecordCount();
        return rs;
    } catch (const std::exception &) {
        if (failure)
            *failure = std::current_exception();
        return nullptr;
    }
}

SearchWordList SearchWords(const QString &searchText)
{
    if (searchText.contains(QLatin1Char('\\')))
        return {{searchText}, true};
    const QString text = Trim(searchText);
    if (text.isEmpty())
        return {};
    return {text.split(QLatin1Char(' ')), false};
}

QString BuildSearchCondition(const QString &fieldExpression, const QString &searchText,
                             const QString &joiner, const QString &wildcard)
{
    // A typed "%", "_" or "\\" of a LIKE pattern matches itself.
    const auto condition = [&](const QString &word) {
        const QString literal = wildcard.isEmpty() ? word : db::TextComparer::LikeLiteral(word);
        return fieldExpression + QLatin1Char(' ') + db::SqlText(wildcard + literal + wildcard)
               + (literal.size() == word.size() ? QString() : QStringLiteral(" ESCAPE '\\'"));
    };
    const SearchWordList search = SearchWords(searchText);
    const QStringList &words = search.words;
    if (search.whole)
        return QLatin1Char('(') + condition(words.front()) + QLatin1Char(')');
    if (words.isEmpty())
        return QString();
    QString result = QStringLiteral("(");
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0)
            result += QLatin1Char(' ') + joiner;
        result += QLatin1Char(' ') + condition(words.at(i));
    }
    return result + QLatin1Char(')');
}

std::optional<QString> KeyList(const QString &ids)
{
    QStringList numbers;
    for (const QString &part : ids.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        numbers << QString::number(id);
    }
    return numbers.join(QLatin1Char(','));
}

void ExecuteSQL(const QString &sql)
{
    const auto &conn = CurrentConnection();
    try {
        if (!conn)
            throw db::NotOpenError();
        conn->Execute(sql);
    } catch (const db::DbError &e) {
        if (conn && conn->InTransaction())
            throw;
        if (IsBusyError(e))
            ReportError(GetText(1203), BusyMessage(e));
        else
            ReportError(GetText(30), e.description());
    }
}

QStringList AutoDeleteStatements(double cutoff)
{
    const QString date = db::SqlDate(cutoff);
    // Only reservations outside any series: no occurrence (RepParentID 0) and
    // no series head (which has a repeating interval). The unary plus keeps
    // the key out of the choice of index: by the date index the database
    // reads the reservations before the cut-off, not every single one.
    const QString single = QStringLiteral(" AND +RepParentID=0 AND (Recurrency=1 OR Recurrency Is Null)");
    return {QStringLiteral("DELETE FROM tbl_Reservations WHERE BeginDate<") + date
                + QStringLiteral(" AND EndDate Is Null") + single,
            QStringLiteral("DELETE FROM tbl_Reservations WHERE EndDate<") + date
                + QStringLiteral(" AND NOT EndDate Is Null") + single};
}

void AutoDeleteReservations()
{
    const auto &conn = G().DbConnection;
    if (!conn)
        return;
    // A period that could not be read deletes nothing, as none does.
    const Lookup<int> days = GetAutoDeleteDays(G().ResvAutoDeleteFX);
    if (!days.Read() || days.Value() <= 0)
        return;
    try {
        db::TransactionScope scope(*conn);
        for (const QString &statement : AutoDeleteStatements(Now() - days.Value()))
            ExecuteSQL(statement);
    } catch (const db::DbError &e) {
        ReportError(GetText(30), e.description());
    }
}

bool CompactDatabase(const QString &path, bool *damaged)
{
    // Its steps together wait for another workstation no longer than one action.
    const db::ActionDeadline action;
    const QString target = QFileInfo(path).canonicalFilePath();
    bool foundDamage = false;
    // The copy of the file as it was was written (whether the file was
    // compacted or not); a write found no room on the disk. The user is told
    // when the room was missing for the copy, never only for the compaction.
    bool copied = false;
    bool noRoom = false;
    const auto result = [&](bool replaced) {
        if (damaged)
            *damaged = foundDamage;
        if (foundDamage)
            ReportDamagedDatabase(target);
        else if (noRoom && !copied)
            NoteShutdownCopyWithoutRoom(target);
        if (copied)
            ClearShutdownCopyWithoutRoom(target);
        return replaced;
    };
    if (target.isEmpty() || target != s_openedPath)
        return result(false);
    // Replacing the file under an open connection would lose its later writes.
    if (G().DbConnection && G().DbConnection->IsOpen())
        return result(false);

    const QFileInfo info(target);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    const QString tmp = folder + info.completeBaseName() + QStringLiteral("_tmp.mdb");
    // The copy of the file as it was waits beside the last sound one until
    // the next start has checked it.
    const QString unchecked = BackupCopyOf(target) + QStringLiteral(".new");
    // A write that failed: its error number tells whether for lack of room.
    const auto failed = [&](int error, const char *what) {
        noRoom = IsNoRoom(error);
        throw db::DbError(0, QString::fromLatin1(what));
    };
    const auto copyAsItWas = [&] {
        if (const int error = StepFault(CompactStep::Backup); error != 0)
            failed(error, "The backup copy can't be written.");
        if (const int error = CopyFileWhole(target, unchecked); error != 0)
            failed(error, "The backup copy can't be written.");
        copied = true;
    };

    // The copies' page caches are freed with their connections: handed back too.
    const FreedMemoryReturn giveBack;
    bool replaced = false;
    try {
        if (StepFault(CompactStep::Lock) != 0 || !AcquireExclusiveLock(target))
            throw db::DbError(0, QStringLiteral("Another program uses the database."));
        // A journal beside the file is an unfinished write that the next
        // open must roll back; the copy must not leave it behind.
        if (QFileInfo::exists(target + QStringLiteral("-journal"))
            || QFileInfo::exists(target + QStringLiteral("-wal")))
            throw db::DbError(0, QStringLiteral("The database has an unfinished write."));

        if (!CompactionDue(target)) {
            // Nothing worth returning: only the copy of the file as it was
            // before this shutdown is made; the file itself stays as it is.
            copyAsItWas();
            ReleaseDatabaseLock();
            return result(true);
        }
        if (QFileInfo::exists(tmp) && !QFile::remove(tmp))
            throw db::DbError(0, QStringLiteral("The old temporary copy can't be removed."));
        if (const int error = StepFault(CompactStep::Vacuum); error != 0)
            failed(error, "Compaction failed.");
        try {
            auto conn = db::Connection::Open(target);
            conn->Execute(QStringLiteral("VACUUM INTO ") + db::SqlText(tmp));
            conn->Close();
        } catch (const db::DbError &e) {
            foundDamage = SqliteDamage(e.code());
            noRoom = IsNoRoom(e.code(), true);
            throw;
        }
        if (StepFault(CompactStep::Check) != 0 || !FileIsSound(tmp)) {
            // What the database itself gave is damaged: so is the database.
            foundDamage = true;
            throw db::DbError(0, QStringLiteral("The compacted copy is damaged."));
        }
        copyAsItWas();
        // The new file keeps the old one's group and permissions (and its
        // owner where this user may give it), or the database stays as it is:
        // in a folder shared by a group, a file of this user's own group
        // would lock the others out.
        if (!KeepsOwnership(tmp, target)) {
            qWarning("The database %s is not compacted: its group and permissions can't be kept.",
                     qUtf8Printable(QDir::toNativeSeparators(target)));
            throw db::DbError(0, QStringLiteral("The ownership can't be kept."));
        }
        int error = StepFault(CompactStep::Replace);
        if (error == 0)
            error = SyncToDisk(tmp);
        if (error == 0)
            error = RenameFile(tmp, target);
        if (error != 0)
            failed(error, "The database can't be replaced.");
        SyncToDisk(info.absolutePath());
        replaced = true;
    } catch (const std::exception &) {
        QFile::remove(tmp);
    }
    ReleaseDatabaseLock();
    return result(replaced);
}

void ReportDamagedDatabase(const QString &path)
{
    ReportError(GetText(1432), GetText(1433, QDir::toNativeSeparators(path),
                                       QDir::toNativeSeparators(BackupCopyOf(path))));
}

void SetCompactFaultHook(std::function<bool(CompactStep)> hook)
{
    s_faultHook = std::move(hook);
}

} // namespace vlt
