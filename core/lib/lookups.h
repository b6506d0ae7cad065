#pragma once
// Lookups that turn keys into texts and numbers, one query each. Each answer
// says whether it was read: a query that failed (another workstation's lock,
// a damaged file) gives no value but its failure, never the no-row answer, so
// what could not be read is never shown or saved as what the database holds.
// ids is a comma-separated list of VenueObjectID values; a list that holds
// anything but whole numbers gives the no-row answer without a query.

#include "platform/db/lockstop.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace vlt {

// The answer of a lookup: read (the value found, or the no-row answer when
// the query found no row), or not read, with the query's failure. Only the
// caller knows what a value it could not read must not become, so the value
// is there only when asked for.
template<class T>
class Lookup
{
public:
    static Lookup Of(T value)
    {
        Lookup answer;
        answer.m_value.emplace(std::move(value));
        return answer;
    }
    static Lookup NotRead(db::DbError failure)
    {
        Lookup answer;
        answer.m_failure.emplace(std::move(failure));
        return answer;
    }

    bool Read() const { return m_value.has_value(); }
    // Not read because another workstation's lock stopped the query.
    bool StoppedByLock() const { return m_failure && db::IsLockStop(m_failure->code()); }
    // The value read. An answer not read raises its failure: for work that
    // ends or rolls back on any failure (a save, the settings' read).
    const T &Value() const
    {
        if (!m_value)
            throw *m_failure;
        return *m_value;
    }
    // Why it was not read; only for an answer not read.
    const db::DbError &Failure() const { return *m_failure; }

    // The value made from the value read by f; not read passes the failure on.
    template<class F>
    auto Then(F f) const -> Lookup<std::invoke_result_t<F, const T &>>
    {
        using U = std::invoke_result_t<F, const T &>;
        return m_value ? Lookup<U>::Of(f(*m_value)) : Lookup<U>::NotRead(*m_failure);
    }

private:
    Lookup() = default;
    std::optional<T> m_value;
    std::optional<db::DbError> m_failure;
};

// LanguageID of the language of that name; 0 when there is none.
Lookup<int> GetLanguageID(const QString &languageName);
// StateText of the state ("" for Null); text 26 when there is none.
Lookup<QString> GetStateText(int stateID);
// DurationID of the duration of that many minutes; 0 when there is none.
Lookup<int> GetDurationIDByMinutes(int minutes);
// Minutes of the duration; G().DefaultDurationHours * 60 when there is none.
Lookup<double> GetDurationMinutes(int durationID);
// Days of the auto-delete choice; 0 when there is none.
Lookup<int> GetAutoDeleteDays(int resvAutoDeleteID);
// Minutes of the time grid; G().DefaultDurationHours * 60 when there is none.
Lookup<double> GetTimegridMinutes(int timegridID);
// Number of active venues.
Lookup<int> CountActiveVenues();
// A quick period's window in decimal hours, as the time picker takes it.
struct QuickPeriodHours
{
    double from = 0.0;
    double to = 24.0;
};
// The window of the quick period (tbl_TimeFilters) from TimeFrom to TimeTo,
// an end at midnight the end of the day (24); the whole day when there is no
// such row or a time is no time of day (ReadTimeOfDay).
Lookup<QuickPeriodHours> GetQuickPeriod(int timeFilterID);
// Sum of the objects' capacities (Persons).
Lookup<int> SumObjectPersons(const QString &ids);
// True when the objects belong to two venues or more.
Lookup<bool> CountVenuesOfObjects(const QString &ids);
// The names of the objects' venues joined by separator; text 2 when there is none.
Lookup<QString> GetVenueNamesOfObjects(const QString &ids, const QString &separator);
// The objects of a reservation as a list "4,9,12"; "" when there is none.
Lookup<QString> GetReservationObjectIDs(int reservationID);
// The objects' ObjectText values joined by ", ".
Lookup<QString> GetObjectTexts(const QString &ids);
// The customer's ticked guest-information texts joined by ", ".
Lookup<QString> GetClientPrefsText(int clientID);
// IntervalText of the interval; with repetitions for a repeating interval
// followed by text 1300 with the number of occurrences (repetitions + 1),
// ", 4 reservations"; "" when there is none. A
// repeating interval with no repetitions repeats nothing: the text of
// interval 1, no repetition.
Lookup<QString> GetIntervalText(int intervalID, int repetitions);
// The times of a period for the lists, "10:00 - 12:00"; a period that ends on
// a later day (not just at its midnight) names the end's date too,
// "10:00 - 12.03.2027 16:00".
QString GetListDateText(double begin, double end);
// The state text of a cancelled occurrence, text 1100.
QString CancelledStateText();
// The line of a sheet or mail that names what is cancelled of the
// reservation: its own date when it is cancelled, and the dates of the
// cancelled occurrences of the series it heads (text 1102); "" for none.
Lookup<QString> GetCancelledText(int reservationID);
// The name by which the sheet's bookmarks and the mail's placeholders ask for
// that line.
inline constexpr char CancelledDatesField[] = "CancelledDates";
// The objects as lines "<venue> (<object>, <object>)", an object of type 2
// on a line of its own; lines end with CR LF, the last one without.
Lookup<QString> GetObjectsSummary(const QString &ids);

} // namespace vlt
