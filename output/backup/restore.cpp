#include "output/backup/restore.h"

#include "core/lib/accounts.h"
#include "core/lib/searchindex.h"
#include "core/lib/texts.h"
#include "platform/base/cp1252.h"
#include "platform/base/heapreturn.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/adotypes.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

#include <QBuffer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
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
constexpr int TextMarkedButBroken = 1450;   // @1 file, @2 line
constexpr int TextBrokenUtf8 = 1451;        // @1 file, @2 line
constexpr int TextNulInItem = 1452;         // @1 item, @2 line
constexpr int TextFileChanged = 1453;       // @1 file
constexpr int TextInvalidValue = 1525;      // @1 item, @2 line, @3 table and column, @4 value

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

} // namespace

// ------------------------------------------------------------------ reading

namespace {

// Read at a time: the memory a restore needs for the file whatever its size
// (a record's items stay readable beside it).
constexpr qsizetype kReadChunk = qsizetype(1) << 20;
// No table has nearly as many columns; a count beyond it is damage, and
// would make one record as large as the rest of the file.
constexpr int kMostFields = 4096;

// A checksum of every byte of the file, to tell whether the file applied is
// still the one that was checked: 64 bits, eight bytes at a time, the same
// for any split of the bytes into reads.
class Checksum
{
public:
    void Add(const char *data, qsizetype n)
    {
        m_total += n;
        while (m_fill > 0 && m_fill < 8 && n > 0) {
            m_tail[m_fill++] = *data++;
            --n;
        }
        if (m_fill == 8) {
            Mix(Word(m_tail));
            m_fill = 0;
        }
        for (; n >= 8; data += 8, n -= 8)
            Mix(Word(data));
        while (n-- > 0)
            m_tail[m_fill++] = *data++;
    }
    qint64 Total() const { return m_total; }
    quint64 Value() const
    {
        Checksum last = *this;
        if (last.m_fill > 0) {
            std::memset(last.m_tail + last.m_fill, 0, size_t(8 - last.m_fill));
            last.Mix(Word(last.m_tail));
        }
        last.Mix(quint64(m_total));
        return last.m_hash;
    }

private:
    static quint64 Word(const char *p)
    {
        quint64 w;
        std::memcpy(&w, p, 8);
        return w;
    }
    void Mix(quint64 word) { m_hash = std::rotl(m_hash ^ word, 27) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull; }

