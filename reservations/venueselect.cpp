/*
 * Builds the venue picker's buttons from the active rows of tbl_Venues, each button tagged with
 * its VenueID. A choice goes through UnloadAndRefresh to the work page of CalenderMode. HandOver
 * gives a venue to the current page's view directly, without a menu.
 */
#include "reservations/venueselect.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/openingreads.h"
#include "core/lib/texts.h"
#include "platform/forms/pushbutton.h"
#include "reservations/timeselect.h"

#include <exception>

namespace vlt {

frm_VenueSelect::frm_VenueSelect() : ButtonMenu(QStringLiteral("frm_VenueSelect"), QStringLiteral("Raum wählen")) {}

void frm_VenueSelect::ShowVenues()
{
    // Part of the opening that loads the picker: a table that can't be read
    // is told there, never offered as no choices.
    OpeningReads reads(kReadWhat);
    QList<Choice> choices;
    try {
        auto rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Venues WHERE Active<>0 ORDER BY Sort"));
        // With no active venue no buttons are built, not even the all-venues one.
        if (rs->EOF_())
            return;
        // The all-venues choice comes first with key 0, ahead of the venues in Sort order.
        choices.append({QStringLiteral("0"), GetText(1)});
        for (; !rs->EOF_(); rs->MoveNext())
            choices.append({QString::number(int(ToLong(rs->Field(QStringLiteral("VenueID"))))),
                             rs->Field(QStringLiteral("VenueText")).toText()});
    } catch (const std::exception &e) {
        // A failed read is reported through the opening's reads and builds no buttons.
        reads.Failed(e);
        return;
    }
    BuildButtons(choices);
}

void frm_VenueSelect::ButtonClick(int index)
{
    VenueID = int(ToLong(btn_Select[index]->Tag()));
    VenueText = btn_Select[index]->Caption();
    UnloadAndRefresh(*this, CalenderMode, [](PickerView &view) { view.SetVenue(VenueID, VenueText); });
}

void frm_VenueSelect::HandOver(int venueID, const QString &venueText)
{
    VenueID = venueID;
    VenueText = venueText;
    // The pickers name the pages the other way round.
    const int page = G().CurrentPage;
    // Page 1 maps to mode 2 and page 2 to mode 1; any other page maps to none.
    const int calenderMode = page == 1 ? 2 : page == 2 ? 1 : 0;
    if (calenderMode == 0)
        return;
    // This path does not unload a picker or wait for pending events.
    if (PickerView *view = FindPickerView(calenderMode))
        view->SetVenue(VenueID, VenueText);
}

} // namespace vlt
