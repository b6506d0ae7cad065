#pragma once
// The reservation list. This is the bare page the main window hosts until the
// list itself is built: it has the members the main window uses, and they do
// nothing yet.

#include "core/ui/mainwindow.h"
#include "platform/forms/form.h"

namespace vlt {

class frm_Reservations : public forms::Form, public ReservationsPage
{
    Q_OBJECT
public:
    frm_Reservations();

    forms::Form &PageForm() override { return *this; }
    void ShowTimeBar(double &timeFrom, double &timeTo) override;
    void SetTimeFilter() override;
    void RefreshTimeBar() override;
    void SetFilter(const QString &searchString) override;
};

} // namespace vlt