    quint64 m_hash = 0x243F6A8885A308D3ull;
    qint64 m_total = 0;
    char m_tail[8] = {};
    int m_fill = 0;
};

// What the first look at the whole file found.
struct FileEncoding
{
    bool utf8 = true;
    qint64 start = 0;   // after the byte-order mark
    qint64 size = 0;
    quint64 checksum = 0;
};

BackupError CantRead(const QString &name, const QIODevice &device)
{
    return BackupError(GetText(TextCantRead, name, device.errorString()));
}

// Reads the whole file once to decide its encoding (see ReadBackupFile):
// counts the valid multi-byte UTF-8 sequences and the bytes invalid as
// UTF-8, and the line of the first of those.
FileEncoding ScanEncoding(QIODevice &device, const QString &name)
{
    if (!device.seek(0))
        throw CantRead(name, device);
    std::vector<char> buffer(size_t(kReadChunk) + 4);
    Checksum sum;
    qsizetype carry = 0;        // an unfinished sequence from the read before
    qint64 lines = 0;           // line ends before the buffer
    qint64 valid = 0;
    qint64 invalid = 0;
    qint64 firstBadLine = 0;
    bool mark = false;
    bool first = true;
    char firstByte = 0;         // the first one that is no line end
    for (;;) {
        const qint64 got = device.read(buffer.data() + carry, kReadChunk);
        if (got < 0)
            throw CantRead(name, device);
        sum.Add(buffer.data() + carry, qsizetype(got));
        const bool last = got == 0;
        const qsizetype n = carry + qsizetype(got);
        const auto *u = reinterpret_cast<const unsigned char *>(buffer.data());
        qsizetype i = 0;
        if (first) {
            first = false;
            mark = n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF;
            i = mark ? 3 : 0;
        }
        if (!firstByte)
            for (qsizetype k = i; k < n && !firstByte; ++k)
                if (u[k] != '\r' && u[k] != '\n')
                    firstByte = char(u[k]);
        qsizetype end = n;
        while (i < n) {
            if (i + 8 <= n) {
                quint64 w;
                std::memcpy(&w, u + i, 8);
                if (!(w & 0x8080808080808080ull)) {
                    i += 8;
                    continue;
                }
            }
            const unsigned char c = u[i];
            if (c < 0x80) {
                ++i;
                continue;
            }
            // The well-formed sequences of the Unicode standard (table 3-7).
            int length = 0;
            unsigned char low = 0x80;
            unsigned char high = 0xBF;
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
            } else if (c == 0xE0) {
                length = 3;
                low = 0xA0;
            } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
                length = 3;
            } else if (c == 0xED) {
                length = 3;
                high = 0x9F;
            } else if (c == 0xF0) {
                length = 4;
                low = 0x90;
            } else if (c >= 0xF1 && c <= 0xF3) {
                length = 4;
            } else if (c == 0xF4) {
                length = 4;
                high = 0x8F;
            }
            if (length > 0 && i + length > n && !last) {
                end = i;   // finished by the next read
                break;
            }
            bool ok = length > 0 && i + length <= n && u[i + 1] >= low && u[i + 1] <= high;
            for (int k = 2; ok && k < length; ++k)
                ok = u[i + k] >= 0x80 && u[i + k] <= 0xBF;
            if (ok) {
                ++valid;
                i += length;
                continue;
            }
            if (invalid++ == 0)
                firstBadLine = lines + std::count(buffer.data(), buffer.data() + i, '\n') + 1;
            ++i;
        }
        lines += std::count(buffer.data(), buffer.data() + end, '\n');
        if (last)
            break;
        carry = n - end;
        std::memmove(buffer.data(), buffer.data() + end, size_t(carry));
    }
    // Nothing at all, or no item where the file begins: not a backup, in any encoding.
    if (firstByte != '"')
        throw BackupError(GetText(TextNotBackup, name));
    FileEncoding found;
    found.start = mark ? 3 : 0;
    found.size = sum.Total();
    found.checksum = sum.Value();
    if (mark && invalid > 0)
        throw BackupError(GetText(TextMarkedButBroken, name, QString::number(firstBadLine)));
    if (!mark && invalid > 0 && valid > invalid)
        throw BackupError(GetText(TextBrokenUtf8, name, QString::number(firstBadLine)));
    // Else an older file: Windows-1252 from start to end.
    found.utf8 = invalid == 0;
    return found;
}

// The items of the file, read in a bounded buffer. Offsets are the file's;
// an item stays readable until the next Keep moves past it.
class ItemStream
{
public:
    struct Item
    {
        qint64 begin;
        qint64 end;
        qint64 number;   // counted from 1
        qint64 line;
    };

    // recheck: the file was checked before, so a fault in it now means it changed.
    ItemStream(QIODevice &device, const QString &name, bool utf8, qint64 start, bool recheck)
        : m_device(device), m_name(name), m_utf8(utf8), m_recheck(recheck)
    {
        if (!m_device.seek(0))
            throw CantRead(m_name, m_device);
        while (m_len < start && Fill()) {
        }
        m_pos = m_keep = std::min<qsizetype>(start, m_len);
    }

    const QString &Name() const { return m_name; }

    [[noreturn]] void Fail(const QString &message) const
    {
        if (m_recheck)
            throw BackupError(GetText(TextFileChanged, m_name));
        throw BackupError(message);
    }

    // Bytes before the current position may be dropped from now on.
    void Keep() { m_keep = m_pos; }

