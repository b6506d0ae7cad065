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

// The longest search text and the most words searched for at once. Each word
// becomes a condition per field; the database refuses a condition nested
// deeper than 1000 levels, which a few hundred words reach.
inline constexpr int kSearchMaxChars = 200;
inline constexpr int kSearchMaxWords = 20;

// 0 when the text can be searched for; else the number of the text that
// says why: 1263 too long, 1264 too many words (blank-separated).
int SearchTextRefusal(const QString &searchText);

} // namespace vlt
