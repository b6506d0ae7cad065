/*
 * Answers small database questions as Lookup values that hold either a result or the db::DbError
 * that stopped it. Each public query builds its SQL from integer keys, a text passed through
 * db::SqlText or a key list from KeyList. It runs that SQL through FirstValues, FirstValue or
 * AllTexts and maps the row or rows with Then to the result, choosing a default where no row is
 * found. Exceptions from opening or reading a recordset are caught and turned into a failed Lookup
 * by Failed. GetListDateText and CancelledStateText only format text and touch no database.
 */
#include "core/lib/lookups.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/texts.h"
#include "platform/base/vlocale.h"
#include "platform/db/dialect.h"

#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <optional>

namespace vlt {

namespace {

// A failed query as the answer's failure: the database's error as it came, any
// other failure as the database's error of no particular kind.
template<class T>
Lookup<T> Failed(const std::exception &e)
{
    // A DbError keeps its own code and message; any other exception becomes a generic SQLITE_ERROR
    // with its what() text.
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&e))
        return Lookup<T>::NotRead(*dbError);
    return Lookup<T>::NotRead(db::DbError(SQLITE_ERROR, QString::fromLocal8Bit(e.what())));
}

// The fields of the first row, in the order named; nullopt for no row.
Lookup<std::optional<QList<Variant>>> FirstValues(const QString &sql, const QStringList &fields)
{
    using Answer = Lookup<std::optional<QList<Variant>>>;
    // A field that fails inside the loop also lands in the catch, so a half-read row is never
    // returned.
    try {
        auto rs = OpenRecordset(sql);
        // Only the first row is read; further rows are ignored.
        if (rs->EOF_())
            return Answer::Of(std::nullopt);
        QList<Variant> values;
        for (const QString &field : fields)
            values.append(rs->Field(field));
        return Answer::Of(values);
    } catch (const std::exception &e) {
        return Failed<std::optional<QList<Variant>>>(e);
    }
}

// The field of the first row; nullopt for no row.
Lookup<std::optional<Variant>> FirstValue(const QString &sql, const QString &field)
{
    return FirstValues(sql, {field}).Then([](const std::optional<QList<Variant>> &values) {
        // constFirst always has a value here, as exactly one field was asked for.
        return values ? std::optional<Variant>(values->constFirst()) : std::nullopt;
    });
}

// The field of every row as text (Null as ""); nullopt for no row.
Lookup<std::optional<QStringList>> AllTexts(const QString &sql, const QString &field)
{
    using Answer = Lookup<std::optional<QStringList>>;
    try {
        auto rs = OpenRecordset(sql);
        QStringList texts;
        for (; !rs->EOF_(); rs->MoveNext())
            texts << rs->Field(field).toText();
        // No rows gives nullopt rather than an empty list, so each caller picks its own default.
        if (texts.isEmpty())
            return Answer::Of(std::nullopt);
        return Answer::Of(texts);
    } catch (const std::exception &e) {
        return Failed<std::optional<QStringList>>(e);
    }
}

QString Key(int key)
{
    // Keys are integers, so the text added to the SQL holds only digits and a possible minus sign.
    return QString::number(key);
}

} // namespace

Lookup<int> GetLanguageID(const QString &languageName)
{
    // An unknown language gives ID 0.
    return FirstValue(QStringLiteral("SELECT * FROM tbl_Languages WHERE LanguageName=") + db::SqlText(languageName),
                      QStringLiteral("LanguageID"))
        .Then([](const std::optional<Variant> &v) { return v ? int(ToLong(*v)) : 0; });
}

Lookup<QString> GetStateText(int stateID)
{
    // An unknown state shows text 26.
    return FirstValue(QStringLiteral("SELECT * FROM tbl_States WHERE StateID=") + Key(stateID),
                      QStringLiteral("StateText"))
        .Then([](const std::optional<Variant> &v) { return v ? v->toText() : GetText(26); });
}

