// The restore's apply: the checked file read again and written into the
// database in one transaction, each record as its table's rule says.
#include "output/backup/backuppass.h"

#include "core/lib/accounts.h"
#include "core/lib/searchindex.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/utf8.h"
#include "platform/db/adotypes.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace vlt {

using namespace restoring;

namespace {

// The program's own messages.
constexpr int TextRecordRefused = 908;   // @1 record, @2 table
constexpr int TextDatabaseRefused = 909;
constexpr int TextNulInItem = 1452;      // @1 item, @2 line
constexpr int TextReadAsMarked = 1764;   // the reading of a refused value and why
constexpr int TextReadAsChosenUtf8 = 1765;
constexpr int TextReadAsChosen1252 = 1766;
constexpr int TextReadValueByValue = 1767;   // @1 line of the first byte that is no UTF-8
constexpr int TextNeitherFits = 1768;        // @1 the UTF-8 reading
constexpr int TextReadingNotChosen = 1769;   // @1 file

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

constexpr int kRecordsPerPending = 30;

} // namespace

namespace restoring {

const TableRule *RuleOf(const QString &table)
{
    for (const TableRule &rule : kRules)
        if (table == QStringView(rule.table))   // exactly, letter case counting
            return &rule;
    return nullptr;
}

} // namespace restoring

