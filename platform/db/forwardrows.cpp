/*
 * Reads a query's rows once, front to back, straight from one prepared SQLite statement. The
 * constructor translates the text, prepares it, binds the lifted literals and describes each
 * column as a field. Next steps to the following row, and Field converts a cell of the current row
 * by its column's field, so Field is valid only after a Next that returned true.
 */
#include "platform/db/forwardrows.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/internal.h"
#include "platform/db/rowstore.h"

#include <sqlite3.h>

namespace vlt::db {

ForwardRows::ForwardRows(Connection &connection, const QString &sql)
    : m_connection(connection)
{
    // The literals the translation lifted out are bound, as for a recordset.
    const TranslatedSql tr = TranslateSql(sql);
    connection.LetWaitersInBetweenReads();
    m_statement = std::make_unique<Statement>(connection.Prepare(tr.sql));
    sqlite3_stmt *st = *m_statement;
    // A failed bind goes to connection.Fail, as a failed step does in Next.
    if (BindLifted(st, tr) != SQLITE_OK)
        connection.Fail();
    const int columns = sqlite3_column_count(st);
    m_fields.resize(size_t(columns));
    for (int i = 0; i < columns; ++i) {
        db::Field &f = m_fields[size_t(i)];
        f.m_name = QString::fromUtf8(sqlite3_column_name(st, i));
        // Without a declaration (a computed column) each value keeps its own kind.
        if (const char *decl = sqlite3_column_decltype(st, i)) {
            const DeclaredType dt = TypeOfDeclaration(QString::fromUtf8(decl));
            f.m_type = dt.type;
            f.m_size = dt.size;
        }
        // Runs for every column, so a computed column gets the class of the type its field was
        // left with.
        f.m_class = ClassOf(f.m_type);
    }
}

ForwardRows::~ForwardRows() = default;

bool ForwardRows::Next()
{
    const int rc = sqlite3_step(*m_statement);
    // Cleared on SQLITE_DONE and on an error alike, so Field refuses until another Next finds a
    // row.
    m_onRow = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_connection.Fail();
    return m_onRow;
}

Variant ForwardRows::Field(int index) const
{
    if (!m_onRow)
        throw DbError(ErrNoCurrentRow, QStringLiteral("There is no current row."));
    return Recordset::ValueOf(Recordset::CellFromStatement(*m_statement, index), m_fields.at(size_t(index)));
}

} // namespace vlt::db