Lookup<int> GetDurationIDByMinutes(int minutes)
{
    return FirstValue(QStringLiteral("SELECT * FROM tbl_Durations WHERE Minutes=") + Key(minutes),
                      QStringLiteral("DurationID"))
        .Then([](const std::optional<Variant> &v) { return v ? int(ToLong(*v)) : 0; });
}

Lookup<double> GetDurationMinutes(int durationID)
{
    // A missing duration falls back to the default duration in minutes: 2 hours give 120.
    return FirstValue(QStringLiteral("SELECT * FROM tbl_Durations WHERE DurationID=") + Key(durationID),
                      QStringLiteral("Minutes"))
        .Then([](const std::optional<Variant> &v) { return v ? ToLong(*v) : G().DefaultDurationHours * 60.0; });
}

Lookup<int> GetAutoDeleteDays(int resvAutoDeleteID)
{
    return FirstValue(QStringLiteral("SELECT * FROM tbl_ResvAutoDelete WHERE ResvAutoDeleteID=") + Key(resvAutoDeleteID),
                      QStringLiteral("Days"))
        .Then([](const std::optional<Variant> &v) { return v ? int(ToLong(*v)) : 0; });
}

Lookup<double> GetTimegridMinutes(int timegridID)
{
    // A missing grid falls back to the default duration in minutes as well.
    return FirstValue(QStringLiteral("SELECT * FROM tbl_TimeGrids WHERE TimegridID=") + Key(timegridID),
                      QStringLiteral("Minutes"))
        .Then([](const std::optional<Variant> &v) { return v ? ToLong(*v) : G().DefaultDurationHours * 60.0; });
}

Lookup<int> CountActiveVenues()
{
    return FirstValue(QStringLiteral("SELECT Count(VenueID) as myCount FROM tbl_Venues WHERE Active<>0"),
                      QStringLiteral("myCount"))
        .Then([](const std::optional<Variant> &v) { return v ? int(ToLong(*v)) : 0; });
}

Lookup<QuickPeriodHours> GetQuickPeriod(int timeFilterID)
{
    return FirstValues(QStringLiteral("SELECT * FROM tbl_TimeFilters WHERE TimeFilterID=") + Key(timeFilterID),
                       {QStringLiteral("TimeFrom"), QStringLiteral("TimeTo")})
        .Then([](const std::optional<QList<Variant>> &times) {
            QuickPeriodHours window;
            double from = 0.0, to = 0.0;
            // A missing row, or a time that ReadTimeOfDay rejects, returns the window as
            // default-constructed, and both read times are discarded.
            if (!times || !ReadTimeOfDay(times->at(0).toText(), from) || !ReadTimeOfDay(times->at(1).toText(), to))
                return window;
            // A start of 24:00 is the day's first moment, an end at midnight its last.
            window.from = from >= 24.0 ? 0.0 : from;
            // The stored "00:00" end that StoredTimeOfDay writes thus reads as 24, so a window
            // from 18:00 to 00:00 runs to the day's end.
            window.to = to == 0.0 ? 24.0 : to;
            return window;
        });
}

Lookup<int> SumObjectPersons(const QString &ids)
{
    const auto list = KeyList(ids);
    // An ids text for which KeyList gives no list answers 0 without a query.
    if (!list)
        return Lookup<int>::Of(0);
    return FirstValue(QStringLiteral("SELECT Sum(Persons) AS myCount FROM tbl_VenueObjects WHERE VenueObjectID IN (")
                          + *list + QLatin1Char(')'),
                      QStringLiteral("myCount"))
        .Then([](const std::optional<Variant> &v) { return v ? int(ToLong(*v)) : 0; });
}

Lookup<bool> CountVenuesOfObjects(const QString &ids)
{
    const auto list = KeyList(ids);
    if (!list)
        return Lookup<bool>::Of(false);
    // GROUP BY gives one row per venue, so more than one row means the objects lie in several
    // venues.
    return AllTexts(QStringLiteral("SELECT tbl_VenueObjects.VenueFX FROM tbl_VenueObjects "
                                   "WHERE tbl_VenueObjects.VenueObjectID IN (")
                        + *list + QStringLiteral(") GROUP BY tbl_VenueObjects.VenueFX"),
                    QStringLiteral("VenueFX"))
        .Then([](const std::optional<QStringList> &venues) { return venues && venues->size() > 1; });
}

