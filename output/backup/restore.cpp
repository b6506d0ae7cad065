#include "output/backup/restore.h"

#include "output/backup/backuppass.h"

#include "core/lib/texts.h"
#include "platform/base/heapreturn.h"
#include "platform/db/adotypes.h"
#include "platform/db/dialect.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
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
constexpr int TextRestored = 44;
constexpr int TextTwoReadings = 1700;    // @1 how many values
constexpr int TextTwoReadingsWhere = 1701;  // @1 line, @2 table, @3 column
constexpr int TextTwoReadingsBoth = 1702;   // @1 as restored, @2 in UTF-8
constexpr int TextTwoReadingsMore = 1703;   // @1 how many more
constexpr int TextReadingQuestion = 1760;   // @1 file
constexpr int TextQuestionBoth = 1763;      // @1 in UTF-8, @2 in Windows-1252
constexpr int TextTakenAsUtf8 = 1761;       // @1 how many values
constexpr int TextTakenAsUtf8Both = 1762;   // @1 as restored (UTF-8), @2 in Windows-1252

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

int ColumnOf(const QStringList &names, QStringView column)
{
    for (int i = 0; i < names.size(); ++i)
        if (QStringView(names[i]).mid(4) == column)
            return i;
    return -1;
}

int ColumnOf(const BackupBlock &block, QStringView column)
{
    return ColumnOf(block.names, column);
}

bool LookupValueReadable(const TableRule &rule, const QString &text)
{
    bool valid = true;
    if (rule.target == Target::ByKey)
        valid = WholeNumber(text).has_value();
    else if (rule.target == Target::ByDate)
        DateKey(text, &valid);
    return valid;
}

QString ValueText(const ItemStream &in, const RecordValues &values, int field)
{
    return field < 0 ? QString() : in.Text(values[size_t(field)]);
}

} // namespace restoring

namespace {

// The references of a file's rows. The first two the restore keeps whole:
// every delete of the program keeps them so (a venue goes with its objects,
// a series with its occurrences), so only another tool leaves them dangling.
// The others the program leaves behind on purpose (a deleted customer's
// reservations keep their customer's key and display texts, a deleted
// group's customers and a deleted object's reservations keep theirs, and
// the shutdown's auto-delete leaves the object rows of the reservations it
// deletes), so a file of a database in everyday use holds them. The restore
// removes the object rows of reservations the file lacks (ApplyBackup).
constexpr Reference kReferences[] = {
    {u"tbl_VenueObjects", u"VenueFX", u"tbl_Venues", u"VenueID"},
    {u"tbl_Reservations", u"RepParentID", u"tbl_Reservations", u"ReservationID"},
    {u"tbl_ResvObjects", u"ReservationFX", u"tbl_Reservations", u"ReservationID"},
    {u"tbl_Clients", u"GroupFX", u"tbl_Groups", u"GroupID"},
    {u"tbl_ClientsPrefs", u"ClientFX", u"tbl_Clients", u"ClientID"},
    {u"tbl_Reservations", u"ClientFX", u"tbl_Clients", u"ClientID"},
    {u"tbl_ResvObjects", u"VenueObjectFX", u"tbl_VenueObjects", u"VenueObjectID"},
};
constexpr int kKeptWhole = 2;

// The keys of the references, as the records of a walk hold them.
class ReferenceCollector : public BlockVisitor
{
public:
    explicit ReferenceCollector(bool all) : m_check(all) {}

    void Record(const BackupBlock &block, int record, const ItemStream &in, const RecordValues &values) override
    {
        if (record == 0)
            m_check.Plan(block);
        m_check.Record(record, [&](int field) { return ValueText(in, values, field); });
    }

    // Throws BackupError for the first record that refers to a row the file lacks.
    void Check()
    {
        if (const auto dangling = m_check.FirstDangling())
            throw ReferenceCheck::Refused(*dangling);
    }

private:
    ReferenceCheck m_check;
};

} // namespace

