#pragma once
// The rows the start-up writes at every start and after every restore: the
// seven opening-hour rows when their count is wrong, and the lookup tables
// with fixed keys and texts of the active language.

#include <QStringList>

namespace vlt {

// What the rewrites below do when they fail (all of them roll back first):
// Tell reports it once (title text 30, the database's description); Raise
// passes the database's error on, for a caller that decides (the start, which
// leaves what meets another workstation's lock for later).
enum class OnFailure { Tell, Raise };

// When tbl_OpenHours does not hold exactly 7 rows: replaces them by the rows
// 1 (Monday) to 7, open 08:00 to 23:00. Seven rows, whatever their keys, are
// left alone, and so is the table when its rows can't be counted. All or
// nothing.
void EnsureOpenHourRows(OnFailure onFailure = OnFailure::Tell);

// Rewrites tbl_ObjectTypes, tbl_Salutations, tbl_UserTypes, tbl_TimeGrids,
// tbl_ResvAutoDelete, tbl_Intervals, tbl_States and tbl_Durations with their
// fixed keys and the texts of the active language. All or nothing: a failure
// keeps the rows as they were. Tables that already hold these rows are left
// alone: a start that changes nothing writes nothing, so it needs no write
// lock (another workstation may hold it).
void WriteLookupRows(OnFailure onFailure = OnFailure::Tell);

// The language list tbl_Languages: the names numbered from 1, rewritten
// whole, or not at all when it holds them already.
void WriteLanguageList(const QStringList &names, OnFailure onFailure = OnFailure::Tell);

// The guest-information texts of tbl_Prefs that still read as delivered in
// another language's file (texts 1304 to 1311 for PrefID 1 to 8) take the
// active language's text; texts the user typed stay. One transaction, and
// none when no such text is left.
void TranslateDeliveredGuestInfo(OnFailure onFailure = OnFailure::Tell);

} // namespace vlt
