#pragma once
// The day-by-day list of the working date's week or calendar month, from the
// template "Templates/Reservation_List_<language>.dotx": one list table
// (listprintout.h) per day that has reservations. The first such day fills
// the template's own table, under "DateTime" set to that day (the period's
// first day when nothing is listed);
// each later day follows on a new page under a heading of its own (text 109,
// ":", a tab and the day's long date) in a copy of the template's table as it
// stood after its bookmarks were filled. Every table ends with its total row.

#include "output/documents/listprintout.h"

namespace vlt::docs {

// The period of a day-by-day list: the first day and the day after the last.
struct ListPeriod
{
    double first = 0.0;
    double end = 0.0;
};

// days 7: the week of the date, Monday to Sunday; any other value: its
// calendar month.
ListPeriod DaysPeriod(double date, int days);

// The begin day of the first of the reservations whose row can be read;
// firstDay when there is none.
double FirstListedDay(const QList<int> &keys, double firstDay);

// The week (days 7) or the calendar month (days 30) of the working date, of
// the current venue or of all venues for 0. A reservation is listed once, on
// the day of its begin, also when it began before the period. The tables are
// filled only when the template has a bookmark "List". show true shows the
// document in the word processor, false prints it.
void PrintReservationDays(int days, bool show, const ListCaptions &captions);

} // namespace vlt::docs