namespace restoring {

ReferenceCheck::ReferenceCheck(bool all)
    : m_count(all ? int(std::size(kReferences)) : kKeptWhole), m_referring(size_t(m_count))
{
    // References to the same key share the keys present.
    for (int i = 0; i < m_count; ++i) {
        int slot = int(m_targets.size());
        for (int j = 0; j < i; ++j)
            if (QStringView(kReferences[j].target) == QStringView(kReferences[i].target)
                && QStringView(kReferences[j].targetKey) == QStringView(kReferences[i].targetKey))
                slot = m_slots[size_t(j)];
        if (slot == int(m_targets.size()))
            m_targets.emplace_back();
        m_slots.push_back(slot);
    }
}

void ReferenceCheck::Plan(const BackupBlock &block)
{
    m_columns.clear();
    for (int i = 0; i < m_count; ++i) {
        const Reference &ref = kReferences[i];
        if (block.table == QStringView(ref.table))
            m_columns.push_back({ColumnOf(block, ref.column), false, m_slots[size_t(i)], i});
        if (block.table == QStringView(ref.target)) {
            const int slot = m_slots[size_t(i)];
            const bool known = std::any_of(m_columns.begin(), m_columns.end(),
                                           [&](const Column &c) { return c.target && c.slot == slot; });
            if (!known)
                m_columns.push_back({ColumnOf(block, ref.targetKey), true, slot, i});
        }
    }
}

std::optional<ReferenceCheck::Dangling> ReferenceCheck::FirstDangling()
{
    for (std::vector<int> &present : m_targets) {
        std::sort(present.begin(), present.end());
        present.erase(std::unique(present.begin(), present.end()), present.end());
    }
    for (int i = 0; i < m_count; ++i) {
        const std::vector<int> &present = m_targets[size_t(m_slots[size_t(i)])];
        for (const Referring &r : m_referring[size_t(i)])
            if (!std::binary_search(present.begin(), present.end(), r.key))
                return Dangling{&kReferences[i], r.key, r.record, r.ownKey};
    }
    return std::nullopt;
}

BackupError ReferenceCheck::Refused(const Dangling &dangling)
{
    const Reference &ref = *dangling.reference;
    return BackupError(GetText(TextDanglingReference, QString::number(dangling.record + 1),
                               QString::fromUtf16(ref.table),
                               QString::fromUtf16(ref.column) + QStringLiteral(" = ") + QString::number(dangling.key),
                               QString::fromUtf16(ref.target)));
}

} // namespace restoring

namespace {

// The first walk's own checks: the lookup value of every record must be
// usable before anything is written; the references kept whole are collected.
class FileChecker : public ReferenceCollector
{
public:
    // marked: the file has its byte-order mark, so no value has two readings.
    explicit FileChecker(bool marked) : ReferenceCollector(false), m_marked(marked) {}

    void BlockBegins(const BackupBlock &block) override
    {
        ReferenceCollector::BlockBegins(block);
        const TableRule *rule = RuleOf(block.table);
        m_written = rule != nullptr;
        m_rule = rule && (rule->target == Target::ByKey || rule->target == Target::ByDate) ? rule : nullptr;
    }

    void Record(const BackupBlock &block, int record, const ItemStream &in, const RecordValues &values) override
    {
        ReferenceCollector::Record(block, record, in, values);
        if (!m_marked && m_written)
            NoteTwoReadings(block, in, values);
        if (!m_rule)
            return;
        const QString column = QString::fromUtf16(m_rule->keyColumn);
        if (record == 0)
            m_keyField = ColumnOf(block, column);
        const QString value = ValueText(in, values, m_keyField);
        if (LookupValueReadable(*m_rule, value))
            return;
        // A record without the item names no item.
        if (m_keyField < 0)
            throw BackupError(GetText(TextBadKey, QString::number(record + 1), block.table, column,
                                      QLatin1Char('"') + value.left(kExcerptLength) + QLatin1Char('"')));
        throw UnreadableValue(values[size_t(m_keyField)], record, block.table, column, value,
                              m_rule->target == Target::ByDate ? db::adDate : db::adInteger);
    }

    std::vector<TwoReadings> twoWays;
    qint64 twoWayCount = 0;

private:
    // The values of a record that read as UTF-8 too: a file saved by a
    // program that writes UTF-8, or a value pasted in from one.
    void NoteTwoReadings(const BackupBlock &block, const ItemStream &in, const RecordValues &values)
    {
        for (size_t i = 0; i < values.size(); ++i) {
            const Item &value = values[i];
            const std::optional<QString> utf8 = AlsoUtf8(in.Data(value.begin), qsizetype(value.end - value.begin));
            if (!utf8)
                continue;
            if (twoWayCount++ >= BackupContent::kMostNamed)
                continue;
            const QString &name = block.names[qsizetype(i)];
            const bool text = name.startsWith(QLatin1String("str"));
            const QString windows1252 = in.Text(value);
            twoWays.push_back({value.line, block.table, name.mid(4), text ? UnescapeQuotes(windows1252) : windows1252,
                               text ? UnescapeQuotes(*utf8) : *utf8});
        }
    }

