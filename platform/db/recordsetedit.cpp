// A recordset's changes: new rows, updates by key, deletes.
#include "platform/db/recordset.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/internal.h"
#include "platform/db/rowstore.h"
#include "platform/db/textcompare.h"

#include <sqlite3.h>

namespace vlt::db {

// ---------------------------------------------------------------- changes

bool Recordset::IsUpdatable() const
{
    // Reports whether the rows come from one table by name and can be changed; it is checked only
    // after the open check, so a closed recordset raises before answering.
    RequireOpen();
    return m_updatable;
}

// Saves any pending edit first. It then builds a buffer of Nulls in which each field that has a
// DEFAULT, and isn't an autonumber, takes the value the database computes for that expression.
// Every field is marked changed, and the current place is kept for CancelUpdate.
void Recordset::AddNew()
{
    RequireOpen();
    RequireUpdatable();
    SavePending();

    std::vector<Variant> buffer(m_fields.size(), Variant::null());
    // The columns' defaults, worked out by the database as it would on insert.
    QByteArray select;
    std::vector<size_t> withDefault;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].m_default.isEmpty() || m_fields[i].m_autoNumber)
            continue;
        // One SELECT computes all defaults at once. For example, defaults 0 and 'x' on fields 1
        // and 3 give SELECT (0), ('x') with withDefault = {1, 3}, which maps result column k back
        // to its field.
        select += select.isEmpty() ? "SELECT (" : ", (";
        select += m_fields[i].m_default.toUtf8() + ')';
        withDefault.push_back(i);
    }
    if (!select.isEmpty()) {
        Connection &c = Conn();
        Statement st = c.Prepare(select);
        // A default the database can't evaluate fails here, before any member of the recordset has
        // changed.
        if (sqlite3_step(st) != SQLITE_ROW)
            c.Fail();
        for (size_t k = 0; k < withDefault.size(); ++k) {
            const size_t i = withDefault[k];
            buffer[i] = ValueOf(CellFromStatement(st, int(k)), m_fields[i]);
        }
    }

    // The position and the deleted flag are kept so that CancelUpdate, or a Delete of the new row,
    // can return to where AddNew left.
    m_savedPos = m_pos;
    m_savedDeleted = m_currentDeleted;
    m_currentDeleted = false;
    m_buffer = std::move(buffer);
    m_changed.assign(m_fields.size(), 1);
    m_mode = Mode::Add;
}

// Text is bound without a copy (SQLITE_STATIC), so the cell's bytes must stay valid until the
// statement has run.
void Recordset::BindCell(sqlite3_stmt *st, int param, const Cell &cell)
{
    switch (cell.kind) {
    case Cell::Null:
        sqlite3_bind_null(st, param);
        break;
    case Cell::Int:
        sqlite3_bind_int64(st, param, cell.i);
        break;
    case Cell::Real:
        sqlite3_bind_double(st, param, cell.d);
        break;
    case Cell::Text:
        sqlite3_bind_text(st, param, cell.text, int(cell.len), SQLITE_STATIC);
        break;
    }
}

// Parameters are numbered from firstParam so that the key can follow other values. A two-column
// key with firstParam 3 gives a=?3 AND b=?4 with the names quoted; a rowid key gives _rowid_=?3.
QByteArray Recordset::KeyCondition(int firstParam) const
{
    if (m_table->keyIsRowid)
        return "_rowid_=?" + QByteArray::number(firstParam);
    QByteArray cond;
    int param = firstParam;
    for (int k : m_table->keyColumns) {
        if (!cond.isEmpty())
            cond += " AND ";
        cond += QuotedName(m_table->columns[size_t(k)].name) + "=?" + QByteArray::number(param++);
    }
    return cond;
}

// The key values sit in the stored row after the m_fields.size() field cells, in the order that
// KeyCondition numbers them.
void Recordset::BindKey(sqlite3_stmt *st, int firstParam, int row) const
{
    for (int k = 0; k < m_keyCount; ++k)
        BindCell(st, firstParam + k, CellAt(row, int(m_fields.size()) + k));
}

// Lists the field columns and then the key columns, matching the stored row layout, so result
// column i lands in cell i.
QByteArray Recordset::ReturningList() const
{
    QByteArray list;
    for (const db::Field &f : m_fields) {
        list += list.isEmpty() ? "" : ", ";
        list += QuotedName(f.m_column);
    }
    if (m_table->keyIsRowid) {
        list += ", _rowid_";
    } else {
        for (int k : m_table->keyColumns)
            list += ", " + QuotedName(m_table->columns[size_t(k)].name);
    }
    return list;
}

// Copies m_width cells of the current result row into the store and returns the new row's store
// number; no stored row is overwritten.
int Recordset::StoreReturnedRow(sqlite3_stmt *st)
{
    std::vector<Cell> row(static_cast<size_t>(m_width));
    for (int col = 0; col < m_width; ++col)
        row[size_t(col)] = CellFromStatement(st, col);
    return m_store->AppendRow(row.data());
}