    // True when an item or other text follows (line ends skipped).
    bool MoreText()
    {
        SkipLineEnds();
        return m_pos < m_len;
    }
    char Peek() const { return m_buffer[size_t(m_pos)]; }

    // The next item; the file must go on to hold one.
    Item Require()
    {
        SkipLineEnds();
        const qint64 number = m_items + 1;
        if (m_pos >= m_len)
            Fail(GetText(TextEndsEarly, QString::number(number), QString::number(m_line)));
        if (m_buffer[size_t(m_pos)] != '"')
            Fail(GetText(TextOutsideItem, QString::number(m_line)));
        qint64 from = m_base + m_pos + 1;
        const char *close = nullptr;
        while (!(close = static_cast<const char *>(
                     std::memchr(m_buffer.data() + (from - m_base), '"', size_t(m_len - (from - m_base)))))) {
            from = m_base + m_len;
            if (!Fill())
                Fail(GetText(TextEndsEarly, QString::number(number), QString::number(m_line)));
        }
        const char *open = m_buffer.data() + m_pos + 1;
        const Item item{m_base + m_pos + 1, m_base + (close - m_buffer.data()), number, m_line};
        if (std::memchr(open, '\0', size_t(close - open)))
            Fail(GetText(TextNulInItem, QString::number(number), QString::number(m_line)));
        m_line += std::count(open, close, '\n');
        m_items = number;
        m_pos = close - m_buffer.data() + 1;
        return item;
    }

    const char *Data(qint64 offset) const { return m_buffer.data() + (offset - m_base); }

    QString Decode(qint64 begin, qint64 end) const
    {
        const char *data = Data(begin);
        const qsizetype n = qsizetype(end - begin);
        if (m_utf8)
            return QString::fromUtf8(data, n);
        const auto &table = AnsiTable();
        QString text(n, Qt::Uninitialized);
        QChar *out = text.data();
        for (qsizetype i = 0; i < n; ++i)
            out[i] = QChar(table[static_cast<unsigned char>(data[i])]);
        return text;
    }
    QString Text(const Item &item) const { return Decode(item.begin, item.end); }

    // Reads what follows the end item too: the checksum and size of the whole file.
    void Finish(qint64 *size, quint64 *checksum)
    {
        m_keep = m_pos = m_len;
        while (Fill()) {
            m_keep = m_pos = m_len;
        }
        *size = m_sum.Total();
        *checksum = m_sum.Value();
    }

private:
    void SkipLineEnds()
    {
        for (;;) {
            while (m_pos < m_len && (m_buffer[size_t(m_pos)] == '\r' || m_buffer[size_t(m_pos)] == '\n')) {
                if (m_buffer[size_t(m_pos)] == '\n')
                    ++m_line;
                ++m_pos;
            }
            if (m_pos < m_len || !Fill())
                return;
        }
    }

    // Reads on, dropping what lies before the kept position. False at the end.
    bool Fill()
    {
        if (m_end)
            return false;
        if (m_keep > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_keep, size_t(m_len - m_keep));
            m_len -= m_keep;
            m_pos -= m_keep;
            m_base += m_keep;
            m_keep = 0;
        }
        if (m_buffer.size() < size_t(m_len + kReadChunk))
            m_buffer.resize(size_t(m_len + kReadChunk));
        const qint64 got = m_device.read(m_buffer.data() + m_len, kReadChunk);
        if (got < 0)
            throw CantRead(m_name, m_device);
        m_sum.Add(m_buffer.data() + m_len, qsizetype(got));
        m_len += qsizetype(got);
        m_end = got == 0;
        return got > 0;
    }

    QIODevice &m_device;
    const QString m_name;
    const bool m_utf8;
    const bool m_recheck;
    std::vector<char> m_buffer;
    qsizetype m_len = 0;    // bytes in the buffer
    qsizetype m_pos = 0;    // the next byte to read
    qsizetype m_keep = 0;   // the first byte still needed
    qint64 m_base = 0;      // the file's offset of the buffer's first byte
    qint64 m_line = 1;
    qint64 m_items = 0;
    Checksum m_sum;
    bool m_end = false;
};

