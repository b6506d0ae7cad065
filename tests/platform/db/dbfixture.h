#pragma once
// Helpers of the database tests: a database file made from a schema file,
// the one text form in which the tests compare values, and a counter of the
// locks a connection takes.

#include "platform/base/oledate.h"
#include "platform/base/variant.h"
#include "platform/db/connection.h"

#include <sqlite3.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace vlt::dbtest {

// Creates the database file at path (replacing one that is there) and runs the
// SQL of schemaFile on it with plain SQLite, as the build makes the program's
// database. Throws std::runtime_error when that fails.
inline void CreateDatabase(const QString &path, const QString &schemaFile)
{
    QFile::remove(path);
    QFile schema(schemaFile);
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("can't read " + schemaFile.toStdString());
    const QByteArray sql = schema.readAll();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("can't create " + path.toStdString());
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(schemaFile.toStdString() + ": " + message);
}

// A new database file at path (replacing one that is there) holding one
// table, t (n INTEGER), opened with that busy time-out.
inline std::shared_ptr<db::Connection> OpenTableFile(const QString &path, int busyTimeout)
{
    QFile::remove(path);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("can't create " + path.toStdString());
    }
    auto conn = db::Connection::Open(path, busyTimeout);
    conn->Execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    return conn;
}

// Null, True/False, whole numbers, other numbers to 15 digits, dates as
// yyyy-mm-dd (with hh:nn:ss unless midnight), texts as they are and
// "(empty)" for the empty text.
inline QString Canonical(const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
        return QStringLiteral("EMPTY");
    case Variant::Type::Null:
        return QStringLiteral("NULL");
    case Variant::Type::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Variant::Type::Integer:
        return QString::number(v.rawInteger());
    case Variant::Type::Double:
        return QString::number(v.rawDouble(), 'g', 15);
    case Variant::Type::Date: {
        const DateParts p = SplitSerial(v.rawDouble());
        QString s = QString::asprintf("%04d-%02d-%02d", p.year, p.month, p.day);
        if (p.hour || p.minute || p.second)
            s += QString::asprintf(" %02d:%02d:%02d", p.hour, p.minute, p.second);
        return s;
    }
    case Variant::Type::Text:
        return v.rawText().isEmpty() ? QStringLiteral("(empty)") : v.rawText();
    }
    return QString();
}

// Counts the locks a connection takes while it is watched: a statement run
// outside any transaction or read snapshot takes one of its own, a snapshot
// one at its first read. Beside another workstation that saves non-stop
// each is a wait for a gap between its commits.
class LockCounter
{
public:
    explicit LockCounter(const std::shared_ptr<vlt::db::Connection> &connection)
        : m_connection(connection), m_snapshotUnread(connection->InReadSnapshot())
    {
        connection->SetStatementObserver([this](const vlt::db::Connection::StatementReport &report) {
            const auto conn = m_connection.lock();
            m_statements << report.sql;
            if (report.sql == QLatin1String("BEGIN")) {
                m_snapshotUnread = true;
            } else if (report.sql == QLatin1String("ROLLBACK") || report.sql == QLatin1String("COMMIT")) {
            } else if (!conn->InTransaction() && !conn->InReadSnapshot()) {
                ++m_locks;
                m_alone << report.sql;
            } else if (m_snapshotUnread && conn->InReadSnapshot()) {
                ++m_locks;
                m_snapshotUnread = false;
            }
        });
    }
    ~LockCounter()
    {
        if (const auto conn = m_connection.lock())
            conn->SetStatementObserver({});
    }
    LockCounter(const LockCounter &) = delete;
    LockCounter &operator=(const LockCounter &) = delete;

    int Locks() const { return m_locks; }
    // The statements that took a lock of their own.
    const QStringList &Alone() const { return m_alone; }
    // Every statement run while watched, in order.
    const QStringList &Statements() const { return m_statements; }

private:
    std::weak_ptr<vlt::db::Connection> m_connection;
    bool m_snapshotUnread;
    int m_locks = 0;
    QStringList m_alone;
    QStringList m_statements;
};

// Another program, a plain SQLite tool in a process of its own, holding its
// lock on the file while it lives (a connection of this process would be refused
// by SQLite's own bookkeeping of the process's locks, without a request).
class ToolHoldsFile
{
public:
    // begin: what the tool runs to take its lock (by default the file
    // alone; a write under way: "BEGIN; INSERT ...;").
    explicit ToolHoldsFile(const QString &path, const QByteArray &begin = "BEGIN EXCLUSIVE;")
    {
        m_tool.start(QStringLiteral("sqlite3"), {path});
        m_tool.write(begin + "\n.print held\n");
        QByteArray said;
        while (!said.contains("held") && m_tool.waitForReadyRead(30000))
            said += m_tool.readAllStandardOutput();
        m_held = said.contains("held");
    }
    ~ToolHoldsFile()
    {
        m_tool.closeWriteChannel();
        if (!m_tool.waitForFinished(30000))
            m_tool.kill();
    }
    ToolHoldsFile(const ToolHoldsFile &) = delete;
    ToolHoldsFile &operator=(const ToolHoldsFile &) = delete;

    bool Held() const { return m_held; }

private:
    QProcess m_tool;
    bool m_held = false;
};

} // namespace vlt::dbtest
