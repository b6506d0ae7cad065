#include "output/backup/restore.h"

#include "core/lib/accounts.h"
#include "core/lib/texts.h"
#include "platform/base/cp1252.h"
#include "platform/base/largepages.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/adotypes.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

#include <iterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vlt {

namespace {

// The program's own messages.
constexpr int TextCantRead = 900;        // @1 path, @2 reason
constexpr int TextNotBackup = 901;       // @1 path
constexpr int TextEndsEarly = 902;       // @1 item, @2 line
constexpr int TextOutsideItem = 903;     // @1 line
constexpr int TextNoTable = 904;         // @1 item, @2 line, @3 item text
constexpr int TextBadCount = 905;        // @1 item, @2 line, @3 item text
constexpr int TextNoField = 906;         // @1 item, @2 line, @3 table, @4 item text
constexpr int TextBadKey = 907;          // @1 record, @2 table, @3 column, @4 value
constexpr int TextRecordRefused = 908;   // @1 record, @2 table, @3 reason
constexpr int TextDatabaseRefused = 909; // @1 reason
constexpr int TextDanglingReference = 1150; // @1 record, @2 table, @3 column and key, @4 table referred to
constexpr int TextOtherRegion = 1151;       // @1 record, @2 table, @3 column, @4 value

// Where a record of a table goes (see restore.h).
enum class Target { NewRow, ByKey, SettingsRow, ByDate };

struct TableRule
{
    const char16_t *table;
    Target target;
    const char16_t *keyColumn;   // the lookup's column
    bool fromSecond;             // the record's first item (its key) is not written
};

constexpr TableRule kRules[] = {
    {u"tbl_Settings", Target::SettingsRow, u"SettingsID", true},
    {u"tbl_ClosedDays", Target::ByDate, u"ClosedDate", true},
    {u"tbl_OpenHours", Target::ByKey, u"OpenHourID", false},
    {u"tbl_Users", Target::NewRow, nullptr, false},
    {u"tbl_TimeFilters", Target::ByKey, u"TimeFilterID", true},
    {u"tbl_States", Target::ByKey, u"StateID", true},
    {u"tbl_Salutations", Target::ByKey, u"SalutationID", true},
    {u"tbl_Prefs", Target::ByKey, u"PrefID", true},
    {u"tbl_Durations", Target::ByKey, u"DurationID", true},
    {u"tbl_Venues", Target::NewRow, nullptr, false},
    {u"tbl_VenueObjects", Target::NewRow, nullptr, false},
    {u"tbl_Groups", Target::NewRow, nullptr, false},
    {u"tbl_Clients", Target::NewRow, nullptr, false},
    {u"tbl_ClientsPrefs", Target::NewRow, nullptr, true},
    {u"tbl_Reservations", Target::NewRow, nullptr, false},
    {u"tbl_ResvObjects", Target::NewRow, nullptr, false},
};

// Emptied before the records are written, in this order.
constexpr const char16_t *kEmptied[] = {
    u"tbl_Users",    u"tbl_OpenHours",     u"tbl_Groups",       u"tbl_Clients",      u"tbl_ClientsPrefs",
    u"tbl_Venues",   u"tbl_VenueObjects",  u"tbl_Reservations", u"tbl_ResvObjects",  u"tbl_ClosedDays",
};

const TableRule *RuleOf(const QString &table)
{
    for (const TableRule &rule : kRules)
        if (table == QStringView(rule.table))   // exactly, letter case counting
            return &rule;
    return nullptr;
}

constexpr int kRecordsPerPending = 30;
constexpr qsizetype kExcerptLength = 60;

// Windows-1252 per byte, from the program's one table of the code page: a
// single byte from 0x80 on is never UTF-8, so DecodeAnsi reads it as 1252.
const std::array<char16_t, 256> &AnsiTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = DecodeAnsi(QByteArray(1, char(b))).at(0).unicode();
        return t;
    }();
    return table;
}

std::optional<int> WholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The date of a closed day's lookup; nullopt for an empty date, which
// matches no row.
std::optional<double> DateKey(const QString &text, bool *valid)
{
    *valid = true;
    if (text.isEmpty())
        return std::nullopt;
    double serial = 0.0;
    *valid = db::ReadStoredDateText(text, &serial);
    return *valid ? std::optional<double>(serial) : std::nullopt;
}

} // namespace

