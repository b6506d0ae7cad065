#pragma once
// Lookups that turn keys into texts and numbers, one query each. None of them
// passes an error on: a failed query gives the same answer as no row (where a
// caller must tell the two apart, *failed says it was a failure).
// ids is a comma-separated list of VenueObjectID values; a list that holds
// anything but whole numbers gives the no-row answer without a query.

#include <QString>

namespace vlt {

// LanguageID of the language of that name; 0 when there is none.
int GetLanguageID(const QString &languageName);
// StateText of the state ("" for Null); text 26 when there is none.
QString GetStateText(int stateID, bool *failed = nullptr);
// DurationID of the duration of that many minutes; 0 when there is none.
int GetDurationIDByMinutes(int minutes);
// Minutes of the duration; G().DefaultDurationHours * 60 when there is none.
double GetDurationMinutes(int durationID);
// Days of the auto-delete choice; 0 when there is none.
int GetAutoDeleteDays(int resvAutoDeleteID);
// Minutes of the time grid; G().DefaultDurationHours * 60 when there is none.
double GetTimegridMinutes(int timegridID);
// Number of active venues.
int CountActiveVenues();
// Sum of the objects' capacities (Persons).
int SumObjectPersons(const QString &ids);
// True when the objects belong to two venues or more.
bool CountVenuesOfObjects(const QString &ids);
// The names of the objects' venues joined by separator; text 2 when there is none.
QString GetVenueNamesOfObjects(const QString &ids, const QString &separator);
// The objects of a reservation as a list "4,9,12"; "" when there is none.
QString GetReservationObjectIDs(int reservationID);
// The objects' ObjectText values joined by ", ".
QString GetObjectTexts(const QString &ids, bool *failed = nullptr);
// The customer's ticked guest-information texts joined by ", ".
QString GetClientPrefsText(int clientID);
// IntervalText of the interval; with repetitions for a repeating interval
// followed by text 1300 with the number of occurrences (repetitions + 1),
// ", 4 reservations"; "" when there is none. A
// repeating interval with no repetitions repeats nothing: the text of
// interval 1, no repetition.
QString GetIntervalText(int intervalID, int repetitions, bool *failed = nullptr);
// The times of a period for the lists, "10:00 - 12:00"; a period that ends on
// a later day (not just at its midnight) names the end's date too,
// "10:00 - 12.03.2027 16:00".
QString GetListDateText(double begin, double end);
// The state text of a cancelled occurrence, text 1100.
QString CancelledStateText();
// The line of a sheet or mail that names what is cancelled of the
// reservation: its own date when it is cancelled, and the dates of the
// cancelled occurrences of the series it heads (text 1102); "" for none.
QString GetCancelledText(int reservationID);
// The name by which the sheet's bookmarks and the mail's placeholders ask for
// that line.
inline constexpr char CancelledDatesField[] = "CancelledDates";
// The objects as lines "<venue> (<object>, <object>)", an object of type 2
// on a line of its own; lines end with CR LF, the last one without.
QString GetObjectsSummary(const QString &ids);

} // namespace vlt
