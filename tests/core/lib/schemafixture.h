#pragma once
// Fixture databases made from the delivered schema and what the tests do to
// them (an earlier version's file, a table gone, another workstation at
// work); the recorder of the errors and notices the core reports and the
// language texts as a dialog shows them come with them.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/reportfixture.h"
#include "core/lib/searchindex.h"
#include "platform/base/seams.h"
#include "platform/db/connection.h"
#include "platform/db/dbfixture.h"

namespace fixture {

// Runs SQL text (any number of statements) on a file, creating it if needed.
inline bool RunSql(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK
              && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A new database at path with the schema and rows of data/schema.sql.
inline bool MakeDatabase(const QString &path)
{
    QFile schema(QStringLiteral(VLT_SOURCE_DIR "/data/schema.sql"));
    QFile::remove(path);
    return schema.open(QIODevice::ReadOnly) && RunSql(path, schema.readAll());
}

// Makes the file the program's connection.
inline void UseDatabase(const QString &path)
{
    vlt::G().DbConnection = vlt::db::Connection::Open(path);
}

// A language text as a dialog shows it.
inline QString Shown(int number, const QString &p1 = QString())
{
    return vlt::GetText(number, p1).replace(QStringLiteral("/n"), QStringLiteral("\n"));
}

// Runs one statement on the program's connection; a failure raises DbError,
// which fails the test.
inline void Exec(const QString &sql)
{
    vlt::G().DbConnection->Execute(sql);
}

// The rows of a query on the program's connection, each as its fields' texts
// joined by "|".
inline QStringList RowTexts(const QString &sql)
{
    QStringList lines;
    auto rs = vlt::OpenRecordset(sql);
    for (; !rs->EOF_(); rs->MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs->FieldCount(); ++i)
            values << rs->Field(i).toText();
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

// The keys a reservation search's condition finds on the reservations' list
// view, in key order, as the program runs it (AND, else OR); "<failed>"
// alone when it could not read.
inline QStringList SearchKeys(const QString &condition)
{
    QStringList keys;
    auto rs = vlt::OpenRecordsetAndOr(QStringLiteral("SELECT ReservationID FROM qry_ReservationsAll WHERE ")
                                      + condition + QStringLiteral(" ORDER BY ReservationID"));
    for (; rs && !rs->EOF_(); rs->MoveNext())
        keys << rs->Field(0).toText();
    return rs ? keys : QStringList{QStringLiteral("<failed>")};
}

// An earlier version's file: that many reservations, no search index.
inline void WithoutIndex(int reservations)
{
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO tbl_Reservations (ReservationID, ListClient, Active) "
                        "SELECT i, 'Gast ' || i, 1 FROM n")
             .arg(reservations));
    vlt::SetSearchIndexAside(*vlt::G().DbConnection);
}

using vlt::dbtest::LockCounter;

// Renames a table on that connection, or back: the views that read it are
// left as they are, so they fail too.
inline void RenameTable(vlt::db::Connection &connection, const QString &from, const QString &to)
{
    connection.Execute(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    connection.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to));
    connection.Execute(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
}

// The table renamed to gone_table on the program's connection while it
// lives, as on a file whose schema is damaged: every read of it fails
// otherwise than for a lock.
class TableGone
{
public:
    explicit TableGone(const QString &table) : m_table(table)
    {
        RenameTable(*vlt::G().DbConnection, m_table, QStringLiteral("gone_table"));
    }
    ~TableGone() { RenameTable(*vlt::G().DbConnection, QStringLiteral("gone_table"), m_table); }
    TableGone(const TableGone &) = delete;
    TableGone &operator=(const TableGone &) = delete;

private:
    QString m_table;
};

// Another workstation in the middle of a long write to the file at path,
// until it ends (rolled back). Exclusive: it holds the file alone, nobody
// else reads or writes; else it holds the write lock with a change not yet
// committed, and others may still read.
class OtherWorkstation
{
public:
    OtherWorkstation(const QString &path, bool exclusive) : m_conn(vlt::db::Connection::Open(path))
    {
        if (exclusive) {
            m_conn->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        } else {
            m_conn->Execute(QStringLiteral("BEGIN IMMEDIATE"));
            m_conn->Execute(QStringLiteral("UPDATE tbl_Settings SET HideWizard=HideWizard"));
        }
    }
    ~OtherWorkstation() { m_conn->Execute(QStringLiteral("ROLLBACK")); }
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

private:
    std::shared_ptr<vlt::db::Connection> m_conn;
};

inline void CloseDatabase()
{
    if (vlt::G().DbConnection)
        vlt::G().DbConnection->Close();
    vlt::G().DbConnection.reset();
}

// A schema database in a folder of its own as the program's connection while
// it lives; closed and removed at its end.
class TempDatabase
{
public:
    TempDatabase()
    {
        m_path = m_dir.filePath(QStringLiteral("data.mdb"));
        m_ok = m_dir.isValid() && MakeDatabase(m_path);
        if (m_ok)
            UseDatabase(m_path);
    }
    ~TempDatabase() { CloseDatabase(); }
    TempDatabase(const TempDatabase &) = delete;
    TempDatabase &operator=(const TempDatabase &) = delete;

    bool IsOpen() const { return m_ok && vlt::G().DbConnection; }
    // Runs statements on the file beside the program's connection (a
    // trigger's body holds several).
    bool Run(const QByteArray &sql) const { return RunSql(m_path, sql); }
    // A file of that name in the database's folder.
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};

// Holds "<database>.lock" as another running program does.
struct OtherInstance
{
    int fd = -1;
    explicit OtherInstance(const QString &dbPath)
    {
        fd = ::open(QFile::encodeName(dbPath + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0666);
        if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~OtherInstance()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OtherInstance(const OtherInstance &) = delete;
    OtherInstance &operator=(const OtherInstance &) = delete;
};

} // namespace fixture
