#pragma once
// The time window of the work pages as SQL: which reservations overlap the
// window on the working date. The availability view, the reservation list,
// the list printouts and the free-period test all select by this one text, so
// a page never shows an object free that the editor then refuses, or the
// other way round.

#include <QString>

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

// The window condition: " Active<>0 AND" and the alternatives of the window,
// so cancelled reservations never count.
QString WindowCondition(const TimeWindow &window);

// " (EndDate >= <lowest> OR BeginDate >= <lowest>) ": met by every row that
// meets the alternatives whose bounds are all at or above lowest, whatever
// its dates hold (Null, an end before the begin). ANDed to them it changes no
// result, but lets the database find the rows through its date indexes
// instead of reading every reservation.
QString OverlapIndexBound(double lowest);
QString WindowIndexBound(const TimeWindow &window);

} // namespace vlt
