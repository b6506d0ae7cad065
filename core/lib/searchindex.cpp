#include "core/lib/searchindex.h"

#include "core/lib/database.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"

#include <QStringList>

#include <algorithm>

namespace vlt {

namespace {

const QString Table = QString::fromUtf16(SearchIndexTable);
const QString Pending = QString::fromUtf16(SearchPendingTable);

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

// The reservations' keys and their number.
struct KeyRange
{
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = 0;
};

KeyRange ReadKeyRange(db::Connection &connection)
{
    auto range = connection.OpenRecordset(
        QStringLiteral("SELECT Min(ReservationID), Max(ReservationID), Count(*) FROM tbl_Reservations"));
    return {range->Field(0).toInteger(), range->Field(1).toInteger(), range->Field(2).toInteger()};
}

// The index filled from every reservation. With progress, part by part in
// the order of the keys as they were read before: each part is told as it is
// in. The first and the last part are open at their ends, so keys saved
// meanwhile outside that range are taken in too.
void FillSearchIndex(db::Connection &connection, const SearchIndexProgress &progress, const KeyRange &keys)
{
    const QString fill = QStringLiteral("INSERT INTO ") + Table + FoldedColumns;
    if (!progress) {
        connection.Execute(fill);
        return;
    }
    // Parts of a few hundred milliseconds on a large file.
    constexpr qint64 kParts = 200;
    const qint64 keysPerPart = std::max<qint64>(1, (keys.last - keys.first) / kParts + 1);
    const qint64 parts = (keys.last - keys.first) / keysPerPart + 1;
    qint64 done = 0;
    for (qint64 part = 0; part < parts; ++part) {
        const qint64 from = keys.first + part * keysPerPart;
        QStringList bounds;
        if (part > 0)
            bounds << QStringLiteral("ReservationID>=%1").arg(from);
        if (part < parts - 1)
            bounds << QStringLiteral("ReservationID<%1").arg(from + keysPerPart);
        const QString where = bounds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bounds.join(QStringLiteral(" AND "));
        done += connection.Execute(fill + where);
        progress(done, std::max(done, keys.total));
    }
}

} // namespace

bool HasSearchIndex(db::Connection &connection)
{
    auto rs = connection.OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=")
                                       + db::SqlText(Table));
    return !rs->EOF_();
}

void SetSearchIndexAside(db::Connection &connection)
{
    for (const auto &trigger : kTriggers)
        connection.Execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger[0]));
    connection.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + Table);
    connection.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + Pending);
}

void BuildSearchIndex(db::Connection &connection, const SearchIndexProgress &progress)
{
    // Told before anything else is done (counting them takes a moment on a
    // large file), so it shows at once.
    if (progress)
        progress(0, -1);
    const KeyRange keys = progress ? ReadKeyRange(connection) : KeyRange();
    if (progress)
        progress(0, keys.total);
    db::TransactionScope scope(connection);
    SetSearchIndexAside(connection);
    // Trigrams of the folded texts, matched exactly (they are folded already);
    // no column sizes, the search ranks nothing.
    connection.Execute(QStringLiteral("CREATE VIRTUAL TABLE ") + Table
                       + QStringLiteral(" USING fts5(ListClient, ListState, Prefs, "
                                        "tokenize='trigram case_sensitive 1', columnsize=0)"));
    FillSearchIndex(connection, progress, keys);
    connection.Execute(QStringLiteral("CREATE TABLE ") + Pending
                       + QStringLiteral(" (ReservationID INTEGER PRIMARY KEY)"));
    for (const auto &trigger : kTriggers)
        connection.Execute(QStringLiteral("CREATE TRIGGER ") + QLatin1String(trigger[0]) + QLatin1Char(' ')
                           + QLatin1String(trigger[1]));
    // The search's persons words are looked up by this index.
    connection.Execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Reservations_ListPersons ON tbl_Reservations (ListPersons)"));
    scope.Commit();
}

void CatchUpSearchIndex(db::Connection &connection)
{
    // Looked up first: a start with nothing noted needs no write lock.
    if (connection.OpenRecordset(QStringLiteral("SELECT TOP 1 ReservationID FROM ") + Pending)->EOF_())
        return;
    db::TransactionScope scope(connection);
    const QString noted = QStringLiteral(" IN (SELECT ReservationID FROM ") + Pending + QLatin1Char(')');
    connection.Execute(QStringLiteral("DELETE FROM ") + Table + QStringLiteral(" WHERE rowid") + noted);
    connection.Execute(QStringLiteral("INSERT INTO ") + Table + FoldedColumns + QStringLiteral(" WHERE ReservationID")
                       + noted);
    connection.Execute(QStringLiteral("DELETE FROM ") + Pending);
    scope.Commit();
}

void EnsureSearchIndex(const SearchIndexProgress &progress)
{
    db::Connection &connection = *RequireConnection();
    if (!HasSearchIndex(connection))
        BuildSearchIndex(connection, progress);
    else
        CatchUpSearchIndex(connection);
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
    try {
        if (match.isEmpty() || !HasSearchIndex(*connection))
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
           + Pending + QStringLiteral(") OR ")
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
