#include "core/lib/fixedrows.h"

#include "core/lib/database.h"
#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "platform/base/variant.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"

#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace vlt {

namespace {

using Value = std::variant<int, QString>;

struct LookupTable
{
    QString name;
    QString fields;
    std::vector<std::vector<Value>> rows;
};

QString SqlValue(const Value &value)
{
    if (const int *n = std::get_if<int>(&value))
        return QString::number(*n);
    return db::SqlText(std::get<QString>(value));
}

// The lookup tables in the order the start-up rewrites them. Keys are fixed,
// so rows that refer to them keep their meaning in every language.
std::vector<LookupTable> LookupTables()
{
    const auto t = [](int n) { return Value(GetText(n)); };
    // The number in a duration text is written with a point in every locale.
    const auto duration = [](int id, const char *amount, int word, int minutes) {
        return std::vector<Value>{id, QString::fromLatin1(amount) + QLatin1Char(' ') + GetText(word), minutes};
    };
    return {
        {QStringLiteral("tbl_ObjectTypes"), QStringLiteral("ObjectTypeID, ObjectType"),
         {{1, t(3)}, {2, t(4)}, {3, t(5)}}},
        {QStringLiteral("tbl_Salutations"), QStringLiteral("SalutationID, Salutation, LetterSalutation"),
         {{1, t(179), t(180)}, {2, t(181), t(182)}}},
        {QStringLiteral("tbl_UserTypes"), QStringLiteral("UserTypeID, UserType"), {{1, t(6)}, {2, t(7)}}},
        {QStringLiteral("tbl_TimeGrids"), QStringLiteral("TimegridID, TimegridText, Minutes"),
         {{1, t(8), 15}, {2, t(9), 30}, {3, t(10), 60}}},
        {QStringLiteral("tbl_ResvAutoDelete"), QStringLiteral("ResvAutoDeleteID, DeleteText, Days"),
         {{1, t(11), 0}, {2, t(12), 7}, {3, t(13), 31}, {4, t(14), 62}, {5, t(15), 365}}},
        {QStringLiteral("tbl_Intervals"), QStringLiteral("IntervalID, IntervalText"),
         {{1, t(16)}, {2, t(17)}, {3, t(18)}, {4, t(19)}, {5, t(20)}, {6, t(21)}}},
        {QStringLiteral("tbl_States"), QStringLiteral("StateID, StateText"),
         {{1, t(22)}, {2, t(23)}, {3, t(24)}, {4, t(25)}}},
        {QStringLiteral("tbl_Durations"), QStringLiteral("DurationID, DurationText, Minutes"),
         {duration(1, "30", 184, 30), duration(2, "1", 185, 60), duration(3, "1.5", 186, 90),
          duration(4, "2", 186, 120), duration(5, "3", 186, 180), duration(6, "4", 186, 240),
          duration(7, "5", 186, 300), duration(8, "6", 186, 360), duration(9, "7", 186, 420),
          duration(10, "8", 186, 480), duration(11, "9", 186, 540), duration(12, "10", 186, 600),
          duration(13, "1", 187, 1440)}},
    };
}

// Runs the statements as one transaction; a failure rolls all of them back.
// No statements, no transaction.
void ExecuteAll(const QStringList &statements)
{
    const auto &conn = G().DbConnection;
    if (!conn || statements.isEmpty())
        return;
    db::TransactionScope scope(*conn);
    for (const QString &sql : statements)
        conn->Execute(sql);
    scope.Commit();
}

// Runs work; a database error it raises is reported once or passed on.
template<class Work>
void Handle(OnFailure onFailure, Work &&work)
{
    try {
        work();
    } catch (const db::DbError &e) {
        if (onFailure == OnFailure::Raise)
            throw;
        ReportError(GetText(30), e.description());
    }
}

// True when the table holds exactly these rows, in the order of its first
// field. Read first so a start that changes nothing needs no write lock, which
// another workstation may hold.
bool TableHolds(const LookupTable &table)
{
    auto rs = OpenRecordset(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(table.fields, table.name, table.fields.section(QLatin1Char(','), 0, 0)));
    for (const auto &row : table.rows) {
        if (rs->EOF_())
            return false;
        for (size_t i = 0; i < row.size(); ++i) {
            const Variant field = rs->Field(int(i));
            const QString text = field.isNull() ? QString() : field.toText();
            const QString *wanted = std::get_if<QString>(&row[i]);
            if (wanted ? text != *wanted || field.isNull() : text != QString::number(std::get<int>(row[i])))
                return false;
        }
        rs->MoveNext();
    }
    return rs->EOF_();
}

// Rewrites the tables whose rows differ from the fixed ones, in one
// transaction. Throws the database's error.
void WriteTables(const std::vector<LookupTable> &tables)
{
    if (!G().DbConnection)
        return;
    QStringList statements;
    // Read under one lock: beside another workstation's saves each lock
    // taken may wait for a gap.
    std::optional<db::ReadScope> read(std::in_place, *RequireConnection());
    for (const LookupTable &table : tables) {
        if (TableHolds(table))
            continue;
        statements << QStringLiteral("DELETE FROM ") + table.name;
        for (const auto &row : table.rows) {
            QStringList values;
            for (const Value &v : row)
                values << SqlValue(v);
            statements << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table.name, table.fields, values.join(QStringLiteral(", ")));
        }
    }
    read.reset();
    ExecuteAll(statements);
}

} // namespace

