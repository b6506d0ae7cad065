#include "platform/db/recordset.h"

#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/internal.h"
#include "platform/db/rowstore.h"
#include "platform/db/textcompare.h"

#include <sqlite3.h>

#include <QHash>

#include <limits>
#include <optional>
#include <numeric>

namespace vlt::db {

namespace {

// The serials of 100-01-01 and of the first moment after 9999-12-31.
constexpr double kFirstSerial = -657434.0;
constexpr double kEndSerial = 2958466.0;

QString Describe(const Field &field)
{
    switch (field.Type()) {
    case adSmallInt:
        return QStringLiteral("a whole number from -32768 to 32767");
    case adInteger:
        return QStringLiteral("a whole number from -2147483648 to 2147483647");
    case adUnsignedTinyInt:
        return QStringLiteral("a whole number from 0 to 255");
    case adBigInt:
        return QStringLiteral("a whole number");
    case adBoolean:
        return QStringLiteral("yes or no");
    case adDate:
        return QStringLiteral("a date");
    case adVarWChar:
    case adLongVarWChar:
        return field.DefinedSize() > 0 ? QStringLiteral("at most %1 characters").arg(field.DefinedSize())
                                       : QStringLiteral("a text");
    default:
        return QStringLiteral("a number");
    }
}

} // namespace

void BindValues(sqlite3_stmt *st, const std::vector<Variant> &values)
{
    const int marks = sqlite3_bind_parameter_count(st);
    if (int(values.size()) != marks)
        throw DbError(SQLITE_RANGE,
                      QStringLiteral("The statement takes %1 values, not %2.").arg(marks).arg(values.size()));
    for (int i = 0; i < marks; ++i)
        BindVariant(st, i + 1, values[size_t(i)]);
}

void BindVariant(sqlite3_stmt *st, int param, const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        sqlite3_bind_null(st, param);
        break;
    case Variant::Type::Integer:
        sqlite3_bind_int64(st, param, v.rawInteger());
        break;
    case Variant::Type::Boolean:
        // Flags are stored as 1 and 0.
        sqlite3_bind_int(st, param, v.toBool() ? 1 : 0);
        break;
    case Variant::Type::Double:
    case Variant::Type::Date:
        sqlite3_bind_double(st, param, v.rawDouble());
        break;
    case Variant::Type::Text: {
        const QByteArray utf8 = v.rawText().toUtf8();
        sqlite3_bind_text(st, param, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

namespace {

// The type of a column's declaration, worked out once per thread: recordsets
// open the same few declarations over and over.
DeclaredType DeclaredTypeOf(const char *declaration)
{
    thread_local QHash<QByteArray, DeclaredType> known;
    const QByteArray key = QByteArray::fromRawData(declaration, qsizetype(qstrlen(declaration)));
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return found.value();
    const DeclaredType type = TypeOfDeclaration(QString::fromUtf8(key));
    if (known.size() < 1000)   // a schema has a few dozen
        known.insert(QByteArray(declaration), type);
    return type;
}

} // namespace

Recordset::Recordset(std::shared_ptr<Connection> connection, const QString &source, std::vector<Variant> values)
    : m_connection(std::move(connection)), m_source(source), m_values(std::move(values))
{
}

Recordset::~Recordset() = default;

// ---------------------------------------------------------------- opening

void Recordset::Load()
{
    try {
        Read();
    } catch (const DbError &e) {
        m_state = State::Failed;
        m_error = e;
        // The caller of a statement run as a recordset learns nothing of its
        // failure; inside a transaction that must not end in a half save.
        if (!m_source.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            m_connection->FailTransaction();
    }
    // The rows are all read: a waiter or a writer that came meanwhile gets
    // its turn before the work that follows, which may be long and read
    // nothing.
    m_connection->LetWaitersInBetweenReads(true);
}

void Recordset::Read()
{
    Connection &c = Conn();
    // With values of its own the text keeps its literals and takes them for
    // its marks; otherwise its literals become the values.
    const TranslatedSql tr = TranslateSql(m_source, m_values.empty());
    const auto bind = [this, &tr](sqlite3_stmt *st) {
        if (m_values.empty())
            return BindLifted(st, tr);
        BindValues(st, m_values);
        return int(SQLITE_OK);
    };

    // A select of one table gets the table's key columns after its own, so
    // each row can be found again to write it.
    std::shared_ptr<const TableInfo> table;
    QByteArray keyed;
    int keyCount = 0;
    bool unchecked = false;
    // The check of a cached table shares the query's lock: a query that
    // finds no row gives its lock back at once, before the check could run.
    std::optional<ReadScope> snapshot;
    // A known waiter's turn comes before the query (in the scope's or the
    // table description's start where there is one).
    if (tr.keyInsertAt < 0)
        c.LetWaitersInBetweenReads();
    if (tr.keyInsertAt >= 0) {
        table = c.CachedTable(tr.sourceName);
        unchecked = table != nullptr;
        if (unchecked)
            snapshot.emplace(c, ReadScope::Writes::Refused, ReadScope::Lock::AtFirstRead);
        if (!unchecked)
            table = c.Table(tr.sourceName);
        if (table && !table->isView) {
            QByteArray keys;
            if (table->keyIsRowid) {
                keys = tr.sourceRef + "._rowid_";
                keyCount = 1;
            } else {
                for (int k : table->keyColumns) {
                    if (keyCount++ > 0)
                        keys += ", ";
                    keys += tr.sourceRef + '.' + QuotedName(table->columns[size_t(k)].name);
                }
            }
            keyed = tr.sql.left(tr.keyInsertAt) + ", " + keys + ' ' + tr.sql.mid(tr.keyInsertAt);
        } else {
            table.reset();
        }
    }

    // The first step comes before the columns are read: a statement that
    // waited in the connection's cache while another program changed the
    // schema is prepared anew by it, with the columns as they are now.
    // Another program may have renamed a key column since the description
    // was read: the keyed text then fails to prepare (when this connection
    // has seen the change already) or at its first step (when SQLite prepares
    // it anew there), and the query is read without its keys.
    Statement st;
    int rc = SQLITE_DONE;
    if (!keyed.isEmpty()) {
        try {
            st = c.Prepare(keyed);
        } catch (const DbError &) {
            // Read without the keys, below.
        }
        if (st.get()) {
            if (bind(st) != SQLITE_OK)
                c.Fail();
            rc = sqlite3_step(st);
            // A lock or other fault is the query's.
            if ((rc & 0xff) == SQLITE_ERROR)
                st = Statement();
        }
        if (!st.get()) {
            // Whatever keeps the key from being read, the query itself decides.
            keyCount = 0;
            table.reset();
        }
    }
    if (!st.get()) {
        st = c.Prepare(tr.sql);
        if (bind(st) != SQLITE_OK)
            c.Fail();
        rc = sqlite3_step(st);
    }
    // A table taken from the cache is checked now, inside the statement's
    // snapshot; after a change of schema the table is read anew.
    if (unchecked && (rc == SQLITE_ROW || rc == SQLITE_DONE) && !c.TablesCurrent()) {
        st = Statement();
        return Read();
    }

    const int ncols = sqlite3_column_count(st);
    if (ncols == 0) {
        // DELETE, UPDATE or INSERT: carried out, no rows.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            c.Fail();
        c.CheckTransactionAlive();
        m_state = State::NoRows;
        m_fields.clear();
        m_store.reset();
        m_order.clear();
        m_rows = 0;
        m_table.reset();
        m_updatable = false;
        return;
    }

    const int nfields = ncols - keyCount;
    std::vector<db::Field> fields(static_cast<size_t>(nfields));
    bool updatable = table != nullptr;
    for (int i = 0; i < nfields; ++i) {
        db::Field &f = fields[size_t(i)];
        f.m_name = QString::fromUtf8(sqlite3_column_name(st, i));
        if (const char *decl = sqlite3_column_decltype(st, i)) {
            const DeclaredType dt = DeclaredTypeOf(decl);
            f.m_type = dt.type;
            f.m_size = dt.size;
        } else {
            f.m_type = adEmpty;   // worked out from the values below
        }
        if (table) {
            const int col = table->OriginColumn(sqlite3_column_table_name(st, i), sqlite3_column_origin_name(st, i));
            if (col < 0) {
                updatable = false;
            } else {
                const ColumnInfo &info = table->columns[size_t(col)];
                f.m_column = info.name;
                f.m_autoNumber = info.autoNumber;
                if (info.hasDefault)
                    f.m_default = info.defaultExpr;
            }
        }
    }

    auto store = std::make_unique<RowStore>(ncols);
    std::vector<Cell> row(static_cast<size_t>(ncols));
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        for (int col = 0; col < ncols; ++col)
            row[size_t(col)] = CellFromStatement(st, col);
        store->AppendRow(row.data());
    }
    if (rc != SQLITE_DONE)
        c.Fail();
    const int rows = store->RowCount();

    for (int i = 0; i < nfields; ++i) {
        db::Field &f = fields[size_t(i)];
        if (f.m_type == adEmpty) {
            // A computed column: the type of its values.
            f.m_type = adVariant;
            for (int r = 0; r < rows; ++r) {
                const Cell cell = store->At(r, i);
                if (cell.kind == Cell::Int && f.m_type != adBigInt)
                    f.m_type = IntegerFits(adInteger, cell.i) ? adInteger : adBigInt;
                else if (cell.kind == Cell::Real)
                    f.m_type = adDouble;
                else if (cell.kind == Cell::Text)
                    f.m_type = adVarWChar;
                if (f.m_type == adDouble || f.m_type == adVarWChar)
                    break;
            }
        }
        f.m_class = ClassOf(f.m_type);
        f.m_updatable = updatable && !f.m_autoNumber;
    }

    m_fields = std::move(fields);
    m_keyCount = keyCount;
    m_width = ncols;
    m_rows = rows;
    m_store = std::move(store);
    m_order.resize(size_t(rows));
    std::iota(m_order.begin(), m_order.end(), 0);
    m_table = updatable ? table : nullptr;
    m_updatable = updatable;
    m_comparer = c.m_comparer;
    m_pos = 0;
    m_currentDeleted = false;
    m_mode = Mode::None;
    m_buffer.clear();
    m_changed.clear();
    m_state = State::Open;
}

Cell Recordset::CellAt(int row, int column) const
{
    return m_store->At(m_order[size_t(row)], column);
}

// The value as the statement holds it; a text stays valid until the next step.
Cell Recordset::CellFromStatement(sqlite3_stmt *st, int column)
{
    Cell cell;
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        cell.kind = Cell::Int;
        cell.i = sqlite3_column_int64(st, column);
        break;
    case SQLITE_FLOAT:
        cell.kind = Cell::Real;
        cell.d = sqlite3_column_double(st, column);
        break;
    case SQLITE_TEXT:
        cell.kind = Cell::Text;
        cell.text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
        cell.len = quint32(sqlite3_column_bytes(st, column));
        break;
    case SQLITE_BLOB:
        cell.kind = Cell::Text;
        cell.text = static_cast<const char *>(sqlite3_column_blob(st, column));
        cell.len = quint32(sqlite3_column_bytes(st, column));
        break;
    default:
        break;
    }
    return cell;
}

// ---------------------------------------------------------------- state

void Recordset::RequireOpen() const
{
    switch (m_state) {
    case State::Open:
        return;
    case State::Failed:
        throw m_error;
    case State::NoRows:
        throw DbError(ErrClosed, QStringLiteral("The statement returns no rows, so its recordset is closed: %1")
                                     .arg(m_source));
    case State::Closed:
        break;
    }
    throw DbError(ErrClosed, QStringLiteral("The recordset is closed."));
}

bool Recordset::HasRow() const
{
    return !m_currentDeleted && m_pos >= 0 && m_pos < m_rows;
}

void Recordset::RequireRow() const
{
    if (m_currentDeleted)
        throw DbError(ErrNoCurrentRow, QStringLiteral("The current row was deleted."));
    if (!HasRow())
        throw DbError(ErrNoCurrentRow, QStringLiteral("There is no current row: the recordset is at BOF or EOF."));
}

void Recordset::RequireUpdatable() const
{
    if (!m_updatable)
        throw DbError(ErrNotUpdatable,
                      QStringLiteral("The rows of this query can't be changed; only those of a query of one "
                                     "table can: %1")
                          .arg(m_source));
}

Connection &Recordset::Conn() const
{
    if (!m_connection->IsOpen())
        throw DbError(ErrClosed, QStringLiteral("The database connection is closed."));
    return *m_connection;
}

void Recordset::SavePending()
{
    if (m_mode != Mode::None)
        Update();
}

// ---------------------------------------------------------------- navigation

bool Recordset::EOF_() const
{
    RequireOpen();
    if (m_mode == Mode::Add || m_currentDeleted)
        return false;
    return m_rows == 0 || m_pos >= m_rows;
}

bool Recordset::BOF_() const
{
    RequireOpen();
    if (m_mode == Mode::Add || m_currentDeleted)
        return false;
    return m_rows == 0 || m_pos < 0;
}

int Recordset::RecordCount() const
{
    RequireOpen();
    return m_rows;
}

int Recordset::AbsolutePosition() const
{
    RequireOpen();
    if (m_mode == Mode::Add || m_currentDeleted || m_rows == 0)
        return -1;
    if (m_pos < 0)
        return -2;
    if (m_pos >= m_rows)
        return -3;
    return m_pos + 1;
}

void Recordset::MoveFirst()
{
    RequireOpen();
    SavePending();
    m_currentDeleted = false;
    m_pos = 0;
}

void Recordset::MoveLast()
{
    RequireOpen();
    SavePending();
    m_currentDeleted = false;
    m_pos = m_rows > 0 ? m_rows - 1 : 0;
}

void Recordset::MoveNext()
{
    Move(1);
}

void Recordset::MovePrevious()
{
    Move(-1);
}

void Recordset::Move(int rows)
{
    RequireOpen();
    SavePending();
    if (rows == 0) {
        RequireRow();
        return;
    }
    qint64 base;
    if (m_currentDeleted) {
        // The deleted row stood between m_pos - 1 and m_pos.
        base = rows > 0 ? m_pos - 1 : m_pos;
        m_currentDeleted = false;
    } else {
        if (rows > 0 && (m_rows == 0 || m_pos >= m_rows))
            throw DbError(ErrNoCurrentRow, QStringLiteral("The recordset is at EOF; it can't move on."));
        if (rows < 0 && (m_rows == 0 || m_pos < 0))
            throw DbError(ErrNoCurrentRow, QStringLiteral("The recordset is at BOF; it can't move back."));
        base = m_pos;
    }
    const qint64 target = base + rows;
    m_pos = int(target < 0 ? -1 : (target >= m_rows ? m_rows : target));
}

// ---------------------------------------------------------------- fields

int Recordset::FieldCount() const
{
    RequireOpen();
    return int(m_fields.size());
}

int Recordset::FieldIndex(const QString &name) const
{
    RequireOpen();
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].m_name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const db::Field &Recordset::FieldInfo(int index) const
{
    RequireOpen();
    if (index < 0 || index >= int(m_fields.size()))
        throw DbError(ErrFieldNotFound, QStringLiteral("The recordset has no field number %1.").arg(index));
    return m_fields[size_t(index)];
}

const db::Field &Recordset::FieldInfo(const QString &name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw DbError(ErrFieldNotFound, QStringLiteral("The recordset has no field '%1'.").arg(name));
    return m_fields[size_t(index)];
}

Variant Recordset::Field(const QString &name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw DbError(ErrFieldNotFound, QStringLiteral("The recordset has no field '%1'.").arg(name));
    return Field(index);
}

Variant Recordset::Field(int index) const
{
    const db::Field &f = FieldInfo(index);
    if (m_mode == Mode::Add || (m_mode == Mode::Edit && m_changed[size_t(index)]))
        return m_buffer[size_t(index)];
    RequireRow();
    return ValueOf(CellAt(m_pos, index), f);
}

Variant Recordset::ValueOf(const Cell &cell, const db::Field &field)
{
    const ValueClass cls = field.m_class;
    switch (cell.kind) {
    case Cell::Null:
        return Variant::null();
    case Cell::Int:
        switch (cls) {
        case ValueClass::Boolean:
            return Variant(cell.i != 0);
        case ValueClass::Double:
            return Variant(double(cell.i));
        case ValueClass::Date:
            return Variant::fromDate(double(cell.i));
        case ValueClass::Text:
            return Variant(QString::number(cell.i));
        default:
            return Variant(cell.i);
        }
    case Cell::Real:
        switch (cls) {
        case ValueClass::Boolean:
            return Variant(cell.d != 0.0);
        case ValueClass::Date:
            return Variant::fromDate(cell.d);
        case ValueClass::Text:
            return Variant(VLocale::FormatNumber(cell.d));
        default:
            return Variant(cell.d);
        }
    case Cell::Text: {
        const QString s = QString::fromUtf8(cell.text, qsizetype(cell.len));
        if (cls == ValueClass::Date) {
            // A date another tool wrote as text.
            double serial = 0.0;
            if (ReadStoredDateText(s, &serial))
                return Variant::fromDate(serial);
        }
        return Variant(s);
    }
    }
    return Variant::null();
}

Variant Recordset::Coerce(const Variant &value, const db::Field &field)
{
    if (value.isNull() || value.isEmpty())
        return Variant::null();
    bool ok = false;
    switch (field.m_class) {
    case ValueClass::Integer: {
        const qint64 n = value.toInteger(&ok);
        if (ok && IntegerFits(field.m_type, n))
            return Variant(n);
        break;
    }
    case ValueClass::Boolean: {
        const bool b = value.toBool(&ok);
        if (ok)
            return Variant(b);
        break;
    }
    case ValueClass::Double: {
        const double d = value.toDouble(&ok);
        if (ok)
            return Variant(d);
        break;
    }
    case ValueClass::Date: {
        double serial = 0.0;
        if (value.isText())
            ok = ReadDateText(value.rawText(), &serial);
        else
            serial = value.toDouble(&ok);
        if (ok && serial >= kFirstSerial && serial < kEndSerial)
            return Variant::fromDate(serial);
        break;
    }
    case ValueClass::Text: {
        const QString s = value.toText();
        if (field.m_size <= 0 || s.size() <= field.m_size)
            return Variant(s);
        break;
    }
    case ValueClass::Any:
        return value;
    }
    throw DbError(ErrBadValue, QStringLiteral("The value '%1' can't be stored in the field '%2', which holds %3.")
                                   .arg(value.toText(), field.m_name, Describe(field)));
}

void Recordset::SetField(const QString &name, const Variant &value)
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw DbError(ErrFieldNotFound, QStringLiteral("The recordset has no field '%1'.").arg(name));
    SetField(index, value);
}

void Recordset::SetField(int index, const Variant &value)
{
    const db::Field &f = FieldInfo(index);
    RequireUpdatable();
    if (f.m_autoNumber)
        throw DbError(ErrNotUpdatable,
                      QStringLiteral("The field '%1' is numbered by the database and can't be assigned.").arg(f.m_name));
    const Variant v = Coerce(value, f);
    if (m_mode == Mode::None) {
        RequireRow();
        m_buffer.assign(m_fields.size(), Variant());
        m_changed.assign(m_fields.size(), 0);
        m_mode = Mode::Edit;
    }
    m_buffer[size_t(index)] = v;
    m_changed[size_t(index)] = 1;
}

// ---------------------------------------------------------------- the rest

void Recordset::Requery()
{
    RequireOpen();
    SavePending();
    Read();
    m_connection->LetWaitersInBetweenReads(true);
}

void Recordset::Close()
{
    m_state = State::Closed;
    m_error = DbError(ErrClosed, QStringLiteral("The recordset is closed."));
    m_mode = Mode::None;
    m_buffer.clear();
    m_changed.clear();
    m_fields.clear();
    m_store.reset();
    m_order.clear();
    m_rows = 0;
    m_table.reset();
    m_updatable = false;
}

} // namespace vlt::db