using Item = ItemStream::Item;

// The value of each field of one record: the text after "=" of its item.
using RecordValues = std::vector<Item>;

// What a walk through the file does with its blocks and records.
class BlockVisitor
{
public:
    virtual ~BlockVisitor() = default;
    virtual void BlockBegins(const BackupBlock & /*block*/) {}
    // The record's item names are in block.names from its first record on.
    virtual void Record(const BackupBlock &block, int record, const ItemStream &in, const RecordValues &values) = 0;
    virtual void BlockEnds(const BackupBlock & /*block*/) {}
};

// The index of the first field of that column name (the key from its 5th
// character on, letter case counting); -1 when there is none.
int ColumnOf(const BackupBlock &block, QStringView column)
{
    for (int i = 0; i < block.names.size(); ++i)
        if (QStringView(block.names[i]).mid(4) == column)
            return i;
    return -1;
}

QString ValueText(const ItemStream &in, const RecordValues &values, int field)
{
    return field < 0 ? QString() : in.Text(values[size_t(field)]);
}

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

// The refusal of a date or number value that reads in no form of this computer.
BackupError UnreadableValue(const Item &item, int record, const QString &table, const QString &column,
                            const QString &text, bool date)
{
    const QString quoted = QLatin1Char('"') + text.left(kExcerptLength) + QLatin1Char('"');
    if (ReadsUnderOtherLocale(text, date))
        return BackupError(GetText(TextOtherRegion, QString::number(record + 1), table, column, quoted));
    return BackupError(GetText(TextInvalidValue, QString::number(item.number), QString::number(item.line),
                               table + QLatin1Char('.') + column, quoted));
}

// The keys of the references of one kind, as the records of a walk hold
// them: of the first block of each table only, as a lookup by table finds it.
class ReferenceCollector : public BlockVisitor
{
public:
    explicit ReferenceCollector(int count) : m_count(count), m_referring(size_t(count)) {}

    void BlockBegins(const BackupBlock &block) override
    {
        m_collect = !m_seen.contains(block.table);
        m_seen.insert(block.table);
        m_columns.clear();
    }

    void Record(const BackupBlock &block, int record, const ItemStream &in, const RecordValues &values) override
    {
        if (!m_collect)
            return;
        if (record == 0)
            Plan(block);
        for (const Column &c : m_columns) {
            const std::optional<int> key = WholeNumber(ValueText(in, values, c.field));
            if (c.target) {
                if (key)
                    m_targets[c.name].push_back(*key);
            } else if (key && *key != 0) {
                m_referring[size_t(c.reference)].push_back({*key, record});
            }
        }
    }

    // Throws BackupError for the first record that refers to a row the file lacks.
    void Check()
    {
        for (auto &entry : m_targets) {
            std::sort(entry.second.begin(), entry.second.end());
            entry.second.erase(std::unique(entry.second.begin(), entry.second.end()), entry.second.end());
        }
        for (int i = 0; i < m_count; ++i) {
            const Reference &ref = kReferences[i];
            const QString target = QString::fromUtf16(ref.target);
            const std::vector<int> &present = m_targets[target + QLatin1Char('.') + QString::fromUtf16(ref.targetKey)];
            for (const auto &[key, record] : m_referring[size_t(i)])
                if (!std::binary_search(present.begin(), present.end(), key))
                    throw BackupError(GetText(TextDanglingReference, QString::number(record + 1),
                                              QString::fromUtf16(ref.table),
                                              QString::fromUtf16(ref.column) + QStringLiteral(" = ")
                                                  + QString::number(key),
                                              target));
        }
    }

private:
    struct Column
    {
        int field;
        bool target;
        int reference;
        QString name;   // of a target: "<table>.<column>"
    };

