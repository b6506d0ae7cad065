#include "core/lib/openhours.h"

#include "core/lib/helpers.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

#include <cmath>

namespace vlt {

namespace {

const QString kMidnight = QStringLiteral("00:00");

// What a time text reads as: a time of day in whole seconds; for a number,
// also its value (a number is a time only from 0 up to 24).
struct TimeText
{
    bool read = false;
    bool number = false;
    double value = 0.0;
    int seconds = 0;
};

// The end of the day as the stored form writes it ("24:00", "24.00").
bool IsDayEnd(const QString &text)
{
    double hours = 0.0;
    return ReadTimeOfDay(text, hours) && hours >= 24.0;
}

// Reads, in this order: the stored form "HH:mm" with ":" or "." whatever the
// locale, so every workstation reads what another stored; then what the
// user's locale reads as a time or date; then a number's whole hours, taken
// round the clock. The end of the day reads as none of them.
TimeText ReadTimeText(const QString &text)
{
    TimeText r;
    double hours = 0.0;
    if (ReadTimeOfDay(text, hours)) {
        r.read = hours < 24.0;
        r.seconds = int(std::lround(hours * 3600.0));
        return r;
    }
    double serial = 0.0;
    if (VLocale::ParseDateTime(text, &serial)) {
        r.read = true;
        r.seconds = int(std::lround(TimeOnly(serial) * 86400.0)) % 86400;
        return r;
    }
    if (!VLocale::ParseNumber(text, &r.value) || !std::isfinite(r.value))
        return r;
    double whole = std::fmod(std::floor(r.value), 24.0);
    if (whole < 0)
        whole += 24.0;
    r.read = true;
    r.number = true;
    r.seconds = int(whole) * 3600;
    return r;
}

void NormaliseTime(QString &text, bool dayEnd)
{
    const QString t = text.trimmed();
    if (!IsD(t, dayEnd))
        text.clear();
    else if (dayEnd && IsDayEnd(t))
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
    if (Midnight && IsDayEnd(t))
        return true;
    const TimeText r = ReadTimeText(t);
    return r.read && (!r.number || (r.value >= 0.0 && r.value < 24.0));
}

QString myFormatDateTime(const QString &vInput, const QString &vFormat)
{
    const QString t = vInput.trimmed();
    const int format = vFormat.trimmed().toInt();
    if (format == 1 || format == 2) {
        double serial = 0.0;
        if (!VLocale::ParseDateTime(t, &serial))
            return QString();
        return format == 1 ? VLocale::LongDate(serial) : VLocale::ShortDate(serial);
    }
    const TimeText r = ReadTimeText(t);
    // The seconds are dropped, as a short time shows them.
    return r.read ? StoredTimeOfDay(r.seconds / 60) : QString();
}

double C2T(const QString &vInput, bool Midnight)
{
    const TimeText r = ReadTimeText(vInput.trimmed());
    // Whole minutes, the seconds dropped, so a text and its normal form give
    // the same hours.
    double hours = r.read ? (r.seconds / 60) / 60.0 : 0.0;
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
