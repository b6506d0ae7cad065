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
};

enum class SaveOutcome { Saved, NotFree, Failed };

struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::Failed;
    double collidingBegin = 0.0; // NotFree: BeginDate of the colliding reservation
    QString error;               // Failed: the description for the error dialog
};

// Tests the period and writes everything in one transaction that holds the
// write lock from the test on, so two workstations never store colliding
// reservations. On Saved, input.ReservationID and input.CustomerID hold the
// keys written (a series rebuilt or a single reservation turned into one has
// a new key) and Recurrency and Repetitions the series as stored (a count
// below 1 stores a single reservation); on NotFree or Failed nothing in the
// database nor in input has changed.
SaveResult SaveReservation(ReservationInput &input);

} // namespace vlt
