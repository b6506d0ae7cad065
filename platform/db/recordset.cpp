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

Recordset::Recordset(std::shared_ptr<Connection> connection, const QString &source)
    : m_connection(std::move(connection)), m_source(source)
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
}

void Recordset::Read()
{
    Connection &c = Conn();
    const TranslatedSql tr = TranslateSql(m_source);

    // A select of one table gets the table's key columns after its own, so
    // each row can be found again to write it.
    std::shared_ptr<const TableInfo> table;
    QByteArray keyed;
    int keyCount = 0;
    bool unchecked = false;
    if (tr.keyInsertAt >= 0) {
        table = c.CachedTable(tr.sourceName);
        unchecked = table != nullptr;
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
    Statement st;
    int rc = SQLITE_DONE;
    if (!keyed.isEmpty()) {
        try {
            st = c.Prepare(keyed);
            rc = BindLifted(st, tr) == SQLITE_OK ? sqlite3_step(st) : SQLITE_ERROR;
            // Prepared anew and failed now (a key column gone): as a keyed
            // text that can't be prepared. A lock or other fault is the query's.
            if ((rc & 0xff) == SQLITE_ERROR)
                st = Statement();
        } catch (const DbError &) {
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
        if (BindLifted(st, tr) != SQLITE_OK)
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

// ---------------------------------------------------------------- changes

bool Recordset::IsUpdatable() const
{
    RequireOpen();
    return m_updatable;
}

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
        select += select.isEmpty() ? "SELECT (" : ", (";
        select += m_fields[i].m_default.toUtf8() + ')';
        withDefault.push_back(i);
    }
    if (!select.isEmpty()) {
        Connection &c = Conn();
        Statement st = c.Prepare(select);
        if (sqlite3_step(st) != SQLITE_ROW)
            c.Fail();
        for (size_t k = 0; k < withDefault.size(); ++k) {
            const size_t i = withDefault[k];
            buffer[i] = ValueOf(CellFromStatement(st, int(k)), m_fields[i]);
        }
    }

    m_savedPos = m_pos;
    m_savedDeleted = m_currentDeleted;
    m_currentDeleted = false;
    m_buffer = std::move(buffer);
    m_changed.assign(m_fields.size(), 1);
    m_mode = Mode::Add;
}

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

void Recordset::BindKey(sqlite3_stmt *st, int firstParam, int row) const
{
    for (int k = 0; k < m_keyCount; ++k)
        BindCell(st, firstParam + k, CellAt(row, int(m_fields.size()) + k));
}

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
            BindCell(st, originalParam + int(k), CellAt(m_pos, cols[k]));
        }
        BindKey(st, keyParam, m_pos);
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            throw DbError(ErrRowChanged,
                          QStringLiteral("Another user changed or deleted this row since it was read; read it "
                                         "again before changing it."));
        if (rc == SQLITE_ROW) {
            // Stored rows don't change: the row read back takes the old one's place.
            m_order[size_t(m_pos)] = StoreReturnedRow(st);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
        }
        if (rc != SQLITE_DONE)
            c.Fail();
    } else {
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
    m_mode = Mode::None;
    m_buffer.clear();
    m_changed.clear();
}

void Recordset::CancelUpdate()
{
    RequireOpen();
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
    if (sqlite3_changes(c.Handle()) == 0)
        throw DbError(ErrRowChanged, QStringLiteral("Another user deleted this row since it was read."));
    c.CheckTransactionAlive();
    m_mode = Mode::None;
    m_buffer.clear();
    m_changed.clear();
    m_order.erase(m_order.begin() + m_pos);
    --m_rows;
    m_currentDeleted = true;
}

// ---------------------------------------------------------------- Find

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };

struct Criterion
{
    QString field;
    Op op = Op::Eq;
    QString text;        // the value as written (a text literal without its quotes)
    bool quoted = false;
};

[[noreturn]] void BadCriterion(const QString &criteria, const QString &why)
{
    throw DbError(ErrBadArgument, QStringLiteral("The search criterion \"%1\" can't be read: %2.").arg(criteria, why));
}

