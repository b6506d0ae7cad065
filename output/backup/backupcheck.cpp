#include "output/backup/backupcheck.h"

#include "output/backup/backupfile.h"
#include "output/backup/backuppass.h"

#include "core/lib/texts.h"
#include "platform/db/adotypes.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QHash>

#include <algorithm>

namespace vlt {

using namespace restoring;

namespace {

// The program's own messages.
constexpr int TextValueRefused = 1455;       // @1 table, @2 record's key, @3 column, @4 value
constexpr int TextHoldsNul = 1456;
constexpr int TextTooLong = 1457;            // @1 characters the field holds
constexpr int TextNoNumber = 1458;
constexpr int TextNoDate = 1459;
constexpr int TextNoFlag = 1460;
constexpr int TextReferenceRefused = 1461;   // @1 table, @2 record's key, @3 column and key, @4 table referred to
constexpr int TextCorrectInEditor = 1462;    // @1 the editor's name in the settings menu
constexpr int TextCorrectCustomer = 1463;
constexpr int TextCorrectReservation = 1464;
constexpr int TextRewrittenAtStart = 1465;
constexpr int TextObjectWithoutVenue = 1466;

// The settings menu's names of its editors.
constexpr int TextVenuesEditor = 162;
constexpr int TextUsersEditor = 163;
constexpr int TextOpenHoursEditor = 164;
constexpr int TextSettingsEditor = 165;
constexpr int TextGroupsEditor = 199;

// Where the user corrects a row of the table.
QString Correction(const QString &table)
{
    static const QHash<QString, int> editors{
        {QStringLiteral("tbl_Settings"), TextSettingsEditor},  {QStringLiteral("tbl_TimeFilters"), TextSettingsEditor},
        {QStringLiteral("tbl_Prefs"), TextSettingsEditor},     {QStringLiteral("tbl_ClosedDays"), TextOpenHoursEditor},
        {QStringLiteral("tbl_OpenHours"), TextOpenHoursEditor}, {QStringLiteral("tbl_Users"), TextUsersEditor},
        {QStringLiteral("tbl_Venues"), TextVenuesEditor},      {QStringLiteral("tbl_VenueObjects"), TextVenuesEditor},
        {QStringLiteral("tbl_Groups"), TextGroupsEditor},
    };
    if (const auto it = editors.find(table); it != editors.end())
        return GetText(TextCorrectInEditor, GetText(*it));
    if (table == QLatin1String("tbl_Clients") || table == QLatin1String("tbl_ClientsPrefs"))
        return GetText(TextCorrectCustomer);
    if (table == QLatin1String("tbl_Reservations") || table == QLatin1String("tbl_ResvObjects"))
        return GetText(TextCorrectReservation);
    // States, salutations and durations: the start-up writes them from the language.
    return GetText(TextRewrittenAtStart);
}

} // namespace

struct BackupCheck::State
{
    explicit State(db::Connection &c) : connection(c) {}

    db::Connection &connection;
    // Of every block, both sides, as the restore's check collects them.
    ReferenceCheck references{false};
    QHash<QString, QString> keyNames;   // per table: its key column

    // The table being written.
    QString table;
    QStringList names;
    const TableRule *rule = nullptr;
    int lookupField = -1;
    std::shared_ptr<db::Recordset> row;   // a new row: each value is assigned to it as the restore would
    std::vector<ColumnPlan> plan;
    std::vector<int> unplanned;   // the items the restore doesn't write
    std::vector<QString> passed;  // per planned column: the last text that passed
    std::vector<QString> written; // per planned column: what it was written as; null: as it stands
    int record = 0;

    // The refusal of the value of one item of the row.
    [[noreturn]] void Refuse(const std::vector<QString> &values, int item, Refusal kind, const QString &detail)
    {
        const QString column = names[item].mid(4);
        const int field = row ? row->FieldIndex(column) : -1;
        const int type = field < 0 ? db::adVarWChar : row->FieldInfo(field).Type();
        QString reason;
        if (kind == Refusal::Nul)
            reason = GetText(TextHoldsNul);
        else if (field >= 0 && (type == db::adVarWChar || type == db::adLongVarWChar))
            reason = GetText(TextTooLong, QString::number(row->FieldInfo(field).DefinedSize()));
        else if (type == db::adDate)
            reason = GetText(TextNoDate);
        else if (type == db::adBoolean)
            reason = GetText(TextNoFlag);
        else
            reason = GetText(TextNoNumber);
        const QString value = names[item].startsWith(QLatin1String("str")) ? UnescapeQuotes(values[size_t(item)])
                                                                           : values[size_t(item)];
        throw BackupError(GetText(TextValueRefused, table, KeyOf(values), column, QuotedExcerpt(value)) + QLatin1Char(' ')
                              + reason + QStringLiteral("\n\n") + Correction(table),
                          detail);
    }

