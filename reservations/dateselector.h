#pragma once
// The calendar picker. This is the bare form the main window hides at every
// page change and search until the picker itself is built.

#include "platform/forms/form.h"

namespace vlt {

class frm_DateSelector : public forms::Form
{
    Q_OBJECT
public:
    frm_DateSelector();
};

} // namespace vlt
