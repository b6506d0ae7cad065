/*
 * Turns the work pages' time window into SQL text. WindowBounds builds the window's OLE-serial
 * bounds from the working date and two times of day. The OverlapAlternatives overloads write the
 * four-way overlap test around those bounds, and WindowCondition puts the active filter in front
 * of it. The reach functions and BeginDateReach build an extra BeginDate range from subqueries
 * that run with the statement, so the range follows the table as it stands then. Each reach reads
 * one end of ix_Reservations_Length, which EnsureLengthIndex adds.
 */
#include "core/lib/windowcondition.h"

#include "core/lib/database.h"
#include "platform/base/oledate.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"

#include <algorithm>

namespace vlt {

namespace {
// A little over a second: the bounds are written to the second and the
// length is a difference of two serials, so neither rounding loses a row.
constexpr double kBoundSlack = 0.0001;
} // namespace

// Example: with timeFrom 08:30 and timeTo 17:00, from is the working date at 08:30 and to is the
// same date at 17:00. With toIs24, to is the next day at 00:00.
TimeWindow WindowBounds(double selectedDate, double timeFrom, double timeTo, bool toIs24)
{
    const DateParts day = SplitSerial(selectedDate);
    const DateParts from = SplitSerial(timeFrom);
    const DateParts to = SplitSerial(timeTo);
    TimeWindow window;
    window.from = MakeSerial(day.year, day.month, day.day, from.hour, from.minute, from.second);
    // day.day + 1 is handed to MakeSerial as it stands, and none of to's parts are read in that
    // case.
    window.to = toIs24 ? MakeSerial(day.year, day.month, day.day + 1)
                       : MakeSerial(day.year, day.month, day.day, to.hour, to.minute, to.second);
    return window;
}

QString OverlapAlternatives(const QString &fromLow, const QString &fromHigh, const QString &toLow,
                            const QString &toHigh)
{
    // With four strings, arg fills %1 to %4 in one pass, so a bound text is never substituted
    // twice. Example: for the window 08:00 to 17:00, a reservation from 07:00 to 18:00 fails the
    // first, second and fourth alternatives and meets the third.
    return QStringLiteral(" ( (BeginDate >= %1 AND BeginDate <%4) "
                          "OR  (BeginDate >= %1 AND EndDate   <%4) "
                          "OR  (%2>=BeginDate   AND %3<=EndDate )  "
                          "OR  (EndDate   > %1 AND EndDate   <%4) ) ")
        .arg(fromLow, fromHigh, toLow, toHigh);
}

QString OverlapAlternatives(double fromLow, double fromHigh, double toLow, double toHigh)
{
    return OverlapAlternatives(db::SqlDate(fromLow), db::SqlDate(fromHigh), db::SqlDate(toLow), db::SqlDate(toHigh));
}

QString OverlapAlternatives(const TimeWindow &window)
{
    return OverlapAlternatives(window.from, window.from, window.to, window.to);
}

QString WindowCondition(const TimeWindow &window)
{
    return QStringLiteral(" Active<>0 AND") + OverlapAlternatives(window);
}

QString ForwardReachSql()
{
    // The subquery alone, so the database answers it from the index's end;
    // 0 while no row has both dates.
    return QStringLiteral("Max(Coalesce((SELECT Max(EndDate-BeginDate) FROM tbl_Reservations),0),0)");
}

QString BackwardReachSql()
{
    // A row that ends two days before its begin makes Min -2, and so a reach of 2. When every
    // length is positive, the outer Max gives 0.
    return QStringLiteral("Max(0-Coalesce((SELECT Min(EndDate-BeginDate) FROM tbl_Reservations),0),0)");
}

void EnsureLengthIndex()
{
    // Looked up first: a start that finds it needs no write lock.
    if (!RequireConnection()
             ->OpenRecordset(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='index' AND name='ix_Reservations_Length'"))
             ->EOF_())
        return;
    // IF NOT EXISTS keeps the statement harmless when the index appears between the lookup and
    // this write.
    RequireConnection()->Execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS ix_Reservations_Length ON tbl_Reservations (EndDate-BeginDate)"));
}

QString BeginDateReach(const QString &lowest, const QString &highest, const QString &forward,
                       const QString &backward)
{
    // The parentheses keep a compound reach expression subtracted or added as a whole.
    return QStringLiteral("BeginDate >= %1-(%3) AND BeginDate <= %2+(%4)").arg(lowest, highest, forward, backward);
}

QString ForwardReachWithSlackSql()
{
    // Formats the slack as "0.0001".
    return ForwardReachSql() + QLatin1Char('+') + QString::number(kBoundSlack, 'f', 4);
}

QString BackwardReachWithSlackSql()
{
    return BackwardReachSql() + QLatin1Char('+') + QString::number(kBoundSlack, 'f', 4);
}

namespace {

// BeginDateReach with the reaches as they stand when it runs.
QString ReachNow(double lowest, double highest)
{
    return BeginDateReach(db::SqlDate(lowest), db::SqlDate(highest), ForwardReachWithSlackSql(),
                          BackwardReachWithSlackSql());
}

} // namespace

QString OverlapIndexBound(double lowest, double highest)
{
    // A NULL BeginDate fails every comparison of the range. Such a row can still meet the fourth
    // alternative, which tests only EndDate, so it is kept here.
    return QStringLiteral(" (") + ReachNow(lowest, highest) + QStringLiteral(" OR BeginDate Is Null) ");
}

QString WindowIndexBound(const TimeWindow &window)
{
    // min and max give lowest <= highest even for a window whose to lies before its from.
    return OverlapIndexBound(std::min(window.from, window.to), std::max(window.from, window.to));
}

QString WindowBeginBound(const TimeWindow &window)
{
    // Has no NULL branch, so rows without a BeginDate fall out here.
    return QStringLiteral(" (") + ReachNow(std::min(window.from, window.to), std::max(window.from, window.to))
           + QStringLiteral(") ");
}

} // namespace vlt