    void Plan(const BackupBlock &block)
    {
        for (int i = 0; i < m_count; ++i) {
            const Reference &ref = kReferences[i];
            if (block.table == QStringView(ref.table))
                m_columns.push_back({ColumnOf(block, ref.column), false, i, QString()});
            if (block.table == QStringView(ref.target)) {
                const QString name = block.table + QLatin1Char('.') + QString::fromUtf16(ref.targetKey);
                const bool known = std::any_of(m_columns.begin(), m_columns.end(),
                                               [&](const Column &c) { return c.target && c.name == name; });
                if (!known)
                    m_columns.push_back({ColumnOf(block, ref.targetKey), true, -1, name});
            }
        }
    }

    const int m_count;
    std::vector<std::vector<std::pair<int, int>>> m_referring;   // (key, record) per reference
    std::map<QString, std::vector<int>> m_targets;
    QSet<QString> m_seen;
    std::vector<Column> m_columns;
    bool m_collect = false;
};

// The first walk's own checks: the lookup value of every record must be
// usable before anything is written; the references kept whole are collected.
class FileChecker : public ReferenceCollector
{
public:
    FileChecker() : ReferenceCollector(kKeptWhole) {}

    void BlockBegins(const BackupBlock &block) override
    {
        ReferenceCollector::BlockBegins(block);
        m_rule = RuleOf(block.table);
        if (m_rule && m_rule->target != Target::ByKey && m_rule->target != Target::ByDate)
            m_rule = nullptr;
    }

    void Record(const BackupBlock &block, int record, const ItemStream &in, const RecordValues &values) override
    {
        ReferenceCollector::Record(block, record, in, values);
        if (!m_rule)
            return;
        const QString column = QString::fromUtf16(m_rule->keyColumn);
        if (record == 0)
            m_keyField = ColumnOf(block, column);
        const QString value = ValueText(in, values, m_keyField);
        bool valid = true;
        if (m_rule->target == Target::ByKey)
            valid = WholeNumber(value).has_value();
        else
            DateKey(value, &valid);
        if (valid)
            return;
        if (m_rule->target == Target::ByDate)
            throw UnreadableValue(values[size_t(m_keyField)], record, block.table, column, value, true);
        throw BackupError(GetText(TextBadKey, QString::number(record + 1), block.table, column,
                                  QLatin1Char('"') + value.left(kExcerptLength) + QLatin1Char('"')));
    }

private:
    const TableRule *m_rule = nullptr;
    int m_keyField = -1;
};

// One field's value text of one record, found on a walk.
class ValueFinder : public BlockVisitor
{
public:
    ValueFinder(size_t block, int record) : m_block(block), m_record(record) {}

    void BlockBegins(const BackupBlock &) override { ++m_blocks; }
    void Record(const BackupBlock &, int record, const ItemStream &in, const RecordValues &values) override
    {
        if (m_blocks == m_block + 1 && record == m_record)
            for (const Item &value : values)
                m_values << in.Text(value);
    }
    const QStringList &Values() const { return m_values; }

private:
    const size_t m_block;
    const int m_record;
    size_t m_blocks = 0;
    QStringList m_values;
};

} // namespace

// Walks the items of a backup file from its start: the parts of a
// BackupContent each pass needs.
class BackupPass
{
public:
    static BackupContent Check(std::shared_ptr<QIODevice> device, const QString &name)
    {
        const FreedMemoryReturn giveBack;
        BackupContent content;
        content.m_device = std::move(device);
        content.m_name = name;
        const FileEncoding encoding = ScanEncoding(*content.m_device, name);
        content.m_utf8 = encoding.utf8;
        content.m_start = encoding.start;
        content.m_size = encoding.size;
        content.m_checksum = encoding.checksum;
        FileChecker checker;
        ItemStream in = Stream(content, false);
        content.m_blocks = Walk(in, checker);
        Finish(content, in);
        checker.Check();
        return content;
    }

