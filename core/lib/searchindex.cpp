#include "core/lib/searchindex.h"

#include "core/lib/database.h"
#include "platform/base/variant.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace vlt {

namespace {

const QString Table = QString::fromUtf16(SearchIndexTable);
const QString Pending = QString::fromUtf16(SearchPendingTable);
const QString Unbuilt = QString::fromUtf16(SearchUnbuiltTable);

// The triggers only note the keys of the reservations saved or deleted since
// the index last caught up, without a function of the program: another
// program (an older one on a second workstation, a database tool) writes
// reservations as before. One statement each, so the dialect runs them as
// they stand.
const char *const kTriggers[][2] = {
    {"tr_ReservationsSearch_Insert",
     "AFTER INSERT ON tbl_Reservations BEGIN "
     "INSERT OR IGNORE INTO tbl_ReservationsSearchPending (ReservationID) VALUES (new.ReservationID); END"},
    {"tr_ReservationsSearch_Update",
     "AFTER UPDATE OF ReservationID, ListClient, ListState, Prefs ON tbl_Reservations BEGIN "
     "INSERT OR IGNORE INTO tbl_ReservationsSearchPending (ReservationID) VALUES (new.ReservationID); END"},
    {"tr_ReservationsSearch_Rekey",
     "AFTER UPDATE OF ReservationID ON tbl_Reservations WHEN old.ReservationID IS NOT new.ReservationID BEGIN "
     "INSERT OR IGNORE INTO tbl_ReservationsSearchPending (ReservationID) VALUES (old.ReservationID); END"},
    {"tr_ReservationsSearch_Delete",
     "AFTER DELETE ON tbl_Reservations BEGIN "
     "INSERT OR IGNORE INTO tbl_ReservationsSearchPending (ReservationID) VALUES (old.ReservationID); END"},
};

const QString FoldedColumns = QStringLiteral(
    " (rowid, ListClient, ListState, Prefs) SELECT ReservationID, SearchFold(ListClient), SearchFold(ListState), "
    "SearchFold(Prefs) FROM tbl_Reservations");

// Three characters make a trigram; "%" and "_" are wildcards of LIKE and
// "\\" its escape character (or, escaped, themselves: either way not a plain
// run of characters), and a word holding the joiner is changed by its
// replacement.
bool Narrows(const QString &folded, const QString &joiner)
{
    return folded.toUcs4().size() >= 3 && !folded.contains(QLatin1Char('%')) && !folded.contains(QLatin1Char('_'))
           && !folded.contains(QLatin1Char('\\')) && !folded.contains(joiner, Qt::CaseInsensitive);
}

// A part takes about this long on a quiet machine: another workstation's
// save waits for it at most, well within a fifth of a second.
constexpr qint64 kPartMs = 50;
constexpr qint64 kFirstPartRows = 1000;
constexpr qint64 kFewestPartRows = 50;
constexpr qint64 kMostPartRows = 50000;
qint64 s_partRows = kFirstPartRows;
qint64 s_fixedPartRows = 0;

qint64 PartRows()
{
    return s_fixedPartRows > 0 ? s_fixedPartRows : s_partRows;
}

// The next parts sized by the time this one took, at most halved or doubled
// at a time; a smaller last part that was quick tells nothing.
void LearnPartTime(qint64 rows, qint64 ms)
{
    if (s_fixedPartRows > 0 || rows <= 0 || (rows < s_partRows && ms <= kPartMs))
        return;
    const qint64 wanted = rows * kPartMs / std::max<qint64>(ms, 1);
    s_partRows = std::clamp(std::clamp(wanted, s_partRows / 2, s_partRows * 2), kFewestPartRows, kMostPartRows);
}

// The plain index the search looks its persons words up in.
const QString PersonsIndex = QStringLiteral("ix_Reservations_ListPersons");

// Which of the index's objects the file holds. Whole: the index with all
// that keeps it up to date (a table or a trigger another program dropped
// makes it be built anew); unbuilt: still being built; persons: the plain
// index of the persons words (a file of an earlier version lacks it too).
struct IndexState
{
    bool whole = false;
    bool unbuilt = false;
    bool persons = false;
};

IndexState ReadState(db::Connection &connection)
{
    QStringList names = {Table, Pending};
    for (const auto &trigger : kTriggers)
        names << QLatin1String(trigger[0]);
    QStringList quoted;
    for (const QString &name : names + QStringList{Unbuilt, PersonsIndex})
        quoted << db::SqlText(name);
    auto rs = connection.OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE name IN (")
                                       + quoted.join(QLatin1Char(',')) + QLatin1Char(')'));
    QStringList found;
    for (; !rs->EOF_(); rs->MoveNext())
        found << rs->Field(0).toText();
    IndexState state;
    state.unbuilt = found.removeAll(Unbuilt) > 0;
    state.persons = found.removeAll(PersonsIndex) > 0;
    state.whole = found.size() == names.size();
    return state;
}

// The work due: a build while the index is missing, incomplete or being
// built; else a catch-up while keys are noted.
std::optional<SearchIndexWork> DueWork(db::Connection &connection, const IndexState &state)
{
    if (!state.whole || state.unbuilt || !state.persons)
        return SearchIndexWork::Build;
    if (!connection.OpenRecordset(QStringLiteral("SELECT TOP 1 ReservationID FROM ") + Pending)->EOF_())
        return SearchIndexWork::CatchUp;
    return std::nullopt;
}

// The first key not in the part-built index yet; Null while none is.
Variant UnbuiltFrom(db::Connection &connection)
{
    auto rs = connection.OpenRecordset(QStringLiteral("SELECT FromKey FROM ") + Unbuilt);
    return rs->EOF_() ? Variant::null() : rs->Field(0);
}

// The first key the index vouches for nothing from, read by the search's
// own statement at each run, so a kept search text stays exact whatever the
// index went through meanwhile: every key while the index lacks a part of
// what keeps it up to date (another program dropped a trigger) or before
// any reservation is in it; the first key not in it yet while it is built;
// none (Null) while it is whole.
QString UnindexedFrom()
{
    QStringList whole = {db::SqlText(Table), db::SqlText(Pending)};
    for (const auto &trigger : kTriggers)
        whole << db::SqlText(QLatin1String(trigger[0]));
    const QString everyKey = QStringLiteral("(-9223372036854775807 - 1)");
    return QStringLiteral("(SELECT CASE WHEN Sum(name IN (") + whole.join(QLatin1Char(',')) + QStringLiteral(")) < ")
           + QString::number(whole.size()) + QStringLiteral(" THEN ") + everyKey + QStringLiteral(" WHEN Sum(name = ")
           + db::SqlText(Unbuilt) + QStringLiteral(") > 0 THEN Coalesce(FirstRowValue(") + db::SqlText(Unbuilt)
           + QStringLiteral(", 'FromKey'), ") + everyKey + QStringLiteral(") END FROM sqlite_master)");
}

int Run(db::Connection &connection, const QString &sql, const std::vector<Variant> &values)
{
    return connection.PrepareStatement(sql)->Execute(values);
}

// The search's persons words are looked up in this index. SQLite makes it
// in one statement: the one step of a build that can't be split in parts.
void CreatePersonsIndex(db::Connection &connection)
{
    connection.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + PersonsIndex
                       + QStringLiteral(" ON tbl_Reservations (ListPersons)"));
}

