#pragma once
// Storing a reservation from the editor: the customer, its guest information,
// the reservation with its display columns, its objects and its series. The
// editor collects what it shows into ReservationInput; everything here runs
// without widgets.

#include "core/lib/recordbinding.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

namespace vlt {

// What the reservation editor showed, as read when it opened or last
// reloaded: the reservation (with the rows of its series when the whole series
// is edited) and their objects, and the customer with its guest information.
// A save compares them with the database inside its transaction.
struct ShownReservation
{
    int reservationID = 0;      // 0: a new reservation, none compared
    ShownRows reservations;
    ShownRows objects;
    ShownRow customer;          // id 0: a new customer, none compared
    ShownRows prefs;
};

// Reads the reservation as its editor shows it: with the rows of its series
// when editSerie, else the row alone. 0 forgets it.
void RememberReservation(ShownReservation &shown, int reservationID, bool editSerie);
// Reads the customer's columns (those the editor shows and writes) and its
// guest information. 0 forgets it.
void RememberCustomer(ShownReservation &shown, int customerID, const QStringList &columns);

struct ReservationInput
{
    int ReservationID = 0;      // 0: a new reservation
    int CustomerID = 0;         // 0: a new customer
    bool EditSerie = true;      // false: one occurrence saved on its own
    bool RepetitionsChanged = false;
    QString ObjectIDs;          // "4,9,12"
    double BeginDate = 0.0;     // OLE serials
    double EndDate = 0.0;
    int Persons = 0;
    int State = 1;
    QString StateText;          // the text the state box shows
    int RepParentID = 0;
    int Recurrency = 1;         // settled: Repetitions is 0 exactly when this is 1
    int Repetitions = 0;
    QString LastName;           // as typed
    QString ListClient;         // the customer's display text
    BoundValues CustomerFields; // the customer panel's bound inputs
    std::array<bool, 9> Prefs{}; // guest information ticks 1..8 (0 unused)
    // The user agreed to drop occurrences edited on their own (rebuild).
    bool DropModifiedOccurrences = false;
    // What the editor showed; a save compares it (see ShownReservation).
    ShownReservation Shown;
};

enum class SaveOutcome { Saved, NotFree, Conflict, Failed };

struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::Failed;
    double collidingBegin = 0.0; // NotFree: BeginDate of the colliding reservation
    QString error;               // Failed: the description for the error dialog
    int errorCode = 0;           // Failed: the database's code of it, 0 for none
    // Conflict: another workstation changed or deleted what the editor showed
    // since it was read; the table is "tbl_Clients" for the customer (its
    // guest information too), "tbl_Reservations" for the reservation, its
    // series or its objects.
    QString conflictTable;
    bool conflictDeleted = false;
};

// Tests the period and writes everything in one transaction that holds the
// write lock from the test on, so two workstations never store colliding
// reservations. Only the periods the save writes active are tested: not
// those it writes cancelled, nor, in a rewrite of a stored series in place,
// the occurrences it leaves as they are (cancelled or changed on their own).
// Conflict, with nothing written, when
// what input.Shown holds changed or is gone, or when the reservation
// (ReservationID other than 0) or the customer is gone: a save never brings
// back what another workstation deleted. On Saved, input.ReservationID and input.CustomerID hold the
// keys written (a series rebuilt or a single reservation turned into one has
// a new key) and Recurrency and Repetitions the series as stored (a count
// below 1 stores a single reservation); otherwise nothing in the
// database nor in input has changed.
SaveResult SaveReservation(ReservationInput &input);

} // namespace vlt
