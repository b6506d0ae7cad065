/*
 * Turns time values into OLE serial times of day for the time-window settings, finds a table's
 * next free key, renumbers and reads the Sort column of venues and venue objects, and waits with
 * or without running events. The database helpers read G().DbConnection through OpenRecordset.
 * RenumberSort wraps all its row updates in one transaction and reports failure as false, while
 * NextID lets database errors reach its caller as db::DbError.
 */
#include "core/lib/helpers.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "platform/base/oledate.h"
#include "platform/base/vbtext.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

namespace vlt {

namespace {

// Rewrites Sort of the rows of sql as 10, 20, 30 ... all or nothing.
bool RenumberSort(const QString &sql)
{
    const auto &conn = G().DbConnection;
    if (!conn)
        return false;
    try {
        db::TransactionScope scope(*conn);
        auto rs = OpenRecordset(sql);
        int sort = 10;
        // Sort advances together with MoveNext, so the rows get 10, 20, 30 in the order the query
        // returns them.
        for (; !rs->EOF_(); rs->MoveNext(), sort += 10) {
            rs->SetField(QStringLiteral("Sort"), sort);
            rs->Update();
        }
        // Any exception from opening, writing or updating skips Commit, so the scope ends
        // uncommitted and false is returned.
        scope.Commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

int FirstSort(const QString &sql)
{
    try {
        auto rs = OpenRecordset(sql);
        // No row gives 0, the same value as a failed query.
        return rs->EOF_() ? 0 : int(ToLong(rs->Field(QStringLiteral("Sort"))));
    } catch (const std::exception &) {
        return 0;
    }
}

} // namespace

double FitStartToDay(double start)
{
    const double hours = G().DefaultDurationHours;
    // A zero, negative, NaN or whole-day duration can't be fitted into one day, so the start is
    // kept.
    if (!(hours > 0.0) || hours >= 24.0)
        return start;
    // The end wraps only when its hour falls below the start's hour: start 23:30 with one hour
    // ends at 00:30, and hour 0 < 23, so the start is fitted.
    if (SplitSerial(start + hours / 24.0).hour >= SplitSerial(start).hour)
        return start;
    // Whole minutes, as the short time form shows it.
    const long long seconds = std::llround((24.0 - hours) * 3600.0);
    // With one hour, seconds is 82800, and 1380 minutes go to MakeSerial with hour 0 on the
    // serial's zero day, giving 23:00.
    return MakeSerial(1899, 12, 30, 0, int(seconds / 60));
}

double HoursToTime(double hours)
{
    if (!std::isfinite(hours) || hours >= 24.0)
        return 0.0;
    // Negative hours clamp to 0 here and below: -1.5 gives whole 0 and minutes -90, clamped to 0,
    // so midnight.
    const int whole = std::max(0, int(std::floor(hours)));
    // The truncation after the binary subtraction is kept: 8.1 gives 08:05.
    const int minutes = std::max(0, int(std::floor((hours - whole) * 60.0)));
    return MakeSerial(1899, 12, 30, whole, minutes);
}

bool ReadTimeOfDay(const QString &text, double &hours)
{
    // The back-reference makes the seconds use the same separator as the minutes: "8:30:15"
    // matches, "8:30.15" doesn't; "8.30" gives 8.5.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})([:.])(\\d{2})(?:\\2(\\d{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const int h = m.captured(1).toInt();
    const int min = m.captured(3).toInt();
    const int s = m.hasCaptured(4) ? m.captured(4).toInt() : 0;
    const bool endOfDay = h == 24 && min == 0 && s == 0;
    if ((h > 23 && !endOfDay) || min > 59 || s > 59)
        return false;
    hours = h + min / 60.0 + s / 3600.0;
    return true;
}

QString StoredTimeOfDay(int minutes)
{
    // The double modulo keeps negatives inside the day: -30 gives 1410, "23:30"; 1440 gives 0,
    // "00:00".
    minutes = ((minutes % 1440) + 1440) % 1440;
    return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

QString GetTimeSeparator()
{
    return VLocale::TimeSeparator();
}

QString GetDecimalSeparator()
{
    return VLocale::DecimalSeparator();
}

int NextID(const QString &table, const QString &keyField)
{
    // Both names are pasted into the SQL text, so only plain identifiers pass.
    if (!IsIdentifier(table) || !IsIdentifier(keyField))
        throw db::DbError(db::ErrBadArgument,
                          QStringLiteral("\"%1\" and \"%2\" are not a table and a key field.").arg(table, keyField));
    auto rs = OpenRecordset(QStringLiteral("SELECT Max(") + keyField + QStringLiteral(") AS NewID FROM ") + table);
    const Variant top = rs->Field(QStringLiteral("NewID"));   // raises the error of a failed query
    bool ok = true;
    const qint64 largest = top.isNull() ? 0 : top.toInteger(&ok);
    if (!ok || largest >= INT_MAX)
        throw db::DbError(db::ErrBadValue, QStringLiteral("%1 has no free key after %2.").arg(table, top.toText()));
    // The lower bound of 1 also lifts a largest key below 0, so -5 gives 1 rather than 0 or a
    // negative key.
    return int(std::max<qint64>(largest + 1, 1));
}

bool RenumberVenueSort()
{
    return RenumberSort(QStringLiteral("SELECT Sort FROM tbl_Venues ORDER BY Sort, VenueID"));
}

bool RenumberObjectSort(int venueID)
{
    return RenumberSort(QStringLiteral("SELECT Sort FROM tbl_VenueObjects WHERE VenueFX=") + QString::number(venueID)
                        + QStringLiteral(" ORDER BY Sort, VenueObjectID"));
}

int GetVenueSort(int venueID)
{
    return FirstSort(QStringLiteral("SELECT Sort FROM tbl_Venues WHERE VenueID=") + QString::number(venueID));
}

int GetObjectSort(int venueObjectID)
{
    return FirstSort(QStringLiteral("SELECT Sort FROM tbl_VenueObjects WHERE VenueObjectID=")
                     + QString::number(venueObjectID));
}

void Pause(float milliseconds, bool processMessages)
{
    if (!(milliseconds > 0.0f))
        return;
    const auto wait = std::chrono::nanoseconds(std::llround(double(milliseconds) * 1e6));
    // Without an application object no events can run, so the thread just sleeps.
    if (!processMessages || !QCoreApplication::instance()) {
        std::this_thread::sleep_for(wait);
        return;
    }
    // The event loop sleeps until an event or the timer wakes it.
    const QDeadlineTimer deadline(wait, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The deadline is checked after each wake, so a timer that fires early starts another round
    // for the time left.
    while (!deadline.hasExpired()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        // The remainder is rounded up to whole milliseconds and held at no less than 1 ms, so 0.3
        // ms left waits 1 ms rather than starting a zero timer.
        timer.start(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(1)));
        loop.exec();
    }
}

} // namespace vlt
