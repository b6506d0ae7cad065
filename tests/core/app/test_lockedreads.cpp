// Every window and control that reads as it opens, while another
// workstation holds the database file alone: it does not open, nothing it
// could not read shows, and the user reads that another workstation is
// working with the database, what could not be read and to try again; the
// click waits one allowance at most, by the deadline's own count. Once the
// lock is gone, the same click shows what is stored. A record editor's row
// whose read fails otherwise is told and shown no more. A new reservation
// starts from its defaults and saves what it showed; a reservation that
// could not be read is not called deleted; what the user clicks while a
// click waits does not act on the page afterwards.
#include "fullfile.h"
#include "lockedreads.h"
#include "programstart.h"
#include "core/lib/schemafixture.h"
#include "platform/db/waitfixture.h"

#include "controls/list/combolist.h"
#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/app/program.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/rules.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/binder.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/mainwindow.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "editors/settingselect.h"
#include "output/documents/daylist.h"
#include "output/documents/monthoverview.h"
#include "output/documents/periodlist.h"
#include "output/documents/reservationsheet.h"
#include "output/mail/reservationmail.h"
#include "core/lib/userfiles.h"
#include "core/lib/upkeep.h"
#include "core/ui/idleupkeep.h"
#include "core/lib/searchindex.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/availability.h"
#include "reservations/dateselector.h"
#include "reservations/dialogserie.h"
#include "reservations/editorreservation.h"
#include "reservations/reservationlist.h"
#include "reservations/timeselect.h"
#include "reservations/venueselect.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace vlt;

using namespace vlt::lockedreads;

