#pragma once
// The customer list. This is the bare page the main window hosts until the
// list itself is built: it has the member the main window uses, and it does
// nothing yet.

#include "core/ui/mainwindow.h"
#include "platform/forms/form.h"

namespace vlt {

class frm_Customers : public forms::Form, public CustomersPage
{
    Q_OBJECT
public:
    frm_Customers();

    forms::Form &PageForm() override { return *this; }
    void SetFilter(const QString &searchString) override;
};

} // namespace vlt
