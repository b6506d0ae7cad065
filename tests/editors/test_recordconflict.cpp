// Two workstations on one database: every record editor's save meets a row
// that the other workstation changed or deleted since the editor showed it.
// The save writes nothing, the user is told and asked whether to reload; a
// reload shows the row as it now is, "no" keeps the typed input, and a save
// after the reload goes through. A delete from a list meets the same: it
// deletes nothing, and the user reads why.

#include "editorfixture.h"

#include "controls/list/kvlist.h"
#include "core/lib/database.h"
#include "core/lib/texts.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/textbox.h"
#include "platform/db/waitfixture.h"


#include <functional>
#include <optional>

using namespace vlt;

namespace {

// Before each test, init inserts these rows into a fresh database. Their ids (group 2, user 3,
// client 6, venue 4, object 9, closed day 8) are the ones the editor cases and the WHERE clauses
// below use. Object 9 has VenueFX 4, so the object case must show venue 4 before it can show the
// object.
const char *const kSetUp[] = {
    "INSERT INTO tbl_Groups (GroupID, GroupName, Comments) VALUES (2, 'Stammgäste', 'freitags')",
    "INSERT INTO tbl_Users (UserID, SalutationFX, LastName, FirstName, Login, Password, City, UserTypeFX) VALUES "
    "(3, 1, 'Keller', 'Marco', 'marco', '@MARCO@', 'Basel', 2)",
    "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Phone, City) VALUES "
    "(6, 2, 'Berg', 'Anna', '041 222', 'Basel')",
    "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (4, 'Saal', 1, 10)",
    "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) VALUES "
    "(9, 4, 'Tisch 1', 1, 4, 10)",
    "INSERT INTO tbl_ClosedDays (ClosedDayID, DayName, ClosedDate, Yearly) VALUES (8, 'Neujahr', 46023, 1)",
};

// One editor's save path: how to show its row, the box the user types into,
// how to save, and the other workstation's change of another shown column.
struct EditorCase
{
    // Table, key column and id together pick the single row that Column, Rows and the other
    // workstation's statements all address, as in "WHERE GroupID=2".
    QString table;
    QString keyField;
    int id = 0;
    // The column behind the box the user types into. The test first checks that the box shows this
    // column's stored value, then compares it again after the save.
    QString typedColumn;
    QString typed;          // what the user types into the box
    // Must have the form "column=value": only the text before the first '=' is taken as the
    // changed column. "City='Luzern'" gives City, for example, whose value is then read back to
    // show the other change survived.
    QString otherChange;    // the other workstation's SET clause
    // Must leave the editor showing the case's row, because the box and save lambdas only look the
    // editor up again and do not load anything.
    std::function<void()> show;
    // Returns the box afresh on every call from the loaded editor, so it is only valid while that
    // editor stays loaded.
    std::function<forms::TextBox *()> box;
    std::function<void()> save;
};

// Maps a name from kEditors to its case. Any name not matched by the checks below falls through to
// the closed-day case.
EditorCase Case(const QString &name)
{
    // Other workstation's change here touches Comments, a column other than the typed GroupName.
    if (name == QLatin1String("groups"))
        return {"tbl_Groups", "GroupID", 2, "GroupName", "Gäste", "Comments='samstags'",
                [] {
                    auto &f = forms::Get<frm_EditorGroups>();
                    f.ShowModeless();
                    // The editor is shown first and then pointed at the row, so it shows group 2
                    // and not whatever it loads on opening.
                    f.ShowID(2);
                },
                [] { return forms::Get<frm_EditorGroups>().tbx_GroupName; },
                [] { forms::Get<frm_EditorGroups>().SaveClick(); }};
    if (name == QLatin1String("users"))
        return {"tbl_Users", "UserID", 3, "LastName", "Kellner", "City='Bern'",
                [] {
                    auto &f = forms::Get<frm_EditorUser>();
                    f.ShowModeless();
                    int id = 3;
                    f.ShowUserID(id);
                },
                [] { return forms::Get<frm_EditorUser>().tbx_LastName; },
                [] { forms::Get<frm_EditorUser>().SaveClick(); }};
    // The customer case is opened through the customer list's ShowCustomerID, while the box and
    // OKClick belong to frm_EditorCustomer. That call therefore has to bring up the editor.
    if (name == QLatin1String("customer"))
        // The report: one changes the phone, the other the city.
        return {"tbl_Clients", "ClientID", 6, "Phone", "041 333", "City='Luzern'",
                [] { forms::Get<frm_Customers>().ShowCustomerID(6); },
                [] { return forms::Get<frm_EditorCustomer>().tbx_Phone; },
                [] { forms::Get<frm_EditorCustomer>().OKClick(); }};
    if (name == QLatin1String("venue"))
        return {"tbl_Venues", "VenueID", 4, "VenueText", "Festsaal", "Active=0",
                [] {
                    auto &f = forms::Get<frm_EditorVenues>();
                    f.ShowModeless();
                    f.ShowVenueID(4);
                },
                [] { return forms::Get<frm_EditorVenues>().tbx_VenueText; },
                [] { forms::Get<frm_EditorVenues>().SaveVenue(); }};
    // A venue object is reached through its venue: venue 4 is shown first, then its object 9.
    if (name == QLatin1String("object"))
        return {"tbl_VenueObjects", "VenueObjectID", 9, "ObjectText", "Tisch 2", "Persons=6",
                [] {
                    auto &f = forms::Get<frm_EditorVenues>();
                    f.ShowModeless();
                    f.ShowVenueID(4);
                    f.ShowVenueObjectID(9);
                },
                [] { return forms::Get<frm_EditorVenues>().tbx_ObjectText; },
                [] { forms::Get<frm_EditorVenues>().SaveObject(); }};
    // Settings have a single row, addressed here as SettingsID 1; no row for it is inserted in
    // kSetUp.
    if (name == QLatin1String("settings"))
        return {"tbl_Settings", "SettingsID", 1, "Company", "Seehaus AG", "City='Zug'",
                [] { forms::Get<frm_EditorSettings>().ShowModeless(); },
                [] { return forms::Get<frm_EditorSettings>().tbx_Company; },
                [] { forms::Get<frm_EditorSettings>().SaveRecord(); }};
    // Only the first of the Time4 boxes is typed into, while the other workstation changes Time1
    // of the same row 1.
    if (name == QLatin1String("opening hours"))
        return {"tbl_OpenHours", "OpenHourID", 1, "Time4", "22:00", "Time1='08:00'",
                [] { forms::Get<frm_EditorOpenHours>().ShowModeless(); },
                [] { return forms::Get<frm_EditorOpenHours>().tbx_Time4[0]; },
                [] { forms::Get<frm_EditorOpenHours>().OKClick(); }};
    // closed day
    return {"tbl_ClosedDays", "ClosedDayID", 8, "DayName", "Berchtoldstag", "Yearly=0",
            [] {
                auto &f = forms::Get<frm_EditorOpenHours>();
                f.ShowModeless();
                f.ShowClosedDayID(8);
            },
            [] { return forms::Get<frm_EditorOpenHours>().tbx_DayName; },
            [] { forms::Get<frm_EditorOpenHours>().SaveDayClick(); }};
}

using editors::ListCase;
using editors::ListDelete;
using editors::Point;

// Names handed to editors::ListDelete, one data row per name and interference. These are the list
// names ("customers", "venues"), not the editor names in kEditors.
const char *const kLists[] = {"groups", "users", "customers", "venues", "objects", "closed days"};

// Names handed to Case; each runs in two data-driven tests.
const char *const kEditors[] = {"groups", "users",    "customer",      "venue",
                                "object", "settings", "opening hours", "closed day"};

} // namespace

