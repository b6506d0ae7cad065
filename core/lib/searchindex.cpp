#include "core/lib/searchindex.h"

#include "core/lib/database.h"
#include "platform/base/variant.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace vlt {

namespace {

const QString Table = QString::fromUtf16(SearchIndexTable);
const QString Pending = QString::fromUtf16(SearchPendingTable);
const QString Unbuilt = QString::fromUtf16(SearchUnbuiltTable);
const QString Persons = QString::fromUtf16(SearchPersonsTable);
const QString PersonsUnbuilt = QString::fromUtf16(SearchPersonsUnbuiltTable);
// The persons' table's index, which the search looks its persons words up in.
const QString PersonsIndex = QStringLiteral("ix_ReservationsSearchPersons_ListPersons");

// The texts' triggers only note the keys of the reservations saved or deleted
// since the lookup last caught up, without a function of the program: another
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

// The persons' table is kept by triggers at each save rather than through
// the noted keys: an older program on another workstation catches the
// texts up without knowing this table, and its saves must not leave it
// behind. Rows of keys beyond a part-built table's first key not in it yet
// are replaced by the part that reaches them.
const char *const kPersonsTriggers[][2] = {
    {"tr_ReservationsSearchPersons_Insert",
     "AFTER INSERT ON tbl_Reservations BEGIN "
     "INSERT OR REPLACE INTO tbl_ReservationsSearchPersons (ReservationID, ListPersons) "
     "VALUES (new.ReservationID, new.ListPersons); END"},
    {"tr_ReservationsSearchPersons_Update",
     "AFTER UPDATE OF ReservationID, ListPersons ON tbl_Reservations BEGIN "
     "INSERT OR REPLACE INTO tbl_ReservationsSearchPersons (ReservationID, ListPersons) "
     "VALUES (new.ReservationID, new.ListPersons); END"},
    {"tr_ReservationsSearchPersons_Rekey",
     "AFTER UPDATE OF ReservationID ON tbl_Reservations WHEN old.ReservationID IS NOT new.ReservationID BEGIN "
     "DELETE FROM tbl_ReservationsSearchPersons WHERE ReservationID = old.ReservationID; END"},
    {"tr_ReservationsSearchPersons_Delete",
     "AFTER DELETE ON tbl_Reservations BEGIN "
     "DELETE FROM tbl_ReservationsSearchPersons WHERE ReservationID = old.ReservationID; END"},
};

// The index's two lookups, built over the same keys.
enum class Lookup { Texts, Persons };
constexpr Lookup kLookups[] = {Lookup::Texts, Lookup::Persons};

// An object a lookup is made of besides its table: its kind, its name and
// what follows the name where it is made.
struct LookupPart
{
    const char *kind;
    const QString &name;
    QString definition;
};

struct LookupObjects
{
    const QString &table;     // filled by key (its rowid is the reservation's)
    QString made;             // the statement making it, empty
    const QString &unbuilt;   // the first key not in it yet, while it is built
    // What else keeps it up to date, made after the fill (an index goes over
    // the filled table at once, or over the empty one the parts then fill):
    // the texts' noted keys, the persons' index.
    LookupPart kept;
    const char *const (&triggers)[4][2];
    QString filled;           // the columns a part fills, from the reservations
};

const LookupObjects &ObjectsOf(Lookup lookup)
{
    // Trigrams of the folded texts, matched exactly (they are folded
    // already); no column sizes, the search ranks nothing.
    static const LookupObjects texts{
        Table,
        QStringLiteral("CREATE VIRTUAL TABLE ") + Table
            + QStringLiteral(" USING fts5(ListClient, ListState, Prefs, tokenize='trigram case_sensitive 1', "
                             "columnsize=0)"),
        Unbuilt,
        {"TABLE", Pending, QStringLiteral(" (ReservationID INTEGER PRIMARY KEY)")},
        kTriggers,
        QStringLiteral(" (rowid, ListClient, ListState, Prefs) SELECT ReservationID, SearchFold(ListClient), "
                       "SearchFold(ListState), SearchFold(Prefs) FROM tbl_Reservations")};
    // ListPersons of the reservations' own type, so its comparisons with the
    // search's words go as they go there.
    static const LookupObjects persons{
        Persons,
        QStringLiteral("CREATE TABLE ") + Persons + QStringLiteral(" (ReservationID INTEGER PRIMARY KEY, ListPersons LONG)"),
        PersonsUnbuilt,
        {"INDEX", PersonsIndex, QStringLiteral(" ON ") + Persons + QStringLiteral(" (ListPersons)")},
        kPersonsTriggers,
        QStringLiteral(" (ReservationID, ListPersons) SELECT ReservationID, ListPersons FROM tbl_Reservations")};
    return lookup == Lookup::Texts ? texts : persons;
}

// The names of what a whole lookup holds: its table, what else keeps it and
// its triggers.
QStringList WholeNames(Lookup lookup)
{
    const LookupObjects &objects = ObjectsOf(lookup);
    QStringList names = {objects.table, objects.kept.name};
    for (const auto &trigger : objects.triggers)
        names << QLatin1String(trigger[0]);
    return names;
}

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
// save waits for it at most, well within a fifth of a second. A part that
// waited for its turn (another workstation's save, slower on a busy
// machine) may last twice that wait, up to the longest: each turn between
// the two costs the build a wait, and with parts no longer than on a quiet
// machine a build beside slow saves would be mostly waits.
constexpr qint64 kPartMs = 50;
constexpr qint64 kLongestPartMs = 70;
// Few enough for a part of keys of the longest texts caught up (one to two
// milliseconds each on a quiet machine, some five on a busy one) to keep its
// time.
constexpr qint64 kFewestPartRows = 10;
constexpr qint64 kMostPartRows = 50000;
// A work of at most this many rows passes unseen at a start: its parts are
// over within a fraction of a second on rows of common texts, within a
// second or two at rest where every key caught up holds the longest texts.
constexpr qint64 kUnseenWorkRows = 1000;
qint64 s_fixedPartRows = 0;
std::function<qint64()> s_partClock;

// A row costs very differently in the kinds of part (both lookups built, the
// persons' alone, a noted key caught up), and from file to file (a row of
// long texts costs many times a short one): each kind learns its own size,
// and its first part in a run is the fewest rows, so that it lasts no longer
// than the parts after it whatever a row costs; they grow from there as fast
// as their time lets them.
enum class PartKind { Texts, Persons, CatchUp };
std::array<qint64, 3> s_partRows = {kFewestPartRows, kFewestPartRows, kFewestPartRows};

qint64 PartRows(PartKind kind)
{
    return s_fixedPartRows > 0 ? s_fixedPartRows : s_partRows[size_t(kind)];
}

// The most rows of a work that passes untold: one part of a fixed size, or
// a thousand rows, or one part of the kind where it has grown larger.
qint64 UnseenRows(PartKind kind)
{
    return s_fixedPartRows > 0 ? s_fixedPartRows : std::max(s_partRows[size_t(kind)], kUnseenWorkRows);
}

qint64 PartClockMs()
{
    if (s_partClock)
        return s_partClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The next parts of the kind sized by the time this one took against the
// time it may take (waitedMs: its wait for the lock): at most halved at a
// time, and grown by half, or at once to half the rows its time would take
// where that is more (rows cost more in some stretches of the file than in
// others: a part grown to its whole time may run well past it, one grown to
// half of it keeps within it where rows cost twice as much). A smaller last
// part that was quick tells nothing.
void LearnPartTime(PartKind kind, qint64 rows, qint64 ms, qint64 waitedMs)
{
    qint64 &size = s_partRows[size_t(kind)];
    const qint64 allowed = std::clamp(2 * waitedMs, kPartMs, kLongestPartMs);
    if (s_fixedPartRows > 0 || rows <= 0 || (rows < size && ms <= allowed))
        return;
    const qint64 wanted = rows * allowed / std::max<qint64>(ms, 1);
    size = std::clamp(std::clamp(wanted, size / 2, std::max(size * 3 / 2, wanted / 2)), kFewestPartRows,
                      kMostPartRows);
}

// Which of each lookup's objects the file holds. Whole: the lookup with all
// that keeps it up to date (a table or a trigger another program dropped
// makes it be built anew); unbuilt: still being built.
struct LookupState
{
    bool whole = false;
    bool unbuilt = false;
};

struct IndexState
{
    std::array<LookupState, 2> lookups;

    const LookupState &operator[](Lookup lookup) const { return lookups[size_t(lookup)]; }
    LookupState &operator[](Lookup lookup) { return lookups[size_t(lookup)]; }
    bool Whole() const { return lookups[0].whole && lookups[1].whole; }
    bool Built() const { return Whole() && !lookups[0].unbuilt && !lookups[1].unbuilt; }
};

IndexState ReadState(db::Connection &connection)
{
    QStringList quoted;
    for (const Lookup lookup : kLookups) {
        const QStringList names = WholeNames(lookup) << ObjectsOf(lookup).unbuilt;
        for (const QString &name : names)
            quoted << db::SqlText(name);
    }
    auto rs = connection.OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE name IN (")
                                       + quoted.join(QLatin1Char(',')) + QLatin1Char(')'));
    QStringList found;
    for (; !rs->EOF_(); rs->MoveNext())
        found << rs->Field(0).toText();
    IndexState state;
    for (const Lookup lookup : kLookups) {
        const QStringList names = WholeNames(lookup);
        state[lookup].whole = std::all_of(names.begin(), names.end(),
                                          [&found](const QString &name) { return found.contains(name); });
        state[lookup].unbuilt = found.contains(ObjectsOf(lookup).unbuilt);
    }
    return state;
}

// The work due: a build while a lookup is missing, incomplete or being
// built; else a catch-up while keys are noted.
std::optional<SearchIndexWork> DueWork(db::Connection &connection, const IndexState &state)
{
    if (!state.Built())
        return SearchIndexWork::Build;
    if (!connection.OpenRecordset(QStringLiteral("SELECT TOP 1 ReservationID FROM ") + Pending)->EOF_())
        return SearchIndexWork::CatchUp;
    return std::nullopt;
}

// What the next part of a work is: a build's while the texts' lookup is
// built (the persons' is built with it), the persons' alone (a file of the
// version before had the texts' lookup whole), or a catch-up.
PartKind KindOf(SearchIndexWork work, const IndexState &state)
{
    if (work == SearchIndexWork::CatchUp)
        return PartKind::CatchUp;
    return !state[Lookup::Texts].whole || state[Lookup::Texts].unbuilt ? PartKind::Texts : PartKind::Persons;
}

// The first key not in a part-built lookup yet; none while none is.
std::optional<qint64> UnbuiltFrom(db::Connection &connection, Lookup lookup)
{
    auto rs = connection.OpenRecordset(QStringLiteral("SELECT FromKey FROM ") + ObjectsOf(lookup).unbuilt);
    if (rs->EOF_() || rs->Field(0).type() != Variant::Type::Integer)
        return std::nullopt;
    return rs->Field(0).toInteger();
}

// The lookups the build's next part takes in, each with its first key not
// in it yet (none: from the first key; a lookup that is missing or
// incomplete is built anew from the first).
using Building = std::vector<std::pair<Lookup, std::optional<qint64>>>;

Building BuildingOf(db::Connection &connection, const IndexState &state)
{
    Building building;
    for (const Lookup lookup : kLookups)
        if (!state[lookup].whole || state[lookup].unbuilt)
            building.emplace_back(lookup,
                                  state[lookup].whole ? UnbuiltFrom(connection, lookup) : std::optional<qint64>());
    return building;
}

// The first key the part takes in: the lowest of theirs, none while one of
// them holds none of the reservations yet.
std::optional<qint64> LowestFrom(const Building &building)
{
    std::optional<qint64> from;
    for (const auto &[lookup, own] : building) {
        if (!own)
            return std::nullopt;
        from = from ? std::min(*from, *own) : *own;
    }
    return from;
}

// The first key the index vouches for nothing from, read by the search's
// own statement at each run, so a kept search text stays exact whatever the
// index went through meanwhile: every key while a lookup lacks a part of
// what keeps it up to date (another program dropped a trigger) or before
// any reservation is in one being built; the lowest first key not in a
// lookup yet while one is built; none (Null) while both are whole.
QString UnindexedFrom()
{
    const QString everyKey = QStringLiteral("(-9223372036854775807 - 1)");
    QStringList whole;
    QString from;
    for (const Lookup lookup : kLookups) {
        for (const QString &name : WholeNames(lookup))
            whole << db::SqlText(name);
        const QString unbuilt = db::SqlText(ObjectsOf(lookup).unbuilt);
        from += QStringLiteral(" WHEN name = ") + unbuilt + QStringLiteral(" THEN Coalesce(FirstRowValue(") + unbuilt
                + QStringLiteral(", 'FromKey'), ") + everyKey + QLatin1Char(')');
    }
    // Min leaves out the Null of every other object: Null while no lookup
    // is being built.
    return QStringLiteral("(SELECT CASE WHEN Sum(name IN (") + whole.join(QLatin1Char(',')) + QStringLiteral(")) < ")
           + QString::number(whole.size()) + QStringLiteral(" THEN ") + everyKey + QStringLiteral(" ELSE Min(CASE")
           + from + QStringLiteral(" END) END FROM sqlite_master)");
}

int Run(db::Connection &connection, const QString &sql, const std::vector<Variant> &values)
{
    return connection.PrepareStatement(sql)->Execute(values);
}

// Removes a lookup with everything that keeps it.
void SetLookupAside(db::Connection &connection, Lookup lookup)
{
    const LookupObjects &objects = ObjectsOf(lookup);
    for (const auto &trigger : objects.triggers)
        connection.Execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger[0]));
    connection.Execute(QStringLiteral("DROP ") + QLatin1String(objects.kept.kind) + QStringLiteral(" IF EXISTS ")
                       + objects.kept.name);
    for (const QString &table : {objects.table, objects.unbuilt})
        connection.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
}