namespace {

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

// Which reading a refused value beyond ASCII was read in, and why.
QString ReadingOf(const BackupContent &content)
{
    if (content.Marked())
        return GetText(TextReadAsMarked);
    switch (content.Reading().value_or(BackupReading::ValueByValue)) {
    case BackupReading::Utf8:
        return GetText(TextReadAsChosenUtf8);
    case BackupReading::Windows1252:
        return GetText(TextReadAsChosen1252);
    case BackupReading::ValueByValue:
        break;
    }
    return GetText(TextReadValueByValue, QString::number(content.NotUtf8Line()));
}

class BlockWriter
{
public:
    // Made at the block's first record, which names its fields.
    BlockWriter(db::Connection &connection, const BackupBlock &block, const TableRule &rule,
                const BackupContent &content, AppliedBackup &applied)
        : m_connection(connection), m_rule(rule), m_table(QString::fromUtf16(rule.table)),
          m_keyField(rule.keyColumn ? ColumnOf(block, rule.keyColumn) : -1), m_content(content),
          m_valueByValue(content.Reading() == BackupReading::ValueByValue), m_applied(applied)
    {
        // The table's own name from the rules, never the file's text.
        m_shape = m_connection.OpenRecordset(QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE 1=0"));
        // A block without records has no names either.
        m_plan = PlanColumns(*m_shape, m_table, block.names, rule.fromSecond);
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

    // Throws BackupError for a value that doesn't fit its column or a row
    // the database refuses, and db::DbError for other failures.
    void Write(int record, const ItemStream &in, const RecordValues &values)
    {
        if (m_rule.target == Target::NewRow) {
            AddRow(record, in, values);
            return;
        }
        db::Recordset &rs = LookupRow(in, ValueText(in, values, m_keyField));
        for (const ColumnPlan &column : m_plan)
            Assign(rs, record, in, values, column);
        try {
            rs.Update();
        } catch (const db::DbError &e) {
            throw Refused(record, e);
        }
    }

private:
    // The column's value into rs; false for an empty flag, which keeps the row's own.
    bool Assign(db::Recordset &rs, int record, const ItemStream &in, const RecordValues &values,
                const ColumnPlan &column) const
    {
        const Item &item = values[size_t(column.item)];
        const QString text = in.Text(item);
        try {
            return AssignValue(rs, column, text);
        } catch (const ValueRefused &refused) {
            if (refused.kind == Refusal::Nul)
                throw BackupError(GetText(TextNulInItem, QString::number(item.number), QString::number(item.line)));
            const QString name = rs.FieldInfo(column.field).Name();
            const QByteArrayView bytes(in.Data(item.begin), item.end - item.begin);
            // A text of a file read value by value that fits only as UTF-8
            // (one a UTF-8 editor wrote into an older file) is that text.
            std::optional<QString> utf8 = m_valueByValue && column.isText && refused.kind == Refusal::NotTaken
                                              ? AlsoUtf8(bytes.data(), bytes.size())
                                              : std::nullopt;
            if (utf8) {
                try {
                    const bool assigned = AssignValue(rs, column, *utf8);
                    if (m_applied.takenAsUtf8Count++ < BackupContent::kMostNamed)
                        m_applied.takenAsUtf8.push_back(
                            {item.line, m_table, name, UnescapeQuotes(text), UnescapeQuotes(*utf8)});
                    return assigned;
                } catch (const ValueRefused &) {
                }
            }
            BackupError error = UnreadableValue(item, record, m_table, name, text, column.type, refused.detail);
            bool beyondAscii = false;
            FirstInvalidUtf8(bytes, &beyondAscii);
            if (!beyondAscii)
                throw error;
            QString why = ReadingOf(m_content);
            if (utf8)
                why += QLatin1Char(' ') + GetText(TextNeitherFits, QuotedExcerpt(UnescapeQuotes(*utf8)));
            throw BackupError(error.message() + QStringLiteral("\n\n") + why, error.detail());
        }
    }

    void AddRow(int record, const ItemStream &in, const RecordValues &values)
    {
        for (size_t k = 0; k < m_plan.size(); ++k)
            m_values[k] = Assign(*m_shape, record, in, values, m_plan[k]) ? Stored(m_shape->Field(m_plan[k].field))
                                                                          : m_defaults[k];
        try {
            m_insert->Execute(m_values);
        } catch (const db::DbError &e) {
            throw Refused(record, e);
        }
    }

    BackupError Refused(int record, const db::DbError &e) const
    {
        return DatabaseFailure(GetText(TextRecordRefused, QString::number(record + 1), m_table), e);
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

    const BackupContent &m_content;
    const bool m_valueByValue;
    AppliedBackup &m_applied;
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
    RecordWriter(db::Connection &connection, const PendingEvents &pending, const BackupContent &content)
        : m_connection(connection), m_pending(pending), m_content(content)
    {
    }

    AppliedBackup applied;

    void Record(const BackupBlock &block, int record, const ItemStream &in, const RecordValues &values) override
    {
        if (record == 0) {
            // Not one of the 16: read, not written.
            if (const TableRule *rule = RuleOf(block.table))
                m_writer.emplace(m_connection, block, *rule, m_content, applied);
        }
        if (!m_writer)
            return;
        try {
            m_writer->Write(record, in, values);
        } catch (const BackupError &) {
            throw;
        } catch (const db::DbError &e) {
            throw DatabaseFailure(GetText(TextRecordRefused, QString::number(record + 1), block.table), e);
        } catch (const std::runtime_error &e) {   // a hash that can't be computed
            throw BackupError(GetText(TextRecordRefused, QString::number(record + 1), block.table),
                              QString::fromStdString(e.what()));
        }
        if ((record + 1) % kRecordsPerPending == 0 && m_pending)
            m_pending();
    }

    void BlockEnds(const BackupBlock &) override { m_writer.reset(); }

private:
    db::Connection &m_connection;
    const PendingEvents &m_pending;
    const BackupContent &m_content;
    std::optional<BlockWriter> m_writer;
};

} // namespace

AppliedBackup BackupPass::Apply(db::Connection &connection, const BackupContent &content, const PendingEvents &pending)
{
    // A file that reads as UTF-8 throughout is never restored in a reading
    // the user did not choose.
    if (!content.Reading())
        throw BackupError(GetText(TextReadingNotChosen, content.Name()));
    ItemStream in = Stream(content, true);
    db::TransactionScope scope(connection);
    // The search index is filled once from the restored rows, not kept in
    // step with each of them.
    SetSearchIndexAside(connection);
    for (const char16_t *table : kEmptied)
        connection.Execute(QStringLiteral("DELETE FROM ") + QString::fromUtf16(table));
    const std::vector<SetAsideIndex> indexes = SetIndexesAside(connection);
    RecordWriter writer(connection, pending, content);
    Walk(in, writer);
    // Exactly the bytes that were checked, or nothing of them.
    Finish(content, in);
    // Object rows whose reservation the file lacks (the shutdown's
    // auto-delete leaves them behind) would book their objects for a new
    // reservation that gets that key.
    connection.Execute(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX <> 0 AND NOT EXISTS "
                                      "(SELECT 1 FROM tbl_Reservations WHERE tbl_Reservations.ReservationID = "
                                      "tbl_ResvObjects.ReservationFX)"));
    RebuildIndexes(connection, indexes);
    BuildSearchIndex(connection);
    // The whole file is checked once it holds every restored row: a
    // damage found now undoes the restore instead of spreading.
    connection.QuickCheck();
    scope.Commit();
    return std::move(writer.applied);
}

AppliedBackup ApplyBackup(db::Connection &connection, const BackupContent &content, const PendingEvents &pending)
{
    const db::MemoryReturnScope giveBack(connection);
    try {
        return BackupPass::Apply(connection, content, pending);
    } catch (const BackupError &) {
        throw;
    } catch (const db::DbError &e) {
        throw DatabaseFailure(GetText(TextDatabaseRefused), e);
    }
}

} // namespace vlt
