#include "reservations/availability.h"

#include "platform/forms/pushbutton.h"

namespace vlt {

frm_Availability::frm_Availability()
{
    PreparePageForm(*this, "frm_Availability");
    btn_SelectTime = new forms::PushButton(this);
    btn_SelectTime->setObjectName(QStringLiteral("btn_SelectTime"));
    btn_SelectTime->setGeometry(8, 8, 150, 40);
    // Placed and shown by the view itself.
    btn_SelectTime->hide();
}

// The view's time bar, listing and search arrive with the view itself.
void frm_Availability::ShowTimeBar(double &, double &) {}
void frm_Availability::SetTimeFilter(bool) {}
void frm_Availability::RefreshTimeBar() {}
void frm_Availability::SetFilter(const QString &, bool) {}

} // namespace vlt
