#include "core/lib/lookups.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "platform/base/vlocale.h"
#include "platform/db/dialect.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace vlt {

namespace {

// The field of the first row; nullopt for no row or a failed query, which
// sets *failed when it is given.
std::optional<Variant> FirstValue(const QString &sql, const QString &field, bool *failed = nullptr)
{
    if (failed)
        *failed = false;
    try {
        auto rs = OpenRecordset(sql);
        if (rs->EOF_())
            return std::nullopt;
        return rs->Field(field);
    } catch (const std::exception &) {
        if (failed)
            *failed = true;
        return std::nullopt;
    }
}

// The field of every row as text (Null as ""); nullopt for no row or a
// failed query, which sets *failed when it is given.
std::optional<QStringList> AllTexts(const QString &sql, const QString &field, bool *failed = nullptr)
{
    if (failed)
        *failed = false;
    try {
        auto rs = OpenRecordset(sql);
        QStringList texts;
        for (; !rs->EOF_(); rs->MoveNext())
            texts << rs->Field(field).toText();
        if (texts.isEmpty())
            return std::nullopt;
        return texts;
    } catch (const std::exception &) {
        if (failed)
            *failed = true;
        return std::nullopt;
    }
}

QString Key(int key)
{
    return QString::number(key);
}

} // namespace

int GetLanguageID(const QString &languageName)
{
    const auto v = FirstValue(QStringLiteral("SELECT * FROM tbl_Languages WHERE LanguageName=")
                                  + db::SqlText(languageName),
                              QStringLiteral("LanguageID"));
    return v ? int(ToLong(*v)) : 0;
}

QString GetStateText(int stateID, bool *failed)
{
    const auto v = FirstValue(QStringLiteral("SELECT * FROM tbl_States WHERE StateID=") + Key(stateID),
                              QStringLiteral("StateText"), failed);
    return v ? v->toText() : GetText(26);
}

int GetDurationIDByMinutes(int minutes)
{
    const auto v = FirstValue(QStringLiteral("SELECT * FROM tbl_Durations WHERE Minutes=") + Key(minutes),
                              QStringLiteral("DurationID"));
    return v ? int(ToLong(*v)) : 0;
}

double GetDurationMinutes(int durationID)
{
    const auto v = FirstValue(QStringLiteral("SELECT * FROM tbl_Durations WHERE DurationID=") + Key(durationID),
                              QStringLiteral("Minutes"));
    return v ? ToLong(*v) : G().DefaultDurationHours * 60.0;
}

int GetAutoDeleteDays(int resvAutoDeleteID)
{
    const auto v = FirstValue(QStringLiteral("SELECT * FROM tbl_ResvAutoDelete WHERE ResvAutoDeleteID=")
                                  + Key(resvAutoDeleteID),
                              QStringLiteral("Days"));
    return v ? int(ToLong(*v)) : 0;
}

double GetTimegridMinutes(int timegridID)
{
    const auto v = FirstValue(QStringLiteral("SELECT * FROM tbl_TimeGrids WHERE TimegridID=") + Key(timegridID),
                              QStringLiteral("Minutes"));
    return v ? ToLong(*v) : G().DefaultDurationHours * 60.0;
}

int CountActiveVenues()
{
    const auto v = FirstValue(QStringLiteral("SELECT Count(VenueID) as myCount FROM tbl_Venues WHERE Active<>0"),
                              QStringLiteral("myCount"));
    return v ? int(ToLong(*v)) : 0;
}

int SumObjectPersons(const QString &ids)
{
    const auto list = KeyList(ids);
    if (!list)
        return 0;
    const auto v = FirstValue(QStringLiteral("SELECT Sum(Persons) AS myCount FROM tbl_VenueObjects WHERE VenueObjectID IN (")
                                  + *list + QLatin1Char(')'),
                              QStringLiteral("myCount"));
    return v ? int(ToLong(*v)) : 0;
}

bool CountVenuesOfObjects(const QString &ids)
{
    const auto list = KeyList(ids);
    if (!list)
        return false;
    const auto venues = AllTexts(QStringLiteral("SELECT tbl_VenueObjects.VenueFX FROM tbl_VenueObjects "
                                                "WHERE tbl_VenueObjects.VenueObjectID IN (")
                                     + *list + QStringLiteral(") GROUP BY tbl_VenueObjects.VenueFX"),
                                 QStringLiteral("VenueFX"));
    return venues && venues->size() > 1;
}

