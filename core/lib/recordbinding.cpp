#include "core/lib/recordbinding.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "platform/base/vbtext.h"
#include "platform/db/recordset.h"

namespace vlt {

void WriteBoundValues(db::Recordset &rs, const BoundValues &values)
{
    for (const auto &[name, value] : values) {
        const int index = rs.FieldIndex(name);
        if (index < 0)
            throw db::DbError(db::ErrFieldNotFound,
                              QStringLiteral("The record has no field \"%1\".").arg(name));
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
    if (newRow)
        set("Created", day);
    set("MutDate", day);
    set("MutUser", userName);
}

void StampBookkeeping(db::Recordset &rs, bool newRow)
{
    StampBookkeeping(rs, newRow, G().CurrentUserName, Today());
}

int SaveBoundRow(const QString &table, const QString &keyField, int id, const BoundValues &values)
{
    if (!IsIdentifier(table) || !IsIdentifier(keyField))
        throw db::DbError(db::ErrBadArgument,
                          QStringLiteral("\"%1\" and \"%2\" are not a table and a key field.").arg(table, keyField));
    auto rs = OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + keyField
                            + QStringLiteral("=") + QString::number(id));
    const bool added = rs->EOF_();   // raises the error of a failed query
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
        rs->CancelUpdate();
        throw;
    }
    return int(ToLong(rs->Field(keyField)));
}

} // namespace vlt
