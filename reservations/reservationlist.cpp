#include "reservations/reservationlist.h"

#include "platform/forms/pushbutton.h"

namespace vlt {

frm_Reservations::frm_Reservations()
{
    PreparePageForm(*this, "frm_Reservations");
    btn_SelectTime = new forms::PushButton(this);
    btn_SelectTime->setObjectName(QStringLiteral("btn_SelectTime"));
    btn_SelectTime->setGeometry(8, 8, 150, 40);
    // Placed and shown by the view itself.
    btn_SelectTime->hide();
}

// The list's time bar, listing and search arrive with the list itself.
void frm_Reservations::ShowTimeBar(double &, double &) {}
void frm_Reservations::SetTimeFilter() {}
void frm_Reservations::RefreshTimeBar() {}
void frm_Reservations::SetFilter(const QString &) {}

} // namespace vlt