// A lookup's objects; partly: empty, to be filled part by part, none of the
// reservations in it yet; else filled from all of them. What was there of
// an incomplete one goes first.
void CreateLookup(db::Connection &connection, Lookup lookup, bool partly)
{
    const LookupObjects &objects = ObjectsOf(lookup);
    SetLookupAside(connection, lookup);
    connection.Execute(objects.made);
    if (partly) {
        connection.Execute(QStringLiteral("CREATE TABLE ") + objects.unbuilt + QStringLiteral(" (FromKey INTEGER)"));
        connection.Execute(QStringLiteral("INSERT INTO ") + objects.unbuilt
                           + QStringLiteral(" (FromKey) VALUES (Null)"));
    } else {
        connection.Execute(QStringLiteral("INSERT INTO ") + objects.table + objects.filled);
    }
    connection.Execute(QStringLiteral("CREATE ") + QLatin1String(objects.kept.kind) + QLatin1Char(' ')
                       + objects.kept.name + objects.kept.definition);
    for (const auto &trigger : objects.triggers)
        connection.Execute(QStringLiteral("CREATE TRIGGER ") + QLatin1String(trigger[0]) + QLatin1Char(' ')
                           + QLatin1String(trigger[1]));
}

// The next reservations in the order of their keys into the lookups being
// built, at most rows of them from the lowest of their first keys not in
// yet (a lookup further on takes in those beyond its own); the last part is
// open at its end, so keys saved meanwhile beyond the last are taken in
// too. Returns how many reservations the part covered.
qint64 FillPart(db::Connection &connection, const IndexState &state, qint64 rows)
{
    const Building building = BuildingOf(connection, state);
    const std::optional<qint64> from = LowestFrom(building);
    std::vector<Variant> values;
    if (from)
        values.push_back(Variant(*from));
    auto next = connection.OpenRecordset(QStringLiteral("SELECT ReservationID FROM tbl_Reservations")
                                             + (from ? QStringLiteral(" WHERE ReservationID >= ?") : QString())
                                             + QStringLiteral(" ORDER BY ReservationID LIMIT 1 OFFSET ")
                                             + QString::number(rows),
                                         values);
    // The first key of the next part; none after the last.
    const bool last = next->EOF_();
    const qint64 upTo = last ? 0 : next->Field(0).toInteger();
    qint64 filled = 0;
    for (const auto &[lookup, own] : building) {
        if (own && !last && *own >= upTo)
            continue;
        // The comparisons with the key, each with its value.
        QStringList bounds;
        std::vector<Variant> keys;
        if (own) {
            bounds << QStringLiteral(">= ?");
            keys.push_back(Variant(*own));
        }
        if (!last) {
            bounds << QStringLiteral("< ?");
            keys.push_back(Variant(upTo));
        }
        const auto where = [&bounds](const QString &key) {
            QStringList conditions;
            for (const QString &bound : bounds)
                conditions << key + QLatin1Char(' ') + bound;
            return conditions.isEmpty() ? QString()
                                        : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        };
        const LookupObjects &objects = ObjectsOf(lookup);
        // Entries written ahead of the build go first: an older program's
        // catch-up in the texts', the triggers' in the persons'.
        Run(connection, QStringLiteral("DELETE FROM ") + objects.table + where(QStringLiteral("rowid")), keys);
        filled = std::max<qint64>(filled, Run(connection, QStringLiteral("INSERT INTO ") + objects.table
                                                              + objects.filled + where(QStringLiteral("ReservationID")),
                                              keys));
        if (last)
            connection.Execute(QStringLiteral("DROP TABLE ") + objects.unbuilt);
        else
            Run(connection, QStringLiteral("UPDATE ") + objects.unbuilt + QStringLiteral(" SET FromKey = ?"),
                {Variant(upTo)});
    }
    return filled;
}