void EnsureOpenHourRows(OnFailure onFailure)
{
    if (!CurrentConnection())
        return;
    Handle(onFailure, [] {
        // Counted so that a failure raises: a count that can't be read is no
        // reason to replace the rows.
        const auto rs = OpenRecordset(QStringLiteral("SELECT Count(*) FROM tbl_OpenHours"));
        if (rs->Field(0).toInteger() == 7)
            return;
        QStringList statements{QStringLiteral("DELETE FROM tbl_OpenHours")};
        for (int day = 1; day <= 7; ++day)
            statements << QStringLiteral("INSERT INTO tbl_OpenHours (OpenHourID, Time1, Time2, Time3, Time4, "
                                         "DayClosed) VALUES (%1, '', '', '08:00', '23:00', 0)")
                              .arg(day);
        ExecuteAll(statements);
    });
}

void WriteLookupRows(OnFailure onFailure)
{
    Handle(onFailure, [] { WriteTables(LookupTables()); });
}

void WriteLanguageList(const QStringList &names, OnFailure onFailure)
{
    LookupTable table{QStringLiteral("tbl_Languages"), QStringLiteral("LanguageID, LanguageName"), {}};
    for (const QString &name : names)
        table.rows.push_back({int(table.rows.size()) + 1, name});
    Handle(onFailure, [&table] { WriteTables({table}); });
}

void TranslateDeliveredGuestInfo(OnFailure onFailure)
{
    constexpr int kFirstText = 1303; // + PrefID 1 to 8
    Handle(onFailure, [] {
        QStringList statements;
        const QStringList languages = ListLanguages();
        std::optional<db::ReadScope> read(std::in_place, *RequireConnection());
        for (int prefID = 1; prefID <= 8; ++prefID) {
            const QString text = GetText(kFirstText + prefID);
            if (text.isEmpty())
                continue;
            QStringList delivered;
            for (const QString &language : languages)
                if (const QString other = TextOfLanguage(language, kFirstText + prefID);
                    !other.isEmpty() && other != text)
                    delivered << db::SqlText(other);
            if (delivered.isEmpty())
                continue;
            // A text the user typed differs from every delivered one and stays.
            const QString where = QStringLiteral(" WHERE PrefID=%1 AND PrefText IN (%2)")
                                      .arg(prefID)
                                      .arg(delivered.join(QStringLiteral(", ")));
            if (!OpenRecordset(QStringLiteral("SELECT PrefID FROM tbl_Prefs") + where)->EOF_())
                statements << QStringLiteral("UPDATE tbl_Prefs SET PrefText=") + db::SqlText(text) + where;
        }
        read.reset();
        ExecuteAll(statements);
    });
}

} // namespace vlt