// The index's objects, empty; partly: to be filled part by part, none of the
// reservations in it yet. What was there of an incomplete one goes first.
void CreateIndex(db::Connection &connection, bool partly)
{
    SetSearchIndexAside(connection);
    // Trigrams of the folded texts, matched exactly (they are folded already);
    // no column sizes, the search ranks nothing.
    connection.Execute(QStringLiteral("CREATE VIRTUAL TABLE ") + Table
                       + QStringLiteral(" USING fts5(ListClient, ListState, Prefs, "
                                        "tokenize='trigram case_sensitive 1', columnsize=0)"));
    connection.Execute(QStringLiteral("CREATE TABLE ") + Pending
                       + QStringLiteral(" (ReservationID INTEGER PRIMARY KEY)"));
    for (const auto &trigger : kTriggers)
        connection.Execute(QStringLiteral("CREATE TRIGGER ") + QLatin1String(trigger[0]) + QLatin1Char(' ')
                           + QLatin1String(trigger[1]));
    if (partly) {
        // The persons index had a part of its own before.
        connection.Execute(QStringLiteral("CREATE TABLE ") + Unbuilt + QStringLiteral(" (FromKey INTEGER)"));
        connection.Execute(QStringLiteral("INSERT INTO ") + Unbuilt + QStringLiteral(" (FromKey) VALUES (Null)"));
    } else {
        CreatePersonsIndex(connection);
    }
}