Criterion ParseCriterion(const QString &criteria)
{
    Criterion c;
    const QStringView s(criteria);
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipBlanks = [&] {
        while (i < n && s[i].isSpace())
            ++i;
    };
    skipBlanks();
    if (i < n && s[i] == u'[') {
        const qsizetype close = criteria.indexOf(QLatin1Char(']'), i);
        if (close < 0)
            BadCriterion(criteria, QStringLiteral("the field name is not closed"));
        c.field = criteria.mid(i + 1, close - i - 1);
        i = close + 1;
    } else {
        const qsizetype start = i;
        while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_'))
            ++i;
        c.field = criteria.mid(start, i - start);
    }
    if (c.field.isEmpty())
        BadCriterion(criteria, QStringLiteral("it names no field"));
    skipBlanks();
    static const struct
    {
        const char *text;
        Op op;
    } operators[] = {{"<>", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge}, {"=", Op::Eq}, {"<", Op::Lt}, {">", Op::Gt}};
    bool found = false;
    for (const auto &o : operators) {
        if (s.mid(i).startsWith(QLatin1String(o.text))) {
            c.op = o.op;
            i += qsizetype(qstrlen(o.text));
            found = true;
            break;
        }
    }
    if (!found) {
        if (!s.mid(i).startsWith(QLatin1String("LIKE"), Qt::CaseInsensitive) || i + 4 >= n
            || !(s[i + 4].isSpace() || s[i + 4] == u'\''))
            BadCriterion(criteria, QStringLiteral("no comparison follows the field name"));
        c.op = Op::Like;
        i += 4;
    }
    skipBlanks();
    if (i < n && s[i] == u'\'') {
        c.quoted = true;
        ++i;
        for (;;) {
            if (i >= n)
                BadCriterion(criteria, QStringLiteral("the text in quotes is not closed"));
            if (s[i] == u'\'') {
                if (i + 1 < n && s[i + 1] == u'\'') {
                    c.text += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            c.text += s[i++];
        }
        skipBlanks();
        if (i < n)
            BadCriterion(criteria, QStringLiteral("text follows the value"));
    } else {
        c.text = s.mid(i).trimmed().toString();
        bool ok = false;
        c.text.toDouble(&ok);
        if (!ok)
            BadCriterion(criteria, QStringLiteral("the value is neither a number nor a text in quotes"));
        if (c.op == Op::Like)
            BadCriterion(criteria, QStringLiteral("LIKE needs a text in quotes"));
    }
    return c;
}

bool Holds(Op op, int cmp)
{
    switch (op) {
    case Op::Eq:
        return cmp == 0;
    case Op::Ne:
        return cmp != 0;
    case Op::Lt:
        return cmp < 0;
    case Op::Gt:
        return cmp > 0;
    case Op::Le:
        return cmp <= 0;
    case Op::Ge:
        return cmp >= 0;
    case Op::Like:
        break;
    }
    return false;
}

} // namespace

bool Recordset::Find(const QString &criteria, FindStart start)
{
    RequireOpen();
    const Criterion crit = ParseCriterion(criteria);
    const int index = FieldIndex(crit.field);
    if (index < 0)
        throw DbError(ErrFieldNotFound, QStringLiteral("The recordset has no field '%1'.").arg(crit.field));
    const db::Field &field = m_fields[size_t(index)];
    const bool asText = crit.op == Op::Like || field.m_class == ValueClass::Text || field.m_class == ValueClass::Any;

    // A number to compare with, for the fields that hold numbers.
    double number = 0.0;
    if (!asText) {
        bool ok = false;
        if (!crit.quoted)
            number = crit.text.toDouble(&ok);
        else if (field.m_class == ValueClass::Date)
            ok = ReadDateText(crit.text, &number);
        else if (field.m_class == ValueClass::Boolean)
            number = Variant(crit.text).toBool(&ok) ? 1.0 : 0.0;
        else
            ok = VLocale::ParseNumber(crit.text, &number);
        if (!ok)
            BadCriterion(criteria, QStringLiteral("the value doesn't fit the field '%1'").arg(field.m_name));
    }

    SavePending();
    int from = 0;
    if (start == FindStart::Current)
        from = m_pos < 0 ? 0 : m_pos;
    m_currentDeleted = false;
    for (int r = from; r < m_rows; ++r) {
        const Cell cell = CellAt(r, index);
        bool hit = false;
        if (cell.kind == Cell::Null) {
            hit = false;
        } else if (crit.op == Op::Like) {
            hit = TextComparer::Like(ValueOf(cell, field).toText(), crit.text);
        } else if (asText) {
            hit = Holds(crit.op, m_comparer->Compare(ValueOf(cell, field).toText(), crit.text));
        } else {
            double value = 0.0;
            bool ok = true;
            if (cell.kind == Cell::Int)
                value = double(cell.i);
            else if (cell.kind == Cell::Real)
                value = cell.d;
            else
                ok = VLocale::ParseNumber(QString::fromUtf8(cell.text, qsizetype(cell.len)), &value);
            hit = ok && Holds(crit.op, value < number ? -1 : (value > number ? 1 : 0));
        }
        if (hit) {
            m_pos = r;
            return true;
        }
    }
    m_pos = m_rows;
    return false;
}

// ---------------------------------------------------------------- the rest

void Recordset::Requery()
{
    RequireOpen();
    SavePending();
    Read();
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
