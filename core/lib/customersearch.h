#pragma once
// The customer search: one condition over the nine fields a customer is
// looked up by, shared by the reservation editor's customer panel and the
// customer page.

#include <QString>

namespace vlt {

// The fields searched, in the order their conditions are joined.
inline constexpr const char *kCustomerSearchFields[] = {
    "Firm", "FirstName", "LastName", "ZIP", "City", "Mobile", "Fax", "Phone", "Email",
};

// The conditions of the nine fields joined by " OR ", each requiring every
// blank-separated word of the text in that field, the words joined by the
// marker "@@AND@@" (BuildSearchCondition with "<field> like" and "%"), such as
// "( Firm like '%Anna%' @@AND@@ Firm like '%Berg%') OR ( FirstName like ...".
// OpenRecordsetAndOr (or a kv_List's default SQL WHERE) reads the marker as
// AND first and as OR when that finds nobody. Quotes are doubled, so
// "O'Brien" is searched as typed; a blank text gives "".
QString CustomerSearchCondition(const QString &searchText);

} // namespace vlt
