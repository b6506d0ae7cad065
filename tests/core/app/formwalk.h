#pragma once
// Every window of the program, opened one after the other as the program
// opens them (pages by their tabs, pickers and dialogs by their buttons,
// editors from the settings menu's forms); each is handed to the visitor
// while it shows. The screen tour pictures them, the tests inspect them.

#include "controls/list/kvcombo.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/texts.h"
#include "core/login/lockback.h"
#include "core/login/login.h"
#include "core/ui/dialogs.h"
#include "core/ui/mainwindow.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/dialogserie.h"
#include "reservations/editorreservation.h"
#include "reservations/reservationlist.h"

#include <functional>

namespace formwalk {

// name: a short file-name-like name of the window; window: it, shown.
using Visitor = std::function<void(const QString &name, QWidget *window)>;

namespace detail {

inline QString &ModalName()
{
    static QString name;
    return name;
}

inline void Modal(const QString &name, const std::function<void()> &open)
{
    ModalName() = name;
    open();
    ModalName().clear();
}

template<class F>
void Editor(const QString &name, const Visitor &visit)
{
    F &editor = vlt::forms::Get<F>();
    editor.ShowModeless(vlt::forms::MainWindow());
    visit(name, &editor);
    editor.Unload();
}

} // namespace detail

// A venue with two objects, so the pages and the editors have rows to show.
inline void AddVenueWithTwoObjects()
{
    using namespace vlt;
    G().DbConnection->Execute(QStringLiteral(
        "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Restaurant', 1, 10)"));
    G().DbConnection->Execute(QStringLiteral(
        "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) VALUES "
        "(1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Tisch 2', 1, 2, 20)"));
}

// Changes the language as a user does: the settings editor, the language, OK.
inline void SwitchLanguage(const QString &language)
{
    using namespace vlt;
    auto &settings = forms::Get<frm_EditorSettings>();
    settings.ShowModeless(forms::MainWindow());
    settings.drp_Language->SetID(Variant(GetLanguageID(language).Value()));
    settings.btn_OK->PerformClick();
}

// A new reservation of the first two objects in the reservation editor.
inline vlt::frm_EditorReservation &OpenNewReservation(QWidget *owner)
{
    using namespace vlt;
    auto &editor = forms::Get<frm_EditorReservation>();
    editor.SetObjectIDs(QStringLiteral("1,2"));
    editor.SetReservationID(0);
    editor.SetCustomerID(0);
    editor.SetEditSerie(true);
    editor.SetHideRepeats(false);
    editor.ShowModeless(owner);
    return editor;
}

// Walks every window; the main window must be loaded and shown. Modal
// windows are visited from the modal handler, which the walk sets and puts
// back; the lock comes last and stays on.
inline void WalkAllWindows(const Visitor &visit)
{
    using namespace vlt;
    frm_Main &main = forms::Get<frm_Main>();
    const forms::ModalHandler previous = forms::SetModalHandler([visit](forms::Form &form) {
        if (!detail::ModalName().isEmpty())
            visit(detail::ModalName(), &form);
    });

    main.ShowMainTab(1);
    visit(QStringLiteral("main-availability"), &main);
    auto &availability = forms::Get<frm_Availability>();
    detail::Modal(QStringLiteral("date-picker"), [&] { availability.btn_Calendar->PerformClick(); });
    detail::Modal(QStringLiteral("venue-picker"), [&] { availability.btn_Rooms->PerformClick(); });
    detail::Modal(QStringLiteral("time-picker"), [&] { availability.btn_SelectTime->PerformClick(); });

    main.ShowMainTab(2);
    visit(QStringLiteral("main-reservations"), &main);
    auto &reservations = forms::Get<frm_Reservations>();
    detail::Modal(QStringLiteral("print-chooser"), [&] { reservations.btn_PrintReservations->PerformClick(); });

    main.ShowMainTab(3);
    visit(QStringLiteral("main-customers"), &main);
    main.ShowMainTab(1);

    detail::Modal(QStringLiteral("search"), [&] { main.btn_Search->PerformClick(); });
    detail::Modal(QStringLiteral("dialog-info"), [&] { ShowInfoDialog(GetText(38), GetText(39), &main); });
    detail::Modal(QStringLiteral("dialog-question"),
                  [&] { AskDialog(GetText(40), GetText(41, QStringLiteral("01.12.2026")), &main); });
    detail::Modal(QStringLiteral("series-question"), [&] {
        frm_DialogSerie::Title = GetText(155);
        frm_DialogSerie::Message = GetText(157);
        forms::Get<frm_DialogSerie>().ShowModal(&main);
    });
    detail::Modal(QStringLiteral("settings-menu"), [&] { main.btn_Settings->PerformClick(); });

    auto &editor = OpenNewReservation(&main);
    visit(QStringLiteral("reservation-editor"), &editor);
    editor.Unload();

    detail::Editor<frm_EditorVenues>(QStringLiteral("editor-venues"), visit);
    detail::Editor<frm_EditorOpenHours>(QStringLiteral("editor-openhours"), visit);
    detail::Editor<frm_EditorGroups>(QStringLiteral("editor-groups"), visit);
    detail::Editor<frm_EditorCustomer>(QStringLiteral("editor-customer"), visit);
    detail::Editor<frm_EditorUser>(QStringLiteral("editor-users"), visit);
    detail::Editor<frm_EditorSettings>(QStringLiteral("editor-settings"), visit);

    // The lock with its login over the dimmed main window.
    LockProgram(&main);
    if (QWidget *login = forms::Loaded<frm_Login>())
        visit(QStringLiteral("lock-login"), login);
    forms::SetModalHandler(previous);
}

// The walk leaves the lock on; a login takes it off.
inline void Unlock()
{
    vlt::forms::Unload<vlt::frm_Login>();
    vlt::forms::Unload<vlt::frm_LockBack>();
}

} // namespace formwalk