// ------------------------------------------------------------------ reading

QString BackupContent::Decode(qsizetype begin, qsizetype end) const
{
    const char *data = m_bytes.constData() + begin;
    const qsizetype n = end - begin;
    if (m_utf8)
        return QString::fromUtf8(data, n);
    const auto &table = AnsiTable();
    QString text(n, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < n; ++i)
        out[i] = QChar(table[static_cast<unsigned char>(data[i])]);
    return text;
}

QString BackupContent::Value(const BackupBlock &block, int record, int field) const
{
    const BackupBlock::Range &r = block.values[size_t(record) * size_t(block.fields) + size_t(field)];
    return Decode(r.begin, r.end);
}

namespace {

// The references the restore keeps whole: a row that refers to a row of a
// table the restore empties must find that row in the file. 0 or nothing
// refers to no row.
struct Reference
{
    const char16_t *table;
    const char16_t *column;
    const char16_t *target;
    const char16_t *targetKey;
};

// The first three the program keeps whole with every delete; the others it
// leaves behind on purpose (a deleted customer's reservations keep their
// customer's key and display texts, a deleted group's customers and a
// deleted object's reservations keep theirs), so a file of a database in
// everyday use holds them.
constexpr Reference kReferences[] = {
    {u"tbl_VenueObjects", u"VenueFX", u"tbl_Venues", u"VenueID"},
    {u"tbl_Reservations", u"RepParentID", u"tbl_Reservations", u"ReservationID"},
    {u"tbl_ResvObjects", u"ReservationFX", u"tbl_Reservations", u"ReservationID"},
    {u"tbl_Clients", u"GroupFX", u"tbl_Groups", u"GroupID"},
    {u"tbl_ClientsPrefs", u"ClientFX", u"tbl_Clients", u"ClientID"},
    {u"tbl_Reservations", u"ClientFX", u"tbl_Clients", u"ClientID"},
    {u"tbl_ResvObjects", u"VenueObjectFX", u"tbl_VenueObjects", u"VenueObjectID"},
};
constexpr int kKeptWhole = 3;

const BackupBlock *BlockOf(const BackupContent &content, QStringView table)
{
    for (const BackupBlock &block : content.Blocks())
        if (block.table == table)
            return &block;
    return nullptr;
}

} // namespace

void CheckReferences(const BackupContent &content, References which)
{
    QHash<QString, QSet<int>> keys;   // by "<table>.<column>"
    const int count = which == References::All ? int(std::size(kReferences)) : kKeptWhole;
    for (int i = 0; i < count; ++i) {
        const Reference &ref = kReferences[i];
        const BackupBlock *block = BlockOf(content, ref.table);
        if (!block)
            continue;
        const QString target = QString::fromUtf16(ref.target);
        const QString targetKey = QString::fromUtf16(ref.targetKey);
        const QString keyName = target + QLatin1Char('.') + targetKey;
        if (!keys.contains(keyName)) {
            QSet<int> &set = keys[keyName];
            if (const BackupBlock *targetBlock = BlockOf(content, target))
                for (int r = 0; r < targetBlock->records; ++r)
                    if (const std::optional<int> key = WholeNumber(LookupBackupField(content, *targetBlock, r, targetKey)))
                        set.insert(*key);
        }
        const QSet<int> &present = keys[keyName];
        const QString column = QString::fromUtf16(ref.column);
        for (int r = 0; r < block->records; ++r) {
            const std::optional<int> key = WholeNumber(LookupBackupField(content, *block, r, column));
            if (!key || *key == 0 || present.contains(*key))
                continue;
            throw BackupError(GetText(TextDanglingReference, QString::number(r + 1), block->table,
                                      column + QStringLiteral(" = ") + QString::number(*key), target));
        }
    }
}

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

} // namespace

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
        return Variant(text);
    default:
        return Variant(text);
    }
    *readable = false;
    return Variant(text);
}

class BackupParser
{
public:
    BackupParser(const QByteArray &bytes, const QString &path)
        : m_path(path)
    {
        m_content.m_bytes = bytes;
    }

