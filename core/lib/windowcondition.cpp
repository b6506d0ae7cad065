#include "core/lib/windowcondition.h"

#include "platform/base/oledate.h"
#include "platform/db/dialect.h"

#include <algorithm>

namespace vlt {

TimeWindow WindowBounds(double selectedDate, double timeFrom, double timeTo, bool toIs24)
{
    const DateParts day = SplitSerial(selectedDate);
    const DateParts from = SplitSerial(timeFrom);
    const DateParts to = SplitSerial(timeTo);
    TimeWindow window;
    window.from = MakeSerial(day.year, day.month, day.day, from.hour, from.minute, from.second);
    window.to = toIs24 ? MakeSerial(day.year, day.month, day.day + 1)
                       : MakeSerial(day.year, day.month, day.day, to.hour, to.minute, to.second);
    return window;
}

QString OverlapAlternatives(double fromLow, double fromHigh, double toLow, double toHigh)
{
    return QStringLiteral(" ( (BeginDate >= %1 AND BeginDate <%4) "
                          "OR  (BeginDate >= %1 AND EndDate   <%4) "
                          "OR  (%2>=BeginDate   AND %3<=EndDate )  "
                          "OR  (EndDate   > %1 AND EndDate   <%4) ) ")
        .arg(db::SqlDate(fromLow), db::SqlDate(fromHigh), db::SqlDate(toLow), db::SqlDate(toHigh));
}

QString OverlapAlternatives(const TimeWindow &window)
{
    return OverlapAlternatives(window.from, window.from, window.to, window.to);
}

QString WindowCondition(const TimeWindow &window)
{
    return QStringLiteral(" Active<>0 AND") + OverlapAlternatives(window);
}

// Every alternative holds only when BeginDate >= fromLow or EndDate >= toLow
// (or > fromLow) is true, so one of the two terms holds for each row found.
QString OverlapIndexBound(double lowest)
{
    const QString bound = db::SqlDate(lowest);
    return QStringLiteral(" (EndDate >= %1 OR BeginDate >= %1) ").arg(bound);
}

QString WindowIndexBound(const TimeWindow &window)
{
    return OverlapIndexBound(std::min(window.from, window.to));
}

} // namespace vlt
