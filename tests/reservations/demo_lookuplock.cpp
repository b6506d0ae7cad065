// The reservation editor when a duration is picked while another workstation
// holds the database alone, in German and in English: "3 Stunden" chosen
// before (18:00 to 21:00), then "4 Stunden" clicked in the open list under
// the lock. The message is grabbed with the editor behind it; then, the lock
// gone, the editor with the drop-down and the summary as they were.
//
//   bash scripts/xvfb-program.sh demo_lookuplock [folder]
//
// writes lookups-duration-message-<language>.png and
// lookups-duration-kept-<language>.png into the folder (default
// build/artifacts/lookups).
#include "controls/list/combolist.h"
#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/startup.h"
#include "core/ui/demosetup.h"
#include "core/ui/modalgrabs.h"
#include "core/ui/dialogs.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "reservations/editorreservation.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace vlt;

namespace {

const auto kRows = {
    "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Restaurant', 1, 10)",
    "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) VALUES "
    "(1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Fenstertisch', 1, 2, 20)",
    "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Phone, City, MutDate, MutUser) VALUES "
    "(1, 2, 'Berger', 'Anna', '030 123456', 'Berlin', 46000, 'Anna Berger')",
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString folder = demo::Start(argc, argv, QString());
    if (argc <= 1)
        folder += QStringLiteral("/lookups");
    QDir().mkpath(folder);
    QTemporaryDir dir;
    if (!demo::UseFixtureDatabase(dir, kRows))
        return 2;
    InstallDialogReports();
    G().DbConnection->SetBusyTimeout(DatabaseWaitMs);
    db::ActionDeadline::SetBound(1500);

    // The message is grabbed with the editor behind it, then closed.
    auto grabs = std::make_unique<demo::ModalGrabs>();
    int status = 0;

    const double day = MakeSerial(2027, 3, 12);
    int key = 10;
    for (const char *language : {"Deutsch", "English"}) {
        const QString suffix = QStringLiteral("-%1.png").arg(QLatin1String(language)).toLower();
        demo::UseLanguage(QLatin1String(language));
        // The lookup rows in the language, as the program's start writes them.
        ApplyLanguageToData();
        ++key;
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, "
                                     "Persons, State, RepParentID, Recurrency, Repetitions, RepModified, Active) "
                                     "VALUES (%1, 1, %2, %3, 4, 2, 0, 1, 0, 0, 1)")
                          .arg(key)
                          .arg(day + 18.0 / 24, 0, 'g', 17)
                          .arg(day + 20.0 / 24, 0, 'g', 17));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, %1)").arg(key));

        auto &editor = forms::Get<frm_EditorReservation>();
        grabs->behind = &editor;
        editor.CloseEditor();
        editor.SetReservationID(key);
        editor.SetEditSerie(true);
        editor.SetHideRepeats(false);
        editor.ShowModeless();
        status |= QTest::qWaitForWindowExposed(&editor) ? 0 : 1;
        demo::Wait(400);
        // "3 Stunden" chosen: the end 21:00.
        editor.drp_Duration->SetID(Variant(5));
        editor.drp_Duration_Change(Variant(5));
        editor.drp_Duration->DropDown();
        demo::Wait(300);

        auto other = db::Connection::Open(G().DbPath);
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        grabs->shot = folder + QStringLiteral("/lookups-duration-message") + suffix;
        {
            // A click on the row, through the list's own mouse handlers.
            const db::ActionDeadline click;
            kv_List *list = editor.drp_Duration->ListWindow()->List();
            int y = list->RowHeight() / 2;
            while (list->GetIDFromY(float(y)).toInteger() != 6 && y < list->height())
                y += list->RowHeight();
            QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(40, y));
        }
        // The message comes once the list's handler has returned.
        demo::Wait(300);
        other->Execute(QStringLiteral("ROLLBACK"));
        other.reset();
        status |= demo::GrabAround({&editor}, 12, folder + QStringLiteral("/lookups-duration-kept") + suffix) ? 0 : 1;

        G().AppClosing = true;
        forms::Unload<frm_EditorReservation>();
        G().AppClosing = false;
    }
    status |= grabs->Status();
    grabs.reset();
    demo::End();
    return status;
}