    BackupContent Parse()
    {
        const QByteArray &b = m_content.m_bytes;
        if (b.startsWith("\xEF\xBB\xBF")) {
            m_content.m_utf8 = true;
            m_pos = 3;
        } else {
            // Saved again without the mark: valid UTF-8 is read as UTF-8;
            // anything else is an older file in Windows-1252.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString probe = utf8(b);
            m_content.m_utf8 = !utf8.hasError();
        }
        SkipLineEnds();
        // Nothing at all, or no item where the file begins: not a backup.
        if (m_pos >= b.size() || b.at(m_pos) != '"')
            throw BackupError(GetText(TextNotBackup, m_path));
        // Any item but the end item begins a block as its build line, which is
        // not examined: another version's file reads alike.
        while (Text(Require()).toUpper() != QLatin1String("END OF QZV"))
            ReadBlock();
        CheckReferences(m_content, References::KeptWhole);
        return std::move(m_content);
    }

private:
    struct Item
    {
        qsizetype begin;
        qsizetype end;
        qsizetype number;   // counted from 1
    };

    void SkipLineEnds()
    {
        const QByteArray &b = m_content.m_bytes;
        while (m_pos < b.size() && (b.at(m_pos) == '\r' || b.at(m_pos) == '\n'))
            ++m_pos;
    }

    // The next item; the file must go on to hold one.
    Item Require()
    {
        const QByteArray &b = m_content.m_bytes;
        SkipLineEnds();
        const qsizetype number = m_items + 1;
        if (m_pos >= b.size())
            throw BackupError(GetText(TextEndsEarly, QString::number(number), QString::number(LineOf(m_pos))));
        if (b.at(m_pos) != '"')
            throw BackupError(GetText(TextOutsideItem, QString::number(LineOf(m_pos))));
        const qsizetype close = b.indexOf('"', m_pos + 1);
        if (close < 0)
            throw BackupError(GetText(TextEndsEarly, QString::number(number), QString::number(LineOf(m_pos))));
        const Item item{m_pos + 1, close, number};
        m_items = number;
        m_pos = close + 1;
        return item;
    }

    QString Text(const Item &item) const { return m_content.Decode(item.begin, item.end); }

    qsizetype LineOf(qsizetype offset) const
    {
        const QByteArray &b = m_content.m_bytes;
        return 1 + std::count(b.constBegin(), b.constBegin() + std::min(offset, b.size()), '\n');
    }

    // The message of a faulty item: its number, its line, the table when
    // given, and the start of its text.
    QString Where(const Item &item, int text, const std::optional<QString> &table = std::nullopt) const
    {
        QString excerpt = Text(item);
        excerpt.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (excerpt.size() > kExcerptLength)
            excerpt = excerpt.left(kExcerptLength) + QStringLiteral("...");
        const QString quoted = QLatin1Char('"') + excerpt + QLatin1Char('"');
        const QString number = QString::number(item.number);
        const QString line = QString::number(LineOf(item.begin));
        return table ? GetText(text, number, line, *table, quoted) : GetText(text, number, line, quoted);
    }

    // A head item "<key>=<value>"; the value, or the error when the key differs.
    QString HeadValue(const Item &item, QLatin1String key, int errorText)
    {
        const QString text = Text(item);
        if (!text.contains(QLatin1Char('=')) || KeyOfLine(text).compare(key, Qt::CaseInsensitive) != 0)
            throw BackupError(Where(item, errorText));
        return ValueOfLine(text);
    }

    int Count(QLatin1String key, int least)
    {
        const Item item = Require();
        const std::optional<int> n = WholeNumber(HeadValue(item, key, TextBadCount));
        if (!n || *n < least)
            throw BackupError(Where(item, TextBadCount));
        return *n;
    }

