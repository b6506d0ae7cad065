#pragma once
// The time window of the work pages as SQL: which reservations overlap the
// window on the working date. The availability view, the reservation list,
// the list printouts and the free-period test all select by this one text, so
// a page never shows an object free that the editor then refuses, or the
// other way round.

#include <QString>

#include <vector>

namespace vlt {

// A window's bounds as OLE serials.
struct TimeWindow
{
    double from = 0.0;
    double to = 0.0;
};

// The window on the working date: from = the date with timeFrom's time of
// day; to = the date with timeTo's time of day, or the next day's midnight
// when the window reaches 24:00 (toIs24), whatever timeTo holds. Date parts of
// the times and the time of day of the date are ignored.
TimeWindow WindowBounds(double selectedDate, double timeFrom, double timeTo, bool toIs24);

// The four alternatives of the overlap test, each bound a CDate text:
//   " ( (BeginDate >= <fromLow> AND BeginDate <<toHigh>) OR
//       (BeginDate >= <fromLow> AND EndDate   <<toHigh>) OR
//       (<fromHigh>>=BeginDate   AND <toLow><=EndDate )  OR
//       (EndDate   > <fromLow> AND EndDate   <<toHigh>) ) "
// (one line, with those blanks). For one period pass its begin as both from
// bounds and its end as both to bounds; a test of several periods at once
// passes the loosest bounds of all of them. For begin < end the text selects
// exactly the rows with BeginDate < to and EndDate > from; for a period of no
// length those with BeginDate <= from <= EndDate.
QString OverlapAlternatives(double fromLow, double fromHigh, double toLow, double toHigh);
QString OverlapAlternatives(const TimeWindow &window);
// The same with the bounds as SQL expressions (columns of a query's periods).
QString OverlapAlternatives(const QString &fromLow, const QString &fromHigh, const QString &toLow,
                            const QString &toHigh);

// The window condition: " Active<>0 AND" and the alternatives of the window,
// so cancelled reservations never count.
QString WindowCondition(const TimeWindow &window);

// How far a reservation's begin may lie from its end, as SQL expressions,
// each one lookup at an end of the index ix_Reservations_Length on
// EndDate-BeginDate: forward, the longest reservation (end after begin);
// backward, the furthest an end lies before its begin (0 for well-formed
// data). Both at least 0.
QString ForwardReachSql();
QString BackwardReachSql();

// Adds ix_Reservations_Length to a file made without it (one pass over the
// reservations, once). Without it every answer is the same, only slower.
// Throws the database's error.
void EnsureLengthIndex();

// "BeginDate >= <lowest>-(<forward>) AND BeginDate <= <highest>+(<backward>)",
// all four SQL expressions: with the reaches (ForwardReachSql,
// BackwardReachSql, and a second's slack) as forward and backward, every row
// with a BeginDate that meets the alternatives whose bounds all lie in
// [lowest, highest] meets it, whatever its end holds (an end before the
// begin too), since such a row begins or ends inside the bounds or encloses
// them. The database reads those rows through the BeginDate index.
QString BeginDateReach(const QString &lowest, const QString &highest, const QString &forward,
                       const QString &backward);
// The reaches with that slack, as SQL.
QString ForwardReachWithSlackSql();
QString BackwardReachWithSlackSql();

// " (<BeginDateReach> OR BeginDate Is Null) " with the reaches as they stand
// when it runs: met by every row that meets the alternatives whose bounds all
// lie in [lowest, highest]. ANDed to them it changes no result, but the
// database reads only the reservations that begin near the bounds, through
// the BeginDate index, however long the table.
QString OverlapIndexBound(double lowest, double highest);
QString WindowIndexBound(const TimeWindow &window);
// " (<BeginDateReach>) " for the window, with the reaches as they stand when
// it runs: met by every row with a BeginDate that meets the window's
// alternatives, read through one range of the BeginDate index. The rows
// without a BeginDate are left to a read of their own.
QString WindowBeginBound(const TimeWindow &window);

} // namespace vlt
