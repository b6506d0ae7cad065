#pragma once
// The venue picker: a button menu with all venues and each active venue in
// its display order. A choice sets VenueID and VenueText, unloads the menu
// and lets the view named by CalenderMode take the venue (SetVenue).

#include "core/ui/buttonmenu.h"

#include <QString>

namespace vlt {

class frm_VenueSelect : public ButtonMenu
{
    Q_OBJECT
public:
    // The view to refresh after a choice: 1 the reservation list, 2 the
    // availability view; set by the opener before every show.
    static inline int CalenderMode = 0;
    // The text that names what it reads: the venues.
    static constexpr int kReadWhat = 1718;
    // The venue chosen, 0 for all venues, and its button's caption. The venue
    // editor sets them itself before it calls the views' SetVenue.
    static inline int VenueID = 0;
    static inline QString VenueText;

    frm_VenueSelect();

    // Builds the venue buttons: none when no venue is active.
    void ShowVenues();

    // The venue editor's hand-over: the venue becomes the picker's choice and
    // the current work page (G().CurrentPage 1 availability, 2 reservations)
    // takes it; on the customer page nothing more happens.
    static void HandOver(int venueID, const QString &venueText);

protected:
    void BuildChoices() override { ShowVenues(); }
    void ButtonClick(int index) override;
};

} // namespace vlt
