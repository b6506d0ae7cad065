// What the windows do after they opened, while another workstation holds the
// database file alone. A drop-down's choice whose row could not be read is
// not taken: the drop-down, the summary and what OK saves keep the choice
// from before, and the user reads one message for the action, the
// drop-down's or the editor's. An editor whose read after a save, a delete
// or a restore was stopped closes after that one message, which says the
// change was made and could not be read back yet (never to make it again),
// with nothing of the row it showed left to save; so does one whose read
// fails otherwise (its table gone). An editor of two sets of fields saved apart stays open
// instead, with only the set it could not read emptied and disabled, and
// the other set's input kept for its own save. A settings save whose read
// back was stopped says that the settings were saved, and the program takes
// them in at its next quiet moment after the lock. After the lock the same
// action works. A new customer is not called a customer that could not be
// read.
#include "platform/db/recordset.h"

#include <QApplication>
#include <QLineEdit>

#include "lockedreads.h"
#include "programstart.h"
#include "core/lib/schemafixture.h"
#include "platform/db/waitfixture.h"

#include "controls/list/combolist.h"
#include "controls/list/keyinput.h"
#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/app/program.h"
#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/settings.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/lib/upkeep.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/filedialogs.h"
#include "core/ui/cover.h"
#include "core/ui/formstyle.h"
#include "core/ui/idleupkeep.h"
#include "core/ui/mainwindow.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "editors/settingselect.h"
#include "output/backup/backupfile.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/editorreservation.h"
#include "reservations/reservationlist.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace vlt;
using namespace vlt::lockedreads;

namespace {

constexpr int kReservation = 90;

QString Stored(const QString &sql)
{
    return FirstField(sql);
}

// One drop-down of an editor, as a row of the table: the editor opened with
// the choice from before shown, the key one step down the list, what the
// editor shows of the choice besides the drop-down, its save and what the
// save wrote.
struct Choice
{
    std::function<void()> open;
    std::function<kv_Combo *()> combo;
    int target = 0;
    // The editor's text for a choice whose row it could not read; 0 for a
    // drop-down whose choice the editor takes as the list gave it.
    int what = 0;
    std::function<QString()> shown;
    std::function<void()> ok;
    std::function<QString()> saved;
    // What OK saves of the choice from before; without it, what is stored.
    std::function<QString()> savedBefore;
    std::function<void()> close;
};

// Monday's day opening as stored ("from|to"), put back as it was at the end.
class MondayKept
{
public:
    MondayKept() : m_before(Now()) {}
    ~MondayKept()
    {
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_OpenHours SET Time3='%1', Time4='%2' WHERE OpenHourID=1")
                                      .arg(m_before.section(QLatin1Char('|'), 0, 0), m_before.section(QLatin1Char('|'), 1)));
    }
    MondayKept(const MondayKept &) = delete;
    MondayKept &operator=(const MondayKept &) = delete;

    static QString Now() { return FirstField(QStringLiteral("SELECT Time3 || '|' || Time4 FROM tbl_OpenHours WHERE OpenHourID=1")); }
    const QString &Before() const { return m_before; }

private:
    QString m_before;
};

// The venue editor's object fields hold no object and take no input: empty,
// disabled, neither save nor delete; Add is there to read them again.
bool ObjectsUnread(const frm_EditorVenues &e)
{
    return e.cont_Tables->isVisibleTo(&e) && e.EditObjectID() == 0 && e.tbx_ObjectText->Text().isEmpty()
           && e.tbx_Persons->Text().isEmpty() && e.drp_Type->Text().isEmpty() && !e.tbx_ObjectText->isEnabled()
           && !e.tbx_Persons->isEnabled() && !e.drp_Type->Enabled() && !e.btn_SaveObject->isVisibleTo(&e)
           && !e.btn_DeleteObject->isVisibleTo(&e) && e.btn_AddObject->isVisibleTo(&e) && e.btn_AddObject->isEnabled();
}

// The same of the opening-hours editor's closed-day panel.
bool ClosedDayUnread(const frm_EditorOpenHours &e)
{
    return e.CurrentID() == 0 && e.tbx_DayName->Text().isEmpty() && e.tbx_ClosedDate->Text().isEmpty()
           && e.lbl_Yearly->Value() == 0 && e.lbl_MutDate->Caption().isEmpty() && !e.tbx_DayName->isEnabled()
           && !e.tbx_ClosedDate->isEnabled() && !e.lbl_Yearly->isEnabled() && !e.btn_Calendar->isEnabled()
           && !e.btn_SaveDay->isVisibleTo(&e) && !e.btn_DeleteDay->isVisibleTo(&e) && e.btn_AddDay->isVisibleTo(&e)
           && e.btn_AddDay->isEnabled();
}

// The settings the running program uses, and the same as the settings row
// holds them: the flags, the hours of the duration and grid chosen, the
// auto-delete key and the language.
QString SettingsInUse()
{
    const GlobalState &g = G();
    return QStringList{QString::number(g.DefaultDurationHours), QString::number(g.TimeGridHours),
                       QString::number(g.UseUserManagement), QString::number(g.UseFullscreen),
                       QString::number(g.ToolTips), QString::number(g.Sounds), QString::number(g.HideWizard),
                       QString::number(g.ResvAutoDeleteFX), g.LanguageName}
        .join(QLatin1Char('|'));
}
QString SettingsStored()
{
    const auto flag = [](const char *column) {
        return QString::number(FirstField(QStringLiteral("SELECT %1<>0 FROM tbl_Settings WHERE SettingsID=1")
                                              .arg(QLatin1String(column)))
                                   .toInt());
    };
    const auto hours = [](const char *table, const char *key, const char *column) {
        return QString::number(FirstField(QStringLiteral("SELECT Minutes FROM %1 WHERE %2=(SELECT %3 FROM tbl_Settings "
                                                         "WHERE SettingsID=1)")
                                              .arg(QLatin1String(table), QLatin1String(key), QLatin1String(column)))
                                   .toDouble()
                               / 60.0);
    };
    const QString language = FirstField(QStringLiteral("SELECT LanguageFile FROM tbl_Settings WHERE SettingsID=1")).trimmed();
    return QStringList{hours("tbl_Durations", "DurationID", "DurationFX"), hours("tbl_TimeGrids", "TimegridID", "TimegridFX"),
                       flag("UseUserManagement"), flag("UseFullscreen"), flag("ToolTips"), flag("Sounds"),
                       flag("HideWizard"),
                       FirstField(QStringLiteral("SELECT ResvAutoDeleteFX FROM tbl_Settings WHERE SettingsID=1")),
                       language.isEmpty() ? QStringLiteral("Deutsch") : language}
        .join(QLatin1Char('|'));
}

// The settings row's switches, company and the user type as a test case
// found them, the settings in force read from them; put back at the end.
class SettingsRowKept
{
public:
    SettingsRowKept()
        : m_company(FirstField(QStringLiteral("SELECT Company FROM tbl_Settings WHERE SettingsID=1"))),
          m_userType(G().CurrentUserType)
    {
        Reset();
    }
    ~SettingsRowKept()
    {
        Reset();
        G().CurrentUserType = m_userType;
        if (frm_Main *main = forms::Loaded<frm_Main>())
            main->btn_Settings->setVisible(true);
    }
    SettingsRowKept(const SettingsRowKept &) = delete;
    SettingsRowKept &operator=(const SettingsRowKept &) = delete;

private:
    void Reset() const
    {
        G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Settings SET UseUserManagement=0, Sounds=0, HideWizard=1, "
                                                 "Company='%1' WHERE SettingsID=1")
                                      .arg(m_company));
        LoadSettings(LanguageOverride::Drop);
        G().CurrentUserType = 0;
        ApplyUserManagementButtons();
    }
    QString m_company;
    int m_userType;
};

// The settings editor opened with a new company name, user management and
// the sounds ticked, not yet saved; nullptr when it did not open.
frm_EditorSettings *SettingsTyped()
{
    Act([] { OpenSettingsEditor(5); });
    auto *editor = ShownForm<frm_EditorSettings>();
    if (!editor)
        return nullptr;
    editor->tbx_Company->SetText(QStringLiteral("Gasthof zur Linde"));
    editor->SetCheckbox(0, true);
    editor->SetCheckbox(3, true);
    return editor;
}

} // namespace

class LockedHandlersTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<DialogSeam> m_dialogs;

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }

    // The reservation of 18:00 to 20:00 on the test's day, open in its editor.
    static void OpenReservation() { lockedreads::OpenReservation(kReservation); }
    static QString SavedReservation(const char *column)
    {
        return Stored(QStringLiteral("SELECT %1 FROM tbl_Reservations WHERE ReservationID=%2")
                          .arg(QString::fromLatin1(column))
                          .arg(kReservation));
    }
    static void OkReservation()
    {
        Act([] { Editor().btn_OK->PerformClick(); });
    }

    // The choice in the reservation editor's panel, its customer saved with it.
    static Choice CustomerPanel(const char *name, std::function<kv_Combo *()> combo, const char *column)
    {
        Choice c;
        c.open = OpenReservation;
        c.combo = std::move(combo);
        c.target = 2;
        c.shown = [] { return QString(); };
        c.ok = OkReservation;
        c.saved = [column] { return Stored(QStringLiteral("SELECT %1 FROM tbl_Clients WHERE ClientID=3").arg(QString::fromLatin1(column))); };
        c.close = [] { Editor().CloseEditor(); };
        Q_UNUSED(name);
        return c;
    }

    Choice ChoiceOf(const QString &name)
    {
        Choice c;
        c.close = [] {};
        if (name.startsWith(QLatin1String("duration"))) {
            // "3 Stunden" chosen before: the end 21:00.
            c.open = [] {
                OpenReservation();
                Act([] { Editor().drp_Duration->SetID(Variant(5)); });
                Act([] { Editor().drp_Duration_Change(Variant(5)); });
            };
            c.combo = [] { return Editor().drp_Duration; };
            c.target = 6;
            c.what = frm_EditorReservation::kDurationNotRead;
            c.shown = [] { return Editor().lbl_ReservationDate->Caption(); };
            c.ok = OkReservation;
            c.saved = [] { return SavedReservation("EndDate"); };
            // The end the choice from before gave.
            c.savedBefore = [] { return Variant::fromDate(kDay + 21 / 24.0).toText(); };
            c.close = [] { Editor().CloseEditor(); };
        } else if (name.startsWith(QLatin1String("state"))) {
            c.open = OpenReservation;
            c.combo = [] { return Editor().drp_State; };
            c.target = 2;
            c.what = frm_EditorReservation::kStateNotRead;
            c.shown = [] { return Editor().lbl_State->Caption(); };
            c.ok = OkReservation;
            c.saved = [] { return SavedReservation("State") + QLatin1Char('|') + SavedReservation("ListState"); };
            c.close = [] { Editor().CloseEditor(); };
        } else if (name.startsWith(QLatin1String("repetition"))) {
            c.open = OpenReservation;
            c.combo = [] { return Editor().drp_Interval; };
            c.target = 2;
            c.what = frm_EditorReservation::kIntervalNotRead;
            c.shown = [] {
                auto &e = Editor();
                return e.lbl_Repetitions->Caption() + QLatin1Char('|') + QString::number(e.Recurrency())
                       + QLatin1Char('|') + QString::number(e.RepetitionsChanged())
                       + QLatin1Char('|') + QString::number(e.tbx_Repetitions->isVisible());
            };
            // A repetition is saved with a count of further dates.
            c.ok = [] {
                Editor().tbx_Repetitions->SetText(QStringLiteral("1"));
                Editor().tbx_Repetitions_LostFocus();
                OkReservation();
            };
            c.saved = [] { return Stored(QStringLiteral("SELECT Max(Recurrency) FROM tbl_Reservations WHERE ClientFX=3")); };
            c.close = [] { Editor().CloseEditor(); };
        } else if (name.startsWith(QLatin1String("salutation of the reservation editor"))) {
            c = CustomerPanel("salutation", [] { return Editor().drp_Salutation; }, "SalutationFX");
        } else if (name.startsWith(QLatin1String("group of the reservation editor"))) {
            c = CustomerPanel("group", [] { return Editor().drp_Groups; }, "GroupFX");
            c.target = 3;
        } else if (name.startsWith(QLatin1String("salutation of the customer editor"))
                   || name.startsWith(QLatin1String("group of the customer editor"))) {
            const bool group = name.contains(QLatin1String("group"));
            c.open = [] { Act([] { forms::Get<frm_Customers>().ShowCustomerID(3); }); };
            c.combo = [group] {
                auto &e = forms::Get<frm_EditorCustomer>();
                return group ? e.drp_Groups : e.drp_Salutation;
            };
            c.target = group ? 3 : 2;
            c.shown = [] { return QString(); };
            c.ok = [] { Act([] { forms::Get<frm_EditorCustomer>().btn_OK->PerformClick(); }); };
            c.saved = [group] {
                return Stored(QStringLiteral("SELECT %1 FROM tbl_Clients WHERE ClientID=3")
                                  .arg(group ? QStringLiteral("GroupFX") : QStringLiteral("SalutationFX")));
            };
            c.close = [] { forms::Unload<frm_EditorCustomer>(); };
        } else if (name.startsWith(QLatin1String("salutation of the users editor"))
                   || name.startsWith(QLatin1String("user type"))) {
            const bool type = name.startsWith(QLatin1String("user type"));
            c.open = [] {
                Act([] { OpenSettingsEditor(2); });
                Act([] { forms::Get<frm_EditorUser>().ShowID(2); });
            };
            c.combo = [type] {
                auto &e = forms::Get<frm_EditorUser>();
                return type ? e.drp_UserTypeFX : e.drp_Salutation;
            };
            c.target = 2;
            c.shown = [] { return QString(); };
            c.ok = [] { Act([] { forms::Get<frm_EditorUser>().SaveClick(); }); };
            c.saved = [type] {
                return Stored(QStringLiteral("SELECT %1 FROM tbl_Users WHERE UserID=2")
                                  .arg(type ? QStringLiteral("UserTypeFX") : QStringLiteral("SalutationFX")));
            };
            c.close = [] { forms::Unload<frm_EditorUser>(); };
        } else if (name.startsWith(QLatin1String("object type"))) {
            c.open = [] {
                Act([] { OpenSettingsEditor(1); });
                Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(1); });
                Act([] { forms::Get<frm_EditorVenues>().ShowVenueObjectID(2); });
            };
            c.combo = [] { return forms::Get<frm_EditorVenues>().drp_Type; };
            c.target = 2;
            c.shown = [] { return QString(); };
            c.ok = [] { Act([] { forms::Get<frm_EditorVenues>().SaveObject(); }); };
            c.saved = [] { return Stored(QStringLiteral("SELECT ObjectTypeFX FROM tbl_VenueObjects WHERE VenueObjectID=2")); };
            c.close = [] {
                forms::Unload<frm_EditorVenues>();
                G().DbConnection->Execute(QStringLiteral("UPDATE tbl_VenueObjects SET ObjectTypeFX=1 WHERE VenueObjectID=2"));
            };
        } else if (name.startsWith(QLatin1String("language"))) {
            c.open = [] { Act([] { OpenSettingsEditor(5); }); };
            c.combo = [] { return forms::Get<frm_EditorSettings>().drp_Language; };
            c.target = Stored(QStringLiteral("SELECT LanguageID FROM tbl_Languages WHERE LanguageName='English'")).toInt();
            c.shown = [] { return QString(); };
            c.ok = [] { Act([] { forms::Get<frm_EditorSettings>().btn_OK->PerformClick(); }); };
            c.saved = [] { return Stored(QStringLiteral("SELECT LanguageFile FROM tbl_Settings WHERE SettingsID=1")); };
            // The program back in German, as the next rows read it.
            c.close = [] {
                forms::Unload<frm_EditorSettings>();
                G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Settings SET LanguageFile='Deutsch' WHERE SettingsID=1"));
                LoadSettings(LanguageOverride::Drop);
                ApplyLanguageToData();
                TranslateLoadedForms();
            };
        } else {
            // The settings editor's: its duration, time grid, auto-delete.
            struct Setting
            {
                const char *row;
                kv_Combo *frm_EditorSettings::*combo;
                const char *column;
                int before;
            };
            static const Setting settings[] = {
                {"default duration", &frm_EditorSettings::drp_Duration, "DurationFX", 4},
                {"time grid", &frm_EditorSettings::drp_TimegridFX, "TimegridFX", 2},
                {"old reservations", &frm_EditorSettings::drp_ResvAutoDeleteFX, "ResvAutoDeleteFX", 1},
            };
            for (const Setting &s : settings) {
                if (!name.startsWith(QLatin1String(s.row)))
                    continue;
                c.open = [] { Act([] { OpenSettingsEditor(5); }); };
                c.combo = [member = s.combo] { return forms::Get<frm_EditorSettings>().*member; };
                c.target = s.before + 1;
                c.shown = [] { return QString(); };
                c.ok = [] { Act([] { forms::Get<frm_EditorSettings>().btn_OK->PerformClick(); }); };
                c.saved = [column = s.column] {
                    return Stored(QStringLiteral("SELECT %1 FROM tbl_Settings WHERE SettingsID=1").arg(QString::fromLatin1(column)));
                };
                c.close = [column = s.column, before = s.before] {
                    forms::Unload<frm_EditorSettings>();
                    G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Settings SET %1=%2 WHERE SettingsID=1")
                                                  .arg(QString::fromLatin1(column))
                                                  .arg(before));
                    LoadSettings(LanguageOverride::Drop);
                };
            }
        }
        return c;
    }

    // The rows the tests change, as the test case began.
    static void ResetRows()
    {
        ResetReservation(kReservation);
        const auto &conn = G().DbConnection;
        conn->Execute(QStringLiteral("UPDATE tbl_Users SET SalutationFX=1, UserTypeFX=1 WHERE UserID=2"));
        conn->Execute(QStringLiteral("UPDATE tbl_VenueObjects SET ObjectTypeFX=1 WHERE VenueObjectID=2"));
        conn->Execute(QStringLiteral("UPDATE tbl_Settings SET DurationFX=4, TimegridFX=2, ResvAutoDeleteFX=1 "
                                     "WHERE SettingsID=1"));
    }

    // The choice as the user makes it: a row picked in the open list (the
    // list read before the lock began), or the down key in the drop-down.
    static void Choose(kv_Combo *combo, bool pick, int target)
    {
        if (pick) {
            kv_List *list = combo->ListWindow()->List();
            list->SetCursorID(Variant(target));
            fixture::Press(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        } else {
            fixture::Press(combo->TextBox(), Qt::Key_Down);
        }
    }
    static void OpenList(kv_Combo *combo, bool pick)
    {
        if (pick) {
            Act([combo] { combo->DropDown(); });
            QVERIFY(combo->IsDroppedDown());
        }
    }

    // The reads after a commit: the editor on show, and the change its
    // click makes.
    struct Commit
    {
        std::function<void()> prepare;   // the editor open on what the click acts on
        std::function<void()> click;
        std::function<QString()> stored; // what the click committed shows in the file
        QString committed;
        std::function<bool()> shown;     // the editor on show
        std::function<bool()> emptyRecord;
        int what = 0;
        QString table;   // the editor's table, which it reads after the commit
        std::function<void()> close;
        // The delete question asked before the change.
        int questions = 0;
        // For a set of fields saved apart from the editor's others: emptied
        // and disabled, with no save or delete, the editor left open.
        std::function<bool()> unread;
    };

    // The row as a click in the list makes it the one acted on.
    static void Select(kv_List *list, int id)
    {
        list->SelectedRows.Clear();
        list->SelectedRows.Add(Variant(id), true);
        list->SetCursorID(Variant(id));
    }

    // A list editor's (groups, users) row 9, made for the test: saved with
    // a changed text, or deleted; or a new row added with that text.
    template<class F>
    Commit ListCommit(int menu, const char *table, const char *key, const char *column, const char *row,
                      forms::TextBox *F::*field, const QString &how)
    {
        const bool deleted = how == QLatin1String("deleted");
        const bool added = how == QLatin1String("added");
        Commit c;
        c.prepare = [this, menu, row, field, deleted, added] {
            G().DbConnection->Execute(QString::fromUtf8(row));
            Act([menu] { OpenSettingsEditor(menu); });
            auto &e = forms::Get<F>();
            if (added) {
                Act([] { forms::Get<F>().AddClick(); });
            } else {
                Select(e.List, 9);
                Act([] { forms::Get<F>().ShowID(9); });
            }
            if (deleted)
                m_dialogs->Queue(DialogAnswer::OK);
            else
                (e.*field)->SetText(QStringLiteral("Weg neu"));
        };
        c.click = [deleted] {
            auto &e = forms::Get<F>();
            if (deleted)
                e.DeleteClick();
            else
                e.SaveClick();
        };
        const QString where = QStringLiteral(" FROM %1 WHERE %2=9").arg(QLatin1String(table), QLatin1String(key));
        const QString named = QStringLiteral(" FROM %1 WHERE %2='Weg neu'").arg(QLatin1String(table), QLatin1String(column));
        c.stored = [where, named, deleted] {
            return Stored(QStringLiteral("SELECT Count(*)") + (deleted ? where : named));
        };
        c.committed = deleted ? QStringLiteral("0") : QStringLiteral("1");
        c.shown = [] { return ShownForm<F>() != nullptr; };
        c.emptyRecord = [] { return forms::Get<F>().CurrentID() == 0; };
        c.what = F::kReadWhat;
        c.table = QLatin1String(table);
        c.close = [where, named] {
            forms::Unload<F>();
            G().DbConnection->Execute(QStringLiteral("DELETE") + where);
            G().DbConnection->Execute(QStringLiteral("DELETE") + named);
        };
        return c;
    }

    Commit CommitOf(const QString &name)
    {
        Commit c;
        c.close = [] {};
        const QString how = name.section(QStringLiteral(", "), 1);
        if (name.startsWith(QLatin1String("group"))) {
            c = ListCommit<frm_EditorGroups>(3, "tbl_Groups", "GroupID", "GroupName",
                                             "INSERT OR REPLACE INTO tbl_Groups (GroupID, GroupName) VALUES (9, 'Weg')",
                                             &frm_EditorGroups::tbx_GroupName, how);
        } else if (name.startsWith(QLatin1String("user"))) {
            c = ListCommit<frm_EditorUser>(2, "tbl_Users", "UserID", "LastName",
                                           "INSERT OR REPLACE INTO tbl_Users (UserID, LastName, FirstName, Login, "
                                           "UserTypeFX, Password) VALUES (9, 'Weg', 'Willi', 'weg', 2, 'x')",
                                           &frm_EditorUser::tbx_LastName, how);
        } else if (name.startsWith(QLatin1String("venue")) || name.startsWith(QLatin1String("object"))) {
            const bool object = name.startsWith(QLatin1String("object"));
            const bool deleted = how == QLatin1String("deleted");
            const bool added = how == QLatin1String("added");
            c.prepare = [this, object, deleted, added] {
                const auto &conn = G().DbConnection;
                conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Venues (VenueID, VenueText, Active, Sort) "
                                             "VALUES (7, 'Terrasse', 1, 70)"));
                conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, "
                                             "ObjectTypeFX, Persons, Sort) VALUES (70, 7, 'Tisch 70', 1, 2, 10)"));
                Act([] { OpenSettingsEditor(1); });
                auto &e = forms::Get<frm_EditorVenues>();
                if (!object && added) {
                    Act([&e] { e.btn_AddVenue->PerformClick(); });
                } else {
                    Select(e.kvl_Venues, 7);
                    Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(7); });
                }
                if (object && added) {
                    Act([&e] { e.btn_AddObject->PerformClick(); });
                    e.tbx_Persons->SetText(QStringLiteral("2"));
                } else if (object) {
                    Select(e.kvl_Objects, 70);
                    Act([] { forms::Get<frm_EditorVenues>().ShowVenueObjectID(70); });
                }
                if (deleted) {
                    m_dialogs->Queue(DialogAnswer::OK);
                } else {
                    forms::TextBox *box = object ? e.tbx_ObjectText : e.tbx_VenueText;
                    box->SetText((added ? (object ? QStringLiteral("Tisch 70") : QStringLiteral("Terrasse")) : box->Text())
                                 + QStringLiteral(" neu"));
                }
            };
            c.click = [object, deleted] {
                auto &e = forms::Get<frm_EditorVenues>();
                if (object)
                    deleted ? e.DeleteObject() : e.SaveObject();
                else
                    deleted ? e.DeleteVenue() : e.SaveVenue();
            };
            const QString row = added    ? (object ? QStringLiteral("tbl_VenueObjects WHERE ObjectText")
                                                      : QStringLiteral("tbl_Venues WHERE VenueText"))
                                : object ? QStringLiteral("tbl_VenueObjects WHERE VenueObjectID=70 AND ObjectText")
                                         : QStringLiteral("tbl_Venues WHERE VenueID=7 AND VenueText");
            c.stored = [row, deleted] {
                return Stored(QStringLiteral("SELECT Count(*) FROM ") + row
                              + (deleted ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" LIKE '% neu'")));
            };
            c.committed = deleted ? QStringLiteral("0") : QStringLiteral("1");
            c.shown = [] { return ShownForm<frm_EditorVenues>() != nullptr; };
            c.emptyRecord = [object] {
                auto &e = forms::Get<frm_EditorVenues>();
                return object ? e.EditObjectID() == 0 && e.tbx_ObjectText->Text().isEmpty()
                              : e.EditVenueID() == 0 && e.tbx_VenueText->Text().isEmpty();
            };
            c.what = frm_EditorVenues::kReadWhat;
            c.table = object ? QStringLiteral("tbl_VenueObjects") : QStringLiteral("tbl_Venues");
            if (object)
                c.unread = [] { return ObjectsUnread(forms::Get<frm_EditorVenues>()); };
            c.close = [] {
                forms::Unload<frm_EditorVenues>();
                G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_VenueObjects WHERE VenueFX=7"));
                G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Venues WHERE VenueID=7 OR VenueText='Terrasse neu'"));
            };
        } else if (name.startsWith(QLatin1String("closed day"))) {
            const bool deleted = how == QLatin1String("deleted");
            const bool added = how == QLatin1String("added");
            c.prepare = [this, deleted, added] {
                G().DbConnection->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_ClosedDays (ClosedDayID, DayName, "
                                                         "ClosedDate, Yearly) VALUES (5, 'Inventur', %1, 0)")
                                              .arg(Sql(kDay + 30)));
                Act([] { OpenSettingsEditor(4); });
                auto &e = forms::Get<frm_EditorOpenHours>();
                if (added) {
                    Act([&e] { e.AddDayClick(); });
                    e.tbx_ClosedDate->SetText(VLocale::ShortDate(kDay + 31));
                } else {
                    Select(e.kvl_ClosedDays, 5);
                    Act([] { forms::Get<frm_EditorOpenHours>().ShowClosedDayID(5); });
                }
                if (deleted)
                    m_dialogs->Queue(DialogAnswer::OK);
                else
                    e.tbx_DayName->SetText(QStringLiteral("Inventur neu"));
            };
            c.click = [deleted] {
                auto &e = forms::Get<frm_EditorOpenHours>();
                if (deleted)
                    e.DeleteDayClick();
                else
                    e.SaveDayClick();
            };
            c.stored = [deleted, added] {
                return Stored(added     ? QStringLiteral("SELECT Count(*) FROM tbl_ClosedDays WHERE DayName='Inventur neu'")
                              : deleted ? QStringLiteral("SELECT Count(*) FROM tbl_ClosedDays WHERE ClosedDayID=5")
                                        : QStringLiteral("SELECT Count(*) FROM tbl_ClosedDays WHERE ClosedDayID=5 "
                                                         "AND DayName='Inventur neu'"));
            };
            c.committed = deleted ? QStringLiteral("0") : QStringLiteral("1");
            c.shown = [] { return ShownForm<frm_EditorOpenHours>() != nullptr; };
            c.emptyRecord = [] {
                auto &e = forms::Get<frm_EditorOpenHours>();
                return e.CurrentID() == 0 && e.tbx_DayName->Text().isEmpty();
            };
            c.what = frm_EditorOpenHours::kReadWhat;
            c.table = QStringLiteral("tbl_ClosedDays");
            c.unread = [] { return ClosedDayUnread(forms::Get<frm_EditorOpenHours>()); };
            c.close = [] {
                forms::Unload<frm_EditorOpenHours>();
                G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_ClosedDays WHERE ClosedDayID=5 "
                                                         "OR DayName='Inventur neu'"));
            };
        }
        c.questions = name.endsWith(QLatin1String("deleted")) ? 1 : 0;
        return c;
    }

