#include "reservations/dateselector.h"

namespace vlt {

frm_DateSelector::frm_DateSelector() : Form(Border::None)
{
    setObjectName(QStringLiteral("frm_DateSelector"));
}

} // namespace vlt
