#pragma once
// How the list composes its query: the host's bare SELECT, then a WHERE part
// from the active columns' conditions (or the host's default condition) and
// an ORDER BY part from the active columns' sort templates (or the host's
// default order). The list adds only the joining words, "DESC" and the "="
// of its key look-ups.

#include <QString>
#include <optional>

#include "platform/base/variant.h"

namespace vlt::db {
class Recordset;
}

namespace vlt {

class kvColumns;

struct SqlPart
{
    QString text;              // "" or beginning with a blank
    bool usesDefault = true;   // no active column contributed
};

// Every "@" of the template becomes "" (ascending) or "DESC".
QString ApplySortDirection(const QString &sortTemplate, bool ascending);

// " WHERE " and the active columns' conditions joined by " AND " in insertion
// order; with none, " WHERE " & initWhere, or "" when that is empty.
SqlPart BuildSQLWhere(const kvColumns &columns, const QString &initWhere);

// One sorting column gives " ORDER BY " & its whole template; several give
// the first term of each, trimmed, joined by ", "; none gives
// " ORDER BY " & initOrder, or "" when that is empty.
SqlPart BuildSQLOrder(const kvColumns &columns, const QString &initOrder);

// A row key as it may stand in an SQL text or a Find criterion: a whole
// number formed from the value (a number, or a text that reads as one).
// Nothing for any other value, so no text of a host or user reaches the SQL.
std::optional<qint64> SqlKey(const Variant &id);

// Moves rs to its first row whose field (by index) begins with typed,
// compared character for character as the database compares texts (typed
// wildcards are literal); false, at EOF, when no row does.
bool MoveToPrefix(db::Recordset &rs, int field, const QString &typed);

// "<field>=<key>" for a key that SqlKey accepts.
std::optional<QString> KeyCondition(const QString &field, const Variant &id);

} // namespace vlt
