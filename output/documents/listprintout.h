#pragma once
// What the list printouts share: the reservation list's captions they copy,
// the reservations of a period, and the rows of the list table.
//
// The list table has a header row (the template's own, never written) and
// below it one row per reservation with six columns, closed by a total row:
//
//   column   reservation row   total row
//   1        ListDate          text 205
//   2        ListClient
//   3        Persons           the sum of Persons
//   4        ListReserved
//   5        ListState
//   6        Prefs

#include "core/lib/database.h"
#include "output/documents/document.h"

#include <QList>
#include <QString>

#include <optional>

namespace vlt::docs {

// The captions of the reservation list that the list printouts copy, filled
// by the list as it opens the printout chooser: Venue is lbl_Venue's (the
// venue's text, into "Room"), ReservationDate lbl_ReservationDate's (the
// working date and the window, into the period list's "DateTime").
struct ListCaptions
{
    QString Venue;
    QString ReservationDate;
};

// "SELECT ReservationID FROM qry_Reservations  WHERE  VenueFX=<venue> AND
// <overlap> ORDER BY BeginDate", or from qry_ReservationsAll without the
// venue part for venue 0: the reservations whose interval overlaps the
// half-open period from..to, by their begin.
QString PeriodKeysSql(double from, double to, int venueID);

// The keys the query gives, in its order; none when it fails.
QList<int> ReservationKeys(const QString &sql);

// The reservation's row of qry_ReservationsAll; nullptr, or a recordset
// without a row, when it can't be read.
RecordsetPtr ReservationRow(int reservationID);

// A cancelled occurrence (Active 0).
bool IsCancelledRow(const RecordsetPtr &record);

// Writes the six columns of the reservation into the row and returns its
// persons (0 when empty or unreadable). A row that can't be read leaves the
// table row empty. A cancelled occurrence reads the cancelled state text in
// its state column and counts no persons.
qint64 FillReservationRow(const std::optional<DocumentTable> &table, int row, const RecordsetPtr &record);

// Closes a list table: text 205 in column 1 of the row, the persons sum in
// column 3.
void FillTotalRow(const std::optional<DocumentTable> &table, int row, qint64 persons);

} // namespace vlt::docs