QString GetVenueNamesOfObjects(const QString &ids, const QString &separator)
{
    const auto list = KeyList(ids);
    const auto names = list ? AllTexts(QStringLiteral("SELECT tbl_Venues.VenueText "
                                                      "FROM tbl_Venues INNER JOIN tbl_VenueObjects ON tbl_Venues.VenueID = tbl_VenueObjects.VenueFX "
                                                      "WHERE tbl_VenueObjects.VenueObjectID IN (")
                                           + *list + QStringLiteral(") GROUP BY tbl_Venues.VenueText"),
                                       QStringLiteral("VenueText"))
                            : std::nullopt;
    return names ? names->join(separator) : GetText(2);
}

QString GetReservationObjectIDs(int reservationID)
{
    const auto ids = AllTexts(QStringLiteral("SELECT * FROM tbl_ResvObjects WHERE ReservationFX=") + Key(reservationID),
                              QStringLiteral("VenueObjectFX"));
    return ids ? ids->join(QLatin1Char(',')) : QString();
}

QString GetObjectTexts(const QString &ids, bool *failed)
{
    if (failed)
        *failed = false;
    const auto list = KeyList(ids);
    if (!list)
        return QString();
    const auto texts = AllTexts(QStringLiteral("SELECT * FROM tbl_VenueObjects WHERE VenueObjectID IN (")
                                    + *list + QLatin1Char(')'),
                                QStringLiteral("ObjectText"), failed);
    return texts ? texts->join(QStringLiteral(", ")) : QString();
}

QString GetClientPrefsText(int clientID)
{
    const auto texts = AllTexts(QStringLiteral("SELECT * FROM qry_ClientsPrefs WHERE ClientID=") + Key(clientID),
                                QStringLiteral("PrefText"));
    return texts ? texts->join(QStringLiteral(", ")) : QString();
}

QString GetIntervalText(int intervalID, int repetitions, bool *failed)
{
    constexpr int kOccurrencesText = 1300; // ", @1 reservations"
    // A series without repetitions is a single reservation.
    if (repetitions < 1)
        intervalID = 1;
    const auto v = FirstValue(QStringLiteral("SELECT * FROM tbl_Intervals WHERE IntervalID=") + Key(intervalID),
                              QStringLiteral("IntervalText"), failed);
    if (!v)
        return QString();
    QString text = v->toText();
    if (intervalID != 1)
        text += GetText(kOccurrencesText, QString::number(qint64(repetitions) + 1));
    return text;
}

QString GetListDateText(double begin, double end)
{
    // An end at midnight closes the day before; only a later end spans days.
    const double lastSecond = end - 1.0 / 86400.0;
    const bool spans = end > begin && std::floor(lastSecond) > std::floor(begin);
    return VLocale::ShortTime(begin) + QStringLiteral(" - ")
           + (spans ? VLocale::ShortDate(end) + QLatin1Char(' ') : QString()) + VLocale::ShortTime(end);
}

QString CancelledStateText()
{
    return GetText(1100);
}

QString GetCancelledText(int reservationID)
{
    QStringList days;
    try {
        QString rows = QStringLiteral("ReservationID=") + Key(reservationID);
        if (reservationID != 0)
            rows += QStringLiteral(" OR RepParentID=") + Key(reservationID);
        auto rs = OpenRecordset(QStringLiteral("SELECT BeginDate FROM tbl_Reservations WHERE (") + rows
                                + QStringLiteral(") AND Active=0 ORDER BY BeginDate"));
        for (; !rs->EOF_(); rs->MoveNext()) {
            bool ok = false;
            const double begin = rs->Field(QStringLiteral("BeginDate")).toDate(&ok);
            if (ok)
                days << VLocale::ShortDate(begin);
        }
    } catch (const std::exception &) {
        return QString();
    }
    return days.isEmpty() ? QString() : GetText(1102, days.join(QStringLiteral(", ")));
}

QString GetObjectsSummary(const QString &ids)
{
    const auto list = KeyList(ids);
    if (!list)
        return QString();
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
        const auto closeGroup = [&](bool withLineEnd) {
            result.chop(2);   // the trailing ", "
            result += QLatin1Char(')');
            if (withLineEnd)
                result += crlf;
            openVenue.reset();
        };
        for (; !rs->EOF_(); rs->MoveNext()) {
            const QString objectText = rs->Field(QStringLiteral("ObjectText")).toText();
            if (ToLong(rs->Field(QStringLiteral("ObjectTypeFX"))) == 2) {
                if (openVenue)
                    closeGroup(true);
                result += objectText + crlf;
                continue;
            }
            const Variant venue = rs->Field(QStringLiteral("VenueID"));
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
    } catch (const std::exception &) {
        return QString();
    }
    if (result.endsWith(crlf))
        result.chop(crlf.size());
    return result;
}

} // namespace vlt