// Qt Test case that starts a copy of the program in a temporary folder and drives its windows. The
// lock of another workstation is taken around single clicks. Each test row counts the requests in
// m_dialogs before a click and compares afterwards, so every check speaks of the messages that
// click alone asked for. Rows share one running program, so cleanup() puts the page, editors and
// database back after each row.
class LockedReadsTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Records every dialog and message the program asks for, in order. It is built in initTestCase
    // to answer each with Escape. Asked().size() taken before a click is the base that later
    // checks add one message to.
    std::unique_ptr<DialogSeam> m_dialogs;
    // The other workstation's lock while it holds a value. reset() ends the lock, and cleanup()
    // resets it, so a row that fails with the lock held does not leave the file locked for the
    // next row.
    std::optional<fixture::OtherWorkstation> m_other;
    // Look of the 2026-03-20 day button as the date picker showed it while modal. It is cleared at
    // the start of each click, so an empty value means the picker never showed that day.
    QString m_pickerLook;

    // Database file inside the temporary program copy; the lock fixtures open this path to lock
    // the same file the program uses.
    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }

    // Scans the requests from index before to the end and returns the first whose form matches,
    // not the latest. It returns nullptr when none matches, so a picker that never showed reads as
    // not opened.
    const DialogRequest *LastPicker(qsizetype before, const QString &form) const
    {
        const auto &asked = m_dialogs->Asked();
        for (qsizetype i = before; i < asked.size(); ++i)
            if (asked[i].form == form)
                return &asked[i];
        return nullptr;
    }

    // Builds the steps of one named opening. prepare readies the page, click is the action under
    // test, opened and shown read the result, and close undoes it. what is the message number a
    // stopped read must name, and stored is what shows without the lock. A name it does not know
    // leaves click empty, which tells opening() to ask ChoicesOpening instead.
    Opening OpeningOf(const QString &name, qsizetype *asked)
    {
        Opening o;
        // No-op defaults, so callers may run prepare and close for every opening without checking
        // whether a branch set them.
        o.prepare = [] {};
        o.close = [] {};
        // Makes the opened check for a picker: the form must have been asked since *asked with at
        // least buttons btn_Select buttons. *asked is read when the check runs, not when it is
        // built, so a count taken after prepare still applies. For example, the venue picker
        // counts as opened only with two or more select buttons, that is, with its choices read.
        const auto pickerShown = [this, asked](const char *form, int buttons) {
            return [this, asked, form, buttons] {
                const DialogRequest *r = LastPicker(*asked, QString::fromLatin1(form));
                return r && r->buttons.count(QStringLiteral("btn_Select")) >= buttons;
            };
        };
        if (name == QLatin1String("new reservation, from the availability page")) {
            o.prepare = [] { SelectOnly(QStringLiteral("Tisch 1")); };
            o.click = [] { Page().btn_AddSelect_Click(); };
            o.opened = [] { return Editor().isVisible() && Editor().Activated(); };
            o.shown = [] {
                auto &e = Editor();
                if (!e.isVisible())
                    return QString();
                // Persons, state text and the object names after ": " in the caption, joined by
                // '|'. Without a lock this gives "4|<text of state 1>|Tisch 1". While the editor
                // is hidden it gives an empty string, so "not shown" compares equal to the state
                // before the click.
                return e.tbx_Persons->Text() + QLatin1Char('|') + e.drp_State->Text() + QLatin1Char('|')
                       + e.lbl_Objects->Caption().section(QStringLiteral(": "), 1);
            };
            o.close = [] { Editor().CloseEditor(); };
            o.what = frm_EditorReservation::kNewReservationNotRead;
            // Stored form of a new reservation: 4 persons, state 1, and the one object selected in
            // prepare.
            o.stored = QStringLiteral("4|") + GetStateText(1).Value() + QStringLiteral("|Tisch 1");
        } else if (name == QLatin1String("reservation, from the reservation list")) {
            // Reservation 50 is the single reservation inserted in initTestCase, with 6 persons,
            // which gives the "|6" in stored.
            o.click = [] { forms::Get<frm_Reservations>().ShowReservationID(50); };
            o.opened = [] { return Editor().isVisible() && Editor().Activated(); };
            o.shown = [] { return OnShow(Editor().tbx_LastName->Text() + QLatin1Char('|') + Editor().tbx_Persons->Text()); };
            o.close = [] { Editor().CloseEditor(); };
            o.what = frm_EditorReservation::kReservationNotRead;
            o.stored = QStringLiteral("Kessler|6");
        } else if (name == QLatin1String("reservation, from the availability page's card")) {
            // A reservation of its own takes the card in the page's window.
            o.prepare = [] {
                // Reservation 80 runs from 0.52 to 0.55 of the working day, about 12:29 to 13:12,
                // on object 2. INSERT OR REPLACE lets the row be written again after a run that
                // stopped before close.
                G().DbConnection->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Reservations (ReservationID, "
                                                         "ClientFX, BeginDate, EndDate, Persons, State, RepParentID, "
                                                         "Recurrency, Repetitions, Active) "
                                                         "VALUES (80, 3, %1, %2, 5, 1, 0, 1, 0, 1)")
                                              .arg(Sql(kDay + 0.52), Sql(kDay + 0.55)));
                G().DbConnection->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_ResvObjects (VenueObjectFX, "
                                                         "ReservationFX) VALUES (2, 80)"));
                // Times are fractions of a day: 11/24 to 15/24 is 11:00 to 15:00, a window that
                // holds reservation 80, so Tisch 2 lists as taken.
                Page().GDATEFROM = 11 / 24.0;
                Page().GDATETO = 15 / 24.0;
                // The taken objects listed.
                Page().btn_ShowNOK_Click();
                SelectOnly(QStringLiteral("Tisch 2"));
            };
            o.click = [] { Page().btn_Edit_Click(); };
            // The ID check keeps another reservation opening in its place from counting as this
            // one.
            o.opened = [] { return Editor().isVisible() && Editor().Activated() && Editor().ReservationID() == 80; };
            o.shown = [] { return OnShow(Editor().tbx_LastName->Text() + QLatin1Char('|') + Editor().tbx_Persons->Text()); };
            // Undoes prepare in reverse: the object link before its reservation, then the page
            // back to its free objects with Tisch 1 selected, so the next opening starts from the
            // usual page.
            o.close = [] {
                Editor().CloseEditor();
                G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX=80"));
                G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID=80"));
                Page().GDATEFROM = Page().GDATETO = 0;
                Page().btn_ShowOK_Click();
                SelectOnly(QStringLiteral("Tisch 1"));
            };
            o.what = frm_EditorReservation::kReservationNotRead;
            o.stored = QStringLiteral("Kessler|5");
        } else if (name == QLatin1String("customer, from the reservation editor's list")) {
            // A new reservation editor with its customer search run, so the list holds customer 3
            // for the click to pick. Act is used for the part that should complete as a click of
            // its own.
            o.prepare = [] {
                SelectOnly(QStringLiteral("Tisch 1"));
                Act([] { Page().btn_AddSelect_Click(); });
                Editor().btn_Search_Click();
            };
            // Picks customer 3 as a click on its row of the editor's customer list would.
            o.click = [] { Editor().kvl_Customers_ItemClick(Variant(3)); };
            o.opened = [] { return Editor().CustomerID() == 3; };
            o.shown = [] { return Editor().tbx_LastName->Text() + QLatin1Char('|') + Editor().drp_Salutation->Text(); };
            o.close = [] { Editor().CloseEditor(); };
            o.what = frm_EditorReservation::kCustomerNotRead;
            o.stored = QStringLiteral("Kessler|") + Salutation(1);
        } else if (name == QLatin1String("venue picker")) {
            o.click = [] { Page().btn_Rooms_Click(); };
            // Two select buttons mark the venue picker as having read its choices; the picker has
            // no stored text, so shown stays empty and stored stays null.
            o.opened = pickerShown("frm_VenueSelect", 2);
            o.shown = [] { return QString(); };
            o.what = frm_VenueSelect::kReadWhat;
        } else if (name == QLatin1String("time picker")) {
            o.click = [] { Page().btn_SelectTime_Click(); };
            // The time picker must show at least five select buttons to count as opened.
            o.opened = pickerShown("frm_TimeSelect", 5);
            o.shown = [] { return QString(); };
            o.what = frm_TimeSelect::kReadWhat;
        } else if (name == QLatin1String("date picker")) {
            // The look of the closed day as the picker showed it.
            o.click = [this] {
                m_pickerLook.clear();
                // Setting a null handler hands back the one in place. The wrapper passes each form
                // on to it, and the click puts it back afterwards, so only this click sees the
                // recording.
                const forms::ModalHandler seam = forms::SetModalHandler(nullptr);
                forms::SetModalHandler([this, seam](forms::Form &form) {
                    // Finds the day button tagged with the closed day's date (serial 46101 in
                    // initTestCase) and keeps the look the picker gave it.
                    if (auto *picker = qobject_cast<frm_DateSelector *>(&form))
                        for (int k = 0; k < frm_DateSelector::kDays; ++k)
                            if (picker->btn_Day[std::size_t(k)]->Tag() == QStringLiteral("2026-03-20"))
                                m_pickerLook = picker->DayLook(k);
                    seam(form);
                });
                Page().btn_Calendar_Click();
                forms::SetModalHandler(seam);
            };
            // Zero buttons: any request of the date picker's form counts as opened.
            o.opened = pickerShown("frm_DateSelector", 0);
            o.shown = [this] { return m_pickerLook; };
            o.what = frm_DateSelector::kReadWhat;
            // A closed day read from the database shows as "Hidden"; an empty m_pickerLook means
            // the picker never ran.
            o.stored = QStringLiteral("Hidden");
        } else if (name == QLatin1String("customer editor, from the customer page")) {
            o.click = [] { forms::Get<frm_Customers>().ShowCustomerID(3); };
            o.opened = [] { return ShownForm<frm_EditorCustomer>() != nullptr; };
            o.shown = [] {
                auto *e = forms::Loaded<frm_EditorCustomer>();
                // Last name and group text joined by '|'. It is empty while no customer editor is
                // loaded, so a stopped open compares equal to before.
                return e ? e->tbx_LastName->Text() + QLatin1Char('|') + e->drp_Groups->Text() : QString();
            };
            o.close = [] { forms::Unload<frm_EditorCustomer>(); };
            o.what = frm_EditorCustomer::kReadWhat;
            o.stored = QStringLiteral("Kessler|Stammgäste");
        } else if (name == QLatin1String("drop-down of the customer editor")) {
            // Opens customer 3's editor first, under a click of its own, so only the drop-down's
            // read meets the lock.
            o.prepare = [] { Act([] { forms::Get<frm_Customers>().ShowCustomerID(3); }); };
            o.click = [] { forms::Get<frm_EditorCustomer>().drp_Salutation->DropDown(); };
            o.opened = [] { return forms::Get<frm_EditorCustomer>().drp_Salutation->IsDroppedDown(); };
            o.shown = [] {
                kv_Combo *combo = forms::Get<frm_EditorCustomer>().drp_Salutation;
                // Rows are counted only while the list is dropped down; a closed combo counts 0,
                // so a drop-down that failed to open shows "<text>|0".
                const int rows = combo->IsDroppedDown() ? combo->ListWindow()->List()->RecordCount() : 0;
                return combo->Text() + QLatin1Char('|') + QString::number(rows);
            };
            o.close = [] { forms::Unload<frm_EditorCustomer>(); };
            // 1714 is the message number expected when these choices could not be read.
            o.what = 1714;
            // Two salutation rows; the text shown is salutation 1's, read from the database by
            // Salutation().
            o.stored = Salutation(1) + QStringLiteral("|2");
        } else if (name == QLatin1String("groups editor, from the settings menu")) {
            // Menu number 3 opens the groups editor. The other rows use 1 for venues, 2 for users,
            // 4 for opening hours and 5 for settings.
            o.click = [] { OpenSettingsEditor(3); };
            o.opened = [] { return ShownForm<frm_EditorGroups>() != nullptr; };
            o.shown = [] {
                auto *e = forms::Loaded<frm_EditorGroups>();
                // Name of the group with key 2 as the loaded list holds it; empty if the editor
                // never loaded.
                return e ? e->kvl_Groups->GetFieldValue(Variant(2), QStringLiteral("GroupName")).toText() : QString();
            };
            o.close = [] { forms::Unload<frm_EditorGroups>(); };
            o.what = frm_EditorGroups::kReadWhat;
            o.stored = QStringLiteral("Stammgäste");
        } else if (name == QLatin1String("group, from the groups editor's list")) {
            o.prepare = [] { Act([] { OpenSettingsEditor(3); }); };
            o.click = [] { forms::Get<frm_EditorGroups>().ShowID(2); };
            o.opened = [] { return forms::Get<frm_EditorGroups>().CurrentID() == 2; };
            o.shown = [] { return forms::Get<frm_EditorGroups>().tbx_GroupName->Text(); };
            o.close = [] { forms::Unload<frm_EditorGroups>(); };
            o.what = frm_EditorGroups::kReadWhat;
            o.stored = QStringLiteral("Stammgäste");
        } else if (name == QLatin1String("users editor, from the settings menu")) {
            o.click = [] { OpenSettingsEditor(2); };
            o.opened = [] { return ShownForm<frm_EditorUser>() != nullptr; };
            o.shown = [] {
                auto *e = forms::Loaded<frm_EditorUser>();
                // Number of user rows the list holds; one user is stored, so "1".
                return e ? QString::number(e->kvl_Users->RecordCount()) : QString();
            };
            o.close = [] { forms::Unload<frm_EditorUser>(); };
            o.what = frm_EditorUser::kReadWhat;
            o.stored = QStringLiteral("1");
        } else if (name == QLatin1String("user, from the users editor's list")) {
            o.prepare = [] { Act([] { OpenSettingsEditor(2); }); };
            o.click = [] { forms::Get<frm_EditorUser>().ShowID(1); };
            o.opened = [] { return forms::Get<frm_EditorUser>().CurrentID() == 1; };
            o.shown = [] {
                auto &e = forms::Get<frm_EditorUser>();
                return e.tbx_Login->Text() + QLatin1Char('|') + e.drp_UserTypeFX->Text();
            };
            o.close = [] { forms::Unload<frm_EditorUser>(); };
            o.what = frm_EditorUser::kReadWhat;
            // Login and user type of user 1. The type's text comes from text 6, so the expected
            // value follows the program's texts.
            o.stored = QStringLiteral("Brisk|") + GetText(6);
        } else if (name == QLatin1String("venues editor, from the settings menu")) {
            o.click = [] { OpenSettingsEditor(1); };
            o.opened = [] { return ShownForm<frm_EditorVenues>() != nullptr; };
            o.shown = [] {
                auto *e = forms::Loaded<frm_EditorVenues>();
                return e ? e->kvl_Venues->GetFieldValue(Variant(1), QStringLiteral("VenueText")).toText() : QString();
            };
            o.close = [] { forms::Unload<frm_EditorVenues>(); };
            o.what = frm_EditorVenues::kReadWhat;
            o.stored = QStringLiteral("Saal");
        } else if (name == QLatin1String("venue, from the venues editor's list")) {
            o.prepare = [] { Act([] { OpenSettingsEditor(1); }); };
            o.click = [] { forms::Get<frm_EditorVenues>().ShowVenueID(1); };
            o.opened = [] { return forms::Get<frm_EditorVenues>().EditVenueID() == 1; };
            o.shown = [] {
                auto &e = forms::Get<frm_EditorVenues>();
                return e.tbx_VenueText->Text() + QLatin1Char('|') + QString::number(e.kvl_Objects->RecordCount());
            };
            o.close = [] { forms::Unload<frm_EditorVenues>(); };
            o.what = frm_EditorVenues::kReadWhat;
            o.stored = QStringLiteral("Saal|3");
        } else if (name == QLatin1String("venue, picked in the venues editor's list")) {
            // As a click in the list picks it: a venue shown in part closes
            // the editor, with nothing of it left to save.
            o.prepare = [] { Act([] { OpenSettingsEditor(1); }); };
            // Moves the list cursor to venue 1 and emits ItemClick with row 1, column 1 and button
            // 1, so the editor takes it as a picked row rather than a call to ShowVenueID.
            o.click = [] {
                kv_List *list = forms::Get<frm_EditorVenues>().kvl_Venues;
                list->SetCursorID(Variant(1));
                Variant id(1);
                int row = 1, column = 1, columnX = 0;
                short button = 1, shift = 0;
                emit list->ItemClick(id, row, column, columnX, button, shift);
            };
            // Requires the editor to still be shown, since a venue read only in part closes it.
            o.opened = [] {
                auto *e = ShownForm<frm_EditorVenues>();
                return e && e->EditVenueID() == 1;
            };
            o.shown = [] {
                auto *e = ShownForm<frm_EditorVenues>();
                return e ? e->tbx_VenueText->Text() : QString();
            };
            o.close = [] { forms::Unload<frm_EditorVenues>(); };
            o.what = frm_EditorVenues::kReadWhat;
            o.stored = QStringLiteral("Saal");
        } else if (name == QLatin1String("object, from the venues editor's list")) {
            // Venue 1 must be open before its object 2 can be shown; each step is a click of its
            // own.
            o.prepare = [] {
                Act([] { OpenSettingsEditor(1); });
                Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(1); });
            };
            o.click = [] { forms::Get<frm_EditorVenues>().ShowVenueObjectID(2); };
            o.opened = [] { return forms::Get<frm_EditorVenues>().EditObjectID() == 2; };
            o.shown = [] { return forms::Get<frm_EditorVenues>().tbx_ObjectText->Text(); };
            o.close = [] { forms::Unload<frm_EditorVenues>(); };
            o.what = frm_EditorVenues::kReadWhat;
            o.stored = QStringLiteral("Tisch 2");
        } else if (name == QLatin1String("opening-hours editor, from the settings menu")) {
            o.click = [] { OpenSettingsEditor(4); };
            o.opened = [] { return ShownForm<frm_EditorOpenHours>() != nullptr; };
            o.shown = [] {
                auto *e = forms::Loaded<frm_EditorOpenHours>();
                // First Time3 box and closed-day count. initTestCase sets 11:30 and adds one
                // closed day, so stored is "11:30|1".
                return e ? e->tbx_Time3[0]->Text() + QLatin1Char('|') + QString::number(e->kvl_ClosedDays->RecordCount())
                         : QString();
            };
            o.close = [] { forms::Unload<frm_EditorOpenHours>(); };
            o.what = frm_EditorOpenHours::kReadWhat;
            o.stored = QStringLiteral("11:30|1");
        } else if (name == QLatin1String("closed day, from the opening-hours editor's list")) {
            o.prepare = [] { Act([] { OpenSettingsEditor(4); }); };
            o.click = [] { forms::Get<frm_EditorOpenHours>().ShowClosedDayID(1); };
            o.opened = [] { return forms::Get<frm_EditorOpenHours>().CurrentID() == 1; };
            o.shown = [] { return forms::Get<frm_EditorOpenHours>().tbx_DayName->Text(); };
            o.close = [] { forms::Unload<frm_EditorOpenHours>(); };
            o.what = frm_EditorOpenHours::kReadWhat;
            o.stored = QStringLiteral("Betriebsferien");
        } else if (name == QLatin1String("settings editor, from the settings menu")) {
            o.click = [] { OpenSettingsEditor(5); };
            o.opened = [] { return ShownForm<frm_EditorSettings>() != nullptr; };
            o.shown = [] {
                auto *e = forms::Loaded<frm_EditorSettings>();
                return e ? e->tbx_Company->Text() : QString();
            };
            o.close = [] { forms::Unload<frm_EditorSettings>(); };
            o.what = frm_EditorSettings::kReadWhat;
            o.stored = QStringLiteral("Gasthof Linde");
        }
        return o;
    }

    // The same click once nothing stops its reads: it opens and shows what
    // is stored, and tells nothing (a picker it opens is no message).
    // answer, when given, sets the handler of the questions it asks.
    void ShowsStored(Opening &o, const std::function<forms::ModalHandler()> &answer = {})
    {
        o.prepare();
        const qsizetype asked = m_dialogs->Asked().size();
        {
            const forms::ModalHandler seam = answer ? answer() : forms::ModalHandler();
            Act(o.click);
            if (seam)
                forms::SetModalHandler(seam);
        }
        QVERIFY(o.opened());
        // A null stored, as for the venue and time pickers, skips the comparison; those rows check
        // only that the picker opened.
        if (!o.stored.isNull())
            QCOMPARE(o.shown(), o.stored);
        // Every request since the count must be some form other than frm_Dialog: pickers may show,
        // but a message would mean a read still failed.
        for (qsizetype i = asked; i < m_dialogs->Asked().size(); ++i)
            QVERIFY2(m_dialogs->Asked()[i].form != QLatin1String("frm_Dialog"), qPrintable(m_dialogs->Asked()[i].message));
        o.close();
    }

    // Text of one salutation row, read directly from the database to build expected values.
    static QString Salutation(int id)
    {
        auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT Salutation FROM tbl_Salutations WHERE SalutationID=")
                                                  + QString::number(id));
        return rs->Field(0).toText();
    }

    // First column of the first row as text, or a null QVariant when no row matches, which
    // toString() turns into an empty string.
    static QVariant StoredField(const QString &sql)
    {
        auto rs = G().DbConnection->OpenRecordset(sql);
        return rs->EOF_() ? QVariant() : QVariant(rs->Field(0).toText());
    }

