// What the windows do after they opened, while another workstation holds the
// database file alone. A drop-down's choice whose row could not be read is
// not taken: the drop-down, the summary and what OK saves keep the choice
// from before, and the user reads one message for the action, the
// drop-down's or the editor's. An editor whose read after a save, a delete
// or a restore was stopped closes after that one message, with nothing of
// the row it showed left to save; so does one whose read fails otherwise
// (its table gone). After the lock the same action works. A
// new customer is not called a customer that could not be read.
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
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/settings.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/filedialogs.h"
#include "core/ui/formstyle.h"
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

// Another workstation that acts right after a statement of the program's
// connection (its commit, its read of a row) has ended, before the next one
// reads, at the first statement whose text matches: it takes the file
// alone, or renames the table the next read needs (gone, as on a file
// whose schema is damaged: a read that fails otherwise than for a lock),
// which is named back at the end.
class OtherAfter
{
public:
    OtherAfter(const QString &path, const std::function<bool(const QString &sql)> &matches,
               const QString &gone = QString())
        : m_path(path), m_gone(gone)
    {
        G().DbConnection->SetStatementObserver([this, matches](const db::Connection::StatementReport &report) {
            if (!matches || Taken() || !matches(report.sql))
                return;
            try {
                if (m_gone.isEmpty()) {
                    m_other.emplace(m_path, true);
                } else {
                    RenameTable(*db::Connection::Open(m_path), m_gone, QStringLiteral("gone_table"));
                    m_renamed = true;
                }
            } catch (const std::exception &e) {
                m_failed = QString::fromLocal8Bit(e.what());
            }
        });
    }
    ~OtherAfter()
    {
        G().DbConnection->SetStatementObserver({});
        m_other.reset();
        if (m_renamed)
            RenameTable(*G().DbConnection, QStringLiteral("gone_table"), m_gone);
    }
    OtherAfter(const OtherAfter &) = delete;
    OtherAfter &operator=(const OtherAfter &) = delete;

    static bool Commit(const QString &sql) { return sql.trimmed().startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive); }

    bool Taken() const { return m_other.has_value() || m_renamed; }
    const QString &Failed() const { return m_failed; }

