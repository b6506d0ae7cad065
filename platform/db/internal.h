#pragma once
// Pieces the connection and the recordset share; not for callers of the layer.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vlt {
class Variant;
}

namespace vlt::db {

class TextComparer;

// A prepared statement that is finalized when it goes out of scope, so no
// statement outlives the call that made it.
class Statement
{
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    ~Statement();
    Statement(Statement &&other) noexcept : m_stmt(other.m_stmt) { other.m_stmt = nullptr; }
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    operator sqlite3_stmt *() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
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

// The double-quoted form of a name for SQL text.
QByteArray QuotedName(const QString &name);

// Installs CDate, Month, Day, like() and the NOCASE collation on a connection.
// Returns SQLite's result code.
int RegisterSqlFunctions(sqlite3 *db, const TextComparer *comparer);

} // namespace vlt::db