// The texts' lookup takes in the noted keys, the lowest rows of them.
// Returns how many.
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
    Run(connection,
        QStringLiteral("INSERT INTO ") + Table + ObjectsOf(Lookup::Texts).filled + QStringLiteral(" WHERE ReservationID")
            + noted,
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
    const qint64 asked = PartClockMs();
    qint64 begun = asked;
    PartKind kind = PartKind::CatchUp;
    {
        db::TransactionScope scope(connection);
        begun = PartClockMs();
        IndexState state = ReadState(connection);
        done.work = DueWork(connection, state);
        if (done.work)
            kind = KindOf(*done.work, state);
        if (done.work == SearchIndexWork::Build) {
            for (const Lookup lookup : kLookups) {
                if (!state[lookup].whole) {
                    CreateLookup(connection, lookup, true);
                    state[lookup] = {true, true};
                }
            }
            done.rows = FillPart(connection, state, PartRows(kind));
        } else if (done.work == SearchIndexWork::CatchUp) {
            done.rows = CatchUpPart(connection, PartRows(kind));
        }
        done.next = done.work ? DueWork(connection, ReadState(connection)) : std::nullopt;
        scope.Commit();
    }
    LearnPartTime(kind, done.rows, PartClockMs() - begun, begun - asked);
    return done;
}

