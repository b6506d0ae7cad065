#pragma once
// What the restore's reading, its check and its apply share: the items of a
// backup file read in a bounded buffer, the walk through its blocks, and
// where each table's records go; and the restore's rules of what it stores
// and refuses, which the backup applies to what it writes (backupcheck.h).
// Not for callers of the restore (restore.h).

#include "output/backup/restore.h"

#include <QString>
#include <QStringView>

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

class QIODevice;

namespace vlt {

namespace db {
class Recordset;
}

namespace restoring {

// The program's own messages that more than one part gives.
constexpr int TextCantRead = 900;        // @1 path; the reason on the detail line
constexpr int TextNotBackup = 901;       // @1 path
constexpr int TextFileChanged = 1453;    // @1 file

constexpr qsizetype kExcerptLength = 60;

// The start of a value as a message shows it, quoted: on one line, a NUL as
// its symbol, cut after kExcerptLength characters.
QString QuotedExcerpt(QString text);

// Where a record of a table goes (see restore.h).
enum class Target { NewRow, ByKey, SettingsRow, ByDate };

struct TableRule
{
    const char16_t *table;
    Target target;
    const char16_t *keyColumn;   // the lookup's column
    bool fromSecond;             // the record's first item (its key) is not written
};

// The rule of a table the restore writes; nullptr for any other.
const TableRule *RuleOf(const QString &table);

std::optional<int> WholeNumber(const QString &text);

// The date of a closed day's lookup; nullopt for an empty date, which
// matches no row.
std::optional<double> DateKey(const QString &text, bool *valid);

// A hash of every byte of the file, to tell whether the file applied is
// still the one that was checked: BLAKE2b, so no change anyone could make
// keeps it, the same for any split of the bytes into reads.
class Checksum
{
public:
    Checksum();
    void Add(const char *data, qsizetype n);
    qint64 Total() const { return m_total; }
    QByteArray Value() const;

private:
    crypto_generichash_state m_state;
    qint64 m_total = 0;
};

// The UTF-8 reading of bytes that hold characters beyond ASCII and are
// valid UTF-8 as well; nothing for any other bytes.
std::optional<QString> AlsoUtf8(const char *data, qsizetype n);

// Whether the file begins with UTF-8's byte-order mark: this version's file.
bool HasByteOrderMark(QIODevice &device, const QString &name);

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

    // marked: the file has its byte-order mark, and is refused where it isn't
    // UTF-8. utf8: items are read as UTF-8, else as Windows-1252 byte by
    // byte. recheck: the file was checked before, so a fault in it now
    // means it changed.
    ItemStream(QIODevice &device, const QString &name, bool marked, bool utf8, qint64 start, bool recheck);

    const QString &Name() const { return m_name; }

    [[noreturn]] void Fail(const QString &message) const;

    // Bytes before the current position may be dropped from now on.
    void Keep() { m_keep = m_pos; }

    // True when an item or other text follows (line ends skipped).
    bool MoreText();
    char Peek() const { return m_buffer[size_t(m_pos)]; }

    // The next item; the file must go on to hold one.
    Item Require();

    const char *Data(qint64 offset) const { return m_buffer.data() + (offset - m_base); }

    QString Decode(qint64 begin, qint64 end) const;
    QString Text(const Item &item) const { return Decode(item.begin, item.end); }

    // Reads what follows the end item too: the checksum and size of the whole file.
    void Finish(qint64 *size, QByteArray *checksum);

    // On the first walk: the line of the first item that is no UTF-8; -1 when all are.
    qint64 NotUtf8Line() const { return m_notUtf8Line; }

private:
    void SkipLineEnds();

    // Reads on, dropping what lies before the kept position. False at the end.
    bool Fill();

