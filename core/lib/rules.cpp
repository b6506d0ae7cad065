#include "core/lib/rules.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "core/lib/windowcondition.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/dialect.h"

#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vlt {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Seconds from the serial epoch, so lengths come out right on both sides of it.
std::int64_t AbsoluteSeconds(double serial)
{
    const DateParts p = SplitSerial(serial);
    return std::int64_t(MakeSerial(p.year, p.month, p.day)) * kSecondsPerDay + p.hour * 3600
           + p.minute * 60 + p.second;
}

// Weekday counted from Monday = 1 to Sunday = 7.
int IsoWeekday(double serial)
{
    return (Weekday(serial) + 5) % 7 + 1;
}

std::optional<double> DateOf(const Variant &value)
{
    if (value.isNull() || value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double serial = value.toDate(&ok);
    return ok ? std::optional<double>(serial) : std::nullopt;
}

struct Booking
{
    std::optional<double> begin;
    std::optional<double> end;
};

// The overlap test of one reservation with [b, e) as the four alternatives of
// the window condition (OverlapAlternatives); a missing value meets no comparison. For reservations that
// begin before they end it is exactly the half-open overlap.
bool Collides(const Booking &r, double b, double e)
{
    const bool hasBegin = r.begin.has_value();
    const bool hasEnd = r.end.has_value();
    return (hasBegin && *r.begin >= b && *r.begin < e)
           || (hasBegin && hasEnd && *r.begin >= b && *r.end < e)
           || (hasBegin && hasEnd && b >= *r.begin && e <= *r.end)
           || (hasEnd && *r.end > b && *r.end < e);
}

QString ClosedDayKey(double day)
{
    return VLocale::ShortDate(day);
}

// The first row's DayName; nullopt for no row; failed set when the query fails.
std::optional<QString> FirstDayName(const QString &sql, bool &failed)
{
    try {
        auto rs = OpenRecordset(sql);
        if (rs->EOF_())
            return std::nullopt;
        return rs->Field(QStringLiteral("DayName")).toText();
    } catch (const std::exception &) {
        failed = true;
        return std::nullopt;
    }
}

} // namespace