    const bool m_marked;
    bool m_written = false;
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
    content.m_marked = HasByteOrderMark(*content.m_device, name);
    content.m_start = content.m_marked ? 3 : 0;
    FileChecker checker(content.m_marked);
    ItemStream in = Stream(content, false);
    content.m_blocks = Walk(in, checker);
    // What the apply must find again: every byte as checked.
    in.Finish(&content.m_size, &content.m_checksum);
    if (content.m_device->size() != content.m_size)
        throw BackupError(GetText(TextFileChanged, name));
    checker.Check();
    content.m_twoWays = std::move(checker.twoWays);
    content.m_twoWayCount = checker.twoWayCount;
    content.m_notUtf8Line = content.m_marked ? -1 : in.NotUtf8Line();
    return content;
}

ItemStream BackupPass::Stream(const BackupContent &content, bool recheck)
{
    if (!content.m_device)
        throw BackupError(GetText(TextNotBackup, content.m_name));
    if (recheck && content.m_device->size() != content.m_size)
        throw BackupError(GetText(TextFileChanged, content.m_name));
    // The apply reads the values as they are restored; the checks as the mark says.
    const bool utf8 = recheck ? content.Reading() == BackupReading::Utf8 : content.m_marked;
    return ItemStream(*content.m_device, content.m_name, content.m_marked, utf8, content.m_start, recheck);
}

void BackupPass::Finish(const BackupContent &content, ItemStream &in)
{
    qint64 size = 0;
    QByteArray checksum;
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

void BackupPass::CheckAll(const BackupContent &content, bool allReferences)
{
    ReferenceCollector collector(allReferences);
    ItemStream in = Stream(content, false);
    Walk(in, collector);
    collector.Check();
}

QString BackupPass::Where(const ItemStream &in, const Item &item, int text,
                          const std::optional<QString> &table)
{
    const QString quoted = QuotedExcerpt(in.Text(item));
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
    BackupPass::CheckAll(content, which == References::All);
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
        throw BackupError(GetText(TextCantRead, path), file->errorString());
    return BackupPass::Check(std::move(file), path);
}

std::optional<BackupReading> BackupContent::Reading() const
{
    if (m_marked)
        return BackupReading::Utf8;
    if (AsksReading())
        return m_chosen;
    return BackupReading::ValueByValue;
}

namespace {

// One value with its place and both readings, shown where its first
// character beyond ASCII stands: a long comment shows that place, a few
// characters before it first.
QString NamedValue(const TwoReadings &value, int both, const QString &first, const QString &second)
{
    qsizetype from = 0;
    while (from < value.utf8.size() && value.utf8.at(from).unicode() < 0x80)
        ++from;
    from = from > kExcerptLength / 2 ? from - kExcerptLength / 4 : 0;
    const auto excerpt = [from](const QString &text) {
        const QString quoted = QuotedExcerpt(text.mid(from));
        return from > 0 ? QStringLiteral("\"...") + quoted.mid(1) : quoted;
    };
    return GetText(TextTwoReadingsWhere, QString::number(value.line), value.table, value.column) + QLatin1Char(' ')
           + GetText(both, excerpt(first), excerpt(second));
}

// A paragraph of named values: its sentence, a blank line, one value a
// line, then how many more there are.
QString NamedValues(const QString &sentence, const std::vector<TwoReadings> &values, qint64 count, bool asUtf8)
{
    QString text = QStringLiteral("\n\n") + sentence + QLatin1Char('\n');
    for (const TwoReadings &value : values)
        text += QLatin1Char('\n')
                + (asUtf8 ? NamedValue(value, TextTakenAsUtf8Both, value.utf8, value.windows1252)
                          : NamedValue(value, TextTwoReadingsBoth, value.windows1252, value.utf8));
    const qint64 more = count - qint64(values.size());
    if (more > 0)
        text += QLatin1Char('\n') + GetText(TextTwoReadingsMore, QString::number(more));
    return text;
}

} // namespace

QString ReadingQuestion(const BackupContent &content)
{
    QString question = GetText(TextReadingQuestion, content.Name());
    const std::vector<TwoReadings> &values = content.ReadTwoWays();
    if (values.empty())
        return question;
    // A second value of another column where there is one, else the next.
    const auto other = std::find_if(values.begin() + 1, values.end(), [&](const TwoReadings &v) {
        return v.table != values.front().table || v.column != values.front().column;
    });
    std::vector<TwoReadings> shown{values.front()};
    if (other != values.end())
        shown.push_back(*other);
    else if (values.size() > 1)
        shown.push_back(values[1]);
    for (const TwoReadings &value : shown)
        question += QStringLiteral("\n\n") + NamedValue(value, TextQuestionBoth, value.utf8, value.windows1252);
    return question;
}

QString RestoredMessage(const BackupContent &content, const AppliedBackup &applied)
{
    QString message = GetText(TextRestored);
    // A file in one reading names nothing: the mark or the user chose it.
    if (content.Reading() != BackupReading::ValueByValue)
        return message;
    if (applied.takenAsUtf8Count > 0)
        message += NamedValues(GetText(TextTakenAsUtf8, QString::number(applied.takenAsUtf8Count)),
                               applied.takenAsUtf8, applied.takenAsUtf8Count, true);
    // The other values that read both ways, restored as Windows-1252 reads them.
    std::vector<TwoReadings> others;
    for (const TwoReadings &value : content.ReadTwoWays()) {
        const bool taken = std::any_of(applied.takenAsUtf8.begin(), applied.takenAsUtf8.end(), [&](const TwoReadings &t) {
            return t.line == value.line && t.table == value.table && t.column == value.column;
        });
        if (!taken)
            others.push_back(value);
    }
    const qint64 count = content.TwoWayCount() - applied.takenAsUtf8Count;
    if (count > 0)
        message += NamedValues(GetText(TextTwoReadings, QString::number(count)), others, count, false);
    return message;
}

QString LookupBackupField(const BackupContent &content, const BackupBlock &block, int record,
                          const QString &column)
{
    const int field = ColumnOf(block, column);
    return field < 0 ? QString() : content.Value(block, record, field);
}

} // namespace vlt
