// The reservation list page on a fixture database in one language (German
// unless "English" is given): the evening's reservations of all venues, a
// cancelled one among them, with one row selected, then the result of a
// search with its marker; then the availability page with the evening's
// taken objects. Shows each page, grabs it from the screen into PNGs
// (reservation-list, reservation-list-search, availability-commands; each
// with "-English" for English) and ends.
//
//   bash scripts/xvfb-program.sh demo_reservationlist [folder] [English]
#include "commandfixture.h"
#include "controls/list/kvlist.h"
#include "core/lib/lookups.h"
#include "core/ui/demosetup.h"
#include "platform/forms/events.h"
#include "reservations/availability.h"
#include "reservations/reservationlist.h"

#include <QApplication>

using namespace vlt;
using commands::At;
using demo::Grab;
using commands::Resv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool english = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("English");
    const QString suffix = english ? QStringLiteral("-English") : QString();
    const QString folder = demo::Start(argc, argv, english ? QStringLiteral("English") : QStringLiteral("Deutsch"));
    QTemporaryDir dir;
    if (!demo::UseFixtureDatabase(dir))
        return 2;
    commands::Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES "
                                  "(1, 'Restaurant', 1, 10), (2, 'Terrasse', 1, 20)"));
    commands::Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                  "Persons, Sort) VALUES (1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Tisch 2', 1, 4, 20), "
                                  "(3, 1, 'Fenstertisch', 1, 2, 30), (4, 2, 'Lounge', 3, 8, 10)"));
    const double day = MakeSerial(2024, 3, 8);
    const struct
    {
        int id;
        QList<int> objects;
        int from, fromMin, to;
        const char *client;
        int persons;
        const char *reserved;
        const char *state;
        const char *prefs;
    } rows[] = {
        {1, {1, 2}, 18, 0, 21, "Berger Anna", 8, "Tisch 1, Tisch 2", "Bestätigt", "Vegetarisch, Kinderstuhl"},
        {2, {3}, 18, 30, 20, "Keller Marco", 2, "Fenstertisch", "Reserviert", ""},
        {3, {4}, 19, 0, 23, "Huber Sara, Firma Alpina", 6, "Lounge", "Vorläufig", "Geburtstag"},
        {4, {1}, 21, 30, 23, "O'Brien Liam", 3, "Tisch 1", "Reserviert", "Allergie: Nüsse"},
        {5, {3}, 20, 15, 22, "Moser Lea", 2, "Fenstertisch", "Erledigt", ""},
        {6, {2}, 19, 30, 22, "Weber Paul", 4, "Tisch 2", "", "Fensterplatz"},
    };
    for (const auto &r : rows) {
        Resv resv{r.id, r.objects, At(day, r.from, r.fromMin), At(day, r.to), QString::fromUtf8(r.client), r.persons};
        resv.state = QString::fromUtf8(r.state);
        resv.prefs = QString::fromUtf8(r.prefs);
        // Cancelled: shown struck through among the live ones.
        if (resv.state.isEmpty()) {
            resv.active = false;
            resv.state = CancelledStateText();
        }
        commands::Add(resv);
        commands::Exec(QStringLiteral("UPDATE tbl_Reservations SET ListReserved='%1', "
                                      "ListDate='%2' WHERE ReservationID=%3")
                           .arg(QString::fromUtf8(r.reserved),
                                QStringLiteral("%1:%2").arg(r.from, 2, 10, QLatin1Char('0')).arg(r.fromMin, 2, 10,
                                                                                                 QLatin1Char('0')))
                           .arg(r.id));
    }

    GlobalState &g = G();
    g.TimeGridHours = 0.5;
    g.DefaultDurationHours = 2.0;
    g.SelectedDate = day;
    g.CurrentVenueID = 0;
    g.CurrentVenueText = english ? QStringLiteral("All venues") : QStringLiteral("Alle Räume");

    frm_Reservations &page = forms::Get<frm_Reservations>();
    page.setWindowTitle(english ? QStringLiteral("Reservations") : QStringLiteral("Reservationen"));
    // The main window gives the time buttons their pictures.
    page.btn_SelectTime->SetPicture(forms::Pics::Get(QStringLiteral("pic_TimeUser")));
    page.show();
    double from = 17.0, to = 23.0;
    page.ShowTimeBar(from, to);
    page.SetTimeFilter();
    kv_List &list = *page.kvl_Reservations;
    list.SetCursorID(Variant(3));
    int first = list.GetRowPos(Variant(3)), last = first;
    list.SelectRange(first, last);
    list.Refresh();
    bool ok = Grab(page, folder + QStringLiteral("/reservation-list") + suffix + QStringLiteral(".png"));

    page.SetFilter(english ? QStringLiteral("Keller") : QStringLiteral("reserviert"));
    ok = Grab(page, folder + QStringLiteral("/reservation-list-search") + suffix + QStringLiteral(".png")) && ok;
    // A blank search takes the page back to its window.
    page.SetFilter(QStringLiteral("   "));
    ok = Grab(page, folder + QStringLiteral("/reservation-list-blank-search") + suffix + QStringLiteral(".png")) && ok;
    forms::Unload<frm_Reservations>();

    // The availability page with its commands: the taken objects of the
    // evening, one selected.
    frm_Availability &view = forms::Get<frm_Availability>();
    view.setWindowTitle(english ? QStringLiteral("Availability") : QStringLiteral("Verfügbarkeit"));
    view.btn_SelectTime->SetPicture(forms::Pics::Get(QStringLiteral("pic_TimeUser")));
    view.show();
    from = 17.0;
    to = 23.0;
    view.ShowTimeBar(from, to);
    view.btn_ShowNOK->PerformClick();
    for (std::size_t i = 1; i < view.pic_Object.size(); ++i)
        if (view.pic_Object[i]->Tag() == QLatin1String("4"))
            view.btn_Object_Click(int(i));
    ok = Grab(view, folder + QStringLiteral("/availability-commands") + suffix + QStringLiteral(".png")) && ok;
    forms::Unload<frm_Availability>();
    demo::End();
    return ok ? 0 : 1;
}
