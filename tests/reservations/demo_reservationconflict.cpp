// The reservation editor's question after its save met another
// workstation's change, in German and in English: the reservation changed
// meanwhile, then deleted meanwhile. Each question is grabbed with the editor
// behind it and answered with Cancel, so the typed input stays.
//
//   bash scripts/xvfb-program.sh demo_reservationconflict [folder]
//
// writes reservation-conflict-changed-<language>.png and
// reservation-conflict-deleted-<language>.png into the folder (default
// build/artifacts).
#include "core/ui/demosetup.h"
#include "core/ui/modalgrabs.h"
#include "platform/db/connection.h"
#include "platform/forms/textbox.h"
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
    "INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (1, 8)",
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = demo::Start(argc, argv, QString());
    QTemporaryDir dir;
    if (!demo::UseFixtureDatabase(dir, kRows))
        return 2;
    // The other workstation.
    auto other = db::Connection::Open(G().DbPath);

    // Each question is grabbed, then cancelled: the input stays.
    auto grabs = std::make_unique<demo::ModalGrabs>();
    int status = 0;

    const double day = MakeSerial(2027, 3, 12);
    int key = 10;
    for (const char *language : {"Deutsch", "English"}) {
        const QString suffix = QStringLiteral("-%1.png").arg(QLatin1String(language)).toLower();
        demo::UseLanguage(QLatin1String(language));

        auto &editor = forms::Get<frm_EditorReservation>();
        grabs->behind = &editor;
        for (const char *scene : {"changed", "deleted"}) {
            ++key;
            fixture::Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, "
                                         "Persons, State, RepParentID, Recurrency, Repetitions, RepModified, Active) "
                                         "VALUES (%1, 1, %2, %3, 4, 2, 0, 1, 0, 0, 1)")
                              .arg(key)
                              .arg(day + 19.0 / 24, 0, 'g', 17)
                              .arg(day + 21.0 / 24, 0, 'g', 17));
            fixture::Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, %1)")
                              .arg(key));
            editor.CloseEditor();
            editor.SetReservationID(key);
            editor.SetEditSerie(true);
            editor.SetHideRepeats(false);
            editor.ShowModeless();
            status |= QTest::qWaitForWindowExposed(&editor) ? 0 : 1;
            demo::Wait(400);
            editor.tbx_Persons->SetText(QStringLiteral("6"));
            editor.tbx_Persons_LostFocus();

            if (QLatin1String(scene) == QLatin1String("changed"))
                other->Execute(QStringLiteral("UPDATE tbl_Reservations SET Persons=8 WHERE ReservationID=%1").arg(key));
            else
                other->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID=%1").arg(key));
            grabs->shot = folder + QStringLiteral("/reservation-conflict-") + QLatin1String(scene) + suffix;
            editor.btn_OK_Click();
        }
        // Loaded afresh in the next language.
        G().AppClosing = true;
        forms::Unload<frm_EditorReservation>();
        G().AppClosing = false;
    }
    status |= grabs->Status();
    grabs.reset();
    other.reset();
    demo::End();
    return status;
}
