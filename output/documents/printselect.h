#pragma once
// The printout chooser: a button menu with the four list printouts. The
// reservation list's print button sets the window and its captions, then
// shows it modally over the main window; a click unloads the chooser and runs
// the printout, Esc prints nothing.
//
//   1  the reservations of the list's window        PrintReservationList
//   2  the working date's week, day by day          PrintReservationDays(7)
//   3  the working date's month, day by day         PrintReservationDays(30)
//   4  the working date's month overview            PrintReservationOverview
//
// Choices 2 to 4 take their period from the working date, not from the window.
//
//   frm_PrintSelect::GDATEFROM = GDATEFROM;       // the list's own window
//   frm_PrintSelect::GDATETO = GDATETO;
//   frm_PrintSelect::BDATETOIS24 = BDATETOIS24;
//   frm_PrintSelect::Captions = {lbl_Venue->text(), lbl_ReservationDate->text()};
//   forms::Get<frm_PrintSelect>().ShowModal(forms::MainWindow());

#include "core/ui/buttonmenu.h"
#include "output/documents/listprintout.h"

namespace vlt {

class frm_PrintSelect : public ButtonMenu
{
    Q_OBJECT
public:
    // Set by the caller before the show; they outlive the chooser's unload.
    // The window's start and end as times of day, and whether it runs to the
    // end of the day.
    static inline double GDATEFROM = 0.0;
    static inline double GDATETO = 0.0;
    static inline bool BDATETOIS24 = false;
    // The reservation list's captions, which the printouts copy.
    static inline docs::ListCaptions Captions;

    frm_PrintSelect();

    // Builds the four choice buttons (texts 206 to 209) and fits the height.
    void ShowSettingButtons();

protected:
    void BuildChoices() override { ShowSettingButtons(); }
    void ButtonClick(int index) override;
};

} // namespace vlt
