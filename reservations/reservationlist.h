#pragma once
// The reservation list. This is the bare page the main window hosts until the
// list itself is built: it has the members the main window uses and the
// time-window bar; the listing does nothing yet.

#include "core/ui/mainwindow.h"
#include "platform/forms/form.h"

namespace vlt {

class TimeBar;

class frm_Reservations : public forms::Form, public ReservationsPage
{
    Q_OBJECT
public:
    frm_Reservations();

    // The window as times of day, written by the bar: start, end (0:00 when
    // it ends at 24:00) and whether it ends at 24:00.
    double GDATEFROM = 0.0;
    double GDATETO = 0.0;
    bool BDATETOIS24 = false;
    // Set by the opening-hours editor so the bar redraws the opening hours.
    bool BRESETOPENHOURS = false;

    forms::Form &PageForm() override { return *this; }
    void ShowTimeBar(double &timeFrom, double &timeTo) override;
    void SetTimeFilter() override;
    void RefreshTimeBar() override;
    void ShowOpenHours();
    void SetFilter(const QString &searchString) override;

    TimeBar *pic_TimeBar;
};

} // namespace vlt
