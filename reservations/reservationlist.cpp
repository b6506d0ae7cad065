#include "reservations/reservationlist.h"

#include "core/lib/globals.h"
#include "platform/forms/pushbutton.h"
#include "reservations/timebar.h"

namespace vlt {

frm_Reservations::frm_Reservations()
{
    PreparePageForm(*this, "frm_Reservations");
    btn_SelectTime = new forms::PushButton(this);
    btn_SelectTime->setObjectName(QStringLiteral("btn_SelectTime"));
    btn_SelectTime->setGeometry(8, 8, 150, 40);
    // Placed and shown by the view itself.
    btn_SelectTime->hide();
    // The header arrives with the list; the bar needs nothing of it yet.
    pic_TimeBar = new TimeBar(this, TimeBarHost{&GDATEFROM, &GDATETO, &BDATETOIS24, &BRESETOPENHOURS, {},
                                                [this] { SetTimeFilter(); }});
    pic_TimeBar->move(7, 106);
}

void frm_Reservations::ShowTimeBar(double &timeFrom, double &timeTo)
{
    pic_TimeBar->ShowTimeBar(timeFrom, timeTo);
    timeFrom = G().TimeFromHours;
    timeTo = G().TimeToHours;
}

void frm_Reservations::RefreshTimeBar()
{
    pic_TimeBar->RefreshTimeBar();
}

void frm_Reservations::ShowOpenHours()
{
    pic_TimeBar->ShowOpenHours();
}

// The list's listing and search arrive with the list itself.
void frm_Reservations::SetTimeFilter() {}
void frm_Reservations::SetFilter(const QString &) {}

} // namespace vlt
