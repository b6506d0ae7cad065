#include "reservations/timeselect.h"

#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/openingreads.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/forms/events.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/dateselector.h"
#include "reservations/reservationlist.h"

#include <QCoreApplication>

#include <exception>

namespace vlt {

namespace {

PickerViewLookup g_views;

// The work page of the mode, when it is loaded and takes the pickers' calls.
PickerView *LoadedPage(int calenderMode)
{
    forms::Form *page = nullptr;
    if (calenderMode == 1)
        page = forms::Loaded<frm_Reservations>();
    else if (calenderMode == 2)
        page = forms::Loaded<frm_Availability>();
    return dynamic_cast<PickerView *>(page);
}

} // namespace

PickerViewLookup SetPickerViews(PickerViewLookup lookup)
{
    PickerViewLookup previous = std::move(g_views);
    g_views = std::move(lookup);
    return previous;
}

PickerView *FindPickerView(int calenderMode)
{
    return g_views ? g_views(calenderMode) : LoadedPage(calenderMode);
}

void UnloadAndRefresh(forms::Form &picker, int calenderMode, const std::function<void(PickerView &)> &call)
{
    picker.Unload();
    forms::LetPendingRun();
    if (PickerView *view = FindPickerView(calenderMode))
        call(*view);
}

frm_TimeSelect::frm_TimeSelect() : ButtonMenu(QStringLiteral("frm_TimeSelect"), QStringLiteral("Zeitfenster wählen")) {}

void frm_TimeSelect::ShowVenues()
{
    // Part of the opening that loads the picker: a table that can't be read
    // is told there, never offered as no choices.
    OpeningReads reads(kReadWhat);
    QList<Choice> choices;
    try {
        auto rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_TimeFilters"));
        if (rs->EOF_())
            return;
        choices.append({QStringLiteral("-1"), GetText(173)});
        choices.append({QStringLiteral("0"), GetText(174)});
        for (; !rs->EOF_(); rs->MoveNext()) {
            const int id = int(ToLong(rs->Field(QStringLiteral("TimeFilterID"))));
            const int text = id >= 1 && id <= 3 ? 194 + id : -1;
            choices.append({QString::number(id), text > 0 ? GetText(text) : QString()});
        }
    } catch (const std::exception &e) {
        reads.Failed(e);
        return;
    }
    BuildButtons(choices);
}

void frm_TimeSelect::ButtonClick(int index)
{
    const int timeMode = int(ToLong(btn_Select[index]->Tag()));
    QuickPeriodHours window;
    if (timeMode == -1) {
        const double now = TimeOnly(PickerNow()) * 24.0;
        window = {now, now};
    } else if (timeMode != 0) {
        const Lookup<QuickPeriodHours> period = GetQuickPeriod(timeMode);
        if (!period.Read()) {
            // A period that could not be read is no whole day: the choice,
            // the window and the views stay, and the picker stays open for
            // another choice. The message waits until the button's handler
            // is over, so its wait never runs inside the button's click.
            forms::Defer(QCoreApplication::instance(),
                         [failure = period.Failure()] { TellNotRead(kPeriodNotRead, failure); });
            return;
        }
        window = period.Value();
    }
    TimeMode = timeMode;
    G().TimeFromHours = window.from;
    G().TimeToHours = window.to;

    UnloadAndRefresh(*this, CalenderMode, [](PickerView &view) { view.RefreshTimeFilter(TimeMode); });
}

} // namespace vlt