Lookup<QString> GetVenueNamesOfObjects(const QString &ids, const QString &separator)
{
    const auto list = KeyList(ids);
    // No usable key list, or no joined row, gives text 2.
    if (!list)
        return Lookup<QString>::Of(GetText(2));
    return AllTexts(QStringLiteral("SELECT tbl_Venues.VenueText "
                                   "FROM tbl_Venues INNER JOIN tbl_VenueObjects ON tbl_Venues.VenueID = tbl_VenueObjects.VenueFX "
                                   "WHERE tbl_VenueObjects.VenueObjectID IN (")
                        + *list + QStringLiteral(") GROUP BY tbl_Venues.VenueText"),
                    QStringLiteral("VenueText"))
        .Then([&separator](const std::optional<QStringList> &names) {
            return names ? names->join(separator) : GetText(2);
        });
}

Lookup<QString> GetReservationObjectIDs(int reservationID)
{
    // The IDs are joined with "," and no blanks, as in "3,7,9"; no rows gives "".
    return AllTexts(QStringLiteral("SELECT * FROM tbl_ResvObjects WHERE ReservationFX=") + Key(reservationID),
                    QStringLiteral("VenueObjectFX"))
        .Then([](const std::optional<QStringList> &ids) { return ids ? ids->join(QLatin1Char(',')) : QString(); });
}

Lookup<QString> GetObjectTexts(const QString &ids)
{
    const auto list = KeyList(ids);
    if (!list)
        return Lookup<QString>::Of(QString());
    return AllTexts(QStringLiteral("SELECT * FROM tbl_VenueObjects WHERE VenueObjectID IN (") + *list
                        + QLatin1Char(')'),
                    QStringLiteral("ObjectText"))
        .Then([](const std::optional<QStringList> &texts) { return texts ? texts->join(QStringLiteral(", ")) : QString(); });
}

Lookup<QString> GetClientPrefsText(int clientID)
{
    return AllTexts(QStringLiteral("SELECT * FROM qry_ClientsPrefs WHERE ClientID=") + Key(clientID),
                    QStringLiteral("PrefText"))
        .Then([](const std::optional<QStringList> &texts) { return texts ? texts->join(QStringLiteral(", ")) : QString(); });
}

Lookup<QString> GetIntervalText(int intervalID, int repetitions)
{
    constexpr int kOccurrencesText = 1300; // ", @1 reservations"
    // A series without repetitions is a single reservation.
    if (repetitions < 1)
        intervalID = 1;
    return FirstValue(QStringLiteral("SELECT * FROM tbl_Intervals WHERE IntervalID=") + Key(intervalID),
                      QStringLiteral("IntervalText"))
        .Then([intervalID, repetitions](const std::optional<Variant> &v) {
            if (!v)
                return QString();
            QString text = v->toText();
            // Interval 1 never gets a count. Otherwise the count is repetitions + 1, worked out in
            // 64 bits so INT_MAX can't overflow: 3 repetitions give 4.
            if (intervalID != 1)
                text += GetText(kOccurrencesText, QString::number(qint64(repetitions) + 1));
            return text;
        });
}

QString GetListDateText(double begin, double end)
{
    // An end at midnight closes the day before; only a later end spans days.
    const double lastSecond = end - 1.0 / 86400.0;
    // Begin 10:00 with the end at the next midnight: the last second is 23:59:59 of the same day,
    // so "10:00 - 00:00"; an end at 01:00 the next day puts its date before the time. An end that
    // is not after begin never shows a date.
    const bool spans = end > begin && std::floor(lastSecond) > std::floor(begin);
    return VLocale::ShortTime(begin) + QStringLiteral(" - ")
           + (spans ? VLocale::ShortDate(end) + QLatin1Char(' ') : QString()) + VLocale::ShortTime(end);
}