    QIODevice &m_device;
    const QString m_name;
    const bool m_marked;
    const bool m_utf8;
    const bool m_recheck;
    qint64 m_notUtf8Line = -1;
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
int ColumnOf(const BackupBlock &block, QStringView column);

int ColumnOf(const QStringList &names, QStringView column);

QString ValueText(const ItemStream &in, const RecordValues &values, int field);

// Whether a record's value of its table's lookup column (a key, or the date
// of a closed day) finds its row: a whole number, or a date (or nothing).
// Other tables have no lookup value.
bool LookupValueReadable(const TableRule &rule, const QString &text);

// How the restore writes one item of a table's records.
struct ColumnPlan
{
    int item;          // the record's item
    int field;         // the recordset's field
    int type;          // the field's type: how its value text reads
    bool isText;       // "str": quotes unescaped
    bool isFlag;       // an empty value keeps the row's own
    bool isPassword;   // a plain password is stored as its hash
};

// The items the restore writes into a row of the table, against row (a
// recordset of that table): from the first or the second item (fromSecond),
// leaving out the columns the table lacks and those the database numbers
// itself; of a column named twice the later item.
std::vector<ColumnPlan> PlanColumns(const db::Recordset &row, const QString &table, const QStringList &names,
                                    bool fromSecond);

// Whether a value text holds a NUL, which no item of a backup file can hold.
inline bool HoldsNul(QStringView text)
{
    return std::find(text.begin(), text.end(), QChar(0)) != text.end();
}

// Why the restore can't store a value text in its column.
enum class Refusal {
    Nul,          // a NUL character, which no value can hold
    Unreadable,   // a date or number that reads in no form
    NotTaken,     // a value the field can't take: too long, no number, no flag, out of range
};

struct ValueRefused
{
    Refusal kind;
    QString detail;   // the database's words, for NotTaken
};

// Assigns to the pending row of row (new or being changed) the value that a
// column's text in the file stands for, exactly as the restore stores it.
// False, assigning nothing, for an empty flag, which keeps the row's own.
// Throws ValueRefused for a text the restore can't store. hashPasswords
// false: a plain password is not hashed and counts as fitting (its hash is
// what is stored), for a backup's test of its values.
bool AssignValue(db::Recordset &row, const ColumnPlan &column, const QString &fileText, bool hashPasswords = true);

// Whether a value text of a column of that ADO type is in the file's own
// form, which reads alike under every regional setting: a whole number for
// whole-number columns and flags, a number with "." for the others, dates
// as "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd" or "HH:mm:ss", any text for texts.
bool InFixedForm(int adoType, QStringView text);

// The refusal of a value that doesn't fit its column of that ADO type, in
// the user's words: its item, line, table, column and value, or, for a date
// or number that reads under another computer's regional settings, the
// record instead; detail: the database's own words.
BackupError UnreadableValue(const Item &item, int record, const QString &table, const QString &column,
                            const QString &text, int adoType, const QString &detail = QString());

// A reference from a column of one table to the key of another: the rows
// that refer and the rows referred to.
struct Reference
{
    const char16_t *table;
    const char16_t *column;
    const char16_t *target;
    const char16_t *targetKey;
};

// The references of the restore's check. Of all of them or of those the
// restore keeps whole: a row that refers to a row the file lacks is refused.
// Every block of a table counts, on both sides. 0 or nothing refers to no row.
class ReferenceCheck
{
public:
    explicit ReferenceCheck(bool all);

    // At the first record of a block, whose item names are then known.
    void Plan(const BackupBlock &block);
    // One record of the planned block: value(field) is a field's value text,
    // the first field the record's own key.
    template <class Value> void Record(int record, const Value &value)
    {
        for (const Column &c : m_columns) {
            const std::optional<int> key = WholeNumber(value(c.field));
            if (c.target) {
                if (key)
                    m_targets[size_t(c.slot)].push_back(*key);
            } else if (key && *key != 0) {
                m_referring[size_t(c.reference)].push_back({*key, record, WholeNumber(value(0)).value_or(0)});
            }
        }
    }

    struct Dangling
    {
        const Reference *reference;
        int key;      // the key referred to
        int record;   // the referring record, counted from 0 in its block
        int ownKey;   // the referring record's own key
    };
    // The first record that refers to a row the file lacks, in the order of
    // the references.
    std::optional<Dangling> FirstDangling();

    // The restore's refusal of a dangling reference.
    static BackupError Refused(const Dangling &dangling);

private:
    struct Column
    {
        int field;
        bool target;     // holds the keys referred to (of slot), else refers (by reference)
        int slot;
        int reference;
    };
    struct Referring
    {
        int key;
        int record;
        int ownKey;
    };

    const int m_count;
    std::vector<int> m_slots;                          // per reference: its target's keys
    std::vector<std::vector<Referring>> m_referring;   // per reference
    std::vector<std::vector<int>> m_targets;           // per slot: the keys present
    std::vector<Column> m_columns;
};

} // namespace restoring

// Walks the items of a backup file from its start: the parts of a
// BackupContent each pass needs.
class BackupPass
{
public:
    static BackupContent Check(std::shared_ptr<QIODevice> device, const QString &name);
    static restoring::ItemStream Stream(const BackupContent &content, bool recheck);
    // The whole file must be what the first look at it found.
    static void Finish(const BackupContent &content, restoring::ItemStream &in);
    // Reads every block up to the end item; any item but the end item begins
    // a block as its build line, which is not examined: another version's
    // file reads alike.
    static std::vector<BackupBlock> Walk(restoring::ItemStream &in, restoring::BlockVisitor &visitor);
    static QString Value(const BackupContent &content, const BackupBlock &block, int record, int field);
    static void CheckAll(const BackupContent &content, bool allReferences);
    static AppliedBackup Apply(db::Connection &connection, const BackupContent &content, const PendingEvents &pending);

private:
    // The message of a faulty item: its number, its line, the table when
    // given, and the start of its text.
    static QString Where(const restoring::ItemStream &in, const restoring::Item &item, int text,
                         const std::optional<QString> &table = std::nullopt);
    // A head item "<key>=<value>"; the value, or the error when the key differs.
    static QString HeadValue(restoring::ItemStream &in, QLatin1String key, int errorText);
    static int Count(restoring::ItemStream &in, QLatin1String key, int least, int most);
    static BackupBlock ReadBlock(restoring::ItemStream &in, restoring::BlockVisitor &visitor);
};

} // namespace vlt