// The reservations or keys a work takes in; with a limit, the count stops
// after limit + 1 of them.
qint64 CountWork(db::Connection &connection, SearchIndexWork work, const IndexState &state, qint64 limit = -1)
{
    QString rows = QStringLiteral("SELECT 1 FROM tbl_Reservations");
    std::vector<Variant> values;
    if (work == SearchIndexWork::CatchUp) {
        rows = QStringLiteral("SELECT 1 FROM ") + Pending;
    } else if (const std::optional<qint64> from = LowestFrom(BuildingOf(connection, state))) {
        rows += QStringLiteral(" WHERE ReservationID >= ?");
        values.push_back(Variant(*from));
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
    return ReadState(connection).Whole();
}

bool SearchIndexDue(db::Connection &connection)
{
    return DueWork(connection, ReadState(connection)).has_value();
}

void SetSearchIndexPartRows(qint64 rows)
{
    s_fixedPartRows = std::max<qint64>(0, rows);
    s_partRows.fill(kFewestPartRows);
}

void SetSearchIndexPartClock(std::function<qint64()> msNow)
{
    s_partClock = std::move(msNow);
}

void SetSearchIndexAside(db::Connection &connection)
{
    for (const Lookup lookup : kLookups)
        SetLookupAside(connection, lookup);
}

void BuildSearchIndex(db::Connection &connection)
{
    db::TransactionScope scope(connection);
    for (const Lookup lookup : kLookups)
        CreateLookup(connection, lookup, false);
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
        // a short one, which passes unseen.
        if (progress && next != told) {
            const IndexState state = ReadState(connection);
            const qint64 unseen = UnseenRows(KindOf(*next, state));
            if (CountWork(connection, *next, state, unseen) > unseen) {
                told = next;
                done = 0;
                progress(*told, 0, -1);
                total = CountWork(connection, *told, state);
                progress(*told, 0, total);
            }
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
        if (!state.Whole())
            return QString();
        for (const Lookup lookup : kLookups)
            if (state[lookup].unbuilt && !UnbuiltFrom(*connection, lookup))
                return QString();
    } catch (const std::exception &) {
        return QString();   // the search itself reports what keeps it from reading
    }
    // Every word of a row's field is in the row's index entry, so AND narrows
    // to the rows holding all long words; with a short word among them OR
    // can't narrow ("1=1" then admits every row, as without the index).
    // The reservations saved or deleted since the index caught up are
    // candidates whatever it holds for them; the persons' lookup answers the
    // persons words' own condition.
    QString candidates = QStringLiteral("ReservationID IN (SELECT rowid FROM ") + Table + QStringLiteral(" WHERE ")
                         + Table + QStringLiteral(" MATCH ") + db::SqlText(match) + QLatin1Char(')');
    if (others)
        candidates = QLatin1Char('(') + candidates + QLatin1Char(' ') + joiner + QStringLiteral(" 1=1)");
    return QLatin1Char('(') + candidates + QStringLiteral(" OR ReservationID IN (SELECT ReservationID FROM ")
           + Pending + QStringLiteral(") OR ReservationID IN (SELECT ReservationID FROM tbl_Reservations WHERE "
                                      "ReservationID >= ")
           + UnindexedFrom() + QStringLiteral(") OR ReservationID IN (SELECT ReservationID FROM ") + Persons
           + QStringLiteral(" WHERE ") + BuildSearchCondition(QStringLiteral("ListPersons="), searchText, joiner, QString())
           + QStringLiteral(")) AND ");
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
