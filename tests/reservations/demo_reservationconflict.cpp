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
#include "pagegrab.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/forms/pics.h"
#include "platform/forms/textbox.h"
#include "reservations/editorreservation.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace vlt;

namespace {

const char *const kRows[] = {
    "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Restaurant', 1, 10)",
    "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) VALUES "
    "(1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Fenstertisch', 1, 2, 20)",
    "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Phone, City, MutDate, MutUser) VALUES "
    "(1, 2, 'Berger', 'Anna', '030 123456', 'Berlin', 46000, 'Anna Berger')",
    "INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (1, 8)",
};

// The editor with the dialog over it.
bool GrabOver(QWidget &editor, QWidget &dialog, const QString &path)
{
    demo::Settle();
    const QRect area = editor.frameGeometry().united(dialog.frameGeometry()).adjusted(-12, -12, 12, 12);
    const QPixmap shot = editor.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool ok = shot.save(path);
    std::printf("%s: %s\n", ok ? "screenshot" : "failed", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VLT_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    VLocale::Pin(QStringLiteral("de_DE"));
    SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    forms::Pics::ClearCache();
    G().CurrentUserName = QStringLiteral("Anna Berger");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    if (!fixture::MakeDatabase(path)) {
        std::fprintf(stderr, "no fixture database\n");
        return 2;
    }
    fixture::UseDatabase(path);
    for (const char *sql : kRows)
        fixture::Exec(QString::fromUtf8(sql));
    // The other workstation.
    auto other = db::Connection::Open(path);

    QWidget backdrop;
    backdrop.setStyleSheet(QStringLiteral("background: rgb(51, 42, 41);"));
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    backdrop.show();
    QTest::qWaitForWindowExposed(&backdrop);

    int status = 0;
    QString shot;
    frm_EditorReservation *shown = nullptr;
    // Each question is grabbed, then cancelled: the input stays.
    forms::SetModalHandler([&](forms::Form &form) {
        form.show();
        QTest::qWaitForWindowExposed(&form);
        status |= GrabOver(*shown, form, shot) ? 0 : 1;
        form.Unload();
    });

    const double day = MakeSerial(2027, 3, 12);
    int key = 10;
    for (const char *language : {"Deutsch", "English"}) {
        const QString suffix = QStringLiteral("-%1.png").arg(QLatin1String(language)).toLower();
        VLocale::Pin(QLatin1String(language) == QLatin1String("Deutsch") ? QStringLiteral("de_DE")
                                                                          : QStringLiteral("en_US"));
        G().LanguageFilePath = LanguageFileOf(QLatin1String(language));
        LoadLanguageLines(G().LanguageFilePath);
        BuildTextTable();

        auto &editor = forms::Get<frm_EditorReservation>();
        shown = &editor;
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
            QTest::qWaitForWindowExposed(&editor);
            demo::Settle();
            editor.tbx_Persons->SetText(QStringLiteral("6"));
            editor.tbx_Persons_LostFocus();

            if (QLatin1String(scene) == QLatin1String("changed"))
                other->Execute(QStringLiteral("UPDATE tbl_Reservations SET Persons=8 WHERE ReservationID=%1").arg(key));
            else
                other->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID=%1").arg(key));
            shot = folder + QStringLiteral("/reservation-conflict-") + QLatin1String(scene) + suffix;
            editor.btn_OK_Click();
        }
        // Loaded afresh in the next language.
        G().AppClosing = true;
        forms::Unload<frm_EditorReservation>();
        G().AppClosing = false;
    }
    forms::SetModalHandler(nullptr);
    other.reset();
    G().AppClosing = true;
    forms::UnloadAll();
    fixture::CloseDatabase();
    return status;
}
