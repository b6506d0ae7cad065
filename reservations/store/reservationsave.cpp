#include "reservations/store/reservationsave.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/lookups.h"
#include "core/lib/recordbinding.h"
#include "core/lib/rules.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"

#include <QStringList>

namespace vlt {

namespace {

// What every row of one save shares.
struct SharedColumns
{
    int clientID = 0;
    QString listClient;
    QString lastName;
    int persons = 0;
    int objectsCount = 0;
    QString listReserved;
    QString reservedLetter;
    QString listRepeats;
    int state = 0;
    QString listState;
    QString prefs;
    double today = 0.0;
    QString user;
    QStringList objects;   // whole numbers, as KeyList rebuilt them
};

QString Key(int id)
{
    return QString::number(id);
}

void SavePrefs(int clientID, const std::array<bool, 9> &prefs)
{
    ExecuteSQL(QStringLiteral("DELETE FROM tbl_ClientsPrefs WHERE ClientFX=") + Key(clientID));
    for (size_t i = 1; i < prefs.size(); ++i)
        if (prefs[i])
            ExecuteSQL(QStringLiteral("INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (%1, %2)")
                           .arg(clientID)
                           .arg(int(i)));
}

// Deletes the reservations that meet the condition, with their objects, so
// no later reservation that takes one of their keys inherits them.
void DeleteReservations(const QString &condition)
{
    ExecuteSQL(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX IN "
                              "(SELECT ReservationID FROM tbl_Reservations WHERE ")
               + condition + QLatin1Char(')'));
    ExecuteSQL(QStringLiteral("DELETE FROM tbl_Reservations WHERE ") + condition);
}

void WriteObjects(int reservationID, const QStringList &objects)
{
    ExecuteSQL(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX=") + Key(reservationID));
    for (const QString &object : objects)
        ExecuteSQL(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (")
                   + object + QStringLiteral(", ") + Key(reservationID) + QLatin1Char(')'));
}

// The columns a row takes from the save and its own period; the series
// columns, Active and the bookkeeping are the caller's.
void WriteColumns(db::Recordset &rs, const SharedColumns &shared, const Period &period)
{
    rs.SetField(QStringLiteral("ClientFX"), shared.clientID);
    rs.SetField(QStringLiteral("BeginDate"), Variant::fromDate(period.begin));
    rs.SetField(QStringLiteral("EndDate"), Variant::fromDate(period.end));
    rs.SetField(QStringLiteral("ListDate"), GetListDateText(period.begin, period.end));
    rs.SetField(QStringLiteral("ListClient"), shared.listClient);
    rs.SetField(QStringLiteral("LastName"), shared.lastName);
    rs.SetField(QStringLiteral("Persons"), shared.persons);
    rs.SetField(QStringLiteral("ListPersons"), shared.persons);
    rs.SetField(QStringLiteral("ObjectsCount"), shared.objectsCount);
    rs.SetField(QStringLiteral("ListReserved"), shared.listReserved);
    rs.SetField(QStringLiteral("ReservedLetter"), shared.reservedLetter);
    rs.SetField(QStringLiteral("ListRepeats"), shared.listRepeats);
    rs.SetField(QStringLiteral("State"), shared.state);
    rs.SetField(QStringLiteral("ListState"), shared.listState);
    rs.SetField(QStringLiteral("Prefs"), shared.prefs);
}

// The occurrence's series columns: it hangs on the head and repeats nothing.
void WriteOccurrenceColumns(db::Recordset &rs, int headID)
{
    rs.SetField(QStringLiteral("RepParentID"), headID);
    rs.SetField(QStringLiteral("Recurrency"), 1);
    rs.SetField(QStringLiteral("Repetitions"), 0);
    rs.SetField(QStringLiteral("RepModified"), false);
}

int AssignKey(db::Recordset &rs)
{
    if (ToLong(rs.Field(QStringLiteral("ReservationID"))) == 0)
        rs.SetField(QStringLiteral("ReservationID"),
                    NextID(QStringLiteral("tbl_Reservations"), QStringLiteral("ReservationID")));
    rs.Update();
    return int(ToLong(rs.Field(QStringLiteral("ReservationID"))));
}

void Step(int recurrency, Period &period)
{
    if (!StepPeriod(recurrency, period))
        throw db::DbError(db::ErrBadValue,
                          QStringLiteral("The series of interval %1 can't be stepped past %2.")
                              .arg(recurrency)
                              .arg(VLocale::ShortDate(period.begin)));
}

// A cancelled occurrence keeps its state text: what the lists and printouts show.
void KeepCancelledState(db::Recordset &rs)
{
    if (ToLong(rs.Field(QStringLiteral("Active"))) == 0)
        rs.SetField(QStringLiteral("ListState"), CancelledStateText());
}

// The days of the cancelled occurrences of the series with that head.
QList<double> CancelledDays(int headID)
{
    QList<double> days;
    auto rs = OpenRecordset(QStringLiteral("SELECT BeginDate FROM tbl_Reservations WHERE RepParentID=") + Key(headID)
                            + QStringLiteral(" AND NOT ReservationID=") + Key(headID) + QStringLiteral(" AND Active=0"));
    for (; !rs->EOF_(); rs->MoveNext()) {
        bool ok = false;
        const double begin = rs->Field(QStringLiteral("BeginDate")).toDate(&ok);
        if (ok)
            days.append(DateOnly(begin));
    }
    return days;
}

// The stored occurrences of the series with that head that a rewrite in
// place walks, in the order it walks them (ties of BeginDate by key, so every
// reading walks them alike). Those an agreed drop deletes first are not among them.
QString StoredOccurrencesSql(const QString &columns, int headID, bool dropModified)
{
    const QString head = Key(headID);
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM tbl_Reservations WHERE RepParentID=") + head
           + QStringLiteral(" AND NOT ReservationID=") + head
           + (dropModified ? QStringLiteral(" AND NOT (NOT RepModified=0 AND NOT Active=0)") : QString())
           + QStringLiteral(" ORDER BY BeginDate, ReservationID");
}

// The periods the save writes, as IsPeriodFree steps them from the first:
// how many follow it, and which of them it does not write active.
struct WrittenPeriods
{
    int repetitions = 0;
    std::vector<bool> leaveOut;
};

// A new series and a rebuild write Repetitions occurrences, a rebuild those on
// a cancelled day of the series it replaces cancelled. A rewrite in place
// steps once for every stored occurrence, however many Repetitions says, and
// writes active only those neither cancelled nor changed on their own: the
// others keep their row as it is. The head is always written active.
WrittenPeriods PeriodsWritten(const ReservationInput &input)
{
    WrittenPeriods written{input.Repetitions, {}};
    if (input.ReservationID == 0 || input.Recurrency < 2 || !input.EditSerie)
        return written;
    if (input.RepetitionsChanged) {
        const QList<double> days = CancelledDays(input.ReservationID);
        written.leaveOut.assign(std::size_t(input.Repetitions) + 1, false);
        Period period{ToWholeSeconds(input.BeginDate), ToWholeSeconds(input.EndDate)};
        for (std::size_t k = 1; k < written.leaveOut.size() && !days.isEmpty(); ++k) {
            if (!StepPeriod(input.Recurrency, period))
                break;   // the period test reports the step that fails
            written.leaveOut[k] = days.contains(DateOnly(period.begin));
        }
        return written;
    }
    written.leaveOut = {false};
    auto rs = OpenRecordset(StoredOccurrencesSql(QStringLiteral("Active, RepModified"), input.ReservationID,
                                                 input.DropModifiedOccurrences));
    for (; !rs->EOF_(); rs->MoveNext())
        written.leaveOut.push_back(ToLong(rs->Field(QStringLiteral("Active"))) == 0
                                   || ToLong(rs->Field(QStringLiteral("RepModified"))) != 0);
    written.repetitions = int(written.leaveOut.size()) - 1;
    return written;
}

// The free-period test of the save: every period it writes active.
PeriodCheck TestPeriods(const ReservationInput &input)
{
    const WrittenPeriods written = PeriodsWritten(input);
    return IsPeriodFree(input.ReservationID, input.ObjectIDs, input.BeginDate, input.EndDate, input.Recurrency,
                        written.repetitions, written.leaveOut);
}

// The rows of the reservation as its editor shows them.
QString ShownCondition(int reservationID, bool editSerie)
{
    const QString key = Key(reservationID);
    return editSerie ? QStringLiteral("ReservationID=") + key + QStringLiteral(" OR RepParentID=") + key
                     : QStringLiteral("ReservationID=") + key;
}

// Raises RecordConflict when what the editor showed changed or is gone, and
// when the reservation or the customer that the save writes is gone.
void CheckShown(const ReservationInput &input)
{
    const ShownReservation &shown = input.Shown;
    if (input.ReservationID != 0) {
        const QString table = QStringLiteral("tbl_Reservations");
        if (OpenRowForSave(table, QStringLiteral("ReservationID"), input.ReservationID, nullptr)->EOF_())
            throw RecordConflict(table, input.ReservationID, true);
        if (shown.reservationID == input.ReservationID
            && (!RowsUnchanged(shown.reservations) || !RowsUnchanged(shown.objects)))
            throw RecordConflict(table, input.ReservationID, false);
    }
    if (input.CustomerID != 0) {
        const QString table = QStringLiteral("tbl_Clients");
        const ShownRow *row = shown.customer.id == input.CustomerID ? &shown.customer : nullptr;
        if (OpenRowForSave(table, QStringLiteral("ClientID"), input.CustomerID, row)->EOF_())
            throw RecordConflict(table, input.CustomerID, true);
        if (row && !RowsUnchanged(shown.prefs))
            throw RecordConflict(table, input.CustomerID, false);
    }
}

// A new series: the occurrences after the head, each one step on. An
// occurrence on one of the cancelled days of the series it replaces is
// written cancelled again.
void AddOccurrences(const ReservationInput &input, const SharedColumns &shared, Period period,
                    const QList<double> &cancelledDays)
{
    auto rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Reservations WHERE ReservationID=0"));
    for (int k = 1; k <= input.Repetitions; ++k) {
        Step(input.Recurrency, period);
        rs->AddNew();
        WriteColumns(*rs, shared, period);
        WriteOccurrenceColumns(*rs, input.ReservationID);
        rs->SetField(QStringLiteral("Active"), !cancelledDays.contains(DateOnly(period.begin)));
        KeepCancelledState(*rs);
        StampBookkeeping(*rs, true, shared.user, shared.today);
        WriteObjects(AssignKey(*rs), shared.objects);
    }
}

// A stored series: every stored occurrence takes its step in date order;
// those saved on their own keep their row, their place in the rhythm counts.
// A rewritten occurrence keeps its key, Active and Created.
void RewriteOccurrences(const ReservationInput &input, const SharedColumns &shared, Period period)
{
    auto rs = OpenRecordset(StoredOccurrencesSql(QStringLiteral("*"), input.ReservationID, false));
    for (; !rs->EOF_(); rs->MoveNext()) {
        Step(input.Recurrency, period);
        if (ToLong(rs->Field(QStringLiteral("RepModified"))) != 0)
            continue;
        WriteColumns(*rs, shared, period);
        WriteOccurrenceColumns(*rs, input.ReservationID);
        KeepCancelledState(*rs);
        StampBookkeeping(*rs, false, shared.user, shared.today);
        rs->Update();
        WriteObjects(int(ToLong(rs->Field(QStringLiteral("ReservationID")))), shared.objects);
    }
}

// Everything after the period test, inside its transaction.
void WriteReservation(ReservationInput &input)
{
    SharedColumns shared;
    shared.today = Today();
    shared.user = G().CurrentUserName;
    if (const auto list = KeyList(input.ObjectIDs))
        shared.objects = list->split(QLatin1Char(','));
    else
        throw db::DbError(db::ErrBadValue,
                          QStringLiteral("The object list \"%1\" is not a list of object keys.").arg(input.ObjectIDs));

    input.CustomerID = SaveBoundRow(QStringLiteral("tbl_Clients"), QStringLiteral("ClientID"), input.CustomerID,
                                    input.CustomerFields);
    SavePrefs(input.CustomerID, input.Prefs);

    shared.clientID = input.CustomerID;
    shared.listClient = input.ListClient;
    shared.lastName = input.LastName;
    shared.persons = input.Persons;
    shared.objectsCount = int(shared.objects.size()) - 1;
    // Texts that could not be read fail the save: none is written empty.
    shared.listReserved = GetObjectTexts(input.ObjectIDs).Value();
    shared.reservedLetter = GetObjectsSummary(input.ObjectIDs).Value();
    shared.listRepeats = GetIntervalText(input.Recurrency, input.Repetitions).Value().left(100);
    shared.state = input.State;
    shared.listState = input.StateText;
    shared.prefs = GetClientPrefsText(input.CustomerID).Value().left(255);
    if (input.ReservationID == 0)
        input.EditSerie = true;

    const QString key = Key(input.ReservationID);
    // A rebuilt series keeps its cancelled days cancelled.
    QList<double> cancelledDays;
    if (input.ReservationID != 0) {
        if (input.Recurrency == 1) {
            DeleteReservations(QStringLiteral("RepParentID=") + key + QStringLiteral(" AND NOT ReservationID=") + key);
        } else if (input.RepetitionsChanged) {
            cancelledDays = CancelledDays(input.ReservationID);
            DeleteReservations(QStringLiteral("RepParentID=") + key + QStringLiteral(" OR ReservationID=") + key);
        }
    }

    const Period first{ToWholeSeconds(input.BeginDate), ToWholeSeconds(input.EndDate)};
    auto rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Reservations WHERE ReservationID=") + key);
    const bool added = rs->EOF_();
    if (added)
        rs->AddNew();
    WriteColumns(*rs, shared, first);
    StampBookkeeping(*rs, added, shared.user, shared.today);
    rs->SetField(QStringLiteral("RepParentID"), input.RepParentID);
    rs->SetField(QStringLiteral("Recurrency"), input.Recurrency);
    rs->SetField(QStringLiteral("Repetitions"), input.Repetitions);
    rs->SetField(QStringLiteral("RepModified"), !input.EditSerie);
    rs->SetField(QStringLiteral("Active"), true);
    input.ReservationID = AssignKey(*rs);
    WriteObjects(input.ReservationID, shared.objects);

    if (input.Recurrency < 2 || !input.EditSerie)
        return;
    if (added)
        AddOccurrences(input, shared, first, cancelledDays);
    else
        RewriteOccurrences(input, shared, first);
}

SaveResult Failure(const QString &description, int code = 0)
{
    SaveResult result;
    result.outcome = SaveOutcome::Failed;
    result.error = description;
    result.errorCode = code;
    return result;
}

} // namespace

void RememberReservation(ShownReservation &shown, int reservationID, bool editSerie)
{
    shown.reservationID = reservationID;
    shown.reservations = {};
    shown.objects = {};
    if (reservationID == 0)
        return;
    const QString rows = ShownCondition(reservationID, editSerie);
    shown.reservations =
        RememberRows(QStringLiteral("SELECT * FROM tbl_Reservations WHERE ") + rows + QStringLiteral(" ORDER BY ReservationID"));
    shown.objects = RememberRows(QStringLiteral("SELECT ReservationFX, VenueObjectFX FROM tbl_ResvObjects WHERE ReservationFX IN "
                                                "(SELECT ReservationID FROM tbl_Reservations WHERE ")
                                 + rows + QStringLiteral(") ORDER BY ReservationFX, VenueObjectFX"));
}

void RememberCustomer(ShownReservation &shown, int customerID, const QStringList &columns)
{
    const QString table = QStringLiteral("tbl_Clients");
    const QString keyField = QStringLiteral("ClientID");
    shown.customer = ShownRow{table, keyField, customerID, {}};
    shown.prefs = {};
    if (customerID == 0)
        return;
    // A customer already gone compares as gone.
    const auto rs = OpenRowForSave(table, keyField, customerID, nullptr);
    if (!rs->EOF_())
        shown.customer = RememberRow(table, keyField, customerID, *rs, columns);
    shown.prefs = RememberRows(QStringLiteral("SELECT PrefFX FROM tbl_ClientsPrefs WHERE ClientFX=") + Key(customerID)
                               + QStringLiteral(" ORDER BY PrefFX"));
}

SaveResult SaveReservation(ReservationInput &input)
{
    const auto connection = CurrentConnection();
    if (!connection || !connection->IsOpen())
        return Failure(QStringLiteral("The database is not open."));

    // The keys and the series flag go back to the editor only once the
    // whole save has been committed.
    ReservationInput work = input;
    // The editor settles the series; a count below 1 (typed as such) is no
    // series either, never a row with a negative count.
    if (work.Recurrency < 2 || work.Repetitions < 1) {
        work.Recurrency = 1;
        work.Repetitions = 0;
    }
    SaveResult result;
    try {
        // IMMEDIATE: the write lock is held from the test on, so no other
        // workstation can store a colliding reservation in between.
        db::TransactionScope scope(*connection);
        CheckShown(work);
        const PeriodCheck check = TestPeriods(work);
        if (check.state == PeriodState::Failed)
            return Failure(check.error);
        if (check.state == PeriodState::Taken) {
            result.outcome = SaveOutcome::NotFree;
            result.collidingBegin = check.collidingBegin;
            return result;
        }
        // The occurrences saved on their own go only now that the save is
        // sure to be stored: a refused test leaves the series whole. Cancelled
        // ones stay until the rebuild has noted their days.
        if (work.DropModifiedOccurrences && work.ReservationID != 0)
            DeleteReservations(QStringLiteral("RepParentID=") + Key(work.ReservationID)
                               + QStringLiteral(" AND NOT RepModified=0 AND NOT Active=0"));
        WriteReservation(work);
        scope.Commit();
    } catch (const RecordConflict &e) {
        result.outcome = SaveOutcome::Conflict;
        result.conflictTable = e.table();
        result.conflictDeleted = e.deleted();
        return result;
    } catch (const db::DbError &e) {
        return Failure(e.description(), e.code());
    } catch (const std::exception &e) {
        return Failure(QString::fromUtf8(e.what()));
    }
    input.ReservationID = work.ReservationID;
    input.CustomerID = work.CustomerID;
    input.EditSerie = work.EditSerie;
    input.Recurrency = work.Recurrency;
    input.Repetitions = work.Repetitions;
    result.outcome = SaveOutcome::Saved;
    return result;
}

} // namespace vlt
