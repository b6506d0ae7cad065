/*
 * Reads the eight preference captions and, for one customer, which of them are ticked, then puts
 * both into a row of check boxes. ReadCustomerPrefs fills a CustomerPrefs from two queries before
 * any box changes; ShowCustomerPrefs only writes to the boxes, hiding each one whose caption is
 * empty.
 */
#include "reservations/customerprefs.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "platform/db/recordset.h"
#include "platform/forms/checkbox.h"

namespace vlt {

namespace {

// The PrefID of the current row when a box has it, else 0.
std::size_t BoxOf(const db::Recordset &rs, const char *field)
{
    // An id outside 1..8 maps to 0, which every caller's if skips, so index 0 of the arrays is
    // never written.
    const double id = ToLong(rs.Field(QString::fromLatin1(field)));
    return id >= 1 && id <= 8 ? std::size_t(id) : 0;
}

} // namespace

CustomerPrefs ReadCustomerPrefs(int customerID, bool ticks)
{
    CustomerPrefs prefs;
    const RecordsetPtr texts = OpenRecordset(QStringLiteral("SELECT PrefID, PrefText FROM tbl_Prefs"));
    for (; !texts->EOF_(); texts->MoveNext())
        if (const std::size_t box = BoxOf(*texts, "PrefID"))
            prefs.texts[box] = texts->Field(QStringLiteral("PrefText")).toText().trimmed();
    // With ticks off or no customer (0), every ticked entry stays false from its value
    // initialisation.
    if (ticks && customerID != 0) {
        const RecordsetPtr ticked = OpenRecordset(
            QStringLiteral("SELECT PrefFX FROM tbl_ClientsPrefs WHERE ClientFX=%1").arg(customerID));
        for (; !ticked->EOF_(); ticked->MoveNext())
            if (const std::size_t box = BoxOf(*ticked, "PrefFX"))
                prefs.ticked[box] = true;
    }
    return prefs;
}

void ShowCustomerPrefs(const CustomerPrefs &prefs, const std::array<forms::CheckBox *, 9> &boxes, bool ticks,
                       int height)
{
    // Starts at 1: boxes[0] has no preference and is left untouched.
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        forms::CheckBox *box = boxes[i];
        // Without ticks a box keeps the value it had; only its caption, height and visibility
        // change.
        if (ticks)
            box->SetValue(prefs.ticked[i] ? forms::CheckBox::Checked : forms::CheckBox::Unchecked);
        if (prefs.texts[i].isEmpty()) {
            box->hide();
        } else {
            box->SetCaption(QLatin1Char(' ') + prefs.texts[i]);
            box->resize(box->width(), height);
            box->show();
        }
    }
}

} // namespace vlt
