#pragma once
// The time picker: a button menu with the time windows now, the whole day and
// the three quick periods of tbl_TimeFilters. A choice writes the window into
// G().TimeFromHours and G().TimeToHours, unloads the menu and refreshes the
// view named by CalenderMode.
//
// PickerView is what the time and venue pickers call on that view.

#include "core/ui/buttonmenu.h"

#include <QString>

#include <functional>

namespace vlt {

// A work page as the pickers refresh it after a choice.
class PickerView
{
public:
    virtual ~PickerView() = default;
    // After a time choice (frm_TimeSelect::TimeMode): the time button's
    // picture and the window of G().TimeFromHours and TimeToHours.
    virtual void RefreshTimeFilter(int timeMode) = 0;
    // After a venue choice (frm_VenueSelect::VenueID and VenueText): the
    // venue becomes the current one.
    virtual void SetVenue(int venueID, const QString &venueText) = 0;
};

// The view of a CalenderMode (1 the reservation list, 2 the availability
// view), nullptr for none. By default the loaded work page of that mode when
// it is a PickerView. Returns the previous lookup; an empty one restores the
// default.
using PickerViewLookup = std::function<PickerView *(int calenderMode)>;
PickerViewLookup SetPickerViews(PickerViewLookup lookup);
PickerView *FindPickerView(int calenderMode);
// Ends a picker's showing after a choice: unloads it, lets pending events run
// so it is gone from the screen, then makes the call on the mode's view.
void UnloadAndRefresh(forms::Form &picker, int calenderMode, const std::function<void(PickerView &)> &call);


class frm_TimeSelect : public ButtonMenu
{
    Q_OBJECT
public:
    // The key of the last time choice: 0 the whole day, -1 now, otherwise a
    // TimeFilterID.
    static inline int TimeMode = 0;
    // The view to refresh after a choice: 1 the reservation list, 2 the
    // availability view; set by the opener before every show.
    static inline int CalenderMode = 0;
    // The text that names what it reads: the time windows.
    static constexpr int kReadWhat = 1717;
    // The text for a chosen quick period that could not be read: nothing
    // changes.
    static constexpr int kPeriodNotRead = 1772;
    // Kept for callers; the picker neither sets nor reads them.
    static inline QString TimeFrom;
    static inline QString TimeTo;

    frm_TimeSelect();

    // Builds the time buttons from tbl_TimeFilters: none when it has no row.
    void ShowVenues();

protected:
    void BuildChoices() override { ShowVenues(); }
    void ButtonClick(int index) override;
};

} // namespace vlt