private:
    QString m_path;
    QString m_gone;
    std::optional<fixture::OtherWorkstation> m_other;
    bool m_renamed = false;
    QString m_failed;
};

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
    };

    // The row as a click in the list makes it the one acted on.
    static void Select(kv_List *list, int id)
    {
        list->SelectedRows.Clear();
        list->SelectedRows.Add(Variant(id), true);
        list->SetCursorID(Variant(id));
    }

    // A list editor's (groups, users) row 9, made for the test: saved with
    // a changed text, or deleted.
    template<class F>
    Commit ListCommit(int menu, const char *table, const char *key, const char *column, const char *row,
                      forms::TextBox *F::*field, bool deleted)
    {
        Commit c;
        c.prepare = [this, menu, row, field, deleted] {
            G().DbConnection->Execute(QString::fromUtf8(row));
            Act([menu] { OpenSettingsEditor(menu); });
            auto &e = forms::Get<F>();
            Select(e.List, 9);
            Act([] { forms::Get<F>().ShowID(9); });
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
        c.stored = [where, column, deleted] {
            return Stored(QStringLiteral("SELECT Count(*)") + where
                          + (deleted ? QString() : QStringLiteral(" AND %1='Weg neu'").arg(QLatin1String(column))));
        };
        c.committed = deleted ? QStringLiteral("0") : QStringLiteral("1");
        c.shown = [] { return ShownForm<F>() != nullptr; };
        c.emptyRecord = [] { return forms::Get<F>().CurrentID() == 0; };
        c.what = F::kReadWhat;
        c.table = QLatin1String(table);
        c.close = [where] {
            forms::Unload<F>();
            G().DbConnection->Execute(QStringLiteral("DELETE") + where);
        };
        return c;
    }

    Commit CommitOf(const QString &name)
    {
        Commit c;
        c.close = [] {};
        if (name.startsWith(QLatin1String("group"))) {
            c = ListCommit<frm_EditorGroups>(3, "tbl_Groups", "GroupID", "GroupName",
                                             "INSERT OR REPLACE INTO tbl_Groups (GroupID, GroupName) VALUES (9, 'Weg')",
                                             &frm_EditorGroups::tbx_GroupName, name.endsWith(QLatin1String("deleted")));
        } else if (name.startsWith(QLatin1String("user"))) {
            c = ListCommit<frm_EditorUser>(2, "tbl_Users", "UserID", "LastName",
                                           "INSERT OR REPLACE INTO tbl_Users (UserID, LastName, FirstName, Login, "
                                           "UserTypeFX, Password) VALUES (9, 'Weg', 'Willi', 'weg', 2, 'x')",
                                           &frm_EditorUser::tbx_LastName, name.endsWith(QLatin1String("deleted")));
        } else if (name.startsWith(QLatin1String("venue")) || name.startsWith(QLatin1String("object"))) {
            const bool object = name.startsWith(QLatin1String("object"));
            const bool deleted = name.endsWith(QLatin1String("deleted"));
            c.prepare = [this, object, deleted] {
                const auto &conn = G().DbConnection;
                conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_Venues (VenueID, VenueText, Active, Sort) "
                                             "VALUES (7, 'Terrasse', 1, 70)"));
                conn->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, "
                                             "ObjectTypeFX, Persons, Sort) VALUES (70, 7, 'Tisch 70', 1, 2, 10)"));
                Act([] { OpenSettingsEditor(1); });
                auto &e = forms::Get<frm_EditorVenues>();
                Select(e.kvl_Venues, 7);
                Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(7); });
                if (object) {
                    Select(e.kvl_Objects, 70);
                    Act([] { forms::Get<frm_EditorVenues>().ShowVenueObjectID(70); });
                }
                if (deleted) {
                    m_dialogs->Queue(DialogAnswer::OK);
                } else {
                    forms::TextBox *box = object ? e.tbx_ObjectText : e.tbx_VenueText;
                    box->SetText(box->Text() + QStringLiteral(" neu"));
                }
            };
            c.click = [object, deleted] {
                auto &e = forms::Get<frm_EditorVenues>();
                if (object)
                    deleted ? e.DeleteObject() : e.SaveObject();
                else
                    deleted ? e.DeleteVenue() : e.SaveVenue();
            };
            const QString row = object ? QStringLiteral("tbl_VenueObjects WHERE VenueObjectID=70 AND ObjectText")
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
            c.close = [] {
                forms::Unload<frm_EditorVenues>();
                G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_VenueObjects WHERE VenueObjectID=70"));
                G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Venues WHERE VenueID=7"));
            };
        } else if (name.startsWith(QLatin1String("closed day"))) {
            const bool deleted = name.endsWith(QLatin1String("deleted"));
            c.prepare = [this, deleted] {
                G().DbConnection->Execute(QStringLiteral("INSERT OR REPLACE INTO tbl_ClosedDays (ClosedDayID, DayName, "
                                                         "ClosedDate, Yearly) VALUES (5, 'Inventur', %1, 0)")
                                              .arg(Sql(kDay + 30)));
                Act([] { OpenSettingsEditor(4); });
                auto &e = forms::Get<frm_EditorOpenHours>();
                Select(e.kvl_ClosedDays, 5);
                Act([] { forms::Get<frm_EditorOpenHours>().ShowClosedDayID(5); });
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
            c.stored = [deleted] {
                return Stored(QStringLiteral("SELECT Count(*) FROM tbl_ClosedDays WHERE ClosedDayID=5")
                              + (deleted ? QString() : QStringLiteral(" AND DayName='Inventur neu'")));
            };
            c.committed = deleted ? QStringLiteral("0") : QStringLiteral("1");
            c.shown = [] { return ShownForm<frm_EditorOpenHours>() != nullptr; };
            c.emptyRecord = [] {
                auto &e = forms::Get<frm_EditorOpenHours>();
                return e.CurrentID() == 0 && e.tbx_DayName->Text().isEmpty();
            };
            c.what = frm_EditorOpenHours::kReadWhat;
            c.table = QStringLiteral("tbl_ClosedDays");
            c.close = [] {
                forms::Unload<frm_EditorOpenHours>();
                G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_ClosedDays WHERE ClosedDayID=5"));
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
    void cleanupTestCase() { db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs); }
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
    // change is made, the editor tells once that it could not read, and
    // closes. Without either the editor goes on with an empty record.
    void readAfterACommit_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("gone");   // the table gone, else the lock
        for (const char *change : {"group, saved", "group, deleted", "user, saved", "user, deleted", "venue, saved",
                                   "venue, deleted", "object, saved", "object, deleted", "closed day, saved",
                                   "closed day, deleted"}) {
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
                const DialogRequest &told = m_dialogs->Asked().last();
                if (gone)
                    QVERIFY2(TellsNotRead(told, c.what, c.table), qPrintable(Told(*m_dialogs, asked)));
                else
                    QVERIFY2(TellsStop(told, c.what), qPrintable(Told(*m_dialogs, asked)));
                // Closed: nothing of the row it showed is left to save.
                QVERIFY(!c.shown());
            } else {
                QVERIFY2(m_dialogs->Asked().size() == asked + c.questions, qPrintable(Told(*m_dialogs, asked)));
                QVERIFY(c.shown());
                QVERIFY(c.emptyRecord());
            }
            c.close();
        }
    }

    // The restore, the lock taken as it tells what it restored: the
    // settings editor tells once that it could not read the restored
    // settings and closes; it never keeps the switches and language from
    // before for its OK. Without the lock it shows the restored settings.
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
                QVERIFY2(TellsStop(m_dialogs->Asked().last(), frm_EditorSettings::kReadWhat), qPrintable(Told(*m_dialogs, asked)));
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