    static ItemStream Stream(const BackupContent &content, bool recheck)
    {
        if (!content.m_device)
            throw BackupError(GetText(TextNotBackup, content.m_name));
        if (recheck && content.m_device->size() != content.m_size)
            throw BackupError(GetText(TextFileChanged, content.m_name));
        return ItemStream(*content.m_device, content.m_name, content.m_utf8, content.m_start, recheck);
    }

    // The whole file must be what the first look at it found.
    static void Finish(const BackupContent &content, ItemStream &in)
    {
        qint64 size = 0;
        quint64 checksum = 0;
        in.Finish(&size, &checksum);
        if (size != content.m_size || checksum != content.m_checksum || content.m_device->size() != size)
            throw BackupError(GetText(TextFileChanged, content.m_name));
    }

    // Reads every block up to the end item; any item but the end item begins
    // a block as its build line, which is not examined: another version's
    // file reads alike.
    static std::vector<BackupBlock> Walk(ItemStream &in, BlockVisitor &visitor)
    {
        std::vector<BackupBlock> blocks;
        // Nothing at all, or no item where the file begins: not a backup.
        if (!in.MoreText() || in.Peek() != '"')
            in.Fail(GetText(TextNotBackup, in.Name()));
        for (;;) {
            in.Keep();
            const Item item = in.Require();
            if (in.Text(item).toUpper() == QLatin1String("END OF QZV"))
                return blocks;
            blocks.push_back(ReadBlock(in, visitor));
        }
    }

    static QString Value(const BackupContent &content, const BackupBlock &block, int record, int field)
    {
        const auto &blocks = content.m_blocks;
        if (&block < blocks.data() || &block >= blocks.data() + blocks.size())
            return QString();
        ValueFinder finder(size_t(&block - blocks.data()), record);
        ItemStream in = Stream(content, false);
        Walk(in, finder);
        return finder.Values().value(field);
    }

    static void CheckAll(const BackupContent &content, int references)
    {
        ReferenceCollector collector(references);
        ItemStream in = Stream(content, false);
        Walk(in, collector);
        collector.Check();
    }

    static void Apply(db::Connection &connection, const BackupContent &content, const PendingEvents &pending);

private:
    // The message of a faulty item: its number, its line, the table when
    // given, and the start of its text.
    static QString Where(const ItemStream &in, const Item &item, int text,
                         const std::optional<QString> &table = std::nullopt)
    {
        QString excerpt = in.Text(item);
        excerpt.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (excerpt.size() > kExcerptLength)
            excerpt = excerpt.left(kExcerptLength) + QStringLiteral("...");
        const QString quoted = QLatin1Char('"') + excerpt + QLatin1Char('"');
        const QString number = QString::number(item.number);
        const QString line = QString::number(item.line);
        return table ? GetText(text, number, line, *table, quoted) : GetText(text, number, line, quoted);
    }

    // A head item "<key>=<value>"; the value, or the error when the key differs.
    static QString HeadValue(ItemStream &in, QLatin1String key, int errorText)
    {
        in.Keep();
        const Item item = in.Require();
        const QString text = in.Text(item);
        if (!text.contains(QLatin1Char('=')) || KeyOfLine(text).compare(key, Qt::CaseInsensitive) != 0)
            in.Fail(Where(in, item, errorText));
        return ValueOfLine(text);
    }

    static int Count(ItemStream &in, QLatin1String key, int least, int most)
    {
        in.Keep();
        const Item item = in.Require();
        const QString text = in.Text(item);
        const std::optional<int> n = text.contains(QLatin1Char('='))
                                             && KeyOfLine(text).compare(key, Qt::CaseInsensitive) == 0
                                         ? WholeNumber(ValueOfLine(text))
                                         : std::nullopt;
        if (!n || *n < least || *n > most)
            in.Fail(Where(in, item, TextBadCount));
        return *n;
    }

