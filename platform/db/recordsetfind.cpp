// A recordset's Find: one criterion, compared as the database compares.
#include "platform/db/recordset.h"

#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/internal.h"
#include "platform/db/rowstore.h"
#include "platform/db/textcompare.h"

#include <sqlite3.h>

namespace vlt::db {

// ---------------------------------------------------------------- Find

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };

// A parsed criterion. Whether the value was quoted later decides how a number, date or flag is
// read from its text.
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

// Reads field, operator and value from left to right, with blanks allowed between them. For
// example, [Last Name] = 'O''Neil' yields the field Last Name, Eq, the text O'Neil, and quoted
// set.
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
    // A bracketed name may hold blanks and any character but ']'. A bare name runs over letters,
    // digits and underscores only.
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
        // LIKE is matched in any letter case and must be followed by a blank or a quote, so LIKED
        // is refused, and so is LIKE at the very end.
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
                // Two quotes in a row stand for one quote in the text; a single quote ends the
                // text.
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
        // Only blanks may follow the closing quote.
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

// Turns a three-way comparison into the operator's result. Like is matched elsewhere and yields
// false here.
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
    // LIKE, and text or untyped fields, compare as text; numbers, dates and flags compare as
    // doubles.
    const bool asText = crit.op == Op::Like || field.m_class == ValueClass::Text || field.m_class == ValueClass::Any;

    // A number to compare with, for the fields that hold numbers.
    double number = 0.0;
    if (!asText) {
        bool ok = false;
        // The value is read once. Unquoted, it is a plain number; quoted, it is read by the
        // field's class: a date through ReadDateText, a flag through Variant's toBool, and other
        // numbers through VLocale.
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

    // Pending changes are saved only after the criterion has been checked, so a bad criterion
    // raises before anything is written.
    SavePending();
    int from = 0;
    if (start == FindStart::Current)
        from = m_pos < 0 ? 0 : m_pos;
    // After a Delete, m_pos already indexes the row that followed the deleted one, so the search
    // begins there.
    m_currentDeleted = false;
    for (int r = from; r < m_rows; ++r) {
        const Cell cell = CellAt(r, index);
        bool hit = false;
        // A Null never matches, not even with <>.
        if (cell.kind == Cell::Null) {
            hit = false;
        } else if (crit.op == Op::Like) {
            hit = TextComparer::Like(ValueOf(cell, field).toText(), crit.text);
        } else if (asText) {
            hit = Holds(crit.op, m_comparer->Compare(ValueOf(cell, field).toText(), crit.text));
        } else {
            double value = 0.0;
            bool ok = true;
            // A text stored in a numeric field is read through VLocale; one that isn't a number
            // doesn't match.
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
    // Without a match, the recordset stands at EOF.
    m_pos = m_rows;
    return false;
}

} // namespace vlt::db