class TestRecordConflict : public QObject
{
    Q_OBJECT

    using Session = editors::Session<frm_EditorGroups, frm_EditorUser, frm_EditorCustomer, frm_Customers,
                                     frm_EditorVenues, frm_EditorSettings, frm_EditorOpenHours>;
    // Created afresh in init and destroyed in cleanup, so every test function and data row starts
    // with its own database and its own queue of dialog answers.
    std::unique_ptr<Session> m_s;

    // Reads one column of the case's row as text; for the groups case and GroupName the query is
    // "SELECT GroupName FROM tbl_Groups WHERE GroupID=2".
    QString Column(const EditorCase &c, const QString &column)
    {
        return editors::Value(QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4")
                                  .arg(column, c.table, c.keyField)
                                  .arg(c.id),
                              column)
            .toText();
    }

    // Returns 1 while the case's row exists and 0 after the other workstation deleted it, the key
    // being unique per table here.
    int Rows(const EditorCase &c)
    {
        return editors::Count(
            QStringLiteral("SELECT Count(*) AS n FROM %1 WHERE %2=%3").arg(c.table, c.keyField).arg(c.id));
    }

private slots:
    void initTestCase() { QVERIFY(editors::SetUpProgram()); }

    void init()
    {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        // Fills the fresh session database with the rows every case relies on.
        for (const char *sql : kSetUp)
            fixture::Exec(QString::fromUtf8(sql));
        G().UseUserManagement = false;
    }

