#pragma once
// The month overview: a calendar of six weeks around the working date's month
// from the template "Templates/Reservation_Overview_<language>.dotx". The
// template's first table holds 42 tables nested in its cells, one per day in
// the order of the text (Monday first, week by week), each with the day's
// label in its cell (1, 1) and the day's reservations in its cell (2, 1), one
// line each: the begin time ("HH:MM"), two blanks and the customer.

#include "output/documents/listprintout.h"

#include <QString>

namespace vlt::docs {

// The calendar's first day: the Monday on or before the 1st of the date's month.
double OverviewGridStart(double date);
// A day's label: the day of the month, ". " and the abbreviated month name
// ("1. März").
QString OverviewDayLabel(double day);
// The month of the date in full and its year ("März 2026").
QString OverviewMonthTitle(double date);

// The working date's month, of the current venue or of all venues for 0. A
// reservation is listed in every day box its interval overlaps, with its
// begin time; a day without reservations keeps the template's text in its
// cell (2, 1). show true shows the document in the word processor, false
// prints it.
void PrintReservationOverview(bool show, const ListCaptions &captions);

} // namespace vlt::docs
