/*
 * Composes the WHERE and ORDER BY tails of the list's query from the columns whose sort is active,
 * falling back to the host's default texts when none contributes. It also turns row keys into
 * whole numbers before they enter SQL, and steps an open recordset to the first row starting with
 * typed text.
 */
#include "controls/list/sqlcompose.h"

#include <cmath>

#include "controls/list/kvcolumn.h"
#include "platform/base/vbtext.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"

namespace vlt {

QString ApplySortDirection(const QString &sortTemplate, bool ascending)
{
    QString t = sortTemplate;
    return t.replace(QLatin1Char('@'), ascending ? QString() : QStringLiteral("DESC"));
}

SqlPart BuildSQLWhere(const kvColumns &columns, const QString &initWhere)
{
    SqlPart part;
    for (const auto &e : columns) {
        const kvColumn &c = *e.item;
        if (!c.SortActive() || Trim(c.SQLWhere()).isEmpty())
            continue;
        // Conditions of the columns replace the default condition.
        part.text += (part.usesDefault ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + c.SQLWhere();
        // usesDefault also marks the first condition: with "A=1" and "B=2" the text becomes "
        // WHERE A=1 AND B=2".
        part.usesDefault = false;
    }
    if (part.usesDefault && !initWhere.isEmpty())
        part.text = QStringLiteral(" WHERE ") + initWhere;
    return part;
}

SqlPart BuildSQLOrder(const kvColumns &columns, const QString &initOrder)
{
    int sorting = 0;
    // Counted first because a lone sorting column keeps its whole template while several keep only
    // their first terms.
    for (const auto &e : columns)
        if (e.item->SortActive() && !Trim(e.item->SQLOrder()).isEmpty())
            ++sorting;

    SqlPart part;
    if (sorting == 0) {
        if (!initOrder.isEmpty())
            part.text = QStringLiteral(" ORDER BY ") + initOrder;
        return part;
    }
    part.usesDefault = false;
    bool first = true;
    for (const auto &e : columns) {
        const kvColumn &c = *e.item;
        if (!c.SortActive() || Trim(c.SQLOrder()).isEmpty())
            continue;
        const QString t = ApplySortDirection(c.SQLOrder(), c.ColumnSortAsc());
        if (sorting == 1)
            return {QStringLiteral(" ORDER BY ") + t, false};
        // Further keys after a comma apply only while the column sorts alone.
        const QString term = Trim(t.section(QLatin1Char(','), 0, 0));
        // For example "Name @, ID" ascending gives "Name , ID", whose trimmed first term is
        // "Name"; beside "Date @" sorting down this makes " ORDER BY Name, Date DESC".
        part.text += (first ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ")) + term;
        first = false;
    }
    return part;
}

std::optional<qint64> SqlKey(const Variant &id)
{
    double value = 0;
    switch (id.type()) {
    case Variant::Type::Integer:
        return id.rawInteger();
    case Variant::Type::Double:
        value = id.rawDouble();
        break;
    case Variant::Type::Text: {
        bool ok = false;
        if (!id.isNumeric())
            return std::nullopt;
        value = id.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    // Doubles hold every whole number exactly only up to 2^53, about 9.007e15, and 9.0e15 stays
    // inside that; fractions, infinities and NaN give nothing, so 17.0 or "17" gives 17 while 17.5
    // gives nothing.
    if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9.0e15)
        return std::nullopt;
    return qint64(value);
}

std::optional<QString> KeyCondition(const QString &field, const Variant &id)
{
    const std::optional<qint64> key = SqlKey(id);
    if (!key)
        return std::nullopt;
    return field + QLatin1Char('=') + QString::number(*key);
}

namespace {

constexpr char32_t PrefixEscape = U'\\';

} // namespace

bool MoveToPrefix(db::Recordset &rs, int field, const QString &typed)
{
    // Typed wildcards are escaped with the backslash before the trailing % is added, so "10%"
    // matches only texts beginning with those three characters.
    const QString pattern = db::TextComparer::LikeLiteral(typed, QChar(PrefixEscape)) + QLatin1Char('%');
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext()) {
        const Variant v = rs.Field(field);
        if (!v.isNull() && db::TextComparer::Like(v.toText(), pattern, PrefixEscape))
            return true;
    }
    return false;
}

} // namespace vlt
