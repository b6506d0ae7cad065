#pragma once
// Pieces the connection and the recordset share; not for callers of the layer.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vlt {
class Variant;
}

namespace vlt::db {

class TextComparer;

// A prepared statement that is finalized (or, reset, waits in its
// connection's cache) when it goes out of scope, so no running statement
// outlives the call that made it.
class StatementCache;

class Statement
{
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    // A statement that goes back to home for its next use instead of ending.
    Statement(sqlite3_stmt *stmt, std::shared_ptr<StatementCache> home, QByteArray sql)
        : m_stmt(stmt), m_home(std::move(home)), m_sql(std::move(sql))
    {
    }
    ~Statement();
    Statement(Statement &&other) noexcept
        : m_stmt(other.m_stmt), m_home(std::move(other.m_home)), m_sql(std::move(other.m_sql))
    {
        other.m_stmt = nullptr;
    }
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    operator sqlite3_stmt *() const { return m_stmt; }
    // From now on the statement goes back to home when it ends.
    void ReturnTo(std::shared_ptr<StatementCache> home, QByteArray sql)
    {
        m_home = std::move(home);
        m_sql = std::move(sql);
    }

private:
    void Release();

    sqlite3_stmt *m_stmt = nullptr;
    std::shared_ptr<StatementCache> m_home;
    QByteArray m_sql;
};

// The prepared statements of a connection that wait, reset and without
// bindings, for the same SQL text again: a list refreshed on its window, a
// lookup run for each row. A waiting statement holds no lock and no read
// transaction. The oldest are finalized beyond a few dozen.
class StatementCache
{
public:
    ~StatementCache() { Clear(); }
    // The waiting statement of that text, no longer waiting; nullptr for none.
    sqlite3_stmt *Take(const QByteArray &sql);
    // Resets the statement and keeps it; after Clear it is finalized.
    void Give(QByteArray sql, sqlite3_stmt *stmt);
    // Finalizes every waiting statement and every one given back later.
    void Clear();

private:
    static constexpr std::size_t kKept = 32;
    std::vector<std::pair<QByteArray, sqlite3_stmt *>> m_waiting;   // oldest first
    bool m_closed = false;
};

struct ColumnInfo
{
    QString name;
    QString declared;
    bool hasDefault = false;
    QString defaultExpr;   // the DEFAULT clause as SQL, from the schema
    bool autoNumber = false;
};

// What the layer needs to know of a table or view it writes through.
struct TableInfo
{
    QString name;          // as the schema writes it
    bool isView = false;
    std::vector<ColumnInfo> columns;
    // How a row is found again: the primary key's columns, or the rowid when
    // the key is the rowid itself or the table has no primary key.
    bool keyIsRowid = true;
    std::vector<int> keyColumns;

    int ColumnIndex(const QString &column) const;   // -1 when there is none
    // The column a result column comes from, as SQLite names its table and
    // column (sqlite3_column_table_name, _origin_name); -1 when it comes from
    // another table or none.
    int OriginColumn(const char *table, const char *column) const;

    // The names as SQLite spells them, so a recordset's columns are matched
    // without making texts of them.
    QByteArray utf8Name;
    QHash<QByteArray, int> columnByUtf8Name;
};

// Binds a value to a statement's mark param (from 1): Null and Empty as NULL,
// flags as 1 and 0, dates and numbers as they are, texts as UTF-8.
void BindVariant(sqlite3_stmt *st, int param, const Variant &v);
// Binds one value to each of the statement's marks, in order; DbError
// (SQLITE_RANGE) when their numbers differ.
void BindValues(sqlite3_stmt *st, const std::vector<Variant> &values);

// The double-quoted form of a name for SQL text.
QByteArray QuotedName(const QString &name);

// Installs CDate, Month, Day, like() and the NOCASE collation on a connection.
// Returns SQLite's result code.
int RegisterSqlFunctions(sqlite3 *db, const TextComparer *comparer);

} // namespace vlt::db
