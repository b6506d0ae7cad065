#include "output/backup/restore.h"

#include "output/backup/backuppass.h"

#include "core/lib/texts.h"
#include "platform/base/heapreturn.h"
#include "platform/db/dialect.h"

#include <QBuffer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vlt {

using namespace restoring;

namespace {

// The program's own messages.
constexpr int TextNoTable = 904;         // @1 item, @2 line, @3 item text
constexpr int TextBadCount = 905;        // @1 item, @2 line, @3 item text
constexpr int TextNoField = 906;         // @1 item, @2 line, @3 table, @4 item text
constexpr int TextBadKey = 907;          // @1 record, @2 table, @3 column, @4 value
constexpr int TextDanglingReference = 1150; // @1 record, @2 table, @3 column and key, @4 table referred to

// No table has nearly as many columns; a count beyond it is damage, and
// would make one record as large as the rest of the file.
constexpr int kMostFields = 4096;

} // namespace

namespace restoring {

std::optional<int> WholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<double> DateKey(const QString &text, bool *valid)
{
    *valid = true;
    if (text.isEmpty())
        return std::nullopt;
    double serial = 0.0;
    *valid = db::ReadStoredDateText(text, &serial);
    return *valid ? std::optional<double>(serial) : std::nullopt;
}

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

} // namespace restoring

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

BackupContent BackupPass::Check(std::shared_ptr<QIODevice> device, const QString &name)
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

ItemStream BackupPass::Stream(const BackupContent &content, bool recheck)
{
    if (!content.m_device)
        throw BackupError(GetText(TextNotBackup, content.m_name));
    if (recheck && content.m_device->size() != content.m_size)
        throw BackupError(GetText(TextFileChanged, content.m_name));
    return ItemStream(*content.m_device, content.m_name, content.m_utf8, content.m_start, recheck);
}

void BackupPass::Finish(const BackupContent &content, ItemStream &in)
{
    qint64 size = 0;
    quint64 checksum = 0;
    in.Finish(&size, &checksum);
    if (size != content.m_size || checksum != content.m_checksum || content.m_device->size() != size)
        throw BackupError(GetText(TextFileChanged, content.m_name));
}

std::vector<BackupBlock> BackupPass::Walk(ItemStream &in, BlockVisitor &visitor)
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

QString BackupPass::Value(const BackupContent &content, const BackupBlock &block, int record, int field)
{
    const auto &blocks = content.m_blocks;
    if (&block < blocks.data() || &block >= blocks.data() + blocks.size())
        return QString();
    ValueFinder finder(size_t(&block - blocks.data()), record);
    ItemStream in = Stream(content, false);
    Walk(in, finder);
    return finder.Values().value(field);
}

void BackupPass::CheckAll(const BackupContent &content, int references)
{
    ReferenceCollector collector(references);
    ItemStream in = Stream(content, false);
    Walk(in, collector);
    collector.Check();
}

QString BackupPass::Where(const ItemStream &in, const Item &item, int text,
                          const std::optional<QString> &table)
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

QString BackupPass::HeadValue(ItemStream &in, QLatin1String key, int errorText)
{
    in.Keep();
    const Item item = in.Require();
    const QString text = in.Text(item);
    if (!text.contains(QLatin1Char('=')) || KeyOfLine(text).compare(key, Qt::CaseInsensitive) != 0)
        in.Fail(Where(in, item, errorText));
    return ValueOfLine(text);
}

int BackupPass::Count(ItemStream &in, QLatin1String key, int least, int most)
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

BackupBlock BackupPass::ReadBlock(ItemStream &in, BlockVisitor &visitor)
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

} // namespace vlt