    void cleanup() { m_s.reset(); }

    // Eight editors times change or delete times reload or keep gives 32 rows, named like "groups:
    // change, reload".
    void saveMeetsAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("other");    // "change" or "delete"
        QTest::addColumn<bool>("reload");      // the answer to the question
        for (const char *editor : kEditors)
            for (const char *other : {"change", "delete"})
                for (bool reload : {true, false})
                    QTest::addRow("%s: %s, %s", editor, other, reload ? "reload" : "keep the input")
                        << QString::fromUtf8(editor) << QString::fromLatin1(other) << reload;
    }

    void saveMeetsAnotherWorkstation()
    {
        QFETCH(QString, editor);
        QFETCH(QString, other);
        QFETCH(bool, reload);
        const EditorCase c = Case(editor);
        c.show();
        // Captured before typing so it can later show that the save wrote nothing and that a
        // reload brings the stored value back. The comparison proves the editor really loaded the
        // row.
        const QString shown = c.box()->Text();
        QCOMPARE(shown, Column(c, c.typedColumn));
        c.box()->SetText(c.typed);

        // Meanwhile, at the other workstation.
        const bool deleted = other == QLatin1String("delete");
        // The same WHERE serves both branches, for example " WHERE UserID=3".
        const QString where = QStringLiteral(" WHERE %1=%2").arg(c.keyField).arg(c.id);
        // Built as an UPDATE with the case's SET clause or as a DELETE, e.g. "UPDATE tbl_Clients
        // SET City='Luzern' WHERE ClientID=6".
        const QByteArray sql = (deleted ? QStringLiteral("DELETE FROM ") + c.table + where
                                        : QStringLiteral("UPDATE ") + c.table + QStringLiteral(" SET ") + c.otherChange + where)
                                   .toUtf8();
        // Goes through the session database directly and not through the editor, so the row the
        // editor holds is now out of date.
        QVERIFY(m_s->db.Run(sql));
        const QString otherColumn = c.otherChange.section(QLatin1Char('='), 0, 0);
        // Read after the other change, to show later that the refused save did not overwrite it;
        // empty when the row is gone.
        const QString theirs = deleted ? QString() : Column(c, otherColumn);

        // The answer has to be queued before the save, since the save's question is answered from
        // this queue: OK reloads, Cancel keeps the input.
        m_s->dialogs.Queue(reload ? DialogAnswer::OK : DialogAnswer::Cancel);
        // Baseline, so the following checks count only the dialogs this save raised.
        const qsizetype asked = m_s->dialogs.Asked().size();
        c.save();

        // Nothing written, nothing brought back, the other's change kept.
        QCOMPARE(Rows(c), deleted ? 0 : 1);
        if (!deleted) {
            QCOMPARE(Column(c, c.typedColumn), shown);
            QCOMPARE(Column(c, otherColumn), theirs);
        }
        // Exactly one dialog: the notice and the reload question are a single request.
        QCOMPARE(m_s->dialogs.Asked().size(), asked + 1);
        const DialogRequest &question = m_s->dialogs.Asked().last();
        // The dialog shows its title in capitals; a deletion is titled so.
        QCOMPARE(question.title, GetText(deleted ? 1400 : 1200).toUpper());
        // The stored text carries "/n" for line breaks, which the expected message turns into real
        // newlines before comparing.
        QCOMPARE(question.message, GetText(deleted ? 1202 : 1201).replace(QStringLiteral("/n"), QStringLiteral("\n")));

        if (!reload) {
            // The typed input stays until the user chooses.
            QCOMPARE(c.box()->Text(), c.typed);
            return;
        }
        // A reload after a deletion is handled differently only by the customer editor, which
        // unloads.
        if (deleted && editor == QLatin1String("customer")) {
            // Nothing left to edit: the customer editor closes rather than
            // showing an empty record under its edit title.
            QVERIFY(!forms::IsLoaded<frm_EditorCustomer>());
            return;
        }
        // Any reload replaces the typed text; for a deleted row nothing further is checked.
        QVERIFY(c.box()->Text() != c.typed);
        if (deleted)
            return;
        // The reloaded row, as it now is, saves.
        QCOMPARE(c.box()->Text(), shown);
        c.box()->SetText(c.typed);
        // The second save meets no conflict, so the dialog count stays at one above the baseline.
        c.save();
        QCOMPARE(m_s->dialogs.Asked().size(), asked + 1);
        QCOMPARE(Column(c, c.typedColumn), c.typed);
        // The typed value is written while the other workstation's column keeps its value, so the
        // save after the reload wrote only what it showed.
        QCOMPARE(Column(c, otherColumn), theirs);
    }

    // Two tables times change or delete times reload or keep gives eight rows.
    void settingsListsMeetAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("other");   // "change" or "delete"
        QTest::addColumn<bool>("reload");
        for (const char *table : {"tbl_Prefs", "tbl_TimeFilters"})
            for (const char *other : {"change", "delete"})
                for (bool reload : {true, false})
                    QTest::addRow("%s: %s, %s", table, other, reload ? "reload" : "keep the input")
                        << QString::fromLatin1(table) << QString::fromLatin1(other) << reload;
    }

    void settingsListsMeetAnotherWorkstation()
    {
        // The guest-information texts and the time windows: the user types
        // into the first row, the other workstation changes or deletes the
        // second.
        QFETCH(QString, table);
        QFETCH(QString, other);
        QFETCH(bool, reload);
        const bool prefs = table == QLatin1String("tbl_Prefs");
        const QString keyField = prefs ? QStringLiteral("PrefID") : QStringLiteral("TimeFilterID");
        const QString column = prefs ? QStringLiteral("PrefText") : QStringLiteral("TimeTo");
        auto &f = forms::Get<frm_EditorSettings>();
        f.ShowModeless();
        // Box index 1 goes with row id 1 and index 2 with row id 2 in the queries below. For time
        // filters the typed box is TimeFrom of row 1, while the other change hits TimeTo of row 2.
        forms::TextBox *typedBox = prefs ? f.tbx_Prefs[1] : f.tbx_TimeFrom[1];
        forms::TextBox *otherBox = prefs ? f.tbx_Prefs[2] : f.tbx_TimeTo[2];
        const QString typed = prefs ? QStringLiteral("Hund") : QStringLiteral("10:00");
        const QString shown = typedBox->Text();
        QVERIFY(!shown.isEmpty());
        typedBox->SetText(typed);
        // Reads the other workstation's column for any id; only id 2 is read below.
        const auto value = [&](int id) {
            return editors::Value(QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4").arg(column, table, keyField).arg(id),
                                  column)
                .toText();
        };
        const QString typedColumn = prefs ? QStringLiteral("PrefText") : QStringLiteral("TimeFrom");
        const auto typedValue = [&] {
            return editors::Value(QStringLiteral("SELECT %1 FROM %2 WHERE %3=1").arg(typedColumn, table, keyField),
                                  typedColumn)
                .toText();
        };
        const auto rows = [&] {
            return editors::Count(QStringLiteral("SELECT Count(*) AS n FROM %1 WHERE %2=2").arg(table, keyField));
        };

        // Meanwhile, at the other workstation.
        const bool deleted = other == QLatin1String("delete");
        const QString theirs = prefs ? QStringLiteral("Katze") : QStringLiteral("19:00");
        // For time filters this runs "UPDATE tbl_TimeFilters SET TimeTo='19:00' WHERE
        // TimeFilterID=2"; a delete removes row 2.
        QVERIFY(m_s->db.Run((deleted ? QStringLiteral("DELETE FROM %1 WHERE %2=2").arg(table, keyField)
                                     : QStringLiteral("UPDATE %1 SET %2='%3' WHERE %4=2").arg(table, column, theirs, keyField))
                                .toUtf8()));

        m_s->dialogs.Queue(reload ? DialogAnswer::OK : DialogAnswer::Cancel);
        const qsizetype asked = m_s->dialogs.Asked().size();
        // SaveRecord reports the conflict by returning false. Row 1, which only the user changed,
        // is not written either, as typedValue shows next.
        QVERIFY(!f.SaveRecord());
        QCOMPARE(m_s->dialogs.Asked().size(), asked + 1);
        const DialogRequest &question = m_s->dialogs.Asked().last();
        QCOMPARE(question.title, GetText(deleted ? 1400 : 1200).toUpper());
        QCOMPARE(question.message, GetText(deleted ? 1202 : 1201).replace(QStringLiteral("/n"), QStringLiteral("\n")));
        // Nothing written, nothing brought back.
        QCOMPARE(typedValue(), shown);
        QCOMPARE(rows(), deleted ? 0 : 1);
        if (!deleted)
            QCOMPARE(value(2), theirs);
        if (!reload) {
            QCOMPARE(typedBox->Text(), typed);
            return;
        }
        // Reloaded: the rows as they now are; typed again, the save goes through.
        QCOMPARE(typedBox->Text(), shown);
        // A reload after a deletion leaves the second row's box empty.
        QCOMPARE(otherBox->Text(), deleted ? QString() : theirs);
        typedBox->SetText(typed);
        // After the reload the same save returns true without asking again.
        QVERIFY(f.SaveRecord());
        QCOMPARE(m_s->dialogs.Asked().size(), asked + 1);
        QCOMPARE(typedValue(), typed);
        QCOMPARE(value(2), deleted ? QString() : theirs);
    }

    // Six lists times change, delete or nothing gives 18 rows; "nothing" is the undisturbed delete
    // to compare against.
    void deleteFromListMeetsAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("other");   // "change", "delete" or "nothing"
        for (const char *list : kLists)
            for (const char *other : {"change", "delete", "nothing"})
                QTest::addRow("%s: %s", list, other) << QString::fromUtf8(list) << QString::fromLatin1(other);
    }

    void deleteFromListMeetsAnotherWorkstation()
    {
        QFETCH(QString, list);
        QFETCH(QString, other);
        const ListCase c = ListDelete(list);
        kv_List *shownList = c.show();
        // A positive row position means the row is listed; the checks below expect -1 once it is
        // gone.
        QVERIFY(shownList->GetRowPos(Variant(c.id)) > 0);
        Point(shownList, c.id);
        // Only the case's row is addressed, so any other row changed by remove would show up in
        // the venue object count below.
        const QString where = QStringLiteral(" WHERE %1=%2").arg(c.keyField).arg(c.id);
        const auto rows = [&] {
            return editors::Count(QStringLiteral("SELECT Count(*) AS n FROM ") + c.table + where);
        };

        // Meanwhile, at the other workstation.
        if (other == QLatin1String("change"))
            QVERIFY(m_s->db.Run((QStringLiteral("UPDATE ") + c.table + QStringLiteral(" SET ") + c.otherChange + where).toUtf8()));
        else if (other == QLatin1String("delete"))
            QVERIFY(m_s->db.Run((QStringLiteral("DELETE FROM ") + c.table + where).toUtf8()));
        // Counted after the other workstation's step, so the later comparison shows that a refused
        // delete removed no venue objects.
        const int objects = editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_VenueObjects"));

        // Answers the confirmation question that every remove asks first.
        m_s->dialogs.Queue(DialogAnswer::OK);   // yes, delete it
        const qsizetype asked = m_s->dialogs.Asked().size();
        c.remove();

        // Undisturbed, one question is asked, the row leaves the table and the list disappears it.
        if (other == QLatin1String("nothing")) {
            QCOMPARE(m_s->dialogs.Asked().size(), asked + 1);
            QCOMPARE(rows(), 0);
            QCOMPARE(shownList->GetRowPos(Variant(c.id)), -1);
            return;
        }
        // Asked, then told; nothing deleted, no other row touched.
        QCOMPARE(m_s->dialogs.Asked().size(), asked + 2);
        const DialogRequest &told = m_s->dialogs.Asked().last();
        const bool deleted = other == QLatin1String("delete");
        QCOMPARE(told.title, GetText(deleted ? 1400 : 1200).toUpper());
        // Different texts from the save path, chosen by the same change-or-delete split as the
        // title.
        QCOMPARE(told.message, GetText(deleted ? 1261 : 1260).replace(QStringLiteral("/n"), QStringLiteral("\n")));
        QCOMPARE(rows(), deleted ? 0 : 1);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_VenueObjects")), objects);
        // The list shows the row as it now is.
        if (deleted) {
            QCOMPARE(shownList->GetRowPos(Variant(c.id)), -1);
            return;
        }
        // The changed column comes from the case's SET clause, as in the save test.
        const QString column = c.otherChange.section(QLatin1Char('='), 0, 0);
        QCOMPARE(shownList->ListedRow(Variant(c.id)).empty(), false);
        // The list must show the database's current value, i.e. it was refreshed when the delete
        // was refused.
        QCOMPARE(shownList->GetFieldValue(Variant(c.id), column).toText(),
                 editors::Value(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + c.table + where, column).toText());
        // Now that the user has seen it, the delete goes through.
        Point(shownList, c.id);
        // Pointed at again, the second remove needs only its confirmation, giving three dialogs
        // since the baseline.
        m_s->dialogs.Queue(DialogAnswer::OK);
        c.remove();
        QCOMPARE(rows(), 0);
        QCOMPARE(m_s->dialogs.Asked().size(), asked + 3);
    }

    void anotherWorkstationHoldsTheDatabase()
    {
        // The program's connection as the start opens it.
        const QString path = m_s->db.FilePath(QStringLiteral("data.mdb"));
        {
            // Writes a settings file pointing the program's database entry at the session's data
            // file, so OpenDatabase and the second connection open the same file. The block closes
            // the file before OpenDatabase reads it.
            QFile ini(G().SettingsFilePath);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Database]\r\nAccessDatabase=" + QFile::encodeName(path) + "\r\n");
        }
        QVERIFY(OpenDatabase());
        const EditorCase c = Case(QStringLiteral("groups"));
        c.show();
        auto &f = forms::Get<frm_EditorGroups>();
        // The one group inserted by kSetUp.
        QCOMPARE(f.List->RecordCount(), 1);
        c.box()->SetText(c.typed);

        // The other workstation writes, and keeps the file locked.
        auto other = db::Connection::Open(path);
        // An exclusive transaction on the second connection, held until the ROLLBACK below, blocks
        // the program's connection from both writing and reading.
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // Constructed in place so it measures from here on; emplace below starts a fresh span for
        // the list read.
        std::optional<fixture::WaitSpan> waits(std::in_place);
        const qsizetype asked = m_s->dialogs.Asked().size();
        c.save();
        // The save retried while blocked at least once and stayed within the DatabaseWaitMs
        // allowance; Describe gives the details if not.
        QVERIFY(waits->Waits() > 0);
        QVERIFY2(waits->WithinAllowance(DatabaseWaitMs), qPrintable(waits->Describe()));
        QCOMPARE(m_s->dialogs.Asked().size(), asked + 1);
        QCOMPARE(m_s->dialogs.Asked().last().title, GetText(1203).toUpper());
        // Only the start of the message is fixed; text may follow it.
        QVERIFY(m_s->dialogs.Asked().last().message.startsWith(GetText(1430)));
        // The input stays to be saved again.
        QCOMPARE(c.box()->Text(), c.typed);

        // A list that can't read says so rather than showing no rows.
        waits.emplace();
        f.List->Requery();
        QVERIFY(waits->Waits() > 0);
        QVERIFY2(waits->WithinAllowance(DatabaseWaitMs), qPrintable(waits->Describe()));
        // The failed read is reported apart from the zero row count, so an empty list can be told
        // from a list that could not read.
        QVERIFY(f.List->ReadFailed());
        QCOMPARE(f.List->RecordCount(), 0);

        // Once the lock is released, the same list reads its row again and the kept input saves
        // without any new dialog.
        other->Execute(QStringLiteral("ROLLBACK"));
        f.List->Requery();
        QVERIFY(!f.List->ReadFailed());
        QCOMPARE(f.List->RecordCount(), 1);
        c.save();
        QCOMPARE(m_s->dialogs.Asked().size(), asked + 1);
        QCOMPARE(Column(c, c.typedColumn), c.typed);
    }

    // One row per editor name.
    void saveWithoutInterferenceGoesThrough_data()
    {
        QTest::addColumn<QString>("editor");
        for (const char *editor : kEditors)
            QTest::newRow(editor) << QString::fromUtf8(editor);
    }

    void saveWithoutInterferenceGoesThrough()
    {
        // A change of a column the editor neither shows nor writes is no conflict.
        QFETCH(QString, editor);
        const EditorCase c = Case(editor);
        c.show();
        c.box()->SetText(c.typed);
        // (Tables without bookkeeping have no such column: nothing happens there.)
        m_s->db.Run(QStringLiteral("UPDATE %1 SET MutUser='Ben' WHERE %2=%3").arg(c.table, c.keyField).arg(c.id).toUtf8());
        // No dialog at all may appear, and the typed value is written even when the MutUser update
        // did change the row.
        const qsizetype asked = m_s->dialogs.Asked().size();
        c.save();
        QCOMPARE(m_s->dialogs.Asked().size(), asked);
        QCOMPARE(Column(c, c.typedColumn), c.typed);
    }
};

// QTEST_MAIN supplies main for the test class. The moc include is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestRecordConflict)
#include "test_recordconflict.moc"
