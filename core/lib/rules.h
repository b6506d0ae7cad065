#pragma once
// The rules that decide whether a reservation may be stored, and the tests the
// views and pickers draw with. They read the database and never write to it.

#include "core/lib/windowcondition.h"
#include "platform/base/variant.h"

#include <QString>

#include <vector>

namespace vlt {

// One period of a reservation: begin and end as OLE serials.
struct Period
{
    double begin = 0.0;
    double end = 0.0;
};

// Moves period to the next one of a series of the given Recurrency: 1 none
// (no step), 2 daily, 3 workdays, 4 weekly, 5 monthly, 6 yearly. The begin
// takes the step from the period before, keeping its time of day: a month or
// year that lacks the day takes its last day (31 January, 28 February, 28
// March ...); on workdays a Saturday or Sunday moves on to the Monday. The
// end is the new begin plus the period's length, so an overnight period
// stays overnight. False, period unchanged, for any other Recurrency and for
// a step beyond the year 9999.
// The series writer uses it too, so it writes exactly the periods tested.
bool StepPeriod(int recurrency, Period &period);

// One period of a series with its number (0 the first).
struct NumberedPeriod
{
    int number = 0;
    Period period;
};

// IsPeriodFree's query: at most one row, the first of the periods (in the
// order given) that collides on the objects (objectIDs, a checked key list)
// with an active reservation, the reservation itself and its occurrences left
// out: its number (Period) and the earliest BeginDate colliding with it
// (Null for a reservation without one). The periods are probed in order, each
// by the reservations that begin near it (their date index, in date order),
// and the query stops at the first collision: its work never grows with the
// rows near later periods. The text has ? marks for the periods, the objects
// and the key, their values beside it, so every test of the same number of
// periods and objects runs one prepared statement.
struct PeriodProbe
{
    QString sql;
    std::vector<Variant> values;
};
PeriodProbe PeriodProbeSql(int reservationID, const QString &objectIDs, const std::vector<NumberedPeriod> &periods);

enum class PeriodState { Free, Taken, Failed };

struct PeriodCheck
{
    PeriodState state = PeriodState::Free;
    // Taken: BeginDate of the colliding reservation (0 when that has none)
    // and the number of the period it collides with (0 the first).
    double collidingBegin = 0.0;
    int collidingPeriod = -1;
    // Failed: the database's description, or what was wrong with the request.
    QString error;
};

// Tests the period [begin, end) and, for a series, each of its repetitions
// further periods (StepPeriod) on every object of objectIDs ("4,9,12")
// against the active reservations. The reservation being edited
// (reservationID, 0 for a new one) and its occurrences are left out.
// A reservation collides when it shares a moment with the period (touching
// ends don't); one without an end only when it begins inside the period; a
// period of no length when the reservation's begin and end enclose it.
// The periods are tested in order and the test stops at the first collision:
// Taken names the earliest colliding reservation of the first colliding
// period. Failed (an object list that isn't whole numbers, an unknown
// Recurrency that has to be stepped, a query that fails) means nothing is
// known: the caller must not store the reservation.
// leaveOut[k] true leaves out period k (0 the first): one the caller does
// not write active (a cancelled occurrence, one left as it is).
PeriodCheck IsPeriodFree(int reservationID, const QString &objectIDs, double begin, double end,
                         int recurrency, int repetitions, const std::vector<bool> &leaveOut = {});

// The serial to the whole second, as the periods are tested and written.
double ToWholeSeconds(double serial);

// Whether the reservation belongs to a series, and for an occurrence its
// head's key (0 for a head itself, a single reservation and a key that no
// row has). Throws the database's error: a handler that acts on the answer
// reads it through its opening (OpeningReads::Read), so a failure is never
// taken for a single reservation.
struct SeriesInfo
{
    bool inSeries = false;
    int parentID = 0;
};
SeriesInfo ReadSeriesInfo(int reservationID);

// True when the day (its time of day is ignored) is closed: its weekday is
// closed every week (dayName text 27), or tbl_ClosedDays has the exact date
// or, for a yearly row, the same month and day (dayName its DayName). Answers
// are cached per day until ResetClosedDayCaches; an answer reached while a
// query failed is given but not cached.
bool IsClosedDay(double day, QString &dayName);

// Forgets every cached closed-day answer: after the opening hours or closed
// days changed (their editor closing, a restore, the start-up).
void ResetClosedDayCaches();

// True when an occurrence of the series with that head was edited on its own
// (RepModified). False for no such occurrence and key 0; throws the
// database's error.
bool ReadModifiedOccurrences(int headID);

} // namespace vlt
