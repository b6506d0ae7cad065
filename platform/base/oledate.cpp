#include "platform/base/oledate.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>

namespace vlt {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days from 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

// Day 0 of the serials, 1899-12-30, counted from 1970-01-01. Compile-time
// constants, so serials made during static initialisation elsewhere are right.
constexpr std::int64_t kSerialEpoch = DaysFromCivil(1899, 12, 30);
constexpr std::int64_t kFirstDay = DaysFromCivil(100, 1, 1) - kSerialEpoch;
constexpr std::int64_t kLastDay = DaysFromCivil(9999, 12, 31) - kSerialEpoch;
static_assert(kLastDay == 2958465 && kFirstDay == -657434);

// A serial is the day number with the time of day as a fraction added to its
// magnitude, so days before the epoch carry their time as a negative fraction.
double Compose(std::int64_t dayNumber, std::int64_t secondOfDay)
{
    const double fraction = double(secondOfDay) / double(kSecondsPerDay);
    return dayNumber < 0 ? double(dayNumber) - fraction : double(dayNumber) + fraction;
}

// The day number and the second of the day of a serial, rounded to whole seconds.
void Decompose(double serial, std::int64_t &dayNumber, std::int64_t &secondOfDay)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 1e7) {
        dayNumber = 0;
        secondOfDay = 0;
        return;
    }
    const double whole = std::trunc(serial);
    dayNumber = std::int64_t(whole);
    secondOfDay = std::llround(std::fabs(serial - whole) * double(kSecondsPerDay));
    if (secondOfDay >= kSecondsPerDay) {
        // 23:59:59.6 rounds into the next day.
        secondOfDay -= kSecondsPerDay;
        ++dayNumber;
    }
}

} // namespace

double MakeSerial(int year, int month, int day, int hour, int minute, int second, bool *ok)
{
    // Month and day overflow carry like DateSerial; so do hours, minutes and seconds.
    std::int64_t y = year;
    std::int64_t m0 = std::int64_t(month) - 1;
    y += FloorDiv(m0, 12);
    const int m = int(m0 - FloorDiv(m0, 12) * 12) + 1;
    std::int64_t dayNumber = DaysFromCivil(y, m, 1) + (std::int64_t(day) - 1) - kSerialEpoch;
    std::int64_t seconds = std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second;
    dayNumber += FloorDiv(seconds, kSecondsPerDay);
    seconds -= FloorDiv(seconds, kSecondsPerDay) * kSecondsPerDay;

    const bool inRange = dayNumber >= kFirstDay && dayNumber <= kLastDay;
    if (ok)
        *ok = inRange;
    if (!inRange)
        return 0.0;
    return Compose(dayNumber, seconds);
}

DateParts SplitSerial(double serial)
{
    std::int64_t dayNumber = 0;
    std::int64_t secondOfDay = 0;
    Decompose(serial, dayNumber, secondOfDay);
    DateParts parts;
    CivilFromDays(dayNumber + kSerialEpoch, parts.year, parts.month, parts.day);
    parts.hour = int(secondOfDay / 3600);
    parts.minute = int(secondOfDay / 60 % 60);
    parts.second = int(secondOfDay % 60);
    return parts;
}

double DateOnly(double serial)
{
    std::int64_t dayNumber = 0;
    std::int64_t secondOfDay = 0;
    Decompose(serial, dayNumber, secondOfDay);
    return double(dayNumber);
}

double TimeOnly(double serial)
{
    std::int64_t dayNumber = 0;
    std::int64_t secondOfDay = 0;
    Decompose(serial, dayNumber, secondOfDay);
    return double(secondOfDay) / double(kSecondsPerDay);
}

int Weekday(double serial)
{
    std::int64_t dayNumber = 0;
    std::int64_t secondOfDay = 0;
    Decompose(serial, dayNumber, secondOfDay);
    // Day 0 (1899-12-30) was a Saturday.
    return int(((dayNumber % 7) + 7 + 6) % 7) + 1;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)))
        return 29;
    return days[month - 1];
}

double SerialFromDateTime(const QDateTime &when, bool *ok)
{
    if (!when.isValid()) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    const QDate d = when.date();
    const QTime t = when.time();
    return MakeSerial(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), ok);
}

double Now()
{
    return SerialFromDateTime(QDateTime::currentDateTime());
}

double Today()
{
    return DateOnly(Now());
}

} // namespace vlt
