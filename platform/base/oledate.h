#pragma once
// Dates as OLE serials: days since 1899-12-30 with the time of day as the fraction.
// Civil calendar arithmetic only: never a time zone or a daylight-saving shift.

#include <QString>

class QDateTime;

namespace vlt {

struct DateParts
{
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The one pair of functions that make and split a serial; both round to whole
// seconds, so 09:00 plus 60 minutes is exactly 10:00. Month and day overflow
// carry as in DateSerial (month 13 is January of the next year). ok is false
// for a date outside 100-01-01 .. 9999-12-31.
double MakeSerial(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                  bool *ok = nullptr);
DateParts SplitSerial(double serial);

double DateOnly(double serial);     // midnight of that day
double TimeOnly(double serial);     // the time of day as a fraction of a day
int Weekday(double serial);         // 1 Sunday .. 7 Saturday
int DaysInMonth(int year, int month);
// The date and time of day the QDateTime shows in its own time spec, to the
// second (milliseconds dropped); ok as MakeSerial sets it, false for an
// invalid one too.
double SerialFromDateTime(const QDateTime &when, bool *ok = nullptr);
double Now();                       // local wall clock, whole seconds
double Today();

} // namespace vlt
