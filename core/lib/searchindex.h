#pragma once
// The reservation search's index, two lookups kept alike: a full-text index
// (SQLite's FTS5, trigram tokens) of the searched columns ListClient,
// ListState and Prefs in the form LIKE compares them (SearchFold), and a
// table of each reservation's ListPersons with an index on it, for the
// persons words. It only narrows the candidates: the search's own condition
// still decides on each of them, so a search finds exactly the rows it finds
// without the index, only without reading every reservation. Triggers note
// the key of every reservation saved or deleted
// (tbl_ReservationsSearchPending); those are candidates of every search until
// the texts' lookup catches up with them. The persons' table is kept by
// triggers of its own at each save, whichever program saves. A file made
// without the index gets it part by part, both lookups over the same keys;
// until a lookup's last part is in, the reservations from the key its table
// of the first key not in it yet holds on (all of them while that holds
// Null) are candidates too. The delivered database carries the index whole.
//
// Building and catching up run in parts, each a transaction of its own of a
// few tens of milliseconds with a pause after it, so another workstation's
// save waits for one part at most, whatever the file's size; what a part
// leaves is done by the next one, at this start, a later quiet moment or on
// another workstation.

#include <QString>

#include <functional>

namespace vlt {

namespace db {
class Connection;
}

// The texts' lookup, the table of the keys it has yet to catch up with, and
// the table of the first key not in it yet while it is being built; the
// persons' lookup and its table of the first key not in it yet.
inline constexpr char16_t SearchIndexTable[] = u"tbl_ReservationsSearch";
inline constexpr char16_t SearchPendingTable[] = u"tbl_ReservationsSearchPending";
inline constexpr char16_t SearchUnbuiltTable[] = u"tbl_ReservationsSearchUnbuilt";
inline constexpr char16_t SearchPersonsTable[] = u"tbl_ReservationsSearchPersons";
inline constexpr char16_t SearchPersonsUnbuiltTable[] = u"tbl_ReservationsSearchPersonsUnbuilt";

// True when the file holds the index, whole or part-built (both lookups).
bool HasSearchIndex(db::Connection &connection);

// What the index's upkeep is doing: building it (a file made without it),
// or catching it up with the noted keys.
enum class SearchIndexWork { Build, CatchUp };

// How far that work has come: the reservations (or noted keys) taken in and
// their number; first 0 of -1 (not counted yet), then 0 of their number.
using SearchIndexProgress = std::function<void(SearchIndexWork work, qint64 done, qint64 total)>;

// Brings the index up to date, part by part: builds it where it is missing
// or part-built, then takes in the noted keys. Reads only while it is up to
// date. When a work is more than a thousand rows (more than one part when
// the parts are fixed, or more than a part of the size its kind has learnt),
// progress is told of it before its first write, then after every part. goOn is asked before every part;
// false leaves the rest for later. True when the index is up to date.
// Throws the database's error (a lock a part met; the parts done stay done).
bool UpdateSearchIndex(db::Connection &connection, const SearchIndexProgress &progress = {},
                       const std::function<bool()> &goOn = {});
// One part of that work, nothing when the index is up to date; true when
// work is left for another part. Throws the database's error.
bool UpdateSearchIndexPart(db::Connection &connection);
// Whether the index has work to do (read only).
bool SearchIndexDue(db::Connection &connection);

// The pause after a part, for another workstation's save waiting for it;
// the longest a quiet moment's part waits for another workstation's lock
// before the work is left for later (the start's parts wait for none).
inline constexpr int SearchIndexPauseMs = 5;
inline constexpr int SearchIndexPartWaitMs = 200;
// The reservations or keys of one part: 0 (the default) sizes the parts by
// the time they take, a size learnt for each kind of part (both lookups
// built, the persons' alone, a catch-up) from a few rows at its first part
// on; a number fixes it (tests count parts). Either way the sizes learnt so
// far are forgotten, as at a new start.
void SetSearchIndexPartRows(qint64 rows);
// The clock the parts are timed by, in milliseconds; none (the default) is
// the machine's steady clock. Tests give the parts the durations they study.
void SetSearchIndexPartClock(std::function<qint64()> msNow);

// The index whole in one transaction (the caller's, if one is open): for a
// restore, which holds the file anyway, and for the delivered database.
// SetSearchIndexAside, inside the restore's transaction before the
// reservations are emptied (so their removal and the restored rows do not go
// through the index one by one), removes it with everything that keeps it.
// A backup never reads or writes it. Both throw the database's error. The
// plain index of ListPersons of the version before
// (ix_Reservations_ListPersons), which the search no longer reads, is no
// part of it: this program neither makes nor drops it. An older program on
// another workstation still reads it and makes it, in one statement, where
// it finds it missing (on a new file, say).
void SetSearchIndexAside(db::Connection &connection);
void BuildSearchIndex(db::Connection &connection);

// The condition that narrows a reservation search for searchText to the rows
// the index names, for the reservations' list views (ReservationID):
// ANDed before the search's own condition (the ListClient, ListState, Prefs
// LIKE words and ListPersons= words joined by "@@AND@@"), it changes no
// result, whether the marker becomes AND or OR. Empty when the index can't
// narrow this text (no word of three characters, a backslash) or the file
// has no index, or none built yet.
QString SearchIndexCandidates(const QString &searchText, const QString &joiner);

// The reservation search's condition for the reservations' list views: every
// word in ListClient, in ListState or in Prefs (LIKE), or ListPersons equal to
// every word, the words joined by "@@AND@@" (OpenRecordsetAndOr falls back
// to OR). With useIndex the candidates of the search index come first.
QString ReservationSearchCondition(const QString &searchText, bool useIndex = true);

} // namespace vlt