QString CancelledStateText()
{
    return GetText(1100);
}

Lookup<QString> GetCancelledText(int reservationID)
{
    QStringList days;
    try {
        QString rows = QStringLiteral("ReservationID=") + Key(reservationID);
        // The series' child rows are added through RepParentID, except for key 0.
        if (reservationID != 0)
            rows += QStringLiteral(" OR RepParentID=") + Key(reservationID);
        auto rs = OpenRecordset(QStringLiteral("SELECT BeginDate FROM tbl_Reservations WHERE (") + rows
                                + QStringLiteral(") AND Active=0 ORDER BY BeginDate"));
        for (; !rs->EOF_(); rs->MoveNext()) {
            bool ok = false;
            const double begin = rs->Field(QStringLiteral("BeginDate")).toDate(&ok);
            // A BeginDate that can't be read as a date is skipped rather than failing the lookup.
            if (ok)
                days << VLocale::ShortDate(begin);
        }
    } catch (const std::exception &e) {
        return Failed<QString>(e);
    }
    // The cancelled days, in begin order and joined with ", ", fill text 1102; none gives "".
    return Lookup<QString>::Of(days.isEmpty() ? QString() : GetText(1102, days.join(QStringLiteral(", "))));
}

Lookup<QString> GetObjectsSummary(const QString &ids)
{
    // An unusable key list gives "" without a query.
    const auto list = KeyList(ids);
    if (!list)
        return Lookup<QString>::Of(QString());
    const QString crlf = QStringLiteral("\r\n");
    QString result;
    try {
        auto rs = OpenRecordset(
            QStringLiteral("SELECT tbl_Venues.VenueID, tbl_Venues.VenueText, tbl_VenueObjects.ObjectText, "
                           "tbl_VenueObjects.ObjectTypeFX, tbl_VenueObjects.VenueObjectID "
                           "FROM tbl_Venues INNER JOIN tbl_VenueObjects ON tbl_Venues.VenueID = tbl_VenueObjects.VenueFX "
                           "WHERE VenueObjectID IN (")
            + *list
            + QStringLiteral(")  ORDER BY tbl_Venues.VenueID, tbl_VenueObjects.ObjectTypeFX, "
                             "tbl_VenueObjects.VenueObjectID"));
        std::optional<Variant> openVenue;   // the venue whose group is open
        // Drops the ", " after the group's last object, adds ")" and, between groups, a line end.
        const auto closeGroup = [&](bool withLineEnd) {
            result.chop(2);   // the trailing ", "
            result += QLatin1Char(')');
            if (withLineEnd)
                result += crlf;
            openVenue.reset();
        };
        for (; !rs->EOF_(); rs->MoveNext()) {
            const QString objectText = rs->Field(QStringLiteral("ObjectText")).toText();
            // Objects of type 2 stand alone on their own line and close any open venue group
            // first.
            if (ToLong(rs->Field(QStringLiteral("ObjectTypeFX"))) == 2) {
                if (openVenue)
                    closeGroup(true);
                result += objectText + crlf;
                continue;
            }
            const Variant venue = rs->Field(QStringLiteral("VenueID"));
            // The rows come sorted by venue, type and key, so a group opens each time the VenueID
            // changes: venue Hall with A and B, then type-2 object C, gives "Hall (A, B)", CR LF,
            // "C".
            if (!openVenue || *openVenue != venue) {
                if (openVenue)
                    closeGroup(true);
                result += rs->Field(QStringLiteral("VenueText")).toText() + QStringLiteral(" (");
                openVenue = venue;
            }
            result += objectText + QStringLiteral(", ");
        }
        if (openVenue)
            closeGroup(false);
    } catch (const std::exception &e) {
        return Failed<QString>(e);
    }
    // Removes the line end that a trailing type-2 object leaves.
    if (result.endsWith(crlf))
        result.chop(crlf.size());
    return Lookup<QString>::Of(result);
}

} // namespace vlt
