#pragma once
// What the restore's reading, its check and its apply share: the items of a
// backup file read in a bounded buffer, the walk through its blocks, and
// where each table's records go. Not for callers of the restore (restore.h).

#include "output/backup/restore.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class QIODevice;

namespace vlt {

namespace restoring {

// The program's own messages that more than one part gives.
constexpr int TextCantRead = 900;        // @1 path, @2 reason
constexpr int TextNotBackup = 901;       // @1 path
constexpr int TextFileChanged = 1453;    // @1 file

constexpr qsizetype kExcerptLength = 60;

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

// A checksum of every byte of the file, to tell whether the file applied is
// still the one that was checked: 64 bits, eight bytes at a time, the same
// for any split of the bytes into reads.
class Checksum
{
public:
    void Add(const char *data, qsizetype n);
    qint64 Total() const { return m_total; }
    quint64 Value() const;

private:
    static quint64 Word(const char *p);
    void Mix(quint64 word);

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

// Reads the whole file once to decide its encoding (see ReadBackupFile):
// counts the valid multi-byte UTF-8 sequences and the bytes invalid as
// UTF-8, and the line of the first of those.
FileEncoding ScanEncoding(QIODevice &device, const QString &name);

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
    ItemStream(QIODevice &device, const QString &name, bool utf8, qint64 start, bool recheck);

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
    void Finish(qint64 *size, quint64 *checksum);

private:
    void SkipLineEnds();

    // Reads on, dropping what lies before the kept position. False at the end.
    bool Fill();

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
int ColumnOf(const BackupBlock &block, QStringView column);

QString ValueText(const ItemStream &in, const RecordValues &values, int field);

// The refusal of a date or number value that reads in no form of this computer.
BackupError UnreadableValue(const Item &item, int record, const QString &table, const QString &column,
                            const QString &text, bool date);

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
    static void CheckAll(const BackupContent &content, int references);
    static void Apply(db::Connection &connection, const BackupContent &content, const PendingEvents &pending);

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