void Recordset::Update()
{
    RequireOpen();
    if (m_mode == Mode::None)
        return;
    Connection &c = Conn();
    const QByteArray table = QuotedName(m_table->name);

    if (m_mode == Mode::Edit) {
        RequireRow();
        std::vector<int> cols;
        for (size_t i = 0; i < m_changed.size(); ++i)
            if (m_changed[i])
                cols.push_back(int(i));
        // Optimistic: the changed columns must still hold what was read.
        QByteArray sql = "UPDATE " + table + " SET ";
        // The new values take ?1 to ?n, the key takes the next m_keyCount numbers, and the
        // originals take the rest. With two changed fields and one key column this gives SET a=?1,
        // b=?2 WHERE k=?3 AND a IS ?4 AND b IS ?5.
        int param = 1;
        for (size_t k = 0; k < cols.size(); ++k)
            sql += (k ? ", " : "") + QuotedName(m_fields[size_t(cols[k])].m_column) + "=?"
                   + QByteArray::number(param++);
        sql += " WHERE " + KeyCondition(param);
        const int keyParam = param;
        param += m_keyCount;
        const int originalParam = param;
        for (int col : cols)
            sql += " AND " + QuotedName(m_fields[size_t(col)].m_column) + " IS ?" + QByteArray::number(param++);
        sql += " RETURNING " + ReturningList();

        Statement st = c.Prepare(sql);
        for (size_t k = 0; k < cols.size(); ++k) {
            BindVariant(st, int(k) + 1, m_buffer[size_t(cols[k])]);
            // The original value is the stored cell of the current row, as it was read or last
            // read back.
            BindCell(st, originalParam + int(k), CellAt(m_pos, cols[k]));
        }
        BindKey(st, keyParam, m_pos);
        int rc = sqlite3_step(st);
        // No row came back, so the key is gone or a changed column no longer holds what was read.
        // The mode and buffer are left untouched, so the changes stay pending.
        if (rc == SQLITE_DONE)
            throw DbError(ErrRowChanged,
                          QStringLiteral("Another user changed or deleted this row since it was read; read it "
                                         "again before changing it."));
        if (rc == SQLITE_ROW) {
            // Stored rows don't change: the row read back takes the old one's place.
            m_order[size_t(m_pos)] = StoreReturnedRow(st);
            // Runs the statement to its end; only the first returned row is kept.
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
        }
        if (rc != SQLITE_DONE)
            c.Fail();
    } else {
        // Only updatable fields are listed, leaving autonumbers to the database. If none is
        // updatable, DEFAULT VALUES inserts a row of defaults.
        QByteArray columns;
        QByteArray values;
        std::vector<size_t> bound;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (!m_fields[i].m_updatable)
                continue;
            columns += (columns.isEmpty() ? "" : ", ") + QuotedName(m_fields[i].m_column);
            values += (values.isEmpty() ? "?" : ", ?") + QByteArray::number(qsizetype(bound.size()) + 1);
            bound.push_back(i);
        }
        const QByteArray sql = "INSERT INTO " + table
                               + (bound.empty() ? QByteArray(" DEFAULT VALUES")
                                                : " (" + columns + ") VALUES (" + values + ')')
                               + " RETURNING " + ReturningList();
        Statement st = c.Prepare(sql);
        for (size_t k = 0; k < bound.size(); ++k)
            BindVariant(st, int(k) + 1, m_buffer[bound[k]]);
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // The row read back joins the end of m_order and becomes current. For example, with 5
            // rows it becomes position 4.
            m_order.push_back(StoreReturnedRow(st));
            ++m_rows;
            m_pos = m_rows - 1;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
        }
        if (rc != SQLITE_DONE)
            c.Fail();
    }
    c.CheckTransactionAlive();
    // Pending state is cleared only after a successful write; any throw above leaves it for
    // another Update or for CancelUpdate.
    m_mode = Mode::None;
    m_buffer.clear();
    m_changed.clear();
}

void Recordset::CancelUpdate()
{
    RequireOpen();
    // Only a new row took the recordset off its place; an edit leaves the position as it is.
    if (m_mode == Mode::Add) {
        m_pos = m_savedPos;
        m_currentDeleted = m_savedDeleted;
    }
    m_mode = Mode::None;
    m_buffer.clear();
    m_changed.clear();
}

void Recordset::Delete()
{
    RequireOpen();
    RequireUpdatable();
    if (m_mode == Mode::Add) {
        // The new row was never stored: dropping it is all there is to delete.
        CancelUpdate();
        return;
    }
    RequireRow();
    Connection &c = Conn();
    Statement st = c.Prepare("DELETE FROM " + QuotedName(m_table->name) + " WHERE " + KeyCondition(1));
    BindKey(st, 1, m_pos);
    if (sqlite3_step(st) != SQLITE_DONE)
        c.Fail();
    // A statement that ran but removed no row means the key was already gone, and this is reported
    // like a lost optimistic update.
    if (sqlite3_changes(c.Handle()) == 0)
        throw DbError(ErrRowChanged, QStringLiteral("Another user deleted this row since it was read."));
    c.CheckTransactionAlive();
    m_mode = Mode::None;
    m_buffer.clear();
    m_changed.clear();
    // Later rows move up one place, so m_pos now indexes the next row. m_currentDeleted keeps the
    // current row without values until the next move.
    m_order.erase(m_order.begin() + m_pos);
    --m_rows;
    m_currentDeleted = true;
}

} // namespace vlt::db