    static BackupBlock ReadBlock(ItemStream &in, BlockVisitor &visitor)
    {
        BackupBlock block;
        block.table = HeadValue(in, QLatin1String("Table"), TextNoTable);
        block.records = Count(in, QLatin1String("Recordcount"), 0, std::numeric_limits<int>::max());
        block.fields = Count(in, QLatin1String("Fields"), 1, kMostFields);
        visitor.BlockBegins(block);
        std::vector<QByteArray> keys;
        RecordValues values;
        for (int r = 0; r < block.records; ++r) {
            in.Keep();
            values.clear();
            for (int i = 0; i < block.fields; ++i) {
                const Item item = in.Require();
                const char *data = in.Data(item.begin);
                const auto *eq = static_cast<const char *>(std::memchr(data, '=', size_t(item.end - item.begin)));
                // "<prefix>.<name>=": at least one character of name.
                if (!eq || eq - data < 5)
                    in.Fail(Where(in, item, TextNoField, block.table));
                const QByteArrayView key(data, eq - data);
                if (r == 0) {
                    keys.emplace_back(key.data(), key.size());
                    block.names.append(in.Decode(item.begin, item.begin + (eq - data)));
                } else if (key != keys[size_t(i)]) {
                    // Every record holds the same fields: a block that lost
                    // items shows here, not as values in the wrong columns.
                    in.Fail(Where(in, item, TextNoField, block.table));
                }
                values.push_back({item.begin + (eq - data) + 1, item.end, item.number, item.line});
            }
            visitor.Record(block, r, in, values);
        }
        visitor.BlockEnds(block);
        return block;
    }
};

QString BackupContent::Value(const BackupBlock &block, int record, int field) const
{
    return BackupPass::Value(*this, block, record, field);
}

void CheckReferences(const BackupContent &content, References which)
{
    BackupPass::CheckAll(content, which == References::All ? int(std::size(kReferences)) : kKeptWhole);
}

BackupContent ParseBackup(const QByteArray &bytes, const QString &name)
{
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return BackupPass::Check(std::move(buffer), name);
}

BackupContent ReadBackupFile(const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw BackupError(GetText(TextCantRead, path, file->errorString()));
    return BackupPass::Check(std::move(file), path);
}

