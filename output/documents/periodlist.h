#pragma once
// The reservation list of a period: the reservations that overlap the
// reservation list's time window on the working date, as the table of the
// template "Templates/Reservation_List_<language>.dotx", one row each by
// their begin and a total row with the persons (listprintout.h), under the
// venue ("Room") and the date and window ("DateTime") the list shows.

#include "output/documents/listprintout.h"

namespace vlt::docs {

// fromTime and toTime are the window's times of day; with toIs24 it runs to
// the end of the working date, whatever toTime holds. The reservations are
// those of the current venue, of all venues for 0. The table is filled only
// when the template has a bookmark "List". show true shows the document in
// the word processor, false prints it.
void PrintReservationList(double fromTime, double toTime, bool toIs24, bool show, const ListCaptions &captions);

} // namespace vlt::docs
