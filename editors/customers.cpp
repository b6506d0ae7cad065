#include "editors/customers.h"

namespace vlt {

frm_Customers::frm_Customers()
{
    PreparePageForm(*this, "frm_Customers");
}

// The list and its search arrive with the list itself.
void frm_Customers::SetFilter(const QString &) {}

} // namespace vlt
