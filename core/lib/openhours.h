#pragma once
// The weekly opening hours as their editor keeps them: four time texts per
// weekday and whether the day is open. Each weekday holds a from-midnight
// interval Time1-Time2 (the previous evening's hours past midnight) and a day
// interval Time3-Time4 whose end "00:00" is midnight at the end of the day.
// The reading and normal form of a time text, the week's check and the carry
// of a closing time past midnight live here, without widgets.

#include <QString>

#include <array>

namespace vlt {

// Every time text is read alike: first the stored form "HH:mm", with ":" or
// "." between, whatever the regional settings (so "08.00" stored by another
// workstation reads as 8 o'clock); then what the user's locale reads as a
// time or date; then a number's whole hours.

// True when the text counts as a time: it reads as one of the above, a number
// only from 0 up to (not including) 24; with midnight (a day end) also the
// end of the day, "24:00" or "24.00". Blank texts are no time.
bool IsD(const QString &vInput, bool Midnight = false);

// The normal form of a time text in the named format: "4" the stored form
// "HH:mm" whatever the regional settings, "2" short date, "1" long date. A
// date without a time of day gives "00:00"; a number gives its whole hours
// ("8,7" and "8" give "08:00"); anything else, "24:00" included, the empty text.
QString myFormatDateTime(const QString &vInput, const QString &vFormat);

// The hours of a time text from 0 to 24: its time of day in whole minutes (a
// date part and the seconds dropped), a number its whole hours, 0 when
// unreadable; with midnight a result of 0 is 24, so "00:00" and "24:00" both
// end the day.
double C2T(const QString &vInput, bool Midnight = false);

struct OpenDay
{
    QString time1, time2, time3, time4;
    bool open = true;
};
// Monday first.
using OpenWeek = std::array<OpenDay, 7>;

// Normalises every day in place: a closed day loses its times; each time
// becomes its normal form or empty; a lone from-midnight start gets a zero
// length end, a lone day start and any end without start go; an end before
// its start becomes the start. Day and from-midnight interval are not compared.
void CheckOpenHours(OpenWeek &week);

// Leaving the day end of day (0 Monday .. 6 Sunday): text that is no time
// becomes midnight; a closing time at or before the day's opening time (or,
// without an opening time, before noon) lies after midnight, so the next
// day's from-midnight interval becomes 00:00 to it and this day ends at
// midnight. A blank day end carries nothing. The week is checked afterwards.
void CarryClosingTime(OpenWeek &week, int day);

// Whether the from-midnight start of that day holds the time 00:00, so that
// its hours are the previous day's carried past midnight.
bool StartsAtMidnight(const OpenDay &day);

} // namespace vlt