    void ReadBlock()
    {
        BackupBlock block;
        block.table = HeadValue(Require(), QLatin1String("Table"), TextNoTable);
        block.records = Count(QLatin1String("Recordcount"), 0);
        block.fields = Count(QLatin1String("Fields"), 1);
        const QByteArray &b = m_content.m_bytes;
        const char *data = b.constData();
        // Room for the items the rest of the file can hold at most, not for
        // whatever a damaged count announces.
        const qint64 fit = (b.size() - m_pos) / 8 + 1;
        block.values.reserve(size_t(std::min<qint64>(qint64(block.records) * block.fields, fit)));
        AdviseLargePages(block.values.data(), block.values.capacity() * sizeof(BackupBlock::Range));
        std::vector<QByteArrayView> keys;
        for (int r = 0; r < block.records; ++r) {
            for (int i = 0; i < block.fields; ++i) {
                const Item item = Require();
                const auto *eq = static_cast<const char *>(std::memchr(data + item.begin, '=', size_t(item.end - item.begin)));
                // "<prefix>.<name>=": at least one character of name.
                if (!eq || eq - (data + item.begin) < 5)
                    throw BackupError(Where(item, TextNoField, block.table));
                const QByteArrayView key(data + item.begin, eq - (data + item.begin));
                if (r == 0) {
                    keys.push_back(key);
                    block.names.append(m_content.Decode(item.begin, eq - data));
                } else if (key != keys[size_t(i)]) {
                    // Every record holds the same fields: a block that lost
                    // items shows here, not as values in the wrong columns.
                    throw BackupError(Where(item, TextNoField, block.table));
                }
                block.values.push_back({eq - data + 1, item.end});
            }
        }
        CheckKeys(block);
        m_content.m_blocks.push_back(std::move(block));
    }

    // The lookup value of every record must be usable before anything is written.
    void CheckKeys(const BackupBlock &block) const
    {
        const TableRule *rule = RuleOf(block.table);
        if (!rule || (rule->target != Target::ByKey && rule->target != Target::ByDate))
            return;
        const QString column = QString::fromUtf16(rule->keyColumn);
        for (int r = 0; r < block.records; ++r) {
            const QString value = LookupBackupField(m_content, block, r, column);
            bool valid = true;
            if (rule->target == Target::ByKey)
                valid = WholeNumber(value).has_value();
            else
                DateKey(value, &valid);
            if (!valid)
                // A date that reads in no form was written under other regional settings.
                throw BackupError(GetText(rule->target == Target::ByDate ? TextOtherRegion : TextBadKey,
                                          QString::number(r + 1), block.table, column,
                                          QLatin1Char('"') + value.left(kExcerptLength) + QLatin1Char('"')));
        }
    }

    BackupContent m_content;
    QString m_path;
    qsizetype m_pos = 0;
    qsizetype m_items = 0;
};

BackupContent ParseBackup(const QByteArray &bytes, const QString &name)
{
    return BackupParser(bytes, name).Parse();
}

BackupContent ReadBackupFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BackupError(GetText(TextCantRead, path, file.errorString()));
    QByteArray bytes(file.size(), Qt::Uninitialized);
    AdviseLargePages(bytes.data(), size_t(bytes.size()));
    if (file.read(bytes.data(), bytes.size()) != bytes.size())
        throw BackupError(GetText(TextCantRead, path, file.errorString()));
    return ParseBackup(bytes, path);
}

QString LookupBackupField(const BackupContent &content, const BackupBlock &block, int record,
                          const QString &column)
{
    for (int i = 0; i < block.names.size(); ++i)
        if (QStringView(block.names[i]).mid(4) == column)
            return content.Value(block, record, i);
    return QString();
}

// ------------------------------------------------------------------ writing

