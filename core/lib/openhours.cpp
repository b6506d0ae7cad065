#include "core/lib/openhours.h"

#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

#include <cmath>

namespace vlt {

namespace {

const QString kMidnight = QStringLiteral("00:00");

// A number read as whole hours of a day; false for no number.
bool WholeHours(const QString &text, double *hours)
{
    double value = 0.0;
    if (!VLocale::ParseNumber(text, &value) || !std::isfinite(value))
        return false;
    *hours = std::floor(value);
    return true;
}

// The time of day of a text as a serial fraction; false when unreadable.
bool TimeOfDay(const QString &text, double *time)
{
    double serial = 0.0;
    if (VLocale::ParseDateTime(text, &serial)) {
        *time = TimeOnly(serial);
        return true;
    }
    double hours = 0.0;
    if (!WholeHours(text, &hours))
        return false;
    hours = std::fmod(hours, 24.0);
    if (hours < 0)
        hours += 24.0;
    *time = hours / 24.0;
    return true;
}

void NormaliseTime(QString &text, bool dayEnd)
{
    const QString t = text.trimmed();
    if (!IsD(t, dayEnd))
        text.clear();
    else if (dayEnd && t == QLatin1String("24:00"))
        text = kMidnight;
    else
        text = myFormatDateTime(t, QStringLiteral("4"));
}

} // namespace

bool IsD(const QString &vInput, bool Midnight)
{
    const QString t = vInput.trimmed();
    if (t.isEmpty())
        return false;
    if (Midnight && t == QLatin1String("24:00"))
        return true;
    double serial = 0.0;
    if (VLocale::ParseDateTime(t, &serial))
        return true;
    double value = 0.0;
    return VLocale::ParseNumber(t, &value) && value >= 0.0 && value < 24.0;
}

QString myFormatDateTime(const QString &vInput, const QString &vFormat)
{
    const QString t = vInput.trimmed();
    double serial = 0.0;
    const int format = vFormat.trimmed().toInt();
    if (format == 1 || format == 2) {
        if (!VLocale::ParseDateTime(t, &serial))
            return QString();
        return format == 1 ? VLocale::LongDate(serial) : VLocale::ShortDate(serial);
    }
    double time = 0.0;
    if (!TimeOfDay(t, &time))
        return QString();
    return VLocale::ShortTime(time);
}

double C2T(const QString &vInput, bool Midnight)
{
    double time = 0.0;
    double hours = TimeOfDay(vInput.trimmed(), &time) ? time * 24.0 : 0.0;
    // Whole minutes, so a text and its normal form give the same hours.
    hours = std::round(hours * 60.0) / 60.0;
    if (Midnight && hours == 0.0)
        hours = 24.0;
    return hours;
}

void CheckOpenHours(OpenWeek &week)
{
    for (OpenDay &day : week) {
        if (!day.open) {
            day.time1.clear();
            day.time2.clear();
            day.time3.clear();
            day.time4.clear();
            continue;
        }
        NormaliseTime(day.time1, false);
        NormaliseTime(day.time2, false);
        NormaliseTime(day.time3, false);
        NormaliseTime(day.time4, true);

        // A lone from-midnight start is an interval of no length; a lone day
        // start is dropped; an end without its start always goes.
        if (day.time1.isEmpty())
            day.time2.clear();
        else if (day.time2.isEmpty())
            day.time2 = day.time1;
        if (day.time3.isEmpty())
            day.time4.clear();
        else if (day.time4.isEmpty())
            day.time3.clear();

        if (!day.time1.isEmpty() && C2T(day.time2) < C2T(day.time1))
            day.time2 = day.time1;
        if (!day.time3.isEmpty() && C2T(day.time4, true) < C2T(day.time3))
            day.time4 = day.time3;
    }
}

void CarryClosingTime(OpenWeek &week, int day)
{
    if (day < 0 || day > 6)
        return;
    OpenDay &d = week[size_t(day)];
    if (!IsD(d.time4, true)) {
        if (d.time4.trimmed().isEmpty()) {
            CheckOpenHours(week);
            return;
        }
        d.time4 = kMidnight;
    }
    const double closing = C2T(d.time4, true);
    // The interval wraps past midnight when it closes at or before it opens;
    // without an opening time only a closing time before noon is taken so.
    const bool carry = IsD(d.time3) ? closing <= C2T(d.time3) : closing < 12.0;
    if (carry) {
        OpenDay &next = week[size_t((day + 1) % 7)];
        next.time1 = kMidnight;
        next.time2 = myFormatDateTime(d.time4, QStringLiteral("4"));
        d.time4 = kMidnight;
    }
    CheckOpenHours(week);
}

bool StartsAtMidnight(const OpenDay &day)
{
    const QString t = day.time1.trimmed();
    return !t.isEmpty() && IsD(t) && C2T(t) == 0.0;
}

} // namespace vlt