// The next reservations in the order of their keys into the part-built
// index, at most rows of them; the last part is open at its end, so keys
// saved meanwhile beyond the last are taken in too. Returns how many.
qint64 FillPart(db::Connection &connection, qint64 rows)
{
    const Variant from = UnbuiltFrom(connection);
    // The comparisons with the key, each with its value.
    QStringList bounds;
    std::vector<Variant> values;
    if (!from.isNull()) {
        bounds << QStringLiteral(">= ?");
        values.push_back(from);
    }
    const auto where = [&bounds](const QString &key) {
        QStringList conditions;
        for (const QString &bound : bounds)
            conditions << key + QLatin1Char(' ') + bound;
        return conditions.isEmpty() ? QString()
                                    : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    };
    const QString reservationKey = QStringLiteral("ReservationID");
    auto next = connection.OpenRecordset(QStringLiteral("SELECT ReservationID FROM tbl_Reservations")
                                             + where(reservationKey)
                                             + QStringLiteral(" ORDER BY ReservationID LIMIT 1 OFFSET ")
                                             + QString::number(rows),
                                         values);
    const bool last = next->EOF_();
    if (!last) {
        bounds << QStringLiteral("< ?");
        values.push_back(next->Field(0));
    }
    // Entries an older program's catch-up wrote ahead of the build go first.
    Run(connection, QStringLiteral("DELETE FROM ") + Table + where(QStringLiteral("rowid")), values);
    const qint64 filled
        = Run(connection, QStringLiteral("INSERT INTO ") + Table + FoldedColumns + where(reservationKey), values);
    if (last)
        connection.Execute(QStringLiteral("DROP TABLE ") + Unbuilt);
    else
        Run(connection, QStringLiteral("UPDATE ") + Unbuilt + QStringLiteral(" SET FromKey = ?"), {values.back()});
    return filled;
}

// The index takes in the noted keys, the lowest rows of them. Returns how many.
qint64 CatchUpPart(db::Connection &connection, qint64 rows)
{
    auto last = connection.OpenRecordset(QStringLiteral("SELECT ReservationID FROM ") + Pending
                                         + QStringLiteral(" ORDER BY ReservationID LIMIT 1 OFFSET ")
                                         + QString::number(rows - 1));
    QString upTo;
    std::vector<Variant> values;
    if (!last->EOF_()) {
        upTo = QStringLiteral(" WHERE ReservationID <= ?");
        values.push_back(last->Field(0));
    }
    const QString noted = QStringLiteral(" IN (SELECT ReservationID FROM ") + Pending + upTo + QLatin1Char(')');
    Run(connection, QStringLiteral("DELETE FROM ") + Table + QStringLiteral(" WHERE rowid") + noted, values);
    Run(connection, QStringLiteral("INSERT INTO ") + Table + FoldedColumns + QStringLiteral(" WHERE ReservationID") + noted,
        values);
    return Run(connection, QStringLiteral("DELETE FROM ") + Pending + upTo, values);
}

