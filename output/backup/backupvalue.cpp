// The value texts of a backup file as values of their fields: the one rule
// of what the restore stores and what it refuses, which the backup applies
// to every value it writes as well.
#include "output/backup/backuppass.h"

#include "core/lib/accounts.h"
#include "core/lib/texts.h"
#include "platform/base/vlocale.h"
#include "platform/db/adotypes.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

#include <QLocale>

#include <algorithm>
#include <optional>

namespace vlt {

namespace {

// The program's own messages.
constexpr int TextOtherRegion = 1151;       // @1 record, @2 table, @3 column, @4 value
constexpr int TextInvalidValue = 1525;      // @1 item, @2 line, @3 table and column, @4 value

// Whether a value that neither the file's forms nor this computer's regional
// settings read is a date or number under those of a computer the file may
// come from: only then are the regional settings to blame.
bool ReadsUnderOtherLocale(const QString &text, bool date)
{
    for (const QLatin1String name : {QLatin1String("de_DE"), QLatin1String("en_US"), QLatin1String("en_GB")}) {
        const QLocale locale(name);
        double value = 0.0;
        if (date ? VLocale::ParseStoredDateTimeIn(text.trimmed(), locale, &value)
                 : VLocale::ParseNumberIn(text, locale, &value))
            return true;
    }
    return false;
}

// Whether this computer reads the text as a value of that type, in the
// file's form or its regional settings'.
bool ReadsHere(const QString &text, int adoType);

} // namespace

namespace restoring {

QString QuotedExcerpt(QString text)
{
    text.replace(QChar(0), QChar(0x2400));
    for (QChar &c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    if (text.size() > kExcerptLength)
        text = text.left(kExcerptLength) + QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

BackupError UnreadableValue(const Item &item, int record, const QString &table, const QString &column,
                            const QString &text, int adoType, const QString &detail)
{
    QString excerpt = text.left(kExcerptLength);
    excerpt.replace(QChar(0), QChar(0x2400));   // a NUL shows as its symbol
    const QString quoted = QLatin1Char('"') + excerpt + QLatin1Char('"');
    // The regional settings are to blame only for a value this computer's
    // don't read; one that reads but doesn't fit (too large, say) is wrong anywhere.
    const bool isText = adoType == db::adVarWChar || adoType == db::adLongVarWChar;
    if (!isText && !ReadsHere(text, adoType) && ReadsUnderOtherLocale(text, adoType == db::adDate))
        return BackupError(GetText(TextOtherRegion, QString::number(record + 1), table, column, quoted), detail);
    return BackupError(GetText(TextInvalidValue, QString::number(item.number), QString::number(item.line),
                               table + QLatin1Char('.') + column, quoted),
                       detail);
}

std::vector<ColumnPlan> PlanColumns(const db::Recordset &row, const QString &table, const QStringList &names,
                                    bool fromSecond)
{
    std::vector<ColumnPlan> plan;
    const bool users = table == QLatin1String("tbl_Users");
    for (int i = fromSecond ? 1 : 0; i < names.size(); ++i) {
        const QString &key = names[i];
        const int field = row.FieldIndex(key.mid(4));
        if (field < 0)
            continue;   // a column this version's table doesn't have
        const db::Field &info = row.FieldInfo(field);
        if (info.IsAutoNumber() || !info.IsUpdatable())
            continue;   // numbered by the database
        const ColumnPlan column{i,
                                field,
                                info.Type(),
                                key.startsWith(QLatin1String("str")),
                                info.Type() == db::adBoolean,
                                users && info.Name().compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0};
        // The same column twice: the later item wins, as its assignment would.
        const auto same = std::find_if(plan.begin(), plan.end(), [&](const ColumnPlan &c) { return c.field == field; });
        if (same != plan.end())
            *same = column;
        else
            plan.push_back(column);
    }
    return plan;
}

bool AssignValue(db::Recordset &row, const ColumnPlan &column, const QString &fileText, bool hashPasswords)
{
    // Most values go through as they are; only a text with an escaped quote
    // or a plain password becomes another.
    QString changed;
    const QString *text = &fileText;
    if (column.isText && fileText.contains(QLatin1Char('@'))) {
        changed = UnescapeQuotes(fileText);
        text = &changed;
    }
    if (text->isEmpty()) {
        if (column.isFlag)
            return false;
        row.SetField(column.field, Variant::null());
        return true;
    }
    if (HoldsNul(*text))
        throw ValueRefused{Refusal::Nul, QString()};
    if (column.isPassword && !IsPasswordHash(*text)) {
        if (!hashPasswords)
            return false;   // only its hash is stored, which always fits
        changed = HashPassword(*text);
        text = &changed;
    }
    bool readable = true;
    const Variant value = BackupValue(*text, column.type, &readable);
    if (!readable)
        throw ValueRefused{Refusal::Unreadable, QString()};
    try {
        row.SetField(column.field, value);
    } catch (const db::DbError &e) {
        if (e.code() != db::ErrBadValue)
            throw;
        throw ValueRefused{Refusal::NotTaken, e.description()};
    }
    return true;
}

} // namespace restoring

namespace {

// A whole number as the file writes it: digits after a minus at most, few
// enough to fit. Anything else goes the long way, through the locale.
std::optional<qint64> FixedWholeNumber(QStringView text)
{
    qsizetype i = !text.isEmpty() && text.front() == u'-' ? 1 : 0;
    if (text.size() - i < 1 || text.size() - i > 18)
        return std::nullopt;
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    return text.front() == u'-' ? -n : n;
}

// "-12", "3.25", "1e-05": the form the file writes numbers in.
bool IsFixedNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i > start;
    };
    if (i < n && text[i] == u'-')
        ++i;
    if (!digits())
        return false;
    if (i < n && text[i] == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// "HH:mm:ss", a time of day alone.
std::optional<double> FixedTimeOfDay(QStringView text)
{
    if (text.size() != 8 || text[2] != u':' || text[5] != u':')
        return std::nullopt;
    const std::optional<qint64> h = FixedWholeNumber(text.mid(0, 2));
    const std::optional<qint64> m = FixedWholeNumber(text.mid(3, 2));
    const std::optional<qint64> s = FixedWholeNumber(text.mid(6, 2));
    if (!h || !m || !s || text[0] == u'-' || text[3] == u'-' || text[6] == u'-' || *h >= 24 || *m >= 60 || *s >= 60)
        return std::nullopt;
    return double(*h * 3600 + *m * 60 + *s) / 86400.0;
}

bool ReadsHere(const QString &text, int adoType)
{
    if (adoType == db::adDate || adoType == db::adSingle || adoType == db::adDouble || adoType == db::adCurrency
        || adoType == db::adNumeric) {
        bool readable = false;
        BackupValue(text, adoType, &readable);
        return readable;
    }
    double value = 0.0;
    return IsFixedNumber(text) || VLocale::ParseNumber(text, &value);
}

// Digits at the positions of pattern where it has "d", its other characters
// as they stand.
bool HasShape(QStringView text, QStringView pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (pattern[i] == u'd' ? text[i] < u'0' || text[i] > u'9' : text[i] != pattern[i])
            return false;
    return true;
}

} // namespace

namespace restoring {

bool InFixedForm(int adoType, QStringView text)
{
    if (text.isEmpty())
        return true;
    switch (adoType) {
    case db::adDate:
        return HasShape(text, u"dddd-dd-dd dd:dd:dd") || HasShape(text, u"dddd-dd-dd") || HasShape(text, u"dd:dd:dd");
    case db::adSingle:
    case db::adDouble:
    case db::adCurrency:
    case db::adNumeric:
        return IsFixedNumber(text);
    case db::adSmallInt:
    case db::adInteger:
    case db::adBigInt:
    case db::adUnsignedTinyInt:
    case db::adBoolean:
        return FixedWholeNumber(text).has_value();
    default:
        return true;
    }
}

} // namespace restoring

Variant BackupValue(const QString &text, int adoType, bool *readable)
{
    *readable = true;
    switch (adoType) {
    case db::adDate: {
        // The file's own forms first ("yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd",
        // "HH:mm:ss"), then the locale's, which older files were written in.
        if (const std::optional<double> time = FixedTimeOfDay(text))
            return Variant::fromDate(*time);
        double serial = 0.0;
        if (db::ReadStoredDateText(text, &serial))
            return Variant::fromDate(serial);
        break;
    }
    case db::adSingle:
    case db::adDouble:
    case db::adCurrency:
    case db::adNumeric: {
        double value = 0.0;
        if (IsFixedNumber(text))
            return Variant(text.toDouble());
        if (VLocale::ParseNumber(text, &value))
            return Variant(value);
        break;
    }
    case db::adSmallInt:
    case db::adInteger:
    case db::adBigInt:
    case db::adUnsignedTinyInt:
    case db::adBoolean:
        // Keys, counts and flags make most of a file's values: read as the
        // number they are, the field takes them without parsing them again.
        if (const std::optional<qint64> n = FixedWholeNumber(text))
            return Variant(*n);
        // A fraction in the file's own form reads alike under every regional
        // setting; the field rounds it as it rounds any. Digits alone, too
        // many for FixedWholeNumber, go on as text, never through a double.
        if (adoType != db::adBoolean && IsFixedNumber(text)
            && std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'.' || c == u'e' || c == u'E'; }))
            return Variant(text.toDouble());
        return Variant(text);
    default:
        return Variant(text);
    }
    *readable = false;
    return Variant(text);
}

} // namespace vlt
