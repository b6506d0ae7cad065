#pragma once
// The rows of one query read one at a time, for work that visits each row
// once and must not hold them all (a backup of a large file):
//
//   db::ReadScope snapshot(conn);
//   db::ForwardRows rows(conn, "SELECT * FROM tbl_Reservations");   // throws DbError
//   while (rows.Next()) { Variant v = rows.Field(0); ... }
//
// Unlike a recordset it keeps its statement running between calls, so it
// holds the database's read lock until it ends: use it inside a ReadScope
// (or a TransactionScope) and let it end within the call that made it.
// Fields are typed as a recordset types them.

#include "platform/base/variant.h"
#include "platform/db/recordset.h"

#include <memory>
#include <vector>

namespace vlt::db {

class Connection;
class Statement;

class ForwardRows
{
public:
    ForwardRows(Connection &connection, const QString &sql);   // throws DbError
    ~ForwardRows();
    ForwardRows(const ForwardRows &) = delete;
    ForwardRows &operator=(const ForwardRows &) = delete;

    int FieldCount() const { return int(m_fields.size()); }
    const db::Field &FieldInfo(int index) const { return m_fields.at(size_t(index)); }
    // Steps to the next row: false after the last. Throws DbError.
    bool Next();
    // A value of the current row.
    Variant Field(int index) const;

private:
    Connection &m_connection;
    std::unique_ptr<Statement> m_statement;
    std::vector<db::Field> m_fields;
    bool m_onRow = false;
};

} // namespace vlt::db