double ToWholeSeconds(double serial)
{
    const DateParts p = SplitSerial(serial);
    return MakeSerial(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

QString PeriodProbeSql(int reservationID, const QString &objectIDs, const std::vector<Period> &periods,
                       const ReservationReach &reach)
{
    const QString key = QString::number(reservationID);
    QString sql = QStringLiteral(
                      "SELECT tbl_Reservations.ReservationID, tbl_Reservations.Active, "
                      "tbl_Reservations.BeginDate, tbl_Reservations.EndDate, tbl_ResvObjects.VenueObjectFX "
                      "FROM tbl_Reservations CROSS JOIN tbl_ResvObjects "
                      "ON tbl_Reservations.ReservationID = tbl_ResvObjects.ReservationFX "
                      "WHERE +tbl_ResvObjects.VenueObjectFX IN (")
                  + objectIDs + QStringLiteral(") ");
    if (reservationID != 0)
        sql += QStringLiteral("AND NOT (tbl_Reservations.ReservationID=") + key
               + QStringLiteral(" OR (tbl_Reservations.RepParentID=") + key
               + QStringLiteral(" AND NOT tbl_Reservations.RepParentID=0)) ");
    std::vector<TimeWindow> windows;
    windows.reserve(periods.size());
    for (const Period &p : periods)
        windows.push_back({p.begin, p.end});
    // CROSS JOIN (an inner join whose order the database keeps) and the unary
    // pluses leave the choice of index to the dates: the reservations near
    // the periods are found first, then each one's objects by its key, so an
    // object's history is never read. The caller orders the few rows found.
    return sql + QStringLiteral(" AND Not tbl_Reservations.Active=0 AND") + WindowsIndexBound(windows, reach);
}

bool StepPeriod(int recurrency, Period &period)
{
    if (recurrency < 1 || recurrency > 6)
        return false;
    const std::int64_t length = AbsoluteSeconds(period.end) - AbsoluteSeconds(period.begin);
    DateParts b = SplitSerial(period.begin);
    switch (recurrency) {
    case 2:
    case 3:
        b.day += 1;
        break;
    case 4:
        b.day += 7;
        break;
    case 5:
        if (++b.month > 12) {
            b.month = 1;
            ++b.year;
        }
        b.day = std::min(b.day, DaysInMonth(b.year, b.month));
        break;
    case 6:
        ++b.year;
        b.day = std::min(b.day, DaysInMonth(b.year, b.month));
        break;
    default:
        break;
    }
    bool ok = false;
    double begin = MakeSerial(b.year, b.month, b.day, b.hour, b.minute, b.second, &ok);
    if (ok && recurrency == 3) {
        const int weekday = IsoWeekday(begin);
        if (weekday >= 6) {
            b = SplitSerial(begin);
            begin = MakeSerial(b.year, b.month, b.day + 8 - weekday, b.hour, b.minute, b.second, &ok);
        }
    }
    if (!ok)
        return false;
    // The end keeps the length; MakeSerial carries the seconds into days.
    std::int64_t days = length / kSecondsPerDay;
    std::int64_t seconds = length % kSecondsPerDay;
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
    }
    b = SplitSerial(begin);
    const double stepEnd = MakeSerial(b.year, b.month, b.day + int(days), b.hour, b.minute,
                                      b.second + int(seconds), &ok);
    if (!ok)
        return false;
    period = {begin, stepEnd};
    return true;
}

PeriodCheck IsPeriodFree(int reservationID, const QString &objectIDs, double begin, double end,
                         int recurrency, int repetitions, const std::vector<bool> &leaveOut)
{
    PeriodCheck result;
    const auto ids = KeyList(objectIDs);
    if (!ids) {
        result.state = PeriodState::Failed;
        result.error = QStringLiteral("The object list \"%1\" is not a list of object keys.").arg(objectIDs);
        return result;
    }

    // Every period of the series, stepped as the series writer steps them.
    std::vector<Period> periods{{ToWholeSeconds(begin), ToWholeSeconds(end)}};
    for (int i = 0; i < repetitions; ++i) {
        Period next = periods.back();
        if (!StepPeriod(recurrency, next)) {
            result.state = PeriodState::Failed;
            result.error = QStringLiteral("The periods of interval %1 can't be stepped.").arg(recurrency);
            return result;
        }
        periods.push_back(next);
    }
    // Periods the caller writes cancelled are not tested.
    if (!leaveOut.empty()) {
        std::vector<Period> tested;
        for (std::size_t k = 0; k < periods.size(); ++k)
            if (k >= leaveOut.size() || !leaveOut[k])
                tested.push_back(periods[k]);
        periods = std::move(tested);
        if (periods.empty())
            return result;
    }

    // One query for the whole series, in one read: it reads only the
    // reservations near its periods (one date range each, bounded on both
    // sides), and each period is then tested in order by the overlap rule, so
    // the first collision is the one a query per period would find first.
    try {
        db::ReadScope read(*RequireConnection());
        const ReservationReach reach = ReadReservationReach();
        std::vector<Booking> bookings;
        auto rs = OpenRecordset(PeriodProbeSql(reservationID, *ids, periods, reach));
        const int beginField = rs->FieldIndex(QStringLiteral("BeginDate"));
        const int endField = rs->FieldIndex(QStringLiteral("EndDate"));
        for (; !rs->EOF_(); rs->MoveNext())
            bookings.push_back({DateOf(rs->Field(beginField)), DateOf(rs->Field(endField))});
        // By begin, those without one first, as the database orders them.
        std::stable_sort(bookings.begin(), bookings.end(), [](const Booking &a, const Booking &b) {
            return a.begin.value_or(-1e300) < b.begin.value_or(-1e300);
        });
        for (const Period &p : periods) {
            for (const Booking &r : bookings) {
                if (Collides(r, p.begin, p.end)) {
                    result.state = PeriodState::Taken;
                    result.collidingBegin = r.begin.value_or(0.0);
                    return result;
                }
            }
        }
    } catch (const db::DbError &e) {
        result.state = PeriodState::Failed;
        result.error = e.description();
        return result;
    } catch (const std::exception &e) {
        result.state = PeriodState::Failed;
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    return result;
}

bool GetSeriesInfo(int reservationID, int &parentID)
{
    try {
        auto rs = OpenRecordset(QStringLiteral("SELECT RepParentID, RepModified, Recurrency FROM tbl_Reservations "
                                               "WHERE ReservationID=")
                                + QString::number(reservationID));
        if (rs->EOF_()) {
            parentID = 0;
            return false;
        }
        const int parent = int(ToLong(rs->Field(QStringLiteral("RepParentID"))));
        if (parent != 0) {
            parentID = parent;
            return true;
        }
        parentID = 0;
        return int(ToLong(rs->Field(QStringLiteral("Recurrency")))) != 1;
    } catch (const std::exception &) {
        return false;
    }
}

bool IsClosedDay(double day, QString &dayName)
{
    const double date = DateOnly(day);
    const QString key = ClosedDayKey(date);
    GlobalState &g = G();
    const auto cached = g.ClosedDays.constFind(key);
    if (cached != g.ClosedDays.constEnd()) {
        dayName = g.ClosedDayTexts.value(key);
        return cached.value();
    }

    bool closed = false;
    bool failed = false;
    QString name;
    try {
        auto rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_OpenHours WHERE OpenHourID=")
                                + QString::number(IsoWeekday(date)) + QStringLiteral(" AND NOT DayClosed=0"));
        if (!rs->EOF_()) {
            closed = true;
            name = GetText(27);
        }
    } catch (const std::exception &) {
        failed = true;
    }
    const QString sqlDay = db::SqlDate(date);
    if (!closed) {
        if (auto exact = FirstDayName(QStringLiteral("SELECT * FROM tbl_ClosedDays WHERE ClosedDate=") + sqlDay
                                          + QStringLiteral(" AND Yearly=0"),
                                      failed)) {
            closed = true;
            name = *exact;
        }
    }
    if (!closed) {
        if (auto yearly = FirstDayName(QStringLiteral("SELECT * FROM tbl_ClosedDays WHERE Month(ClosedDate)=Month(")
                                           + sqlDay + QStringLiteral(") AND Day(ClosedDate)=Day(") + sqlDay
                                           + QStringLiteral(") AND NOT Yearly=0"),
                                       failed)) {
            closed = true;
            name = *yearly;
        }
    }
    // An answer reached past a failed query is a guess: ask again next time.
    if (!failed) {
        g.ClosedDays.insert(key, closed);
        g.ClosedDayTexts.insert(key, name);
    }
    dayName = name;
    return closed;
}

void ResetClosedDayCaches()
{
    G().ClosedDays.clear();
    G().ClosedDayTexts.clear();
}

bool HasModifiedOccurrences(int headID)
{
    if (headID == 0)
        return false;
    try {
        auto rs = OpenRecordset(QStringLiteral("SELECT RepModified FROM tbl_Reservations WHERE RepParentID=")
                                + QString::number(headID) + QStringLiteral(" AND NOT RepModified=0"));
        return !rs->EOF_();
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace vlt