    QString KeyOf(const std::vector<QString> &values) const
    {
        return names.value(0).mid(4) + QStringLiteral(" = ") + (values.empty() ? QString() : values.front());
    }
};

BackupCheck::BackupCheck(db::Connection &connection) : m(std::make_unique<State>(connection)) {}

BackupCheck::~BackupCheck() = default;

void BackupCheck::TableBegins(const QString &table, const QStringList &names)
{
    m->table = table;
    m->names = names;
    m->record = 0;
    m->keyNames.insert(table, names.value(0).mid(4));
    m->rule = RuleOf(table);
    m->lookupField = m->rule && m->rule->keyColumn && (m->rule->target == Target::ByKey || m->rule->target == Target::ByDate)
                         ? ColumnOf(names, m->rule->keyColumn)
                         : -1;
    m->plan.clear();
    m->unplanned.clear();
    m->row.reset();
    if (!m->rule) {
        for (int i = 0; i < names.size(); ++i)
            m->unplanned.push_back(i);
        return;
    }
    // The table's own name from the rules.
    m->row = m->connection.OpenRecordset(QStringLiteral("SELECT * FROM ") + QString::fromUtf16(m->rule->table)
                                         + QStringLiteral(" WHERE 1=0"));
    m->plan = PlanColumns(*m->row, table, names, m->rule->fromSecond);
    m->row->AddNew();
    m->passed.assign(m->plan.size(), QString());
    m->written.assign(m->plan.size(), QString());
    for (int i = 0; i < names.size(); ++i)
        if (std::none_of(m->plan.begin(), m->plan.end(), [i](const ColumnPlan &c) { return c.item == i; }))
            m->unplanned.push_back(i);
}

void BackupCheck::Row(std::vector<QString> &values)
{
    State &s = *m;
    const int record = s.record++;
    if (record == 0)
        s.references.Plan(BackupBlock{s.table, int(values.size()), 0, s.names});
    // No item of the file may hold a NUL, whatever its column (those the
    // restore writes are tested with their values).
    for (const int i : s.unplanned)
        if (HoldsNul(values[size_t(i)]))
            s.Refuse(values, i, Refusal::Nul, QString());
    if (s.lookupField >= 0 && !LookupValueReadable(*s.rule, values[size_t(s.lookupField)]))
        s.Refuse(values, s.lookupField, Refusal::Unreadable, QString());
    for (size_t k = 0; k < s.plan.size(); ++k) {
        const ColumnPlan &column = s.plan[k];
        QString &value = values[size_t(column.item)];
        // The same text in the same column passes again: flags, states,
        // keys referred to and the days of the bookkeeping repeat row by row.
        if (value == s.passed[k]) {
            if (!s.written[k].isNull())
                value = s.written[k];
            continue;
        }
        bool assigned = false;
        try {
            assigned = AssignValue(*s.row, column, value, false);
        } catch (const ValueRefused &refused) {
            s.Refuse(values, column.item, refused.kind, refused.detail);
        }
        s.passed[k] = value;
        s.written[k] = QString();
        // Another regional setting might read it otherwise, or not at all:
        // written as the value the column stores from it.
        if (assigned && !column.isText && !InFixedForm(column.type, value)) {
            s.written[k] = FixedValueText(column.type, s.row->Field(column.field));
            value = s.written[k];
        }
    }
    s.references.Record(record, [&](int field) { return field < 0 ? QString() : values[size_t(field)]; });
}

void BackupCheck::Finish()
{
    const auto dangling = m->references.FirstDangling();
    if (!dangling)
        return;
    const Reference &ref = *dangling->reference;
    const QString table = QString::fromUtf16(ref.table);
    const QString column = QString::fromUtf16(ref.column);
    // An object without its venue shows in no editor.
    const QString correction = column == QLatin1String("VenueFX") ? GetText(TextObjectWithoutVenue) : Correction(table);
    throw BackupError(GetText(TextReferenceRefused, table,
                              m->keyNames.value(table) + QStringLiteral(" = ") + QString::number(dangling->ownKey),
                              column + QStringLiteral(" = ") + QString::number(dangling->key),
                              QString::fromUtf16(ref.target))
                      + QStringLiteral("\n\n") + correction);
}

} // namespace vlt