QString LookupBackupField(const BackupContent &content, const BackupBlock &block, int record,
                          const QString &column)
{
    const int field = ColumnOf(block, column);
    return field < 0 ? QString() : content.Value(block, record, field);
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
    // Made at the block's first record, which names its fields.
    BlockWriter(db::Connection &connection, const BackupBlock &block, const TableRule &rule)
        : m_connection(connection), m_rule(rule), m_table(QString::fromUtf16(rule.table)),
          m_keyField(rule.keyColumn ? ColumnOf(block, rule.keyColumn) : -1)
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
    void Write(int record, const ItemStream &in, const RecordValues &values)
    {
        if (m_rule.target == Target::NewRow) {
            AddRow(record, in, values);
            return;
        }
        db::Recordset &rs = LookupRow(in, ValueText(in, values, m_keyField));
        for (const ColumnPlan &column : m_plan)
            if (const std::optional<Variant> value = ValueOf(record, in, values, column))
                rs.SetField(column.field, *value);
        rs.Update();
    }

private:
    // The value to assign; none for an empty flag, which keeps the row's own.
    std::optional<Variant> ValueOf(int record, const ItemStream &in, const RecordValues &values,
                                   const ColumnPlan &column) const
    {
        QString text = in.Text(values[size_t(column.item)]);
        if (column.isText && text.contains(u'@'))
            text = UnescapeQuotes(text);
        if (text.isEmpty())
            return column.isFlag ? std::nullopt : std::optional<Variant>(Variant::null());
        if (column.isPassword && !IsPasswordHash(text))
            text = HashPassword(text);
        bool readable = true;
        const Variant value = BackupValue(text, column.type, &readable);
        if (!readable)
            throw UnreadableValue(values[size_t(column.item)], record, m_table, m_shape->FieldInfo(column.field).Name(),
                                  text, column.type == db::adDate);
        return value;
    }

    void AddRow(int record, const ItemStream &in, const RecordValues &values)
    {
        for (size_t k = 0; k < m_plan.size(); ++k) {
            if (const std::optional<Variant> value = ValueOf(record, in, values, m_plan[k])) {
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

    // keyText: the record's value of the lookup's column.
    db::Recordset &LookupRow(const ItemStream &in, const QString &keyText)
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
            // Checked when the file was read: only a changed file lacks it.
            const std::optional<int> checked = WholeNumber(keyText);
            if (!checked)
                in.Fail(QString());
            const int n = *checked;
            key = Variant(n);
            condition = column + QLatin1Char('=') + QString::number(n);
            break;
        }
        case Target::ByDate: {
            bool valid = true;
            const std::optional<double> date = DateKey(keyText, &valid);
            if (!valid)
                in.Fail(QString());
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
    const TableRule &m_rule;
    const QString m_table;
    const int m_keyField;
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

namespace {

// The second walk: every record of a known table into the database.
class RecordWriter : public BlockVisitor
{
public:
    RecordWriter(db::Connection &connection, const PendingEvents &pending)
        : m_connection(connection), m_pending(pending)
    {
    }

    void Record(const BackupBlock &block, int record, const ItemStream &in, const RecordValues &values) override
    {
        if (record == 0) {
            // Not one of the 16: read, not written.
            if (const TableRule *rule = RuleOf(block.table))
                m_writer.emplace(m_connection, block, *rule);
        }
        if (!m_writer)
            return;
        try {
            m_writer->Write(record, in, values);
        } catch (const BackupError &) {
            throw;
        } catch (const db::DbError &e) {
            throw BackupError(GetText(TextRecordRefused, QString::number(record + 1), block.table, e.description()));
        } catch (const std::runtime_error &e) {   // a hash that can't be computed
            throw BackupError(GetText(TextRecordRefused, QString::number(record + 1), block.table,
                                      QString::fromStdString(e.what())));
        }
        if ((record + 1) % kRecordsPerPending == 0 && m_pending)
            m_pending();
    }

    void BlockEnds(const BackupBlock &) override { m_writer.reset(); }

private:
    db::Connection &m_connection;
    const PendingEvents &m_pending;
    std::optional<BlockWriter> m_writer;
};

} // namespace

void BackupPass::Apply(db::Connection &connection, const BackupContent &content, const PendingEvents &pending)
{
    ItemStream in = Stream(content, true);
    db::TransactionScope scope(connection);
    // The search index is filled once from the restored rows, not kept in
    // step with each of them.
    SetSearchIndexAside(connection);
    for (const char16_t *table : kEmptied)
        connection.Execute(QStringLiteral("DELETE FROM ") + QString::fromUtf16(table));
    const std::vector<SetAsideIndex> indexes = SetIndexesAside(connection);
    RecordWriter writer(connection, pending);
    Walk(in, writer);
    // Exactly the bytes that were checked, or nothing of them.
    Finish(content, in);
    RebuildIndexes(connection, indexes);
    BuildSearchIndex(connection);
    // The whole file is checked once it holds every restored row: a
    // damage found now undoes the restore instead of spreading.
    connection.QuickCheck();
    scope.Commit();
}

void ApplyBackup(db::Connection &connection, const BackupContent &content, const PendingEvents &pending)
{
    const db::MemoryReturnScope giveBack(connection);
    try {
        BackupPass::Apply(connection, content, pending);
    } catch (const BackupError &) {
        throw;
    } catch (const db::DbError &e) {
        throw BackupError(GetText(TextDatabaseRefused, e.description()));
    }
}

} // namespace vlt
