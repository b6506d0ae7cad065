#pragma once
// A recordset: the rows of one query, read whole when it opens, with the
// keyset and optimistic behaviour the program relies on.
//
//   auto rs = conn->OpenRecordset("SELECT * FROM tbl_Groups WHERE GroupID=" + QString::number(id));
//   if (rs->EOF_()) { rs->AddNew(); rs->SetField("GroupID", NextID(...)); }
//   rs->SetField("GroupName", name);
//   rs->Update();                        // INSERT or UPDATE by key, then the row is read back
//
// Reading: the statement is run to its end and finalized at open, so the
// recordset holds no lock and sees no later change by others until Requery.
// Positions are 1-based; BOF lies before the first row, EOF after the last.
// Fields are found by name without regard to letter case and read as typed
// values (vlt::Variant) by the column's declared type: LONG as Integer, YESNO
// as Boolean, DATETIME as Date, DOUBLE as Double, texts as Text, Null as Null.
//
// Writing: only a recordset that reads one table by name (no join, no saved
// query, no grouping) can be changed; each row is known by its table's key.
// A value is turned into the field's type as it is assigned; one the field
// can't take (a text that is no number, a text longer than the column, a
// number beyond its range) is refused with DbError(ErrBadValue), and a field
// the database numbers itself (an autonumber) can't be assigned at all. Null
// and Empty are stored as Null; flags as 1 and 0; dates as OLE serials.
// Update writes the changed fields only if nobody changed them since they were
// read (optimistic); otherwise it fails with ErrRowChanged and keeps the
// changes pending. Any step off the current row (Move..., AddNew, Find,
// Requery) saves pending changes first, as ADO does; CancelUpdate drops them,
// and so do Close and the end of the recordset.
//
// A closed recordset (a failed open, a statement without rows, after Close)
// raises DbError on every use but IsOpen, Source and Close: the error of the
// failed open, or ErrClosed.

#include "platform/base/variant.h"
#include "platform/db/adotypes.h"
#include "platform/db/dberror.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace vlt::db {

class Connection;
class RowStore;
struct Cell;
class TextComparer;
struct TableInfo;

// One column of a recordset.
class Field
{
public:
    const QString &Name() const { return m_name; }
    AdoType Type() const { return m_type; }
    // The characters a text field holds (VARCHAR(n)); 0 = no limit.
    int DefinedSize() const { return m_size; }
    // The field can be assigned: a column of the recordset's table that the
    // database doesn't number itself.
    bool IsUpdatable() const { return m_updatable; }
    bool IsAutoNumber() const { return m_autoNumber; }

private:
    friend class Recordset;
    friend class ForwardRows;
    QString m_name;
    AdoType m_type = adVariant;
    ValueClass m_class = ValueClass::Any;
    int m_size = 0;
    bool m_updatable = false;
    bool m_autoNumber = false;
    QString m_column;        // its column in the recordset's table
    QString m_default;       // that column's DEFAULT as SQL; empty for none
};

enum class FindStart { Current, First };

class Recordset
{
public:
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    bool IsOpen() const { return m_state == State::Open; }
    // The SQL text the recordset was opened with, as the caller wrote it.
    const QString &Source() const { return m_source; }

    // Navigation. An empty recordset is at BOF and EOF at once.
    bool EOF_() const;
    bool BOF_() const;
    int RecordCount() const;
    // 1-based; -2 at BOF, -3 at EOF, -1 when empty, on a deleted or a new row.
    int AbsolutePosition() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();       // fails at EOF
    void MovePrevious();   // fails at BOF
    // rows forward (or back when negative) from the current row; beyond the
    // ends it stops at EOF or BOF. Fails at EOF going on, at BOF going back.
    void Move(int rows);

    // Fields.
    int FieldCount() const;
    const db::Field &FieldInfo(int index) const;
    const db::Field &FieldInfo(const QString &name) const;
    int FieldIndex(const QString &name) const;   // -1 when there is none
    // The value of the current row (or of the pending new row).
    Variant Field(const QString &name) const;
    Variant Field(int index) const;
    void SetField(const QString &name, const Variant &value);
    void SetField(int index, const Variant &value);

    // Changes.
    bool IsUpdatable() const;
    // A new row, its fields filled with the columns' defaults (a key the
    // program assigns reads 0 until it is set; an autonumber reads Null until
    // Update has read it back).
    void AddNew();
    // Stores the pending new row or the changed fields and reads the row back.
    // A new row joins the end of the recordset and stays current; a changed
    // row keeps its place. Without pending changes it does nothing.
    void Update();
    void CancelUpdate();
    // Deletes the current row from the table; it stays current, without
    // values, until the next move.
    void Delete();

    // Finds the first row from the current one (or from the first) that meets
    // a criterion "<field> <op> <value>", op one of = <> < > <= >= LIKE, value
    // a number or a 'text' (quotes inside doubled). Texts compare as the
    // database compares them. True and that row current; else false at EOF.
    // A criterion that can't be read raises DbError(ErrBadArgument).
    bool Find(const QString &criteria, FindStart start = FindStart::Current);

    // Runs Source again and stands on the first row. On failure the rows read
    // before stay and DbError is raised.
    void Requery();
    void Close();

private:
    friend class Connection;
    friend class ForwardRows;

    enum class State { Open, Failed, NoRows, Closed };
    enum class Mode { None, Edit, Add };

    Recordset(std::shared_ptr<Connection> connection, const QString &source, std::vector<Variant> values = {});

    void Load();   // opens Source; a failure leaves the recordset closed with the error
    void Read();   // opens Source into the members only when all went well; throws
    void RequireOpen() const;
    void RequireRow() const;
    void RequireUpdatable() const;
    void SavePending();
    Connection &Conn() const;
    bool HasRow() const;

    static void BindCell(sqlite3_stmt *st, int param, const Cell &cell);
    static Cell CellFromStatement(sqlite3_stmt *st, int column);
    static Variant ValueOf(const Cell &cell, const db::Field &field);
    static Variant Coerce(const Variant &value, const db::Field &field);
    Cell CellAt(int row, int column) const;
    int StoreReturnedRow(sqlite3_stmt *st);   // the store's number of the row
    QByteArray KeyCondition(int firstParam) const;
    void BindKey(sqlite3_stmt *st, int firstParam, int row) const;
    QByteArray ReturningList() const;

    std::shared_ptr<Connection> m_connection;
    std::shared_ptr<TextComparer> m_comparer;
    QString m_source;
    std::vector<Variant> m_values;   // for the marks of the source's own; none: its literals are lifted
    State m_state = State::Closed;
    DbError m_error{ErrClosed, QStringLiteral("The recordset is closed.")};

    // The rows: m_width cells each, the fields first, then the key columns.
    // m_order lists the stored rows in the recordset's order (a deleted row
    // leaves it, a new one joins its end).
    std::vector<db::Field> m_fields;
    int m_keyCount = 0;
    int m_width = 0;
    int m_rows = 0;
    std::unique_ptr<RowStore> m_store;
    std::vector<int> m_order;

    // The table the rows come from, when they can be changed.
    std::shared_ptr<const TableInfo> m_table;
    bool m_updatable = false;

    int m_pos = 0;             // -1 BOF, m_rows EOF
    bool m_currentDeleted = false;
    Mode m_mode = Mode::None;
    int m_savedPos = 0;        // where AddNew left from
    bool m_savedDeleted = false;
    std::vector<Variant> m_buffer;
    std::vector<char> m_changed;
};

} // namespace vlt::db