private slots:
    // The program copy gets one closed day, opening hours 11:30 to 23:00 and a company name. It
    // also gets reservation 50 (single, 6 persons, state 2, object 2). Reservation 60 is a series
    // (Recurrency 4, one repetition, object 3), and 61 is its occurrence seven days later, with
    // RepParentID 60. Only after setup is the deadline bound lowered, so setup itself is not held
    // to it.
    void initTestCase()
    {
        m_dialogs = std::make_unique<DialogSeam>(DialogAnswer::Escape);
        QString failed;
        QVERIFY2(fixture::StartProgramCopy(m_dir.path(), &failed), qPrintable(failed));
        const auto &conn = G().DbConnection;
        AddCommonRows();
        for (const char *sql : {
                 "INSERT INTO tbl_ClosedDays (ClosedDayID, DayName, ClosedDate, Yearly) VALUES (1, 'Betriebsferien', "
                 "46101, 0)",
                 "UPDATE tbl_OpenHours SET Time3='11:30', Time4='23:00' WHERE OpenHourID=1",
                 "UPDATE tbl_Settings SET Company='Gasthof Linde'",
             })
            conn->Execute(QString::fromUtf8(sql));
        // Confirms that serial 46101, written as the closed day, is 2026-03-20, the date the date
        // picker row looks for.
        QCOMPARE(MakeSerial(2026, 3, 20), 46101.0);
        // A single reservation, and a series of two with its occurrence.
        conn->Execute(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, Persons, "
                                     "State, RepParentID, Recurrency, Repetitions, Active) VALUES "
                                     "(50, 3, %1, %2, 6, 2, 0, 1, 0, 1), (60, 3, %3, %4, 2, 1, 0, 4, 1, 1), "
                                     "(61, 3, %5, %6, 2, 1, 60, 1, 0, 1)")
                          .arg(Sql(kDay + 0.75), Sql(kDay + 0.8), Sql(kDay + 1.5), Sql(kDay + 1.55),
                               Sql(kDay + 8.5), Sql(kDay + 8.55)));
        conn->Execute(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (2, 50), (3, 60), "
                                     "(3, 61)"));
        // Working date and a 12:00 to 14:00 filter make the availability page show cards; the
        // check that Tisch 1 has a card guards every SelectOnly that follows.
        G().SelectedDate = kDay;
        G().TimeFromHours = 12;
        G().TimeToHours = 14;
        Page().SetTimeFilter(true);
        QVERIFY(CardOf(QStringLiteral("Tisch 1")) > 0);
        // Each click's waits are held to kBoundMs, the allowance WaitSpan::WithinAllowance checks
        // against.
        db::ActionDeadline::SetBound(kBoundMs);
    }
    void cleanupTestCase()
    {
        // The default bound goes back before the program ends.
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        fixture::EndProgram();
    }

    void cleanup()
    {
        // The lock ends first, so the writes below are not stopped by it. MakeRoom undoes
        // FillTheFile in case a full-disk row failed before doing so itself.
        m_other.reset();
        ResetClosedDayCaches();
        fixture::MakeRoom();
        // Client rows from 90000 up are removed here and in fullDiskSave as rows made by saves
        // during a test.
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID>=90000"));
        // Each editor a row may leave open is closed or unloaded, so the next row finds none
        // loaded.
        if (auto *editor = forms::Loaded<frm_EditorReservation>())
            editor->CloseEditor();
        forms::Unload<frm_EditorCustomer>();
        CloseSettingsEditors();
    }

    void opening_data()
    {
        // Name of the opening; it is passed to OpeningOf, then to ChoicesOpening.
        QTest::addColumn<QString>("window");
        // lockStarts: "at once" before the click; "in the series question"
        // after the click's first read succeeded, while the question waits.
        QTest::addColumn<QString>("lockStarts");
        // Each window is locked "at once", before its click. Names OpeningOf does not know (the
        // drop-downs and lists) are built by ChoicesOpening.
        for (const char *window :
             {"new reservation, from the availability page", "reservation, from the reservation list",
              "reservation, from the availability page's card",
              "customer, from the reservation editor's list", "venue picker", "time picker", "date picker",
              "customer editor, from the customer page", "drop-down of the customer editor",
              "groups editor, from the settings menu", "group, from the groups editor's list",
              "users editor, from the settings menu", "user, from the users editor's list",
              "venues editor, from the settings menu", "venue, from the venues editor's list",
              "object, from the venues editor's list", "opening-hours editor, from the settings menu",
              "closed day, from the opening-hours editor's list", "settings editor, from the settings menu",
              "groups drop-down of the customer editor", "state drop-down of the reservation editor",
              "groups drop-down of the reservation editor's customer panel",
              "object type drop-down of the venues editor", "user type drop-down of the users editor",
              "time grid drop-down of the settings editor", "customer list, all customers again",
              "reservation list, its window on the working date",
              "customer list of the reservation editor, a name typed"})
            QTest::newRow(window) << QString::fromLatin1(window) << QStringLiteral("at once");
        // The one row whose lock starts inside the series question, after the click's first read
        // has succeeded.
        QTest::newRow("occurrence, from the reservation list, the lock starting in the series question")
            << QStringLiteral("occurrence") << QStringLiteral("in the series question");
    }
    void opening()
    {
        QFETCH(QString, window);
        QFETCH(QString, lockStarts);
        // Taken here only so the picker checks have a base; it is taken again after prepare.
        qsizetype asked = m_dialogs->Asked().size();
        const bool inQuestion = lockStarts == QLatin1String("in the series question");
        Opening o;
        // ShowReservationID(61) asks the series question first. "Kessler|2" is the occurrence's
        // stored text, with its 2 persons.
        if (inQuestion) {
            // The question answered "this occurrence"; the lock starts while it waits.
            o.click = [] { forms::Get<frm_Reservations>().ShowReservationID(61); };
            o.opened = [] { return Editor().isVisible() && Editor().Activated() && Editor().ReservationID() == 61; };
            o.shown = [] { return OnShow(Editor().tbx_LastName->Text() + QLatin1Char('|') + Editor().tbx_Persons->Text()); };
            o.close = [] { Editor().CloseEditor(); };
            o.prepare = [] {};
            o.what = frm_EditorReservation::kReservationNotRead;
            o.stored = QStringLiteral("Kessler|2");
        } else {
            // Unknown names leave click empty, which passes the window on to ChoicesOpening.
            o = OpeningOf(window, &asked);
            if (!o.click)
                o = ChoicesOpening(window);
        }
        QVERIFY(o.click);
        // Installs a handler that answers the series question with "this occurrence". When lock is
        // true it starts the other workstation's lock just before, so the click's next read meets
        // it. Other forms go to the handler in place. It returns that handler for the caller to
        // restore.
        const auto answerQuestion = [this](bool lock) {
            const forms::ModalHandler seam = forms::SetModalHandler(nullptr);
            forms::SetModalHandler([this, seam, lock](forms::Form &form) {
                if (auto *question = qobject_cast<frm_DialogSerie *>(&form)) {
                    if (lock)
                        m_other.emplace(DbFile(), true);
                    question->btn_SelectElement->PerformClick();
                    return;
                }
                seam(form);
            });
            return seam;
        };

        // Under the lock.
        o.prepare();
        asked = m_dialogs->Asked().size();
        const QString before = o.shown();
        {
            // Other rows lock before the click; the in-question row leaves the lock to the answer
            // handler.
            const forms::ModalHandler seam = inQuestion ? answerQuestion(true) : forms::ModalHandler();
            if (!inQuestion)
                m_other.emplace(DbFile(), true);
            // WaitSpan counts the waits and their length during the click, and ShownWindows notes
            // every window shown during it.
            const fixture::WaitSpan span;
            const ShownWindows windows;
            QElapsedTimer clock;
            clock.start();
            Act(o.click);
            // Time from the click to its return, logged only. The check that counts is
            // WithinAllowance.
            const qint64 elapsed = clock.elapsed();
            // Not even for a moment, to be closed again.
            QVERIFY2(windows.names.isEmpty(), qPrintable(windows.names.join(QLatin1Char(' '))));
            // The lock ends before the checks and before restoring the handler, so nothing after
            // this waits on it.
            m_other.reset();
            if (seam)
                forms::SetModalHandler(seam);
            qInfo("%s: %s; %lld ms from the click to the message", qPrintable(window), qPrintable(span.Describe()),
                  elapsed);
            // At least one wait proves the click met the lock, rather than skipping the read.
            QVERIFY(span.Waits() > 0);
            QVERIFY2(span.WithinAllowance(kBoundMs), qPrintable(span.Describe()));
        }
        const auto &told = m_dialogs->Asked();
        // Lists report the lock in place of their rows, so no message is added and nothing shows.
        if (o.inPlace) {
            // The list says so in place of its rows, and shows none.
            QCOMPARE(told.size(), asked);
            QVERIFY(o.inPlace()->ReadStoppedByLock());
            QCOMPARE(o.shown(), QString());
        } else {
            // Exactly one message naming o.what, and the page as it was before the click.
            QCOMPARE(told.size(), asked + 1);
            QVERIFY2(TellsStop(told.last(), o.what),
                     qPrintable(Told(*m_dialogs, asked)));
            // Nothing it could not read shows: an open window shows what it did.
            QCOMPARE(o.shown(), before);
        }
        // Closed before the retry, so ShowsStored starts from the same state as the locked click.
        QVERIFY(!o.opened());
        o.close();

        // The lock gone, the same click shows what is stored.
        ShowsStored(o, inQuestion ? std::function<forms::ModalHandler()>([&] { return answerQuestion(false); })
                                  : std::function<forms::ModalHandler()>());
    }

    // A record editor's read of its row that fails otherwise than for a
    // lock (its table gone, as on a damaged file) is no row gone either: as
    // under the lock, one message says what could not be read and why, the
    // editor does not open or stays on what it showed, and no editor holds
    // empty fields under the key it could not read. With the table back,
    // the same click shows what is stored.
    void rowReadFailsOtherwise_data()
    {
        // The window to open and the table that is taken away while it reads.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        const struct
        {
            const char *window;
            const char *table;
        } rows[] = {
            {"customer editor, from the customer page", "tbl_Clients"},
            {"customer, from the reservation editor's list", "tbl_Clients"},
            {"group, from the groups editor's list", "tbl_Groups"},
            {"users editor, from the settings menu", "tbl_Users"},
            {"user, from the users editor's list", "tbl_Users"},
            {"venue, from the venues editor's list", "tbl_Venues"},
            {"object, from the venues editor's list", "tbl_VenueObjects"},
            {"closed day, from the opening-hours editor's list", "tbl_ClosedDays"},
            {"settings editor, from the settings menu", "tbl_Settings"},
            // The reads after the row's, or besides it: their failure is
            // the row's too, never defaults or another row's values that
            // a save writes back.
            {"opening-hours editor, from the settings menu", "tbl_OpenHours"},
            {"customer editor, from the customer page", "tbl_ClientsPrefs"},
            {"customer editor, from the customer page", "tbl_Prefs"},
            {"customer, from the reservation editor's list", "tbl_ClientsPrefs"},
            {"settings editor, from the settings menu", "tbl_Prefs"},
            {"settings editor, from the settings menu", "tbl_TimeFilters"},
            {"venue, picked in the venues editor's list", "tbl_VenueObjects"},
            // A lookup a click acts on, and a picker's choices.
            {"reservation, from the availability page's card", "tbl_ResvObjects"},
            {"time picker", "tbl_TimeFilters"},
        };
        // The row name joins window and table, since several windows appear with more than one
        // table.
        for (const auto &row : rows)
            QTest::addRow("%s, %s", row.window, row.table) << QString::fromLatin1(row.window)
                                                            << QString::fromLatin1(row.table);
    }
    void rowReadFailsOtherwise()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        qsizetype asked = m_dialogs->Asked().size();
        // Only windows OpeningOf knows are used here; there is no fallback to ChoicesOpening.
        Opening o = OpeningOf(window, &asked);
        QVERIFY(o.click);
        o.prepare();
        asked = m_dialogs->Asked().size();
        const QString before = o.shown();
        {
            // The table is away only for this scope, so it is back before the checks and the later
            // click.
            const TableGone gone(table);
            Act(o.click);
        }
        const auto &told = m_dialogs->Asked();
        // One message that names both what could not be read and the table, then the page
        // unchanged and the window not opened.
        QCOMPARE(told.size(), asked + 1);
        QVERIFY2(TellsNotRead(told.last(), o.what, table),
                 qPrintable(Told(*m_dialogs, asked)));
        QCOMPARE(o.shown(), before);
        QVERIFY(!o.opened());
        o.close();

        // With the table back, the same opening shows what is stored and asks no message.
        ShowsStored(o);
    }

    // The lock starts between a record editor's read and its OK: the save
    // says so within one allowance and keeps the input, the stored row stays
    // as it was; after the lock the same OK saves what the editor shows.
    void okAfterTheLockBegan_data()
    {
        // One row per record editor whose OK is pressed after the lock begins.
        QTest::addColumn<QString>("editor");
        for (const char *editor : {"customer", "group", "venue", "object", "user", "settings", "opening hours",
                                   "closed day"})
            QTest::newRow(editor) << QString::fromLatin1(editor);
    }
    void okAfterTheLockBegan()
    {
        QFETCH(QString, editor);
        // Opens the settings menu's editor, then optionally a row in it, each as a click of its
        // own.
        const auto settingsEditor = [](int menu, std::function<void()> then = {}) {
            return [menu, then] {
                Act([menu] { OpenSettingsEditor(menu); });
                if (then)
                    Act(then);
            };
        };
        // Opens venue 1 and, when object is nonzero, that object of it; object 0 leaves the
        // venue's fields in use.
        const auto venue = [](int object) {
            return [object] {
                forms::Get<frm_EditorVenues>().ShowVenueID(1);
                if (object)
                    forms::Get<frm_EditorVenues>().ShowVenueObjectID(object);
            };
        };
        // User 1's editor with first and last name filled when empty, since the save needs them;
        // the field under test is the phone.
        const auto user = [] {
            auto &e = forms::Get<frm_EditorUser>();
            e.ShowID(1);
            // What the save asks for besides.
            for (forms::TextBox *box : {e.tbx_FirstName, e.tbx_LastName})
                if (box->Text().trimmed().isEmpty())
                    box->SetText(QStringLiteral("Brandt"));
        };
        EditedRow r;
        if (editor == QLatin1String("customer"))
            r = Edited<frm_EditorCustomer>([] { Act([] { forms::Get<frm_Customers>().ShowCustomerID(3); }); },
                                           [](auto &e) { return e.tbx_LastName; }, [](auto &e) { return e.btn_OK; },
                                           "tbl_Clients", "ClientID", 3, "LastName");
        else if (editor == QLatin1String("group"))
            r = Edited<frm_EditorGroups>(settingsEditor(3, [] { forms::Get<frm_EditorGroups>().ShowID(2); }),
                                         [](auto &e) { return e.tbx_GroupName; }, [](auto &e) { return e.btn_Save; },
                                         "tbl_Groups", "GroupID", 2, "GroupName");
        else if (editor == QLatin1String("venue"))
            r = Edited<frm_EditorVenues>(settingsEditor(1, venue(0)), [](auto &e) { return e.tbx_VenueText; },
                                         [](auto &e) { return e.btn_SaveVenue; }, "tbl_Venues", "VenueID", 1,
                                         "VenueText");
        else if (editor == QLatin1String("object"))
            r = Edited<frm_EditorVenues>(settingsEditor(1, venue(2)), [](auto &e) { return e.tbx_ObjectText; },
                                         [](auto &e) { return e.btn_SaveObject; }, "tbl_VenueObjects",
                                         "VenueObjectID", 2, "ObjectText");
        else if (editor == QLatin1String("user"))
            r = Edited<frm_EditorUser>(settingsEditor(2, user), [](auto &e) { return e.tbx_Phone; },
                                       [](auto &e) { return e.btn_Save; }, "tbl_Users", "UserID", 1, "Phone");
        else if (editor == QLatin1String("settings"))
            r = Edited<frm_EditorSettings>(settingsEditor(5), [](auto &e) { return e.tbx_Company; },
                                           [](auto &e) { return e.btn_OK; }, "tbl_Settings", "SettingsID", 1,
                                           "Company");
        else if (editor == QLatin1String("opening hours"))
            r = Edited<frm_EditorOpenHours>(settingsEditor(4), [](auto &e) { return e.tbx_Time3[0]; },
                                            [](auto &e) { return e.btn_OK; }, "tbl_OpenHours", "OpenHourID", 1,
                                            "Time3");
        else
            r = Edited<frm_EditorOpenHours>(
                settingsEditor(4, [] { forms::Get<frm_EditorOpenHours>().ShowClosedDayID(1); }),
                [](auto &e) { return e.tbx_DayName; }, [](auto &e) { return e.btn_SaveDay; }, "tbl_ClosedDays",
                "ClosedDayID", 1, "DayName");
        // Edited bundles the opening, the field under test, the OK button, a shown check and the
        // row's table, key column, key value and edited column.
        const auto &[open, field, ok, shown, table, key, id, column] = r;
        // Builds, for example, " FROM tbl_Venues WHERE VenueID=1", shared by the row snapshot and
        // the single-field reads.
        const QString where = QStringLiteral(" FROM %1 WHERE %2=%3").arg(table, key, id);
        // Every field of the stored row as text. The list is empty when no row matches, which the
        // check before the click rules out.
        const auto storedRow = [&where] {
            auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT *") + where);
            QStringList values;
            for (int i = 0; !rs->EOF_() && i < rs->FieldCount(); ++i)
                values << rs->Field(i).toText();
            return values;
        };
        const QString storedValue = StoredField(QStringLiteral("SELECT ") + column + where).toString();
        // A value of the column's own form that it did not hold.
        const QString changed = column == QLatin1String("Time3") ? QStringLiteral("11:00")
                                : storedValue.isEmpty()          ? QStringLiteral("0711 2")
                                                                 : storedValue + QStringLiteral(" 2");

        // The field must show the stored value before it is changed; the snapshot is taken after
        // the edit but before the lock.
        open();
        QVERIFY(shown());
        QCOMPARE(field()->Text(), storedValue);
        field()->SetText(changed);
        const QStringList before = storedRow();
        QVERIFY(!before.isEmpty());
        const qsizetype asked = m_dialogs->Asked().size();
        {
            // The lock starts after the read and before OK, and ends with this scope.
            const fixture::OtherWorkstation other(DbFile(), true);
            const fixture::WaitSpan span;
            Act([&ok] { ok()->PerformClick(); });
            qInfo("%s: %s", qPrintable(editor), qPrintable(span.Describe()));
            QVERIFY2(span.WithinAllowance(kBoundMs), qPrintable(span.Describe()));
        }
        // One message, whose title is text 1203 in capitals.
        QCOMPARE(m_dialogs->Asked().size(), asked + 1);
        QCOMPARE(m_dialogs->Asked().last().title, GetText(1203).toUpper());
        // The editor stays open with the changed input, and the stored row is unchanged in every
        // field.
        QVERIFY(shown());
        QCOMPARE(field()->Text(), changed);
        QCOMPARE(storedRow(), before);

        // Without the lock the same OK saves silently: no new message, and the column now holds
        // the changed value.
        Act([&ok] { ok()->PerformClick(); });
        QCOMPARE(m_dialogs->Asked().size(), asked + 1);
        QCOMPARE(StoredField(QStringLiteral("SELECT ") + column + where).toString(), changed);
        // Writes the old value back so later rows and openings see the stored texts they expect.
        G().DbConnection->Execute(QStringLiteral("UPDATE %1 SET %2='%3' WHERE %4=%5").arg(table, column, storedValue, key, id));
        // The cards show the object's stored name again.
        Page().SetTimeFilter(true);
    }

    // A new reservation under the lock, then the same click after it: the
    // editor starts from its defaults (not from an editor cancelled before)
    // and saves the persons, state and objects it showed.
    void newReservation()
    {
        // Fills name, firm and preference 2 in a first editor, then cancels it, so the later
        // checks show whether a new editor starts from its defaults or from this one.
        SelectOnly(QStringLiteral("Tisch 1"));
        Act([] { Page().btn_AddSelect_Click(); });
        auto &e = Editor();
        QVERIFY(e.isVisible());
        e.tbx_LastName->SetText(QStringLiteral("Altname"));
        e.tbx_Firm->SetText(QStringLiteral("Altfirma"));
        e.lbl_Prefs[2]->SetValue(1);
        e.btn_Cancel_Click();
        QVERIFY(!e.isVisible());

        {
            const fixture::OtherWorkstation other(DbFile(), true);
            // The second new reservation is clicked under the lock and must end in the message
            // with no editor shown.
            Act([] { Page().btn_AddSelect_Click(); });
        }
        QVERIFY(TellsStop(m_dialogs->Asked().last(), frm_EditorReservation::kNewReservationNotRead));
        QVERIFY(!e.isVisible());

        // The third click, without the lock, must show empty name and firm and preference 0, not
        // the cancelled input.
        Act([] { Page().btn_AddSelect_Click(); });
        QVERIFY(e.isVisible());
        QCOMPARE(e.tbx_LastName->Text(), QString());
        QCOMPARE(e.tbx_Firm->Text(), QString());
        QCOMPARE(e.lbl_Prefs[2]->Value(), 0);
        const QString persons = e.tbx_Persons->Text();
        const QString state = e.drp_State->Text();
        // Defaults of a new reservation: 4 persons and state 1's text, with Tisch 1 as the
        // selected object.
        QCOMPARE(persons, QStringLiteral("4"));
        QCOMPARE(state, GetStateText(1).Value());
        QVERIFY2(e.lbl_Objects->Caption().endsWith(QStringLiteral(": Tisch 1")), qPrintable(e.lbl_Objects->Caption()));
        // Salutation, name and phone are filled so the save has what it needs. Persons, state and
        // objects are left as the editor showed them.
        SetComboID(e.drp_Salutation, 2);
        e.tbx_LastName->SetText(QStringLiteral("Neumann"));
        e.tbx_Phone->SetText(QStringLiteral("030 1234"));
        Act([&e] { e.btn_OK_Click(); });
        QVERIFY(!e.isVisible());
        const QString saved = QStringLiteral("SELECT %1 FROM tbl_Reservations WHERE LastName='Neumann'");
        QCOMPARE(StoredField(saved.arg(QStringLiteral("Persons"))).toString(), persons);
        // State is stored as the number 1, ListState as the state's text the editor showed.
        QCOMPARE(StoredField(saved.arg(QStringLiteral("State"))).toString(), QStringLiteral("1"));
        QCOMPARE(StoredField(saved.arg(QStringLiteral("ListState"))).toString(), state);
        // The one object linked is VenueObjectFX 1, the object shown as Tisch 1.
        QCOMPARE(StoredField(QStringLiteral("SELECT group_concat(VenueObjectFX) FROM tbl_ResvObjects WHERE ReservationFX="
                                            "(SELECT ReservationID FROM tbl_Reservations WHERE LastName='Neumann')"))
                     .toString(),
                 QStringLiteral("1"));
        // Object links go before their reservation, as elsewhere in this class.
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX IN (SELECT ReservationID "
                                                 "FROM tbl_Reservations WHERE LastName='Neumann')"));
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE LastName='Neumann'"));
    }

    // A reservation that could not be read is not called deleted; one that
    // is gone still is.
    void notCalledDeleted_data()
    {
        // Whether the reservation is gone before the click, and whether the click comes from the
        // list or opens the editor directly.
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("fromTheList");   // else the editor opened on its own
        QTest::newRow("under another workstation's lock, from the list") << false << true;
        QTest::newRow("under another workstation's lock, the editor") << false << false;
        QTest::newRow("deleted at another workstation, from the list") << true << true;
        QTest::newRow("deleted at another workstation, the editor") << true << false;
    }
    void notCalledDeleted()
    {
        QFETCH(bool, deleted);
        QFETCH(bool, fromTheList);
        const int id = 70;
        // Reservation 70 on the working day, 12:00 to about 13:12, written again in each row; the
        // deleted rows remove it at once.
        G().DbConnection->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, "
                                                 "EndDate, Persons, State, Active) VALUES (%1, 3, %2, %3, 3, 1, 1)")
                                      .arg(id)
                                      .arg(Sql(kDay + 0.5), Sql(kDay + 0.55)));
        if (deleted)
            G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID=%1").arg(id));
        const qsizetype asked = m_dialogs->Asked().size();
        {
            std::optional<fixture::OtherWorkstation> other;
            // Only the rows that keep the reservation take the lock, so "deleted" is tested with
            // every read working.
            if (!deleted)
                other.emplace(DbFile(), true);
            if (fromTheList) {
                Act([id] { forms::Get<frm_Reservations>().ShowReservationID(id); });
            } else {
                // Opens the editor directly on the key, as something other than the list would,
                // with repeats shown and the series in edit.
                Act([id] {
                    auto &e = Editor();
                    e.SetHideRepeats(false);
                    e.SetEditSerie(true);
                    e.SetReservationID(id);
                    e.Open(forms::MainWindow());
                });
            }
        }
        // One message, and only that one.
        QCOMPARE(m_dialogs->Asked().size(), asked + 1);
        // The editor never shows in any of the four rows.
        const DialogRequest &told = m_dialogs->Asked().last();
        QVERIFY(!Editor().isVisible());
        // A deleted reservation gets title text 106 and message 107. A locked one gets the stop
        // message, which must not contain message 107's text.
        if (deleted) {
            QCOMPARE(told.title, GetText(106).toUpper());
            QCOMPARE(told.message, Shown(107));
        } else {
            QVERIFY2(TellsStop(told, frm_EditorReservation::kReservationNotRead), qPrintable(told.message));
            QVERIFY(!told.message.contains(Shown(107)));
        }
        // Removes reservation 70 for every row; when it was already deleted the statement finds
        // nothing.
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID=%1").arg(id));
    }

    // A save refused for a full disk says that nothing was saved, that the
    // disk is full and what to do; the input stays, and with room again the
    // same OK saves it.
    void fullDiskSave_data()
    {
        // Which editor's OK meets the full file: the customer editor or the reservation editor.
        QTest::addColumn<bool>("reservation");
        QTest::newRow("customer editor") << false;
        QTest::newRow("reservation editor") << true;
    }
    void fullDiskSave()
    {
        QFETCH(bool, reservation);
        forms::PushButton *ok = nullptr;
        forms::TextBox *lastName = nullptr;
        QWidget *window = nullptr;
        // A new reservation for Tisch 1 with salutation and phone, the fields its save needs
        // besides the last name.
        if (reservation) {
            SelectOnly(QStringLiteral("Tisch 1"));
            Act([] { Page().btn_AddSelect_Click(); });
            auto &e = Editor();
            SetComboID(e.drp_Salutation, 1);
            e.tbx_Phone->SetText(QStringLiteral("030 99"));
            ok = e.btn_OK, lastName = e.tbx_LastName, window = &e;
        } else {
            // The customer editor is opened on ID 0 and given salutation 1 and a phone.
            Act([] { forms::Get<frm_Customers>().ShowCustomerID(0); });
            auto &e = forms::Get<frm_EditorCustomer>();
            e.drp_Salutation->SetID(Variant(1));
            e.tbx_Phone->SetText(QStringLiteral("030 99"));
            ok = e.btn_OK, lastName = e.tbx_LastName, window = &e;
        }
        lastName->SetText(QStringLiteral("Vollmer"));
        // Both editors save a client named Vollmer, so counting clients by that name shows whether
        // anything was saved.
        const QString stored = QStringLiteral("SELECT Count(*) FROM tbl_Clients WHERE LastName='Vollmer'");
        // The file is filled right before OK and room is made right after, so the checks and the
        // second OK run with room again.
        fixture::FillTheFile();
        const qsizetype asked = m_dialogs->Asked().size();
        Act([ok] { ok->PerformClick(); });
        fixture::MakeRoom();
        QCOMPARE(m_dialogs->Asked().size(), asked + 1);
        const DialogRequest &told = m_dialogs->Asked().last();
        QCOMPARE(told.title, GetText(1660).toUpper());
        // The message begins with the first paragraph of message 1730 (the part before the first
        // blank line) and ends with text 1166, given the database's own reason.
        QVERIFY2(told.message.startsWith(Shown(1730).section(QStringLiteral("\n\n"), 0, 0)), qPrintable(told.message));
        QVERIFY2(told.message.endsWith(GetText(1166, QStringLiteral("database or disk is full"))), qPrintable(told.message));
        QVERIFY(window->isVisible());
        QCOMPARE(lastName->Text(), QStringLiteral("Vollmer"));
        // Nothing saved: the editor stays open with the name kept, and no client named Vollmer
        // exists.
        QCOMPARE(StoredField(stored).toString(), QStringLiteral("0"));

        // With room again the same OK saves one client and closes the editor.
        Act([ok] { ok->PerformClick(); });
        QVERIFY(!window->isVisible());
        QCOMPARE(StoredField(stored).toString(), QStringLiteral("1"));
        // Removes the rows either editor may have saved, object links before their reservations.
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID>=90000 OR LastName='Vollmer'"));
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX IN (SELECT ReservationID "
                                                 "FROM tbl_Reservations WHERE LastName='Vollmer')"));
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE LastName='Vollmer'"));
    }

    // The list's commands on an occurrence of a series, and the sheet,
    // e-mail and list printouts they hand on to, under the lock: one busy
    // message however many reads the lock stopped, and nothing asked,
    // deleted, printed or mailed (an occurrence read as single would go out
    // or be deleted alone). After the lock the same command acts on the
    // series.
    void listCommands_data()
    {
        // Command to run, the message number its stop must name, and what it does once the lock is
        // gone.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("what");
        // What the same command does once the lock is gone; empty: not run.
        QTest::addColumn<QString>("afterwards");
        // An edit or delete of an occurrence asks the series question.
        const QString question = QStringLiteral("asked frm_DialogSerie");
        QTest::newRow("edit") << QStringLiteral("edit") << 1711 << question;
        QTest::newRow("delete") << QStringLiteral("delete") << 1711 << question;
        // Print and mail go out under 60, the series parent, not under the occurrence 61.
        QTest::newRow("print") << QStringLiteral("print") << 1711 << QStringLiteral("print 60");
        QTest::newRow("mail") << QStringLiteral("mail") << 1711 << QStringLiteral("mail 60");
        // Rows with an empty afterwards are not run a second time.
        QTest::newRow("the sheet itself") << QStringLiteral("sheet") << 1711 << QString();
        QTest::newRow("the e-mail itself") << QStringLiteral("e-mail") << 1711 << QString();
        QTest::newRow("the period list") << QStringLiteral("period list") << 1731 << QString();
        QTest::newRow("the days list") << QStringLiteral("days list") << 1731 << QString();
        QTest::newRow("the month overview") << QStringLiteral("month overview") << 1731 << QString();
    }
    void listCommands()
    {
        QFETCH(QString, command);
        QFETCH(int, what);
        QFETCH(QString, afterwards);
        QStringList sent;
        // Printing and mailing are replaced by recorders, so nothing leaves the test. The previous
        // actions are kept to restore at the end.
        ReservationListActions actions;
        actions.printSheet = [&sent](int key) { sent << QStringLiteral("print %1").arg(key); };
        actions.mailReservation = [&sent](int key) { sent << QStringLiteral("mail %1").arg(key); };
        const ReservationListActions previous = SetReservationListActions(std::move(actions));
        auto &list = forms::Get<frm_Reservations>();
        // Points the list at occurrence 61 on its own day (kDay + 8), 11:00 to 15:00.
        QVERIFY(ListPointingAt(kDay + 8, 11 / 24.0, 15 / 24.0, 61));
        const docs::ListCaptions captions{QStringLiteral("Saal"), QString()};
        const std::function<void()> click = [&] {
            if (command == QLatin1String("edit"))
                list.btn_Edit_Click();
            else if (command == QLatin1String("delete"))
                list.btn_Delete_Click();
            else if (command == QLatin1String("print"))
                list.btn_Print_Click();
            else if (command == QLatin1String("mail"))
                list.btn_SendMail_Click();
            else if (command == QLatin1String("sheet"))
                docs::PrintReservationSheet(61, true);
            else if (command == QLatin1String("e-mail"))
                mail::MailReservation(61);
            else if (command == QLatin1String("period list"))
                docs::PrintReservationList(11 / 24.0, 15 / 24.0, false, true, captions);
            else if (command == QLatin1String("days list"))
                docs::PrintReservationDays(7, true, captions);
            else
                docs::PrintReservationOverview(true, captions);
        };
        // Counts files in the user files folder; an unchanged count shows that no printout was
        // written.
        const auto userFiles = [] { return QDir(UserFilesFolder()).entryList(QDir::Files).size(); };
        const qsizetype files = userFiles();
        const qsizetype asked = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            const fixture::WaitSpan span;
            // One click, however many reads the lock stops inside it, must add one message.
            Act(click);
            qInfo("%s: %s", qPrintable(command), qPrintable(span.Describe()));
            QVERIFY2(span.WithinAllowance(kBoundMs), qPrintable(span.Describe()));
        }
        const auto &told = m_dialogs->Asked();
        QCOMPARE(told.size(), asked + 1);
        QVERIFY2(TellsStop(told.last(), what), qPrintable(Told(*m_dialogs, asked)));
        // Nothing sent, no editor, no new file, and 61 still active: nothing acted on the
        // occurrence as if it were single.
        QVERIFY(sent.isEmpty());
        QVERIFY(!Editor().isVisible());
        QCOMPARE(userFiles(), files);
        QCOMPARE(StoredField(QStringLiteral("SELECT Active<>0 FROM tbl_Reservations WHERE ReservationID=61")).toString(),
                 QStringLiteral("1"));

        // The same click without the lock; done lists what was sent, then each form asked. For
        // example, "print 60" for print and "asked frm_DialogSerie" for edit and delete.
        if (!afterwards.isEmpty()) {
            const qsizetype before = m_dialogs->Asked().size();
            Act(click);
            QStringList done = sent;
            for (qsizetype i = before; i < m_dialogs->Asked().size(); ++i)
                done << QStringLiteral("asked ") + m_dialogs->Asked()[i].form;
            QCOMPARE(done.join(QLatin1Char(',')), afterwards);
        }
        // Restores the list actions and the working date so later rows start from the usual page.
        SetReservationListActions(previous);
        G().SelectedDate = kDay;
    }

    // Input given while the upkeep waits for another workstation's lock at
    // a quiet moment is the user's: it reaches the page, and no hourglass
    // shows. Given while a click's read waits, it is dropped.
    void inputDuringABackgroundWait_data()
    {
        // Which waits under the lock: the upkeep at a quiet moment, or a read as a click makes it.
        QTest::addColumn<bool>("upkeep");   // else the user's click
        QTest::newRow("the upkeep at a quiet moment") << true;
        QTest::newRow("a click") << false;
    }
    void inputDuringABackgroundWait()
    {
        QFETCH(bool, upkeep);
        QWidget *main = forms::MainWindow();
        QVERIFY(main);
        // A field of the test's own on the main window takes the keys.
        auto *field = new QLineEdit(main);
        field->show();
        main->activateWindow();
        QApplication::setActiveWindow(main);
        field->setFocus();
        // A part of the search index's work is due: a save noted a key.
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Reservations SET Persons=Persons WHERE ReservationID=50"));
        // Only the upkeep's row has quiet moments at once.
        if (upkeep)
            IdleUpkeep::SetTimes(0, 0);
        IdleUpkeep quiet(main);
        // The thread's wait tally is read before and after, so the waits this row caused can be
        // told apart.
        const db::ActionDeadline::Tally before = db::ActionDeadline::ThreadTally();
        bool hourglass = false;
        bool ran = false;
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            // The key press and release are posted before the wait starts, so they sit in the
            // queue while it runs. Whether the field receives them shows whether the wait kept or
            // dropped input.
            QTimer::singleShot(0, main, [&] {
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
                if (upkeep) {
                    ran = quiet.CheckNow();
                } else {
                    ran = true;
                    // The read meets the lock; an exception it throws is swallowed, since the row
                    // checks only the wait, the cursor and the input.
                    try {
                        OpenRecordset(QStringLiteral("SELECT Count(*) FROM tbl_Clients"))->EOF_();
                    } catch (const std::exception &) {
                    }
                }
                // The override cursor is read while the wait is still in effect; only a click's
                // wait should show it.
                hourglass = QApplication::overrideCursor() != nullptr;
            });
            // Lets the zero-delay timer fire inside the lock's scope, so the wait happens while
            // the file is locked.
            QTest::qWait(1);
            QCoreApplication::processEvents();
        }
        // Delivers whatever input is still queued after the lock ends.
        QCoreApplication::processEvents();
        IdleUpkeep::SetTimes(-1, -1);
        const db::ActionDeadline::Tally after = db::ActionDeadline::ThreadTally();
        QVERIFY(ran);
        // Both rows waited. Only the upkeep's wait counts as a background wait, shows no hourglass
        // and lets the key through as "a".
        QVERIFY(after.waits > before.waits);
        QCOMPARE(after.backgroundWaits > before.backgroundWaits, upkeep);
        QCOMPARE(hourglass, !upkeep);
        QCOMPARE(field->text(), upkeep ? QStringLiteral("a") : QString());
        delete field;
    }

    // Clicks and keys given while a click waits under the lock (queued as
    // the window system queues them) don't act on the page once it ends;
    // given after it, they do.
    void inputDuringTheWait()
    {
        SelectOnly(QStringLiteral("Tisch 1"));
        const QStringList selected = Selection();
        frm_Availability &v = Page();
        QWidget *canvas = v.pic_Scroller;
        // Posts a left press and release at a card's point on the canvas, as the window system
        // would queue them.
        const auto click = [canvas](int card) {
            const QPointF at = CardPoint(card);
            const QPointF global = canvas->mapToGlobal(at);
            QCoreApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                                Qt::NoButton, Qt::NoModifier));
        };
        bool given = false;
        // Called on each wait under the lock. It shows the busy cursor, as the restored default
        // observer does. On the first wait only it queues clicks on Tisch 2 and Tisch 3 and a
        // space key; std::exchange returns the old value, so later calls return early.
        G().DbConnection->SetWaitObserver([&] {
            forms::BusyCursor::ShowUntilIdle();
            if (std::exchange(given, true))
                return;
            click(CardOf(QStringLiteral("Tisch 2")));
            click(CardOf(QStringLiteral("Tisch 3")));
            QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
            QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier));
        });
        const qsizetype asked = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            // A real mouse click on the add button; the new reservation's read meets the lock.
            QTest::mouseClick(v.btn_AddSelect, Qt::LeftButton);
        }
        // Hands the queued clicks and keys to the page after the wait has ended.
        QCoreApplication::processEvents();
        G().DbConnection->SetWaitObserver(forms::BusyCursor::ShowUntilIdle);
        QVERIFY(given);
        QCOMPARE(m_dialogs->Asked().size(), asked + 1);
        QVERIFY(TellsStop(m_dialogs->Asked().last(), frm_EditorReservation::kNewReservationNotRead));
        QVERIFY(!Editor().isVisible());
        // The selection is as before the click, so the queued input did not act.
        QCOMPARE(Selection(), selected);

        // Input given after the wait acts as ever.
        click(CardOf(QStringLiteral("Tisch 2")));
        QCoreApplication::processEvents();
        QCOMPARE(Selection().size(), selected.size() + 1);
    }
};

int main(int argc, char *argv[])
{
    // The program's application object must exist before the test object and before qExec runs the
    // slots.
    ProgramApplication app(argc, argv);
    LockedReadsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_lockedreads.moc"