struct PartDone
{
    std::optional<SearchIndexWork> work;   // what the part did
    qint64 rows = 0;                       // the reservations or keys it took in
    std::optional<SearchIndexWork> next;   // what is left
};

// One part in a transaction of its own (or the caller's): what is due is
// read inside it, so workstations building or catching up at once take
// turns, each going on where the last part ended.
PartDone RunPart(db::Connection &connection)
{
    PartDone done;
    QElapsedTimer clock;
    {
        db::TransactionScope scope(connection);
        clock.start();
        const IndexState state = ReadState(connection);
        done.work = DueWork(connection, state);
        if (done.work == SearchIndexWork::Build && !state.persons) {
            // A part of its own, the index's tables none of its work.
            CreatePersonsIndex(connection);
        } else if (done.work == SearchIndexWork::Build) {
            if (!state.whole)
                CreateIndex(connection, true);
            done.rows = FillPart(connection, PartRows());
        } else if (done.work == SearchIndexWork::CatchUp) {
            done.rows = CatchUpPart(connection, PartRows());
        }
        done.next = done.work ? DueWork(connection, ReadState(connection)) : std::nullopt;
        scope.Commit();
    }
    LearnPartTime(done.rows, clock.elapsed());
    return done;
}

// The reservations or keys a work takes in; with a limit, the count stops
// after limit + 1 of them.
qint64 CountWork(db::Connection &connection, SearchIndexWork work, qint64 limit = -1)
{
    QString rows = QStringLiteral("SELECT 1 FROM tbl_Reservations");
    std::vector<Variant> values;
    if (work == SearchIndexWork::CatchUp) {
        rows = QStringLiteral("SELECT 1 FROM ") + Pending;
    } else if (const IndexState state = ReadState(connection); state.whole && state.unbuilt) {
        if (const Variant from = UnbuiltFrom(connection); !from.isNull()) {
            rows += QStringLiteral(" WHERE ReservationID >= ?");
            values.push_back(from);
        }
    }
    if (limit >= 0)
        rows += QStringLiteral(" LIMIT ") + QString::number(limit + 1);
    return connection.OpenRecordset(QStringLiteral("SELECT Count(*) FROM (") + rows + QLatin1Char(')'), values)
        ->Field(0)
        .toInteger();
}

} // namespace

bool HasSearchIndex(db::Connection &connection)
{
    return ReadState(connection).whole;
}

bool SearchIndexDue(db::Connection &connection)
{
    return DueWork(connection, ReadState(connection)).has_value();
}

void SetSearchIndexPartRows(qint64 rows)
{
    s_fixedPartRows = std::max<qint64>(0, rows);
    s_partRows = kFirstPartRows;
}

void SetSearchIndexAside(db::Connection &connection)
{
    for (const auto &trigger : kTriggers)
        connection.Execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger[0]));
    for (const QString &table : {Table, Pending, Unbuilt})
        connection.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
}

void BuildSearchIndex(db::Connection &connection)
{
    db::TransactionScope scope(connection);
    CreateIndex(connection, false);
    connection.Execute(QStringLiteral("INSERT INTO ") + Table + FoldedColumns);
    scope.Commit();
}

bool UpdateSearchIndexPart(db::Connection &connection)
{
    // Looked up first: with nothing due no write lock is taken.
    return SearchIndexDue(connection) && RunPart(connection).next.has_value();
}

