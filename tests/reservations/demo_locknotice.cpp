// The two work pages while another workstation holds the database alone, in
// one language (German unless "English" is given): the day is changed, the
// page can't read the next day's opening hours nor its objects or
// reservations within the program's allowance, and says so. Grabs each page
// into PNGs (availability-lock, reservation-list-lock; "-English" for
// English) and ends.
//
//   bash scripts/xvfb-program.sh demo_locknotice [folder] [English]
#include "core/lib/database.h"
#include "core/ui/demosetup.h"
#include "platform/base/oledate.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/reservationlist.h"

#include <QApplication>

using namespace vlt;
using demo::Grab;

namespace {

// The page listed for the next day as a click on the calendar does, under the
// other workstation's lock: one action, as the program's click is.
template<class Page, class List>
void NextDayUnderLock(Page &page, const QString &dbPath, List list)
{
    auto other = db::Connection::Open(dbPath);
    other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        const db::ActionDeadline action;
        G().SelectedDate += 1;
        double from = 17.0, to = 23.0;
        page.ShowTimeBar(from, to);
        list();
    }
    other->Execute(QStringLiteral("ROLLBACK"));
    G().SelectedDate -= 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool english = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("English");
    const QString suffix = english ? QStringLiteral("-English") : QString();
    const QString folder = demo::Start(argc, argv, english ? QStringLiteral("English") : QStringLiteral("Deutsch"));
    QTemporaryDir dir;
    if (!demo::UseRestaurant(dir))
        return 2;
    // The program's connection waits as the program's does.
    G().DbConnection->SetBusyTimeout(DatabaseWaitMs);

    GlobalState &g = G();
    g.TimeGridHours = 0.5;
    g.DefaultDurationHours = 2.0;
    g.SelectedDate = MakeSerial(2024, 3, 8);
    g.CurrentVenueID = 0;
    g.CurrentVenueText = GetText(1);

    frm_Availability &view = forms::Get<frm_Availability>();
    view.setWindowTitle(english ? QStringLiteral("Availability") : QStringLiteral("Verfügbarkeit"));
    view.btn_SelectTime->SetPicture(forms::Pics::Get(QStringLiteral("pic_TimeUser")));
    view.show();
    double from = 17.0, to = 23.0;
    view.ShowTimeBar(from, to);
    view.SetTimeFilter(true);
    NextDayUnderLock(view, g.DbPath, [&view] { view.SetTimeFilter(false); });
    bool ok = Grab(view, folder + QStringLiteral("/availability-lock") + suffix + QStringLiteral(".png"));
    forms::Unload<frm_Availability>();

    frm_Reservations &page = forms::Get<frm_Reservations>();
    page.setWindowTitle(english ? QStringLiteral("Reservations") : QStringLiteral("Reservationen"));
    page.btn_SelectTime->SetPicture(forms::Pics::Get(QStringLiteral("pic_TimeUser")));
    page.show();
    from = 17.0;
    to = 23.0;
    page.ShowTimeBar(from, to);
    page.SetTimeFilter();
    NextDayUnderLock(page, g.DbPath, [&page] { page.SetTimeFilter(); });
    ok = Grab(page, folder + QStringLiteral("/reservation-list-lock") + suffix + QStringLiteral(".png")) && ok;
    forms::Unload<frm_Reservations>();
    demo::End();
    return ok ? 0 : 1;
}
