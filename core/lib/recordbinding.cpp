/*
 * Writes named values into record rows and checks whether rows the user was shown have since
 * changed. RememberRow and RememberRows capture what was shown. OpenRowForSave, CheckListedRow and
 * RowsUnchanged read the rows again and compare them with that capture through HoldsValues,
 * raising RecordConflict for a deleted or changed row. SaveBoundRow ties these together: it opens
 * and checks the row, writes the values, stamps the bookkeeping columns, gives a zero key the next
 * ID and updates, cancelling the edit if any step throws.
 */
#include "core/lib/recordbinding.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "platform/base/vbtext.h"
#include "platform/db/recordset.h"

namespace vlt {

namespace {

// Whether the current row of rs holds the values; a name rs has no column
// for counts as a difference unless skipMissing.
bool HoldsValues(const db::Recordset &rs, const BoundValues &values, bool skipMissing)
{
    for (const auto &[name, value] : values) {
        const int index = rs.FieldIndex(name);
        // A name with no column fails the match unless skipMissing is set; a column that is there
        // must hold exactly the remembered value (equalsExactly), not just one that compares equal
        // after conversion.
        if (index < 0 ? !skipMissing : !rs.Field(index).equalsExactly(value))
            return false;
    }
    return true;
}

} // namespace

void WriteBoundValues(db::Recordset &rs, const BoundValues &values)
{
    for (const auto &[name, value] : values) {
        const int index = rs.FieldIndex(name);
        if (index < 0)
            throw db::DbError(db::ErrFieldNotFound,
                              QStringLiteral("The record has no field \"%1\".").arg(name));
        // Each value is converted to the column's type before it is set. An unknown name throws
        // after earlier values were already set, so the caller must cancel the edit, as
        // SaveBoundRow does.
        rs.SetField(index, NormalizeFieldValue(value, rs.FieldInfo(index).Type()));
    }
}

void StampBookkeeping(db::Recordset &rs, bool newRow, const QString &userName, double today)
{
    const Variant day = Variant::fromDate(DateOnly(today));
    auto set = [&rs](const char *name, const Variant &value) {
        const int index = rs.FieldIndex(QString::fromLatin1(name));
        if (index >= 0)
            rs.SetField(index, value);
    };
    // Created is set only on a new row, while MutDate and MutUser are set on every save. Each
    // holds today's date without its time, and any column the table lacks is skipped.
    if (newRow)
        set("Created", day);
    set("MutDate", day);
    set("MutUser", userName);
}

void StampBookkeeping(db::Recordset &rs, bool newRow)
{
    StampBookkeeping(rs, newRow, G().CurrentUserName, Today());
}

ShownRow RememberRow(const QString &table, const QString &keyField, int id, const db::Recordset &rs,
                     const QStringList &columns)
{
    ShownRow shown{table, keyField, id, {}};
    const int count = rs.FieldCount();
    for (int i = 0; i < count; ++i) {
        const QString &name = rs.FieldInfo(i).Name();
        // An empty column list keeps every column; otherwise names match without regard to letter
        // case.
        if (columns.isEmpty() || columns.contains(name, Qt::CaseInsensitive))
            shown.values.emplace_back(name, rs.Field(i));
    }
    return shown;
}

ShownRows RememberRows(const QString &sql)
{
    ShownRows shown{sql, {}};
    auto rs = OpenRecordset(sql);
    const int count = rs->FieldCount();
    for (; !rs->EOF_(); rs->MoveNext()) {
        BoundValues row;
        for (int i = 0; i < count; ++i)
            row.emplace_back(rs->FieldInfo(i).Name(), rs->Field(i));
        shown.rows.push_back(std::move(row));
    }
    return shown;
}

bool RowsUnchanged(const ShownRows &shown)
{
    // With no query remembered there is nothing to compare, so the rows count as unchanged.
    if (shown.sql.isEmpty())
        return true;
    auto rs = OpenRecordset(shown.sql);
    std::size_t n = 0;
    // Rows are compared by position, so the same rows in another order count as changed. With 3
    // rows remembered and 4 returned, n reaches 3 on the fourth row and the result is false.
    for (; !rs->EOF_(); rs->MoveNext(), ++n)
        if (n >= shown.rows.size() || !HoldsValues(*rs, shown.rows[n], false))
            return false;
    return n == shown.rows.size();
}

RecordConflict::RecordConflict(const QString &table, int id, bool deleted)
    : db::DbError(db::ErrRowChanged,
                  deleted ? QStringLiteral("Row %1 of %2 was deleted by another workstation.").arg(id).arg(table)
                          : QStringLiteral("Row %1 of %2 was changed by another workstation.").arg(id).arg(table)),
      m_table(table), m_id(id), m_deleted(deleted)
{
}

RecordsetPtr OpenRowForSave(const QString &table, const QString &keyField, int id, const ShownRow *shown)
{
    if (!IsIdentifier(table) || !IsIdentifier(keyField))
        throw db::DbError(db::ErrBadArgument,
                          QStringLiteral("\"%1\" and \"%2\" are not a table and a key field.").arg(table, keyField));
    auto rs = OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + keyField
                            + QStringLiteral("=") + QString::number(id));
    // EOF_ is read before the early return so that a failed query raises even when no shown row is
    // given.
    const bool missing = rs->EOF_();   // raises the error of a failed query
    // Without a shown row, or for id 0 (a new row), nothing is compared, and a missing row comes
    // back at EOF.
    if (!shown || id == 0)
        return rs;
    if (missing)
        throw RecordConflict(table, id, true);
    if (!HoldsValues(*rs, shown->values, false))
        throw RecordConflict(table, id, false);
    return rs;
}

void CheckListedRow(const QString &table, const QString &keyField, int id, const BoundValues &listed)
{
    const auto rs = OpenRowForSave(table, keyField, id, nullptr);
    if (rs->EOF_())
        throw RecordConflict(table, id, true);
    // An empty set of listed values counts as changed, and listed names the row has no column for
    // are skipped.
    if (listed.empty() || !HoldsValues(*rs, listed, true))
        throw RecordConflict(table, id, false);
}

int SaveBoundRow(const QString &table, const QString &keyField, int id, const BoundValues &values,
                 const ShownRow *shown)
{
    auto rs = OpenRowForSave(table, keyField, id, shown);
    const bool added = rs->EOF_();
    // A nonzero id with no row means the row was deleted elsewhere, even when no shown row was
    // passed.
    if (added && id != 0)
        throw RecordConflict(table, id, true);
    if (added)
        rs->AddNew();
    try {
        WriteBoundValues(*rs, values);
        StampBookkeeping(*rs, added);
        // A tag may name the key: a key of 0 is never stored.
        if (ToLong(rs->Field(keyField)) == 0)
            rs->SetField(keyField, NextID(table, keyField));
        rs->Update();
    } catch (...) {
        // The pending edit is dropped before the error is rethrown, so no half-written row stays
        // open.
        rs->CancelUpdate();
        throw;
    }
    return int(ToLong(rs->Field(keyField)));
}

} // namespace vlt
