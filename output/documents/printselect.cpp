/*
 * Shows a button menu of four printouts and runs the one clicked. The choice number travels in
 * each button's tag. The list window and captions come from static members that the caller set
 * before the show.
 */
#include "output/documents/printselect.h"

#include "core/lib/texts.h"
#include "output/documents/daylist.h"
#include "output/documents/monthoverview.h"
#include "output/documents/periodlist.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/busycursor.h"

namespace vlt {

frm_PrintSelect::frm_PrintSelect() : ButtonMenu(QStringLiteral("frm_PrintSelect"), QStringLiteral("RESERVATIONEN"))
{
    // The title font is set once here, at construction.
    lbl_Title->setFont(forms::MakeFont(QStringLiteral("Americana Std"), 18));
}

void frm_PrintSelect::ShowSettingButtons()
{
    QList<Choice> choices;
    for (int k = 1; k <= 4; ++k)
        choices.append({QString::number(k), GetText(205 + k)});
    BuildButtons(choices);
}

void frm_PrintSelect::ButtonClick(int index)
{
    // The tag is read before Unload takes the buttons away.
    const int choice = btn_Select[index]->Tag().toInt();
    Unload();
    forms::LetPendingRun();
    // The hourglass while the document is made; a message puts the arrow back.
    const forms::BusyCursor busy;
    switch (choice) {
    case 1:
        // Only this choice uses the caller's window; GDATEFROM and GDATETO are times of day.
        docs::PrintReservationList(GDATEFROM, GDATETO, BDATETOIS24, true, Captions);
        break;
    case 2:
        // 7 and 30 are the number of days printed from the working date.
        docs::PrintReservationDays(7, true, Captions);
        break;
    case 3:
        docs::PrintReservationDays(30, true, Captions);
        break;
    case 4:
        docs::PrintReservationOverview(true, Captions);
        break;
    // Any other tag prints nothing.
    default:
        break;
    }
}

} // namespace vlt
