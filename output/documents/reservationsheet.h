#pragma once
// The reservation sheet: one reservation as a document from the template
// "Templates/Reservation_<language>.dotx", filled through its field
// bookmarks from the reservation's row of qry_ReservationPrint (plain fields
// and the kind "longdate") and from the settings row (the kind "settings").
// The field "CancelledDates" is the line naming the cancelled dates of the
// reservation and of the series it heads (GetCancelledText).

namespace vlt::docs {

// What could not be read when another workstation's lock stopped a read of
// the sheet: the reservation (LockStopMessage).
constexpr int kReservationSheetNotRead = 1711;

// The reservation list's print button calls this with the key of its current
// reservation, or the RepParentID of an occurrence of a series, and show true:
// the word processor then shows the new, unsaved sheet. show false prints it.
// A key without a reservation does nothing but show the hourglass briefly;
// failures are shown in the error dialog and end the call; under another
// workstation's lock no sheet is made and the user is told so once.
void PrintReservationSheet(int reservationID, bool show);

} // namespace vlt::docs
