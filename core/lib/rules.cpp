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

PeriodProbe PeriodProbeSql(int reservationID, const QString &objectIDs, const std::vector<NumberedPeriod> &periods)
{
    // The parts that never change, made once.
    struct Parts
    {
        QString head;     // up to the periods
        QString undated;  // up to the objects of a reservation without a begin
        QString dated;    // up to the objects of one with a begin
        QString last;     // after the objects and the key of the dated one
    };
    static const Parts parts = [] {
        const QString from = QStringLiteral(
            "SELECT r.ReservationID FROM tbl_Reservations AS r CROSS JOIN tbl_ResvObjects AS o "
            "ON o.ReservationFX = r.ReservationID WHERE ");
        Parts made;
        // The reaches once for the statement; then the periods in their order
        // (CROSS JOIN keeps it), each probed until the first that collides.
        made.head = QStringLiteral("SELECT p.column1 AS Period, f.BeginDate AS BeginDate FROM (SELECT ")
                    + ForwardReachWithSlackSql() + QStringLiteral(" AS Forward, ") + BackwardReachWithSlackSql()
                    + QStringLiteral(" AS Backward, EXISTS (SELECT 1 FROM tbl_Reservations WHERE BeginDate Is "
                                     "Null) AS Undated) AS x CROSS JOIN (VALUES ");
        // One without a begin collides only by an end inside the period; it
        // is asked only of a file that holds such a reservation, and named
        // first, as the earliest.
        made.undated = QStringLiteral(") AS p CROSS JOIN tbl_Reservations AS f WHERE f.ReservationID = Coalesce("
                                      "CASE WHEN x.Undated THEN (")
                       + from
                       + QStringLiteral("r.BeginDate Is Null AND r.EndDate > p.column2 AND r.EndDate < p.column3");
        // One with a begin by the overlap rule; it begins within the reaches
        // of the period, so the BeginDate index hands the candidates in date
        // order and the first that collides is the earliest.
        made.dated = QStringLiteral(" LIMIT 1) END, (") + from
                     + BeginDateReach(QStringLiteral("Min(p.column2, p.column3)"),
                                      QStringLiteral("Max(p.column2, p.column3)"), QStringLiteral("x.Forward"),
                                      QStringLiteral("x.Backward"))
                     + QStringLiteral(" AND")
                     + OverlapAlternatives(QStringLiteral("p.column2"), QStringLiteral("p.column2"),
                                           QStringLiteral("p.column3"), QStringLiteral("p.column3"))
                     + QStringLiteral("AND");
        made.last = QStringLiteral(" ORDER BY r.BeginDate LIMIT 1)) LIMIT 1");
        return made;
    }();

    // What every probe asks of a reservation r with its object row o.
    const QStringList ids = objectIDs.split(QLatin1Char(','));
    QString common = QStringLiteral(" AND +o.VenueObjectFX IN (?") + QStringLiteral(",?").repeated(ids.size() - 1)
                     + QStringLiteral(") AND NOT r.Active=0");
    if (reservationID != 0)
        common += QStringLiteral(" AND NOT (r.ReservationID=? OR (r.RepParentID=? AND NOT r.RepParentID=0))");
    PeriodProbe probe;
    QString &sql = probe.sql;
    sql.reserve(parts.head.size() + parts.undated.size() + parts.dated.size() + parts.last.size()
                + 2 * common.size() + qsizetype(periods.size()) * 12);
    sql += parts.head;
    for (std::size_t i = 0; i < periods.size(); ++i)
        sql += i == 0 ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)");
    sql += parts.undated;
    sql += common;
    sql += parts.dated;
    sql += common.mid(4);   // without its leading " AND"
    sql += parts.last;

    std::vector<Variant> &values = probe.values;
    values.reserve(periods.size() * 3 + 2 * (ids.size() + 2));
    for (const NumberedPeriod &p : periods) {
        values.emplace_back(p.number);
        values.push_back(Variant::fromDate(p.period.begin));
        values.push_back(Variant::fromDate(p.period.end));
    }
    for (int probeOf = 0; probeOf < 2; ++probeOf) {
        for (const QString &id : ids)
            values.emplace_back(id.toInt());
        if (reservationID != 0) {
            values.emplace_back(reservationID);
            values.emplace_back(reservationID);
        }
    }
    return probe;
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
    // Only the periods the caller writes active are tested.
    std::vector<NumberedPeriod> tested;
    tested.reserve(periods.size());
    for (std::size_t k = 0; k < periods.size(); ++k)
        if (k >= leaveOut.size() || !leaveOut[k])
            tested.push_back({int(k), periods[k]});

    // A statement per chunk of periods, in order; the first collision ends
    // the test. A chunk keeps the statement's values well within SQLite's
    // limits, however long the series.
    constexpr std::size_t kChunk = 250;
    try {
        for (std::size_t first = 0; first < tested.size(); first += kChunk) {
            const std::vector<NumberedPeriod> chunk(
                tested.begin() + std::ptrdiff_t(first),
                tested.begin() + std::ptrdiff_t(std::min(tested.size(), first + kChunk)));
            PeriodProbe probe = PeriodProbeSql(reservationID, *ids, chunk);
            auto rs = OpenRecordset(probe.sql, std::move(probe.values));
            if (rs->EOF_())
                continue;
            result.state = PeriodState::Taken;
            result.collidingPeriod = int(ToLong(rs->Field(0)));
            result.collidingBegin = DateOf(rs->Field(1)).value_or(0.0);
            return result;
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

SeriesInfo ReadSeriesInfo(int reservationID)
{
    auto rs = OpenRecordset(QStringLiteral("SELECT RepParentID, RepModified, Recurrency FROM tbl_Reservations "
                                           "WHERE ReservationID=")
                            + QString::number(reservationID));
    if (rs->EOF_())
        return {};
    const int parent = int(ToLong(rs->Field(QStringLiteral("RepParentID"))));
    if (parent != 0)
        return {true, parent};
    return {int(ToLong(rs->Field(QStringLiteral("Recurrency")))) != 1, 0};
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

bool ReadModifiedOccurrences(int headID)
{
    if (headID == 0)
        return false;
    auto rs = OpenRecordset(QStringLiteral("SELECT RepModified FROM tbl_Reservations WHERE RepParentID=")
                            + QString::number(headID) + QStringLiteral(" AND NOT RepModified=0"));
    return !rs->EOF_();
}


} // namespace vlt