namespace {

struct ColumnPlan
{
    int item;          // the record's item
    int field;         // the recordset's field
    int type;          // the field's type: how its value text reads
    bool isText;       // "str": quotes unescaped
    bool isFlag;       // an empty value keeps the row's own
    bool isPassword;   // a plain password is stored as its hash
};

// A value the recordset has already turned into its field's type, as the
// database takes it: a date to the second, as the program writes dates, and
// a number that is no number as Null.
Variant Stored(const Variant &value)
{
    switch (value.type()) {
    case Variant::Type::Double:
        return qIsFinite(value.rawDouble()) ? value : Variant::null();
    case Variant::Type::Date: {
        const DateParts p = SplitSerial(value.rawDouble());
        return Variant::fromDate(MakeSerial(p.year, p.month, p.day, p.hour, p.minute, p.second));
    }
    default:
        return value;
    }
}

class BlockWriter
{
public:
    BlockWriter(db::Connection &connection, const BackupContent &content, const BackupBlock &block,
                const TableRule &rule)
        : m_connection(connection), m_content(content), m_block(block), m_rule(rule),
          m_table(QString::fromUtf16(rule.table))
    {
        // The table's own name from the rules, never the file's text.
        m_shape = m_connection.OpenRecordset(QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE 1=0"));
        const bool users = m_table == QLatin1String("tbl_Users");
        // A block without records has no names either.
        for (int i = rule.fromSecond ? 1 : 0; i < block.names.size(); ++i) {
            const QString &key = block.names[i];
            const int field = m_shape->FieldIndex(key.mid(4));
            if (field < 0)
                continue;   // a column this version's table doesn't have
            const db::Field &info = m_shape->FieldInfo(field);
            if (info.IsAutoNumber() || !info.IsUpdatable())
                continue;   // numbered by the database
            const ColumnPlan column{i, field, info.Type(), key.startsWith(QLatin1String("str")), info.Type() == db::adBoolean,
                                    users && info.Name().compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0};
            // The same column twice: the later item wins, as its assignment would.
            const auto same = std::find_if(m_plan.begin(), m_plan.end(),
                                           [&](const ColumnPlan &c) { return c.field == field; });
            if (same != m_plan.end())
                *same = column;
            else
                m_plan.push_back(column);
        }
        if (m_rule.target == Target::NewRow) {
            // The new row's buffer turns each value into its field's type;
            // the row itself is never saved through the recordset.
            m_shape->AddNew();
            QStringList names;
            QStringList marks;
            for (const ColumnPlan &column : m_plan) {
                names << m_shape->FieldInfo(column.field).Name();
                marks << QStringLiteral("?");
                m_defaults.push_back(Stored(m_shape->Field(column.field)));
            }
            // Prepared once, every row's values bound to it: no value is ever
            // written as SQL text and parsed again.
            m_insert = m_connection.PrepareStatement(
                QStringLiteral("INSERT INTO ") + m_table
                + (names.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                   : QStringLiteral(" (") + names.join(QStringLiteral(", "))
                                         + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
                                         + QLatin1Char(')')));
            m_values.resize(m_plan.size());
        }
    }

    // Throws db::DbError for a value the record's field can't take, and
    // BackupError when the database refuses a row.
    void Write(int record)
    {
        if (m_rule.target == Target::NewRow) {
            AddRow(record);
            return;
        }
        db::Recordset &rs = LookupRow(record);
        for (const ColumnPlan &column : m_plan)
            if (const std::optional<Variant> value = ValueOf(record, column))
                rs.SetField(column.field, *value);
        rs.Update();
    }

private:
    // The value to assign; none for an empty flag, which keeps the row's own.
    std::optional<Variant> ValueOf(int record, const ColumnPlan &column) const
    {
        QString text = m_content.Value(m_block, record, column.item);
        if (column.isText && text.contains(u'@'))
            text = UnescapeQuotes(text);
        if (text.isEmpty())
            return column.isFlag ? std::nullopt : std::optional<Variant>(Variant::null());
        if (column.isPassword && !IsPasswordHash(text))
            text = HashPassword(text);
        bool readable = true;
        const Variant value = BackupValue(text, column.type, &readable);
        if (!readable)
            throw BackupError(GetText(TextOtherRegion, QString::number(record + 1), m_table,
                                      m_shape->FieldInfo(column.field).Name(),
                                      QLatin1Char('"') + text.left(kExcerptLength) + QLatin1Char('"')));
        return value;
    }

    void AddRow(int record)
    {
        for (size_t k = 0; k < m_plan.size(); ++k) {
            if (const std::optional<Variant> value = ValueOf(record, m_plan[k])) {
                m_shape->SetField(m_plan[k].field, *value);
                m_values[k] = Stored(m_shape->Field(m_plan[k].field));
            } else {
                m_values[k] = m_defaults[k];
            }
        }
        try {
            m_insert->Execute(m_values);
        } catch (const db::DbError &e) {
            throw Refused(record, e);
        }
    }

    BackupError Refused(int record, const db::DbError &e) const
    {
        return BackupError(GetText(TextRecordRefused, QString::number(record + 1), m_table, e.description()));
    }

    db::Recordset &LookupRow(int record)
    {
        const QString column = QString::fromUtf16(m_rule.keyColumn);
        std::optional<QString> condition;
        Variant key;
        switch (m_rule.target) {
        case Target::NewRow:
            break;
        case Target::SettingsRow:
            key = Variant(1);
            condition = column + QStringLiteral("=1");
            break;
        case Target::ByKey: {
            // Checked when the file was read.
            const int n = *WholeNumber(LookupBackupField(m_content, m_block, record, column));
            key = Variant(n);
            condition = column + QLatin1Char('=') + QString::number(n);
            break;
        }
        case Target::ByDate: {
            bool valid = true;
            const std::optional<double> date = DateKey(LookupBackupField(m_content, m_block, record, column), &valid);
            if (date)
                condition = column + QLatin1Char('=') + db::SqlDate(*date);
            break;
        }
        }
        // No date: a new row, as no lookup finds it.
        m_found = m_connection.OpenRecordset(QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE ")
                                             + condition.value_or(QStringLiteral("1=0")));
        if (!m_found->EOF_())
            return *m_found;
        m_found->AddNew();
        // A missing lookup row gets the record's own key (the settings row 1).
        if (!key.isEmpty())
            m_found->SetField(column, key);
        return *m_found;
    }

    db::Connection &m_connection;
    const BackupContent &m_content;
    const BackupBlock &m_block;
    const TableRule &m_rule;
    const QString m_table;
    std::shared_ptr<db::Recordset> m_shape;
    std::shared_ptr<db::Recordset> m_found;
    std::vector<ColumnPlan> m_plan;

    std::unique_ptr<db::PreparedStatement> m_insert;
    std::vector<Variant> m_defaults;
    std::vector<Variant> m_values;
};

} // namespace

namespace {

// The plain indexes of the emptied tables (not the unique ones, which refuse
// a row as it is written): dropped while the rows go in and built again from
// their own definitions afterwards, inside the restore's transaction. One
// sorted build of each costs a fraction of keeping it in order row by row.
struct SetAsideIndex
{
    QString name;
    QString definition;
};

std::vector<SetAsideIndex> SetIndexesAside(db::Connection &connection)
{
    std::vector<SetAsideIndex> indexes;
    for (const char16_t *table : kEmptied) {
        const auto rs = connection.OpenRecordset(
            QStringLiteral("SELECT m.name AS IndexName, m.sql AS Definition FROM pragma_index_list(")
            + db::SqlText(QString::fromUtf16(table))
            + QStringLiteral(") AS l INNER JOIN sqlite_master AS m ON m.name = l.name "
                             "WHERE l.\"unique\" = 0 AND l.origin = 'c' AND m.type = 'index' AND m.sql Is Not Null"));
        for (; !rs->EOF_(); rs->MoveNext())
            indexes.push_back({rs->Field(0).toText(), rs->Field(1).toText()});
    }
    for (const SetAsideIndex &index : indexes) {
        QString quoted = index.name;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        connection.Execute(QStringLiteral("DROP INDEX \"") + quoted + QLatin1Char('"'));
    }
    return indexes;
}

void RebuildIndexes(db::Connection &connection, const std::vector<SetAsideIndex> &indexes)
{
    for (const SetAsideIndex &index : indexes)
        connection.Execute(index.definition);
}

} // namespace

void ApplyBackup(db::Connection &connection, const BackupContent &content, const PendingEvents &pending)
{
    try {
        db::TransactionScope scope(connection);
        for (const char16_t *table : kEmptied)
            connection.Execute(QStringLiteral("DELETE FROM ") + QString::fromUtf16(table));
        const std::vector<SetAsideIndex> indexes = SetIndexesAside(connection);
        for (const BackupBlock &block : content.Blocks()) {
            const TableRule *rule = RuleOf(block.table);
            if (!rule)
                continue;   // not one of the 16: read, not written
            BlockWriter writer(connection, content, block, *rule);
            for (int r = 0; r < block.records; ++r) {
                try {
                    writer.Write(r);
                } catch (const BackupError &) {
                    throw;
                } catch (const db::DbError &e) {
                    throw BackupError(
                        GetText(TextRecordRefused, QString::number(r + 1), block.table, e.description()));
                } catch (const std::runtime_error &e) {   // a hash that can't be computed
                    throw BackupError(GetText(TextRecordRefused, QString::number(r + 1), block.table,
                                              QString::fromStdString(e.what())));
                }
                if ((r + 1) % kRecordsPerPending == 0 && pending)
                    pending();
            }
        }
        RebuildIndexes(connection, indexes);
        // The whole file is checked once it holds every restored row: a
        // damage found now undoes the restore instead of spreading.
        connection.QuickCheck();
        scope.Commit();
    } catch (const BackupError &) {
        throw;
    } catch (const db::DbError &e) {
        throw BackupError(GetText(TextDatabaseRefused, e.description()));
    }
}

} // namespace vlt