private slots:
    void initTestCase()
    {
        m_dialogs = std::make_unique<DialogSeam>(DialogAnswer::Escape);
        QString failed;
        QVERIFY2(fixture::StartProgramCopy(m_dir.path(), &failed), qPrintable(failed));
        const auto &conn = G().DbConnection;
        AddCommonRows();
        for (const char *sql : {
                 "INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (3, 'Vereine')",
                 // A password stored: the save keeps it.
                 "INSERT INTO tbl_Users (UserID, SalutationFX, LastName, FirstName, Login, UserTypeFX, Password) "
                 "VALUES (2, 1, 'Brandt', 'Udo', 'udo', 1, 'x')",
             })
            conn->Execute(QString::fromUtf8(sql));
        ResetRows();
        G().SelectedDate = kDay;
        db::ActionDeadline::SetBound(kBoundMs);
    }
    void cleanupTestCase()
    {
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        fixture::EndProgram();
    }
    void cleanup()
    {
        ResetRows();
        frm_ComboList::UnloadAll();
        if (auto *editor = forms::Loaded<frm_EditorReservation>())
            editor->CloseEditor();
        forms::Unload<frm_EditorCustomer>();
        CloseSettingsEditors();
        QCoreApplication::processEvents();
    }

    // Each drop-down of the reservation editor and of the record editors,
    // its choice made under the lock: a row picked in the list opened before
    // it, the lock held already or beginning just after the drop-down read
    // the row's text; and the down key. What the editor shows and OK saves
    // is the choice from before, but for a row the drop-down read that the
    // editor takes as the list gave it; one message for the action, the
    // drop-down's when its read was stopped, else the editor's.
    void choiceUnderALock_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("way");
        for (const char *choice :
             {"duration of the reservation editor", "state of the reservation editor",
              "repetition of the reservation editor", "salutation of the reservation editor's customer",
              "group of the reservation editor's customer", "salutation of the customer editor",
              "group of the customer editor", "salutation of the users editor", "user type of the users editor",
              "object type of the venues editor", "default duration of the settings editor",
              "time grid of the settings editor", "old reservations of the settings editor",
              "language of the settings editor"}) {
            QTest::addRow("%s, picked from the open list", choice) << QString::fromLatin1(choice) << QStringLiteral("pick");
            QTest::addRow("%s, picked, the lock beginning once the drop-down read the row", choice)
                << QString::fromLatin1(choice) << QStringLiteral("pick, then the lock");
            QTest::addRow("%s, the down key", choice) << QString::fromLatin1(choice) << QStringLiteral("key");
        }
    }
    void choiceUnderALock()
    {
        QFETCH(QString, choice);
        QFETCH(QString, way);
        const bool pick = way != QLatin1String("key");
        const bool lockAfterRead = way == QLatin1String("pick, then the lock");
        Choice c = ChoiceOf(choice);
        QVERIFY(c.open);
        const QString savedBefore = c.savedBefore ? c.savedBefore() : c.saved();

        c.open();
        kv_Combo *combo = c.combo();
        const int before = int(combo->ID().toInteger());
        const QString beforeText = combo->Text();
        const QString shownBefore = c.shown();
        QVERIFY(before != 0 && before != c.target);
        if (c.savedBefore)
            QVERIFY2(shownBefore.contains(VLocale::ShortTime(21 / 24.0)), qPrintable(shownBefore));
        OpenList(combo, pick);
        qsizetype asked = m_dialogs->Asked().size();
        {
            std::optional<fixture::OtherWorkstation> other;
            if (!lockAfterRead)
                other.emplace(DbFile(), true);
            // The drop-down shows the picked row's text once it has read it,
            // before it reports the row: the lock begins there.
            QString failed;
            const QMetaObject::Connection begins = QObject::connect(combo->TextBox(), &QLineEdit::textChanged, combo, [&] {
                if (other)
                    return;
                try {
                    other.emplace(DbFile(), true);
                } catch (const std::exception &e) {
                    failed = QString::fromLocal8Bit(e.what());
                }
            });
            const fixture::WaitSpan span;
            Act([&] { Choose(combo, pick, c.target); });
            QObject::disconnect(begins);
            QVERIFY2(span.WithinAllowance(kBoundMs), qPrintable(span.Describe()));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            QVERIFY(other);
        }
        // A row the drop-down read and the editor takes as it comes needs no
        // read of the editor's: taken, untold.
        const bool taken = lockAfterRead && c.what == 0;
        QVERIFY2(m_dialogs->Asked().size() == asked + (taken ? 0 : 1), qPrintable(Told(*m_dialogs, asked)));
        if (!taken)
            QVERIFY2(TellsStop(m_dialogs->Asked().last(), lockAfterRead ? c.what : pick ? 1754 : 1714),
                     qPrintable(Told(*m_dialogs, asked)));
        QCOMPARE(int(combo->ID().toInteger()), taken ? c.target : before);
        QCOMPARE(combo->TextBox()->text(), combo->Text());
        // Never a key with a text not read.
        QCOMPARE(combo->Text(), Stored(QStringLiteral("SELECT %1 FROM (%2) WHERE %3=%4")
                                           .arg(combo->BoundText(), combo->SQLSelect(), combo->BoundID())
                                           .arg(combo->ID().toInteger())));
        if (!taken) {
            QCOMPARE(combo->Text(), beforeText);
            QCOMPARE(c.shown(), shownBefore);
        }
        // The lock gone, OK saves what the editor shows.
        asked = m_dialogs->Asked().size();
        c.ok();
        QVERIFY2(m_dialogs->Asked().size() == asked, qPrintable(Told(*m_dialogs, asked)));
        const QString savedShown = c.saved();
        if (!taken)
            QCOMPARE(savedShown, savedBefore);
        else
            QVERIFY(savedShown != savedBefore);
        c.close();
        ResetRows();

        // The same choice without the lock is taken, and saved.
        c.open();
        combo = c.combo();
        OpenList(combo, pick);
        asked = m_dialogs->Asked().size();
        Act([&] { Choose(combo, pick, c.target); });
        QVERIFY2(m_dialogs->Asked().size() == asked, qPrintable(Told(*m_dialogs, asked)));
        QCOMPARE(int(combo->ID().toInteger()), c.target);
        if (c.what != 0)
            QVERIFY(c.shown() != shownBefore);
        c.ok();
        QVERIFY2(m_dialogs->Asked().size() == asked, qPrintable(Told(*m_dialogs, asked)));
        QVERIFY(c.saved() != savedBefore);
        if (taken)
            QCOMPARE(c.saved(), savedShown);
        c.close();
    }

    // Each read after a commit, stopped by another workstation's lock taken
    // right after the commit, or failing otherwise (its table gone): the
    // change is made, once (a row added is there once); the editor tells
    // once that it was saved or deleted and could not be read back yet,
    // never to try the same again, and closes, or leaves only the set it
    // could not read empty. Without either the editor goes on with an
    // empty record.
    void readAfterACommit_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("gone");   // the table gone, else the lock
        for (const char *change : {"group, saved", "group, added", "group, deleted", "user, saved", "user, deleted",
                                   "venue, saved", "venue, added", "venue, deleted", "object, saved", "object, added",
                                   "object, deleted", "closed day, saved", "closed day, added", "closed day, deleted"}) {
            QTest::addRow("%s, another workstation's lock", change) << QString::fromLatin1(change) << false;
            QTest::addRow("%s, its table gone", change) << QString::fromLatin1(change) << true;
        }
    }
    void readAfterACommit()
    {
        QFETCH(QString, change);
        QFETCH(bool, gone);
        const Commit c = CommitOf(change);
        QVERIFY(c.click);
        for (const bool stopped : {true, false}) {
            c.prepare();
            QVERIFY(c.shown());
            const qsizetype asked = m_dialogs->Asked().size();
            {
                OtherAfter other(DbFile(), stopped ? OtherAfter::Commit : std::function<bool(const QString &)>(),
                                 gone ? c.table : QString());
                Act(c.click);
                QVERIFY2(other.Failed().isEmpty(), qPrintable(other.Failed()));
                QCOMPARE(other.Taken(), stopped);
            }
            QCoreApplication::processEvents();
            QCOMPARE(c.stored(), c.committed);
            if (stopped) {
                QVERIFY2(m_dialogs->Asked().size() == asked + c.questions + 1, qPrintable(Told(*m_dialogs, asked)));
                // Made once, and said so: nothing invites the same change again.
                QVERIFY2(TellsReadBack(m_dialogs->Asked().last(), change.endsWith(QLatin1String("deleted")), c.what,
                                       gone ? c.table : QString()),
                         qPrintable(Told(*m_dialogs, asked)));
                // Closed: nothing of the row it showed is left to save; or,
                // of two sets, that set alone holds nothing to save.
                QCOMPARE(c.shown(), bool(c.unread));
                if (c.unread)
                    QVERIFY(c.unread());
            } else {
                QVERIFY2(m_dialogs->Asked().size() == asked + c.questions, qPrintable(Told(*m_dialogs, asked)));
                QVERIFY(c.shown());
                QVERIFY(c.emptyRecord());
                if (c.unread)
                    QVERIFY(!c.unread());
            }
            c.close();
        }
    }

    // The changes made elsewhere than in a record editor, the same way: a
    // customer added or saved in its editor or deleted on the customer page,
    // a reservation saved in its editor, deleted or an occurrence cancelled
    // in the reservation list. The change is stored once; the editor closes
    // as after any save, and the list that could not read its rows again
    // says so in its own place: no message after the change's questions,
    // none that asks to make it again.
    void changeElsewhereReadAfterACommit_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("gone");   // the table gone, else the lock
        for (const char *change : {"customer, added in its editor", "customer, saved in its editor",
                                   "customer, deleted on the customer page", "reservation, saved in its editor",
                                   "reservation, deleted in the list", "occurrence, cancelled in the list"}) {
            QTest::addRow("%s, another workstation's lock", change) << QString::fromLatin1(change) << false;
            QTest::addRow("%s, its table gone", change) << QString::fromLatin1(change) << true;
        }
    }
    void changeElsewhereReadAfterACommit()
    {
        QFETCH(QString, change);
        QFETCH(bool, gone);
        const auto &conn = G().DbConnection;
        std::function<void()> prepare;
        std::function<void()> click;
        QString stored;
        QString committed = QStringLiteral("1");
        QString table;
        int questions = 0;
        // The list that shows the change, or none.
        kv_List *list = nullptr;
        if (change.startsWith(QLatin1String("customer"))) {
            table = QStringLiteral("tbl_Clients");
            list = forms::Get<frm_Customers>().kvl_Customers;
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, "
                                         "Phone) VALUES (8, 1, 'Weg', 'Willi', '030 1')"));
            if (change.contains(QLatin1String("deleted"))) {
                prepare = [this] {
                    auto &page = forms::Get<frm_Customers>();
                    page.Requery();
                    Select(page.kvl_Customers, 8);
                    m_dialogs->Queue(DialogAnswer::OK);
                };
                click = [] { forms::Get<frm_Customers>().DeleteClick(); };
                stored = QStringLiteral("SELECT Count(*) FROM tbl_Clients WHERE ClientID=8");
                committed = QStringLiteral("0");
                questions = 1;
            } else {
                const bool added = change.contains(QLatin1String("added"));
                prepare = [added] {
                    Act([added] { forms::Get<frm_Customers>().ShowCustomerID(added ? 0 : 8); });
                    auto &e = forms::Get<frm_EditorCustomer>();
                    e.drp_Salutation->SetID(Variant(1));
                    e.tbx_LastName->SetText(QStringLiteral("Weg neu"));
                    e.tbx_Phone->SetText(QStringLiteral("030 99"));
                };
                click = [] { forms::Get<frm_EditorCustomer>().btn_OK->PerformClick(); };
                stored = QStringLiteral("SELECT Count(*) FROM tbl_Clients WHERE LastName='Weg neu'");
            }
        } else if (change.contains(QLatin1String("editor"))) {
            table = QStringLiteral("tbl_Reservations");
            prepare = [] {
                OpenReservation();
                Editor().tbx_Persons->SetText(QStringLiteral("3"));
                Editor().tbx_Persons_LostFocus();
            };
            click = OkReservation;
            stored = QStringLiteral("SELECT Count(*) FROM tbl_Reservations WHERE ClientFX=3 AND Persons=3");
        } else {
            table = QStringLiteral("tbl_Reservations");
            list = forms::Get<frm_Reservations>().kvl_Reservations;
            const bool cancel = change.startsWith(QLatin1String("occurrence"));
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, "
                                         "EndDate, Persons, State, RepParentID, Recurrency, Repetitions, Active) VALUES "
                                         "(95, 3, %1, %2, 2, 1, 0, 4, 1, 1), (96, 3, %3, %4, 2, 1, 95, 1, 0, 1)")
                              .arg(Sql(kDay + 11 / 24.0), Sql(kDay + 13 / 24.0), Sql(kDay + 7 + 11 / 24.0),
                                   Sql(kDay + 7 + 13 / 24.0)));
            prepare = [this, cancel] {
                QVERIFY(cancel ? ListPointingAt(kDay + 7, 10 / 24.0, 14 / 24.0, 96)
                               : ListPointingAt(kDay, 17 / 24.0, 21 / 24.0, kReservation));
                if (cancel)
                    m_dialogs->QueueClick(QStringLiteral("btn_SelectElement"));
                else
                    m_dialogs->Queue(DialogAnswer::OK);
            };
            click = [] { forms::Get<frm_Reservations>().btn_Delete_Click(); };
            stored = cancel ? QStringLiteral("SELECT Count(*) FROM tbl_Reservations WHERE ReservationID=96 AND Active=0")
                            : QStringLiteral("SELECT Count(*) FROM tbl_Reservations WHERE ReservationID=%1").arg(kReservation);
            committed = cancel ? QStringLiteral("1") : QStringLiteral("0");
            questions = 1;
        }
        prepare();
        const qsizetype asked = m_dialogs->Asked().size();
        {
            OtherAfter other(DbFile(), OtherAfter::Commit, gone ? table : QString());
            Act(click);
            QVERIFY2(other.Failed().isEmpty(), qPrintable(other.Failed()));
            QVERIFY(other.Taken());
        }
        QCoreApplication::processEvents();
        QCOMPARE(Stored(stored), committed);
        QVERIFY2(m_dialogs->Asked().size() == asked + questions, qPrintable(Told(*m_dialogs, asked)));
        QVERIFY(!ShownForm<frm_EditorCustomer>() && !ShownForm<frm_EditorReservation>());
        if (list)
            QVERIFY(list->ReadFailed());
        forms::Unload<frm_EditorCustomer>();
        conn->Execute(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID=8 OR LastName='Weg neu'"));
        conn->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID IN (95, 96)"));
        G().SelectedDate = kDay;
    }

    // An editor of two sets of fields saved apart: input typed into one set,
    // not saved; the other set saved, deleted or reloaded after another
    // workstation's change, and its read after that stopped by a lock (or
    // failing, its table gone). One message; the editor stays open with the
    // typed input, and only the set it could not read is empty and disabled.
    // Its Add reads it again, and after the lock the typed set's own save
    // stores what was typed.
    void inputKeptBesideASetNotRead_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("gone");   // the table gone, else the lock
        for (const char *editor : {"venues", "opening hours"}) {
            QStringList changes{QStringLiteral("saved"), QStringLiteral("deleted"),
                                QStringLiteral("reloaded, changed meanwhile"), QStringLiteral("reloaded, deleted meanwhile")};
            if (QLatin1String(editor) == QLatin1String("opening hours"))
                changes << QStringLiteral("saved through OK's question");
            for (const QString &change : changes) {
                QTest::addRow("%s, %s, another workstation's lock", editor, qPrintable(change))
                    << QString::fromLatin1(editor) << change << false;
                QTest::addRow("%s, %s, its table gone", editor, qPrintable(change))
                    << QString::fromLatin1(editor) << change << true;
            }
        }
    }
    void inputKeptBesideASetNotRead()
    {
        QFETCH(QString, editor);
        QFETCH(QString, change);
        QFETCH(bool, gone);
        const bool venues = editor == QLatin1String("venues");
        const bool reload = change.startsWith(QLatin1String("reloaded"));
        const bool deleted = change == QLatin1String("deleted");
        const bool okQuestion = change == QLatin1String("saved through OK's question");
        const auto &conn = G().DbConnection;
        const QString table = venues ? QStringLiteral("tbl_VenueObjects") : QStringLiteral("tbl_ClosedDays");
        const QString row = venues ? QStringLiteral("tbl_VenueObjects WHERE VenueObjectID=70")
                                   : QStringLiteral("tbl_ClosedDays WHERE ClosedDayID=5");
        const QString typed = QStringLiteral("Terrasse Süd");
        const MondayKept monday;

        // The set acted on shown, the other set's input typed.
        auto &venueEditor = forms::Get<frm_EditorVenues>();
        if (venues) {
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Venues (VenueID, VenueText, Active, Sort) "
                                         "VALUES (7, 'Terrasse', 1, 70)"));
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, "
                                         "ObjectTypeFX, Persons, Sort) VALUES (70, 7, 'Tisch 70', 1, 2, 10)"));
            Act([] { OpenSettingsEditor(1); });
            Select(forms::Get<frm_EditorVenues>().kvl_Venues, 7);
            Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(7); });
            Select(forms::Get<frm_EditorVenues>().kvl_Objects, 70);
            Act([] { forms::Get<frm_EditorVenues>().ShowVenueObjectID(70); });
            venueEditor.tbx_VenueText->SetText(typed);
            if (!deleted)
                venueEditor.tbx_Persons->SetText(QStringLiteral("8"));
        } else {
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_ClosedDays (ClosedDayID, DayName, ClosedDate, Yearly) "
                                         "VALUES (5, 'Inventur', %1, 0)").arg(Sql(kDay + 30)));
            Act([] { OpenSettingsEditor(4); });
            auto &e = forms::Get<frm_EditorOpenHours>();
            e.btn_Closed[0]->SetValue(1);
            e.tbx_Time3[0]->SetText(QStringLiteral("09:00"));
            e.tbx_Time4[0]->SetText(QStringLiteral("18:00"));
            Select(e.kvl_ClosedDays, 5);
            Act([] { forms::Get<frm_EditorOpenHours>().ShowClosedDayID(5); });
            if (!deleted)
                e.tbx_DayName->SetText(QStringLiteral("Inventur neu"));
        }
        auto &hoursEditor = forms::Get<frm_EditorOpenHours>();
        const auto typedShown = [&] {
            if (venues)
                return venueEditor.tbx_VenueText->Text() == typed && venueEditor.btn_SaveVenue->isVisibleTo(&venueEditor)
                       && venueEditor.btn_SaveVenue->isEnabled() && venueEditor.tbx_VenueText->isEnabled();
            return hoursEditor.tbx_Time3[0]->Text() == QLatin1String("09:00")
                   && hoursEditor.tbx_Time4[0]->Text() == QLatin1String("18:00") && hoursEditor.tbx_Time3[0]->isEnabled()
                   && hoursEditor.btn_OK->isEnabled();
        };
        const auto unread = [&] { return venues ? ObjectsUnread(venueEditor) : ClosedDayUnread(hoursEditor); };
        QVERIFY(typedShown());
        QVERIFY(!unread());

        // Another workstation's change of the row shown: the save asks
        // whether to reload it.
        if (reload) {
            if (change.endsWith(QLatin1String("deleted meanwhile")))
                conn->Execute(QStringLiteral("DELETE FROM ") + row);
            else if (venues)
                conn->Execute(QStringLiteral("UPDATE tbl_VenueObjects SET ObjectText='Tisch 70a' WHERE VenueObjectID=70"));
            else
                conn->Execute(QStringLiteral("UPDATE tbl_ClosedDays SET DayName='Inventur alt' WHERE ClosedDayID=5"));
        }
        // Yes to the question asked (delete, reload, OK's), which comes
        // before the read the lock stops.
        const int questions = deleted || reload || okQuestion ? 1 : 0;
        if (questions)
            m_dialogs->Queue(DialogAnswer::OK);
        const auto click = [&] {
            if (venues) {
                if (deleted)
                    venueEditor.DeleteObject();
                else
                    venueEditor.SaveObject();
            } else if (deleted) {
                hoursEditor.DeleteDayClick();
            } else if (okQuestion) {
                hoursEditor.btn_OK->PerformClick();
            } else {
                hoursEditor.SaveDayClick();
            }
        };
        qsizetype asked = m_dialogs->Asked().size();
        {
            // After the commit; for a reload, as the question is asked (the
            // save's reads are over, nothing was written).
            const auto after = [reload](const QString &sql) {
                return reload ? sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive)
                              : OtherAfter::Commit(sql);
            };
            OtherAfter other(DbFile(), after, gone ? table : QString());
            Act(click);
            QVERIFY2(other.Failed().isEmpty(), qPrintable(other.Failed()));
            QVERIFY(other.Taken());
        }
        QCoreApplication::processEvents();
        QVERIFY2(m_dialogs->Asked().size() == asked + questions + 1, qPrintable(Told(*m_dialogs, asked)));
        const DialogRequest &told = m_dialogs->Asked().last();
        const int what = venues ? frm_EditorVenues::kReadWhat : frm_EditorOpenHours::kReadWhat;
        // A save or delete committed is told as made; a reload, which
        // committed nothing, as a read to try again.
        if (!reload)
            QVERIFY2(TellsReadBack(told, deleted, what, gone ? table : QString()), qPrintable(Told(*m_dialogs, asked)));
        else if (gone)
            QVERIFY2(TellsNotRead(told, what, table), qPrintable(Told(*m_dialogs, asked)));
        else
            QVERIFY2(TellsStop(told, what), qPrintable(Told(*m_dialogs, asked)));
        // What the click committed is stored.
        if (!reload)
            QCOMPARE(Stored(QStringLiteral("SELECT Count(*) FROM ") + row
                            + (deleted  ? QString()
                               : venues ? QStringLiteral(" AND Persons=8")
                                        : QStringLiteral(" AND DayName='Inventur neu'"))),
                     deleted ? QStringLiteral("0") : QStringLiteral("1"));
        QVERIFY(venues ? ShownForm<frm_EditorVenues>() != nullptr : ShownForm<frm_EditorOpenHours>() != nullptr);
        QVERIFY(typedShown());
        QVERIFY(unread());
        // The week is not written by OK's question.
        QCOMPARE(MondayKept::Now(), monday.Before());

        // Add reads the set again; the typed input stays.
        asked = m_dialogs->Asked().size();
        Act([&] { (venues ? venueEditor.btn_AddObject : hoursEditor.btn_AddDay)->PerformClick(); });
        QVERIFY2(m_dialogs->Asked().size() == asked, qPrintable(Told(*m_dialogs, asked)));
        QVERIFY(!unread());
        QVERIFY(typedShown());
        QVERIFY((venues ? static_cast<QWidget *>(venueEditor.tbx_ObjectText) : hoursEditor.tbx_DayName)->isEnabled());

        // The typed set's own save stores what was typed.
        Act([&] { (venues ? venueEditor.btn_SaveVenue : hoursEditor.btn_OK)->PerformClick(); });
        QVERIFY2(m_dialogs->Asked().size() == asked, qPrintable(Told(*m_dialogs, asked)));
        if (venues)
            QCOMPARE(Stored(QStringLiteral("SELECT VenueText FROM tbl_Venues WHERE VenueID=7")), typed);
        else
            QCOMPARE(MondayKept::Now(), QStringLiteral("09:00|18:00"));

        CloseSettingsEditors();
        if (venues) {
            conn->Execute(QStringLiteral("DELETE FROM tbl_VenueObjects WHERE VenueFX=7"));
            conn->Execute(QStringLiteral("DELETE FROM tbl_Venues WHERE VenueID=7"));
        } else {
            conn->Execute(QStringLiteral("DELETE FROM tbl_ClosedDays WHERE ClosedDayID=5"));
        }
    }

    // The other way round: a closed day typed, not saved; OK finds the week
    // changed at another workstation meanwhile, and its reload is stopped
    // (or fails, its table gone). One message beside the questions; the
    // editor stays open with the closed day typed, the week empty and
    // disabled, and OK off, so nothing unread is written as the week. The
    // closed day's own save stores what was typed.
    void closedDayKeptBesideAWeekNotRead_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("another workstation's lock") << false;
        QTest::newRow("its table gone") << true;
    }
    void closedDayKeptBesideAWeekNotRead()
    {
        QFETCH(bool, gone);
        const auto &conn = G().DbConnection;
        const MondayKept monday;
        Act([] { OpenSettingsEditor(4); });
        auto &e = forms::Get<frm_EditorOpenHours>();
        Act([] { forms::Get<frm_EditorOpenHours>().AddDayClick(); });
        e.tbx_DayName->SetText(QStringLiteral("Betriebsferien"));
        e.tbx_ClosedDate->SetText(VLocale::ShortDate(kDay + 40));
        conn->Execute(QStringLiteral("UPDATE tbl_OpenHours SET Time3='07:00' WHERE OpenHourID=1"));
        // No to saving the closed day first, yes to the reload.
        m_dialogs->Queue(DialogAnswer::Escape);
        m_dialogs->Queue(DialogAnswer::OK);
        const qsizetype asked = m_dialogs->Asked().size();
        {
            OtherAfter other(
                DbFile(), [](const QString &sql) { return sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive); },
                gone ? QStringLiteral("tbl_OpenHours") : QString());
            Act([&e] { e.btn_OK->PerformClick(); });
            QVERIFY2(other.Failed().isEmpty(), qPrintable(other.Failed()));
            QVERIFY(other.Taken());
        }
        QCoreApplication::processEvents();
        QVERIFY2(m_dialogs->Asked().size() == asked + 3, qPrintable(Told(*m_dialogs, asked)));
        if (gone)
            QVERIFY2(TellsNotRead(m_dialogs->Asked().last(), frm_EditorOpenHours::kReadWhat, QStringLiteral("tbl_OpenHours")),
                     qPrintable(Told(*m_dialogs, asked)));
        else
            QVERIFY2(TellsStop(m_dialogs->Asked().last(), frm_EditorOpenHours::kReadWhat), qPrintable(Told(*m_dialogs, asked)));
        QVERIFY(ShownForm<frm_EditorOpenHours>());
        QCOMPARE(e.tbx_DayName->Text(), QStringLiteral("Betriebsferien"));
        QVERIFY(e.btn_SaveDay->isVisibleTo(&e));
        for (size_t d = 0; d < 7; ++d) {
            for (forms::TextBox *box : {e.tbx_Time1[d], e.tbx_Time2[d], e.tbx_Time3[d], e.tbx_Time4[d]}) {
                QVERIFY(box->Text().isEmpty());
                QVERIFY(!box->isEnabled());
            }
            QVERIFY(!e.btn_Closed[d]->isEnabled());
        }
        QVERIFY(!e.btn_OK->isEnabled());
        // Nor does OK run from anywhere else: the emptied week is never written.
        Act([&e] { e.OKClick(); });
        QVERIFY(ShownForm<frm_EditorOpenHours>());
        // The other workstation's hours stay as it stored them.
        QCOMPARE(MondayKept::Now(), QStringLiteral("07:00|") + monday.Before().section(QLatin1Char('|'), 1));

        const qsizetype before = m_dialogs->Asked().size();
        Act([&e] { e.btn_SaveDay->PerformClick(); });
        QVERIFY2(m_dialogs->Asked().size() == before, qPrintable(Told(*m_dialogs, before)));
        QCOMPARE(Stored(QStringLiteral("SELECT Count(*) FROM tbl_ClosedDays WHERE DayName='Betriebsferien'")), QStringLiteral("1"));
        CloseSettingsEditors();
        conn->Execute(QStringLiteral("DELETE FROM tbl_ClosedDays WHERE DayName='Betriebsferien'"));
    }

    // The settings editor's OK, another workstation's lock beginning right
    // after the commit (or the settings row failing otherwise, its table
    // gone): the settings are stored, and the user reads that they were
    // saved and could not be read back yet, never that nothing changed.
    // The program goes on with the settings it had; once the lock has ended,
    // its next quiet moment, with no user action, takes in the stored row and
    // runs what OK runs after loading it: user management switched on keeps
    // the user as administrator and shows the lock button. What that asks or
    // tells waits for the user's next input.
    void settingsSavedNotReadBack_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("another workstation's lock") << false;
        QTest::newRow("its table gone") << true;
    }
    void settingsSavedNotReadBack()
    {
        QFETCH(bool, gone);
        auto &main = forms::Get<frm_Main>();
        const SettingsRowKept kept;
        QCOMPARE(SettingsInUse(), SettingsStored());
        QVERIFY(!main.btn_Lock->isVisibleTo(&main));

        frm_EditorSettings *const editor = SettingsTyped();
        QVERIFY(editor);
        const QString inUse = SettingsInUse();
        qsizetype asked = m_dialogs->Asked().size();
        // Quiet moments at once, the repeat an hour away.
        IdleUpkeep::SetTimes(0, 3600000);
        std::optional<IdleUpkeep> quiet;
        {
            OtherAfter other(DbFile(), OtherAfter::Commit, gone ? QStringLiteral("tbl_Settings") : QString());
            Act([editor] { editor->btn_OK->PerformClick(); });
            QVERIFY2(other.Failed().isEmpty(), qPrintable(other.Failed()));
            QVERIFY(other.Taken());
            QCoreApplication::processEvents();
            QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
            const DialogRequest &told = m_dialogs->Asked().last();
            QCOMPARE(told.title, GetText(gone ? 30 : 1203).toUpper());
            QVERIFY2(told.message.startsWith(Shown(gone ? 1771 : 1770).section(QStringLiteral("@1"), 0, 0)),
                     qPrintable(told.message));
            QVERIFY2(told.message.contains(gone ? QStringLiteral("no such table") : QStringLiteral("database is locked")),
                     qPrintable(told.message));
            // Never the words of a change that was not made.
            QVERIFY2(!told.message.contains(Shown(1204).section(QLatin1Char('\n'), 0, 0)), qPrintable(told.message));
            QVERIFY(!ShownForm<frm_EditorSettings>());
            // Still locked: the program keeps the settings it had, also
            // through a quiet moment.
            quiet.emplace(&main);
            // A page change's cover fades by the clock; gone at once here.
            forms::Unload<frm_Cover>();
            QVERIFY(quiet->CheckNow());
            QVERIFY(UpkeepDue(UpkeepJob::Settings));
            QCOMPARE(SettingsInUse(), inUse);
            QVERIFY(!main.btn_Lock->isVisibleTo(&main));
            QCOMPARE(G().CurrentUserType, 0);
        }
        QCOMPARE(Stored(QStringLiteral("SELECT Company || '|' || UseUserManagement || '|' || Sounds FROM tbl_Settings "
                                       "WHERE SettingsID=1")),
                 QStringLiteral("Gasthof zur Linde|1|1"));

        // No user action: the program's next check of the quiet moment, the
        // lock ended, takes in the stored row.
        {
            QVERIFY(quiet->CheckNow());
            QCoreApplication::processEvents();
            QCOMPARE(SettingsInUse(), SettingsStored());
            QVERIFY(G().UseUserManagement && G().Sounds && G().HideWizard);
            QCOMPARE(G().CurrentUserType, kAdministratorType);
            QVERIFY(main.btn_Lock->isVisibleTo(&main));
            QVERIFY(main.btn_Settings->isVisibleTo(&main));
            QVERIFY(!UpkeepDue(UpkeepJob::Settings));
            QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));

            // The user back: the word that they stay administrator.
            asked = m_dialogs->Asked().size();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QCoreApplication::sendEvent(&main, &press);
            QCoreApplication::processEvents();
            bool toldKept = false;
            for (qsizetype i = asked; i < m_dialogs->Asked().size(); ++i)
                toldKept = toldKept || m_dialogs->Asked()[i].message == Shown(1574);
            QVERIFY2(toldKept, qPrintable(Told(*m_dialogs, asked)));
        }
        quiet.reset();
        IdleUpkeep::SetTimes(-1, -1);
    }

    // The settings editor's OK, another workstation's lock beginning as the
    // read of the saved row ends: the row was read whole, its language with
    // its flags, so the settings are taken in at once with no message, and
    // user management switched on keeps the user as administrator (the
    // steps after the load compare with the settings in force before it).
    void settingsReadBackAsALockBegins()
    {
        auto &main = forms::Get<frm_Main>();
        const SettingsRowKept kept;
        frm_EditorSettings *const editor = SettingsTyped();
        QVERIFY(editor);
        const qsizetype asked = m_dialogs->Asked().size();
        {
            // The read of the saved row and the lookups it names ends.
            auto read = std::make_shared<bool>(false);
            OtherAfter other(DbFile(), [read](const QString &sql) {
                if (sql.contains(QLatin1String("FROM tbl_TimeGrids")))
                    *read = true;
                return *read && sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
            });
            Act([editor] { editor->btn_OK->PerformClick(); });
            QVERIFY2(other.Failed().isEmpty(), qPrintable(other.Failed()));
            QVERIFY(other.Taken());
            QCoreApplication::processEvents();
            QVERIFY(!ShownForm<frm_EditorSettings>());
            QVERIFY(!UpkeepDue(UpkeepJob::Settings));
            QCOMPARE(G().CurrentUserType, kAdministratorType);
            QVERIFY(main.btn_Lock->isVisibleTo(&main));
        }
        QCOMPARE(SettingsInUse(), SettingsStored());
        // The word that the user stays administrator, and none of a lock.
        QStringList told;
        for (qsizetype i = asked; i < m_dialogs->Asked().size(); ++i)
            told << m_dialogs->Asked()[i].message;
        QVERIFY2(told.contains(Shown(1574)), qPrintable(Told(*m_dialogs, asked)));
        for (const QString &message : told)
            QVERIFY2(!message.contains(QStringLiteral("database is locked")), qPrintable(Told(*m_dialogs, asked)));
    }

    // The current venue deactivated in the venue editor and saved, another
    // workstation's lock beginning right after the commit: the pages go back
    // to all venues, captioned "all venues" (another venue is still active),
    // never "no active venue" for a read the lock stopped; the next listing
    // after the lock reads the caption again.
    void currentVenueLeftUnderALock()
    {
        const auto &conn = G().DbConnection;
        conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Venues (VenueID, VenueText, Active, Sort) "
                                     "VALUES (7, 'Terrasse', 1, 70)"));
        GlobalState &g = G();
        g.CurrentVenueID = 7;
        g.CurrentVenueText = QStringLiteral("Terrasse");
        Act([] { OpenSettingsEditor(1); });
        auto &e = forms::Get<frm_EditorVenues>();
        Select(e.kvl_Venues, 7);
        Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(7); });
        e.chk_Active->SetValue(forms::CheckBox::Unchecked);
        {
            OtherAfter other(DbFile(), OtherAfter::Commit);
            Act([&e] { e.SaveVenue(); });
            QVERIFY(other.Taken());
            QCOMPARE(g.CurrentVenueID, 0);
            QCOMPARE(g.CurrentVenueText, GetText(1));
        }
        QCOMPARE(Stored(QStringLiteral("SELECT Count(*) FROM tbl_Venues WHERE VenueID=7 AND Active=0")), QStringLiteral("1"));
        // All venues deactivated meanwhile: the next listing says so.
        conn->Execute(QStringLiteral("UPDATE tbl_Venues SET Active=0"));
        Act([] { Page().SetTimeFilter(false); });
        QCOMPARE(g.CurrentVenueText, GetText(2));
        CloseSettingsEditors();
        conn->Execute(QStringLiteral("DELETE FROM tbl_Venues WHERE VenueID=7"));
        conn->Execute(QStringLiteral("UPDATE tbl_Venues SET Active=1"));
        SetAllVenuesCurrent();
    }

    // The restore, the lock taken as it tells what it restored: the
    // settings editor tells once that the change is stored but the restored
    // settings could not be read back yet, and closes; it never keeps the
    // switches and language from before for its OK. Without the lock it
    // shows the restored settings.
    void readAfterARestore()
    {
        const QString backup = m_dir.filePath(QStringLiteral("restore.bak"));
        QString error;
        QVERIFY2(WriteBackupFile(*G().DbConnection, backup, &error), qPrintable(error));
        const FileDialogHandler files = SetFileDialogHandler([backup](const FileDialogRequest &, QString *path) {
            *path = backup;
            return true;
        });
        for (const bool locked : {true, false}) {
            Act([] { OpenSettingsEditor(5); });
            auto *editor = ShownForm<frm_EditorSettings>();
            QVERIFY(editor);
            editor->tbx_Company->SetText(QStringLiteral("Vor der Rücksicherung"));
            // Yes to the question; the lock starts at the word what was restored.
            m_dialogs->Queue(DialogAnswer::OK);
            std::optional<fixture::OtherWorkstation> other;
            int dialogs = 0;
            const forms::ModalHandler seam = forms::SetModalHandler(nullptr);
            forms::SetModalHandler([&, seam](forms::Form &form) {
                if (form.objectName() == QLatin1String("frm_Dialog") && ++dialogs == 2 && locked)
                    other.emplace(DbFile(), true);
                seam(form);
            });
            const qsizetype asked = m_dialogs->Asked().size();
            Act([editor] { editor->RestoreClick(); });
            forms::SetModalHandler(seam);
            QCOMPARE(other.has_value(), locked);
            other.reset();
            QCoreApplication::processEvents();
            // The question and the word what was restored, then the stop.
            QVERIFY2(m_dialogs->Asked().size() == asked + (locked ? 3 : 2), qPrintable(Told(*m_dialogs, asked)));
            if (locked) {
                // Restored, never to be restored again for a read.
                QVERIFY2(TellsReadBack(m_dialogs->Asked().last(), false, frm_EditorSettings::kReadWhat),
                         qPrintable(Told(*m_dialogs, asked)));
                QVERIFY(!ShownForm<frm_EditorSettings>());
            } else {
                QVERIFY(ShownForm<frm_EditorSettings>());
                QCOMPARE(forms::Get<frm_EditorSettings>().tbx_Company->Text(),
                         Stored(QStringLiteral("SELECT Company FROM tbl_Settings WHERE SettingsID=1")));
            }
            CloseSettingsEditors();
        }
        SetFileDialogHandler(files);
    }

    // A delete's question names the row as it is stored: under the lock, or
    // when the name's read fails otherwise (its table gone), the editor or
    // page says once what it could not read and asks nothing, the row
    // stays. A lock that begins as the question's reads end, before it
    // asks, finds the name read. Without the lock the question names it.
    void deleteQuestionUnderALock_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("how");
        for (const char *row : {"group", "user", "venue", "object", "closed day", "customer", "reservation"})
            for (const char *how : {"the lock held", "the lock beginning as the reads end", "its table gone"})
                QTest::addRow("%s, %s", row, how) << QString::fromLatin1(row) << QString::fromLatin1(how);
    }
    void deleteQuestionUnderALock()
    {
        QFETCH(QString, row);
        QFETCH(QString, how);
        const auto &conn = G().DbConnection;
        std::function<void()> open;
        std::function<void()> click;
        QString name;
        QString stored;
        int what = 0;
        if (row == QLatin1String("group")) {
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Groups (GroupID, GroupName) VALUES (9, 'Weg')"));
            open = [] {
                Act([] { OpenSettingsEditor(3); });
                Select(forms::Get<frm_EditorGroups>().List, 9);
            };
            click = [] { forms::Get<frm_EditorGroups>().DeleteClick(); };
            name = QStringLiteral("Weg");
            stored = QStringLiteral("tbl_Groups WHERE GroupID=9");
            what = frm_EditorGroups::kReadWhat;
        } else if (row == QLatin1String("user")) {
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Users (UserID, LastName, FirstName, Login, UserTypeFX) "
                                         "VALUES (9, 'Weg', 'Willi', 'weg', 2)"));
            open = [] {
                Act([] { OpenSettingsEditor(2); });
                Select(forms::Get<frm_EditorUser>().List, 9);
            };
            click = [] { forms::Get<frm_EditorUser>().DeleteClick(); };
            name = QStringLiteral("Willi Weg");
            stored = QStringLiteral("tbl_Users WHERE UserID=9");
            what = frm_EditorUser::kReadWhat;
        } else if (row == QLatin1String("venue") || row == QLatin1String("object")) {
            const bool object = row == QLatin1String("object");
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Venues (VenueID, VenueText, Active, Sort) "
                                         "VALUES (7, 'Terrasse', 1, 70)"));
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, "
                                         "ObjectTypeFX, Persons, Sort) VALUES (70, 7, 'Tisch 70', 1, 2, 10)"));
            open = [object] {
                Act([] { OpenSettingsEditor(1); });
                auto &e = forms::Get<frm_EditorVenues>();
                Select(e.kvl_Venues, 7);
                Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(7); });
                if (object)
                    Select(e.kvl_Objects, 70);
            };
            click = [object] {
                auto &e = forms::Get<frm_EditorVenues>();
                if (object)
                    e.DeleteObject();
                else
                    e.DeleteVenue();
            };
            name = object ? QStringLiteral("Tisch 70") : QStringLiteral("Terrasse");
            stored = object ? QStringLiteral("tbl_VenueObjects WHERE VenueObjectID=70")
                            : QStringLiteral("tbl_Venues WHERE VenueID=7");
            what = frm_EditorVenues::kReadWhat;
        } else if (row == QLatin1String("closed day")) {
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_ClosedDays (ClosedDayID, DayName, ClosedDate, Yearly) "
                                         "VALUES (5, 'Inventur', %1, 0)").arg(Sql(kDay + 30)));
            open = [] {
                Act([] { OpenSettingsEditor(4); });
                Select(forms::Get<frm_EditorOpenHours>().kvl_ClosedDays, 5);
            };
            click = [] { forms::Get<frm_EditorOpenHours>().DeleteDayClick(); };
            name = QStringLiteral("Inventur");
            stored = QStringLiteral("tbl_ClosedDays WHERE ClosedDayID=5");
            what = frm_EditorOpenHours::kReadWhat;
        } else if (row == QLatin1String("reservation")) {
            // The reservation list on its day, the reservation alone in a
            // window of its own.
            conn->Execute(QStringLiteral("UPDATE tbl_Reservations SET ListClient='Eva Kessler' WHERE ReservationID=%1")
                              .arg(kReservation));
            open = [] {
                auto &list = forms::Get<frm_Reservations>();
                G().SelectedDate = kDay;
                list.GDATEFROM = 17 / 24.0;
                list.GDATETO = 21 / 24.0;
                list.SetTimeFilter();
                list.kvl_Reservations->PointAt(Variant(kReservation));
            };
            click = [] { forms::Get<frm_Reservations>().btn_Delete_Click(); };
            name = QStringLiteral("Eva Kessler");
            stored = QStringLiteral("tbl_Reservations WHERE ReservationID=%1").arg(kReservation);
            what = frm_EditorReservation::kReservationNotRead;
        } else {
            conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, "
                                         "Phone) VALUES (8, 1, 'Weg', 'Willi', '030 1')"));
            open = [] {
                auto &page = forms::Get<frm_Customers>();
                page.Requery();
                Select(page.kvl_Customers, 8);
            };
            click = [] { forms::Get<frm_Customers>().DeleteClick(); };
            name = QStringLiteral("Willi Weg");
            stored = QStringLiteral("tbl_Clients WHERE ClientID=8");
            what = frm_EditorCustomer::kReadWhat;
        }
        const QString count = QStringLiteral("SELECT Count(*) FROM ") + stored;

        const QString table = stored.section(QLatin1Char(' '), 0, 0);

        open();
        qsizetype asked = m_dialogs->Asked().size();
        if (how == QLatin1String("the lock held")) {
            const fixture::OtherWorkstation other(DbFile(), true);
            const fixture::WaitSpan span;
            Act(click);
            QVERIFY2(span.WithinAllowance(kBoundMs), qPrintable(span.Describe()));
            QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
            QVERIFY2(TellsStop(m_dialogs->Asked().last(), what), qPrintable(Told(*m_dialogs, asked)));
        } else if (how == QLatin1String("its table gone")) {
            {
                const TableGone gone(table);
                Act(click);
            }
            QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
            QVERIFY2(TellsNotRead(m_dialogs->Asked().last(), what, table), qPrintable(Told(*m_dialogs, asked)));
        } else {
            // The reads' end gives the lock back: the question, answered no.
            {
                OtherAfter other(DbFile(), [](const QString &sql) {
                    return sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
                });
                Act(click);
                QVERIFY2(other.Failed().isEmpty(), qPrintable(other.Failed()));
                QVERIFY(other.Taken());
            }
            QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
            QVERIFY2(m_dialogs->Asked().last().message.contains(name), qPrintable(Told(*m_dialogs, asked)));
        }
        QCOMPARE(Stored(count), QStringLiteral("1"));

        // The question names the row; answered no, the row stays.
        asked = m_dialogs->Asked().size();
        Act(click);
        QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
        QVERIFY2(m_dialogs->Asked().last().message.contains(name), qPrintable(Told(*m_dialogs, asked)));
        QCOMPARE(Stored(count), QStringLiteral("1"));
        CloseSettingsEditors();
        conn->Execute(QStringLiteral("DELETE FROM ") + stored);
        if (row == QLatin1String("object"))
            conn->Execute(QStringLiteral("DELETE FROM tbl_Venues WHERE VenueID=7"));
    }

    // Add under the lock: the empty record could not be shown, so the fields
    // keep the row they show, under its key; one message says so, and the
    // focus stays where it was, inviting no new row typed over the shown
    // one. After the lock the same click empties the fields for a new row
    // and puts the focus there.
    void addUnderALock_data()
    {
        QTest::addColumn<QString>("row");
        for (const char *row : {"group", "venue", "object", "closed day"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void addUnderALock()
    {
        QFETCH(QString, row);
        struct Add
        {
            std::function<void()> open;
            std::function<QWidget *()> window;
            std::function<forms::PushButton *()> add;
            std::function<forms::TextBox *()> input;
            std::function<int()> key;
            int what = 0;
        } a;
        const auto venues = [] { return &forms::Get<frm_EditorVenues>(); };
        if (row == QLatin1String("group")) {
            a.open = [] {
                Act([] { OpenSettingsEditor(3); });
                Act([] { forms::Get<frm_EditorGroups>().ShowID(2); });
            };
            a.window = [] { return &forms::Get<frm_EditorGroups>(); };
            a.add = [] { return forms::Get<frm_EditorGroups>().btn_Add; };
            a.input = [] { return forms::Get<frm_EditorGroups>().tbx_GroupName; };
            a.key = [] { return forms::Get<frm_EditorGroups>().CurrentID(); };
            a.what = frm_EditorGroups::kReadWhat;
        } else if (row == QLatin1String("venue") || row == QLatin1String("object")) {
            const bool object = row == QLatin1String("object");
            a.open = [object] {
                Act([] { OpenSettingsEditor(1); });
                Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(1); });
                if (object)
                    Act([] { forms::Get<frm_EditorVenues>().ShowVenueObjectID(2); });
            };
            a.window = venues;
            a.add = [venues, object] { return object ? venues()->btn_AddObject : venues()->btn_AddVenue; };
            a.input = [venues, object] { return object ? venues()->tbx_ObjectText : venues()->tbx_VenueText; };
            a.key = [venues, object] { return object ? venues()->EditObjectID() : venues()->CurrentID(); };
            a.what = frm_EditorVenues::kReadWhat;
        } else {
            a.open = [] {
                G().DbConnection->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_ClosedDays (ClosedDayID, DayName, "
                                                         "ClosedDate, Yearly) VALUES (5, 'Inventur', %1, 0)")
                                              .arg(Sql(kDay + 30)));
                Act([] { OpenSettingsEditor(4); });
                Act([] { forms::Get<frm_EditorOpenHours>().ShowClosedDayID(5); });
            };
            a.window = [] { return &forms::Get<frm_EditorOpenHours>(); };
            a.add = [] { return forms::Get<frm_EditorOpenHours>().btn_AddDay; };
            a.input = [] { return forms::Get<frm_EditorOpenHours>().tbx_DayName; };
            a.key = [] { return forms::Get<frm_EditorOpenHours>().CurrentID(); };
            a.what = frm_EditorOpenHours::kReadWhat;
        }
        a.open();
        const int key = a.key();
        const QString text = a.input()->Text();
        QVERIFY(key != 0 && !text.isEmpty());
        // The focus in a field of the test's own.
        auto *spot = new QLineEdit(a.window());
        spot->show();
        QApplication::setActiveWindow(a.window());
        spot->setFocus();
        QCOMPARE(a.window()->focusWidget(), spot);
        const qsizetype asked = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            Act([&a] { a.add()->PerformClick(); });
        }
        QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
        QVERIFY2(TellsStop(m_dialogs->Asked().last(), a.what), qPrintable(Told(*m_dialogs, asked)));
        QCOMPARE(a.key(), key);
        QCOMPARE(a.input()->Text(), text);
        QCOMPARE(a.window()->focusWidget(), spot);

        Act([&a] { a.add()->PerformClick(); });
        QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
        QCOMPARE(a.key(), 0);
        QCOMPARE(a.input()->Text(), QString());
        // The box's own line edit, or the box.
        QWidget *focus = a.window()->focusWidget();
        QVERIFY(focus && (focus == a.input() || a.input()->isAncestorOf(focus)));
        delete spot;
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_ClosedDays WHERE ClosedDayID=5"));
    }

    // Deleting an occurrence of a series from the list: whether it belongs
    // to a series and is cancelled decide the question. When either read
    // fails (its column gone, as on a damaged file) one message says the
    // reservation could not be read, with the database's words, and nothing
    // is asked or deleted: never the question of an occurrence that is not
    // cancelled, nor of a single reservation. With the column back the same
    // click asks as ever.
    void cancelledNotRead_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("column");   // what the read needs: the series', or whether it is cancelled
        QTest::newRow("a cancelled occurrence") << true << QStringLiteral("Active");
        QTest::newRow("an active occurrence") << false << QStringLiteral("Active");
        QTest::newRow("a cancelled occurrence, its series not read") << true << QStringLiteral("RepModified");
        QTest::newRow("an active occurrence, its series not read") << false << QStringLiteral("RepModified");
    }
    void cancelledNotRead()
    {
        QFETCH(bool, cancelled);
        QFETCH(QString, column);
        const auto &conn = G().DbConnection;
        conn->Execute(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, Persons, "
                                     "State, RepParentID, Recurrency, Repetitions, Active) VALUES "
                                     "(95, 3, %1, %2, 2, 1, 0, 4, 1, 1), (96, 3, %3, %4, 2, 1, 95, 1, 0, %5)")
                          .arg(Sql(kDay + 11 / 24.0), Sql(kDay + 13 / 24.0), Sql(kDay + 7 + 11 / 24.0),
                               Sql(kDay + 7 + 13 / 24.0))
                          .arg(cancelled ? 0 : 1));
        auto &list = forms::Get<frm_Reservations>();
        QVERIFY(ListPointingAt(kDay + 7, 10 / 24.0, 14 / 24.0, 96));
        const QString stored = QStringLiteral("SELECT Count(*) FROM tbl_Reservations WHERE ReservationID IN (95, 96)");
        const auto rename = [&conn](const QString &from, const QString &to) {
            conn->Execute(QStringLiteral("ALTER TABLE tbl_Reservations RENAME COLUMN %1 TO %2").arg(from, to));
        };
        qsizetype asked = m_dialogs->Asked().size();
        rename(column, QStringLiteral("gone_") + column);
        Act([&list] { list.btn_Delete_Click(); });
        rename(QStringLiteral("gone_") + column, column);
        QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
        const DialogRequest &told = m_dialogs->Asked().last();
        QCOMPARE(told.title, GetText(30).toUpper());
        QVERIFY2(told.message.startsWith(Shown(frm_EditorReservation::kReservationNotRead)), qPrintable(told.message));
        QVERIFY2(told.message.contains(QStringLiteral("no such column")), qPrintable(told.message));
        QCOMPARE(Stored(stored), QStringLiteral("2"));

        // The question of a cancelled occurrence, or the series question;
        // answered no.
        asked = m_dialogs->Asked().size();
        Act([&list] { list.btn_Delete_Click(); });
        QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
        if (cancelled)
            QVERIFY2(m_dialogs->Asked().last().message == Shown(1101), qPrintable(Told(*m_dialogs, asked)));
        else
            QCOMPARE(m_dialogs->Asked().last().form, QStringLiteral("frm_DialogSerie"));
        QCOMPARE(Stored(stored), QStringLiteral("2"));
        G().SelectedDate = kDay;
    }

    // A new customer under the lock is not called a customer that could not
    // be read; an existing one is.
    void customerUnderALock_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("customer");
        QTest::addColumn<int>("what");
        QTest::newRow("customer page, a new customer") << QStringLiteral("page") << 0 << frm_EditorCustomer::kNewReadWhat;
        QTest::newRow("customer page, a customer") << QStringLiteral("page") << 3 << frm_EditorCustomer::kReadWhat;
        QTest::newRow("reservation editor, a new customer")
            << QStringLiteral("editor") << 0 << frm_EditorReservation::kNewCustomerNotRead;
        QTest::newRow("reservation editor, a customer")
            << QStringLiteral("editor") << 3 << frm_EditorReservation::kCustomerNotRead;
    }
    void customerUnderALock()
    {
        QFETCH(QString, where);
        QFETCH(int, customer);
        QFETCH(int, what);
        QVERIFY(Shown(frm_EditorCustomer::kNewReadWhat) != Shown(frm_EditorCustomer::kReadWhat));
        const bool page = where == QLatin1String("page");
        if (!page)
            OpenReservation();
        const qsizetype asked = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            if (page)
                Act([customer] { forms::Get<frm_Customers>().ShowCustomerID(customer); });
            else
                Act([customer] { Editor().ShowID(customer); });
        }
        QVERIFY2(m_dialogs->Asked().size() == asked + 1, qPrintable(Told(*m_dialogs, asked)));
        QVERIFY2(TellsStop(m_dialogs->Asked().last(), what), qPrintable(Told(*m_dialogs, asked)));
        if (page)
            QVERIFY(!ShownForm<frm_EditorCustomer>());
        else
            QCOMPARE(Editor().tbx_LastName->Text(), QStringLiteral("Kessler"));
    }
};

int main(int argc, char *argv[])
{
    ProgramApplication app(argc, argv);
    LockedHandlersTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_lockedhandlers.moc"
