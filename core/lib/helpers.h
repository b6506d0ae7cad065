#pragma once
// Small shared helpers of the views, editors and main window: times of day for
// the time-window bars, the next free record key, the display order of venues
// and objects, and a wait that keeps the user interface alive.

#include <QString>

namespace vlt {

// The start itself, or, when start plus G().DefaultDurationHours passes
// midnight, the time of day that lies the default duration before midnight
// (whole minutes): with one hour 23:30 gives 23:00. A default duration of a
// whole day or more keeps the start.
double FitStartToDay(double start);

// Decimal hours 0 to 24 as a time of day, the minutes truncated (7.75 gives
// 07:45; 8.1 gives 08:05, as the binary fraction falls just short). 24 and
// anything outside 0 to 24 give midnight.
double HoursToTime(double hours);

// A quick period's time of day: "H:MM" or "HH:MM" (seconds allowed), with
// ":" or "." between, as decimal hours; "24:00" is the end of the day (24).
// False for any other text, such as "25:00", "9.5", "8 Uhr" or "".
bool ReadTimeOfDay(const QString &text, double &hours);
// The one stored form of a quick period's time, "HH:mm" in 24-hour form
// whatever the regional settings; the end of the day (1440 minutes) is
// "00:00", which a period's end reads as the end of the day.
QString StoredTimeOfDay(int minutes);

// The locale's time separator (":") and decimal separator (","), one character.
QString GetTimeSeparator();
QString GetDecimalSeparator();

// The largest value of keyField in table plus one; 1 for an empty table. The
// names must be plain identifiers. Throws db::DbError when the query fails or
// the next key would leave the 32-bit range: a caller never writes key 0.
int NextID(const QString &table, const QString &keyField);

// Display order: rewrites Sort of all venues, or of one venue's objects, as
// 10, 20, 30 ... in the order of Sort and then key, in one transaction. False
// when it failed; nothing is then changed.
bool RenumberVenueSort();
bool RenumberObjectSort(int venueID);
// Sort of the venue or object; 0 when there is none or it can't be read.
int GetVenueSort(int venueID);
int GetObjectSort(int venueObjectID);

// Returns once the time has passed, sleeping meanwhile; with processMessages
// the events of the program (clicks, timers) run during the wait, so callers
// must allow re-entry. A time of 0 or less returns at once.
void Pause(float milliseconds, bool processMessages);

} // namespace vlt
