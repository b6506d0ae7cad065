#pragma once
// The e-mail of one reservation: a new draft of the mail host to the
// customer's address, with the subject text 198 and the mail template of the
// active language filled from the reservation's print row and the settings
// row as its HTML body, shown to the user, who sends it himself.

namespace vlt::mail {

// What could not be read when another workstation's lock stopped a read of
// the e-mail: the reservation (LockStopMessage).
constexpr int kMailReservationNotRead = 1711;

// The reservation list's mail button calls this with the key of its current
// reservation, or the RepParentID of an occurrence of a series. Nothing is
// returned; the user learns everything from the draft or a dialog:
// - a key without a row of qry_ReservationPrint: text 106 with text 107,
//   and no draft;
// - a missing or unreadable template: text 30 with the reason, and then the
//   draft with an empty body;
// - a read that another workstation's lock stopped: the busy message
//   naming the reservation (OpeningReads), and no draft;
// - any other failure (no mail client, a failed query, a draft that can't be
//   shown): text 30 with its description, and no draft.
void MailReservation(int ReservationID);

} // namespace vlt::mail
