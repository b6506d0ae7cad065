#pragma once
// The availability view: a venue's objects, free or taken, for the working
// date and the time window. This is the bare page the main window hosts until
// the view itself is built: it has the members the main window uses, and they
// do nothing yet.

#include "core/ui/mainwindow.h"
#include "platform/forms/form.h"

namespace vlt {

class frm_Availability : public forms::Form, public AvailabilityPage
{
    Q_OBJECT
public:
    frm_Availability();

    forms::Form &PageForm() override { return *this; }
    void ShowTimeBar(double &timeFrom, double &timeTo) override;
    void SetTimeFilter(bool clearSelected) override;
    void RefreshTimeBar() override;
    void SetFilter(const QString &searchString, bool clearSelected) override;
};

} // namespace vlt