bool UpdateSearchIndex(db::Connection &connection, const SearchIndexProgress &progress,
                       const std::function<bool()> &goOn)
{
    std::optional<SearchIndexWork> next = DueWork(connection, ReadState(connection));
    std::optional<SearchIndexWork> told;
    qint64 done = 0;
    qint64 total = 0;
    for (bool first = true; next; first = false) {
        if (goOn && !goOn())
            return false;
        // Told before the work's first write, and only when it is more than
        // one part: a short one passes unseen.
        if (progress && next != told && CountWork(connection, *next, PartRows()) > PartRows()) {
            told = next;
            done = 0;
            progress(*told, 0, -1);
            total = CountWork(connection, *told);
            progress(*told, 0, total);
        }
        if (!first)
            std::this_thread::sleep_for(std::chrono::milliseconds(SearchIndexPauseMs));
        const PartDone part = RunPart(connection);
        if (told && part.work == told) {
            done += part.rows;
            total = std::max(total, done);
            progress(*told, done, total);
        }
        next = part.next;
    }
    return true;
}

QString SearchIndexCandidates(const QString &searchText, const QString &joiner)
{
    const auto &connection = CurrentConnection();
    if (!connection)
        return QString();
    // The words the search's condition compares, each narrowed on its own.
    QString match;
    bool others = false;
    for (const QString &word : SearchWords(searchText).words) {
        QString folded = db::TextComparer::SearchFold(word);
        if (!Narrows(folded, joiner)) {
            others = true;
            continue;
        }
        if (!match.isEmpty())
            match += QLatin1Char(' ') + joiner + QLatin1Char(' ');
        match += QLatin1Char('"') + folded.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    // Before any reservation is in the index, it can't narrow.
    try {
        if (match.isEmpty())
            return QString();
        const IndexState state = ReadState(*connection);
        if (!state.whole || (state.unbuilt && UnbuiltFrom(*connection).type() != Variant::Type::Integer))
            return QString();
    } catch (const std::exception &) {
        return QString();   // the search itself reports what keeps it from reading
    }
    // Every word of a row's field is in the row's index entry, so AND narrows
    // to the rows holding all long words; with a short word among them OR
    // can't narrow ("1=1" then admits every row, as without the index).
    // The reservations saved or deleted since the index caught up are
    // candidates whatever it holds for them.
    QString candidates = QStringLiteral("ReservationID IN (SELECT rowid FROM ") + Table + QStringLiteral(" WHERE ")
                         + Table + QStringLiteral(" MATCH ") + db::SqlText(match) + QLatin1Char(')');
    if (others)
        candidates = QLatin1Char('(') + candidates + QLatin1Char(' ') + joiner + QStringLiteral(" 1=1)");
    return QLatin1Char('(') + candidates + QStringLiteral(" OR ReservationID IN (SELECT ReservationID FROM ")
           + Pending + QStringLiteral(") OR ReservationID IN (SELECT ReservationID FROM tbl_Reservations WHERE "
                                      "ReservationID >= ")
           + UnindexedFrom() + QStringLiteral(") OR ")
           + BuildSearchCondition(QStringLiteral("ListPersons="), searchText, joiner, QString())
           + QStringLiteral(") AND ");
}

QString ReservationSearchCondition(const QString &searchText, bool useIndex)
{
    const QString joiner = QStringLiteral("@@AND@@");
    const QString condition =
        BuildSearchCondition(QStringLiteral("ListClient like"), searchText, joiner, QStringLiteral("%"))
        + QStringLiteral(" OR ")
        + BuildSearchCondition(QStringLiteral("ListState like"), searchText, joiner, QStringLiteral("%"))
        + QStringLiteral(" OR ")
        + BuildSearchCondition(QStringLiteral("Prefs like"), searchText, joiner, QStringLiteral("%"))
        + QStringLiteral(" OR ") + BuildSearchCondition(QStringLiteral("ListPersons="), searchText, joiner, QString());
    const QString candidates = useIndex ? SearchIndexCandidates(searchText, joiner) : QString();
    return candidates.isEmpty() ? condition : candidates + QLatin1Char('(') + condition + QLatin1Char(')');
}

} // namespace vlt
