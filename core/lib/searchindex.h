#pragma once
// The reservation search's index: a full-text index (SQLite's FTS5, trigram
// tokens) of the searched columns ListClient, ListState and Prefs in the form
// LIKE compares them (SearchFold). It only narrows the candidates: the
// search's own condition still decides on each of them, so a search finds
// exactly the rows it finds without the index, only without reading every
// reservation. Triggers note the key of every reservation saved or deleted
// (tbl_ReservationsSearchPending); those are candidates of every search until
// the index catches up with them (at the program's start).

#include <QString>

#include <functional>

namespace vlt {

namespace db {
class Connection;
}

// The index's table and the table of the keys it has yet to catch up with.
inline constexpr char16_t SearchIndexTable[] = u"tbl_ReservationsSearch";
inline constexpr char16_t SearchPendingTable[] = u"tbl_ReservationsSearchPending";

// True when the file holds the index.
bool HasSearchIndex(db::Connection &connection);

// How far a build of the index has come: the reservations taken in and their
// number; first 0 of -1 (not counted yet) before anything is done, then 0 of
// their number before the first is taken in.
using SearchIndexProgress = std::function<void(qint64 done, qint64 total)>;

// Adds the index to a file made without it, filled from every reservation
// (in one transaction; told to progress part by part, when given); when it is
// there, catches it up with the reservations saved or deleted since. Throws
// the database's error.
void EnsureSearchIndex(const SearchIndexProgress &progress = {});
// The index takes in the noted reservations (in one transaction).
void CatchUpSearchIndex(db::Connection &connection);

// For a restore, inside its transaction: SetSearchIndexAside before the
// reservations are emptied (so their removal and the restored rows do not go
// through the index one by one), BuildSearchIndex where the plain indexes are
// built again (fills it once from the restored rows). A backup never reads or
// writes it. Both throw the database's error.
void SetSearchIndexAside(db::Connection &connection);
void BuildSearchIndex(db::Connection &connection, const SearchIndexProgress &progress = {});

// The condition that narrows a reservation search for searchText to the rows
// the index names, for the reservations' list views (ReservationID, ListPersons):
// ANDed before the search's own condition (the ListClient, ListState, Prefs
// LIKE words and ListPersons= words joined by "@@AND@@"), it changes no
// result, whether the marker becomes AND or OR. Empty when the index can't
// narrow this text (no word of three characters, a backslash) or the file
// has no index.
QString SearchIndexCandidates(const QString &searchText, const QString &joiner);

// The reservation search's condition for the reservations' list views: every
// word in ListClient, in ListState or in Prefs (LIKE), or ListPersons equal to
// every word, the words joined by "@@AND@@" (OpenRecordsetAndOr falls back
// to OR). With useIndex the candidates of the search index come first.
QString ReservationSearchCondition(const QString &searchText, bool useIndex = true);

} // namespace vlt
