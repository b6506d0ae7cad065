// The customer-group editor on a schema database with three groups: the
// editing states of the button row through browse, edit, add, save and
// delete; the save's bookkeeping and keys; a save the database refuses; the
// delete question; closing by the close button and by Esc; the first-run link.

#include "editorfixture.h"

#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/ui/dialogs.h"
#include "editors/editorgroups.h"
#include "platform/base/vlocale.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QKeyEvent>

using namespace vlt;

namespace {

// The rows of the fixture; GroupID 7 is the largest key.
const char *const kGroups = "INSERT INTO tbl_Groups (GroupID, GroupName, Comments, Created, MutDate, MutUser) VALUES "
                            "(2, 'Stammgäste', 'jeden Freitag', 45000, 45100, 'Ben'), "
                            "(5, 'Firmen', NULL, 45001, 45101, 'Ben'), "
                            "(7, 'Vereine', 'Rabatt', 45002, 45102, 'Ben')";

// Which of the state buttons are offered, as "add save delete" flags.
QString Buttons(const frm_EditorGroups &f)
{
    // A hidden button shows as '-'. "A-D", for example, means add and delete are offered and save
    // is not. isVisibleTo asks relative to the form, so the answer does not depend on the form
    // being on screen.
    return QStringLiteral("%1%2%3")
        .arg(f.btn_Add->isVisibleTo(&f) ? QLatin1Char('A') : QLatin1Char('-'))
        .arg(f.btn_Save->isVisibleTo(&f) ? QLatin1Char('S') : QLatin1Char('-'))
        .arg(f.btn_Delete->isVisibleTo(&f) ? QLatin1Char('D') : QLatin1Char('-'));
}

// Only a key press is sent, with no release, and it goes synchronously to the given widget.
void PressEsc(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

class TestEditorGroups : public QObject
{
    Q_OBJECT

    using Session = editors::Session<vlt::frm_EditorGroups>;
    // Created in init and destroyed in cleanup, so every test starts with exactly the three
    // fixture groups.
    std::unique_ptr<Session> m_s;

    frm_EditorGroups &Open()
    {
        // Get returns the editor, loading it if needed. ShowModeless shows it without blocking, so
        // the test keeps running while it is open.
        frm_EditorGroups &f = forms::Get<frm_EditorGroups>();
        f.ShowModeless();
        return f;
    }

    // Runs one step of a state sequence: "down" (the move button), "type"
    // (a letter into the comments), "name:<text>", "add", "save",
    // "delete-yes", "delete-no", "show:<key>".
    void Step(frm_EditorGroups &f, const QString &step)
    {
        if (step == QLatin1String("down"))
            f.btn_MoveDown->PerformClick();
        else if (step == QLatin1String("type"))
            f.tbx_Comments->SetText(f.tbx_Comments->Text() + QLatin1Char('x'));
        else if (step.startsWith(QLatin1String("name:")))
            f.tbx_GroupName->SetText(step.mid(5));
        else if (step == QLatin1String("add"))
            f.btn_Add->PerformClick();
        else if (step == QLatin1String("save"))
            f.btn_Save->PerformClick();
        else if (step.startsWith(QLatin1String("delete-"))) {
            // The answer must be queued before the click, because the delete asks its question
            // during the click and the dialog stub takes the answer from the queue.
            m_s->dialogs.Queue(step.endsWith(QLatin1String("yes")) ? DialogAnswer::OK : DialogAnswer::Cancel);
            f.btn_Delete->PerformClick();
        } else if (step.startsWith(QLatin1String("show:")))
            f.ShowID(step.mid(5).toInt());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }

private slots:
    void initTestCase() { QVERIFY(editors::SetUpProgram()); }

    void init()
    {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        fixture::Exec(QString::fromUtf8(kGroups));
        // The first-run chain is off by default, so closing in other tests never calls the link.
        // firstRunLink sets it itself.
        G().HideWizard = true;
    }

    void cleanup() { m_s.reset(); }

    void opensEmpty()
    {
        const fixture::Reports reports;
        frm_EditorGroups &f = Open();
        // Every form line of the language fits a control.
        QCOMPARE(reports.entries.size(), 0);
        // An opened editor starts on the empty record, key 0.
        QCOMPARE(f.CurrentID(), 0);
        QCOMPARE(f.tbx_GroupName->Text(), QString());
        QCOMPARE(f.tbx_Comments->Text(), QString());
        QCOMPARE(Buttons(f), QStringLiteral("A--"));
        QVERIFY(f.btn_Cancel->isVisibleTo(&f));
        QCOMPARE(f.kvl_Groups->RecordCount(), 3);
        QCOMPARE(f.lbl_Title->Caption(), QStringLiteral("KUNDENGRUPPEN"));
        // Save sits exactly where add sits. The states below never offer both at once, so only one
        // of them is visible at that place.
        QCOMPARE(f.btn_Save->geometry(), f.btn_Add->geometry());
    }

    void editingStates_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("currentID");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("name");

        // Builds one data row. The expected name goes through fromUtf8 because the group names
        // hold umlauts.
        const auto row = [](const char *tag, QStringList steps, int id, const char *buttons, const char *name) {
            QTest::newRow(tag) << steps << id << QString::fromLatin1(buttons) << QString::fromUtf8(name);
        };
        // Each row starts on the empty record. One "down" lands on the first row, key 2, and a
        // second moves to 5. Any typing turns add into save, moving on or adding drops the edit,
        // and a save returns to the empty record. A key with no row, such as 99, offers only add
        // with empty fields.
        row("browse: the first row", {"down"}, 2, "A-D", "Stammgäste");
        row("browse: the next row", {"down", "down"}, 5, "A-D", "Firmen");
        row("edit a shown row", {"down", "type"}, 2, "-SD", "Stammgäste");
        row("edit the empty record", {"type"}, 0, "-S-", "");
        row("browse drops the edit", {"down", "type", "down"}, 5, "A-D", "Firmen");
        row("add after an edit", {"down", "type", "add"}, 0, "A--", "");
        row("save a shown row", {"down", "name:Gäste", "save"}, 0, "A--", "");
        row("save a new row", {"name:Neu", "save"}, 0, "A--", "");
        row("delete answered yes", {"down", "delete-yes"}, 0, "A--", "");
        row("delete answered no", {"down", "delete-no"}, 2, "A-D", "Stammgäste");
        row("a key without a row", {"down", "show:99"}, 99, "A--", "");
    }

    void editingStates()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, currentID);
        QFETCH(QString, buttons);
        QFETCH(QString, name);
        frm_EditorGroups &f = Open();
        // Steps run in order on the same editor, so each one acts on the state the previous one
        // left.
        for (const QString &step : steps)
            Step(f, step);
        QCOMPARE(f.CurrentID(), currentID);
        QCOMPARE(Buttons(f), buttons);
        QCOMPARE(f.tbx_GroupName->Text(), name);
    }

    void showsBookkeeping()
    {
        frm_EditorGroups &f = Open();
        f.ShowID(5);
        QCOMPARE(f.tbx_GroupName->Text(), QStringLiteral("Firmen"));
        QCOMPARE(f.tbx_Comments->Text(), QString());   // Null shows empty
        // The date caption is text 86, a blank and the long date of MutDate 45101. The user
        // caption is text 87 followed by " Ben".
        QCOMPARE(f.lbl_MutDate->Caption(), GetText(86) + QLatin1Char(' ') + VLocale::LongDate(45101));
        QCOMPARE(f.lbl_MutUser->Caption(), GetText(87) + QStringLiteral(" Ben"));
        // Showing key 0 clears both bookkeeping captions.
        f.ShowID(0);
        QCOMPARE(f.lbl_MutDate->Caption(), QString());
        QCOMPARE(f.lbl_MutUser->Caption(), QString());
    }

    void savesNewGroupWithNextKeyAndBookkeeping()
    {
        frm_EditorGroups &f = Open();
        f.tbx_GroupName->SetText(QStringLiteral("  Schulen  "));
        f.tbx_Comments->SetText(QStringLiteral("zwei\r\nZeilen"));
        f.btn_Save->PerformClick();
        // The largest key is 7, so the new group must get key 8.
        const QString row = QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=8");
        // Stored as typed, blanks included; today without a time of day.
        QCOMPARE(editors::Value(row, QStringLiteral("GroupName")).toText(), QStringLiteral("  Schulen  "));
        QCOMPARE(editors::Value(row, QStringLiteral("Comments")).toText(), QStringLiteral("zwei\r\nZeilen"));
        QCOMPARE(editors::Value(row, QStringLiteral("Created")).toDate(), Today());
        QCOMPARE(editors::Value(row, QStringLiteral("MutDate")).toDate(), Today());
        QCOMPARE(editors::Value(row, QStringLiteral("MutUser")).toText(), editors::kUser);
        // The list is read again after the save: 3 rows become 4. No dialog was shown.
        QCOMPARE(f.kvl_Groups->RecordCount(), 4);
        QVERIFY(m_s->dialogs.Asked().isEmpty());
    }

    void firstGroupOfEmptyTableGetsKeyOne()
    {
        // With no rows at all, the first new key is 1.
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Groups"));
        frm_EditorGroups &f = Open();
        f.tbx_GroupName->SetText(QStringLiteral("Erste"));
        f.btn_Save->PerformClick();
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups WHERE GroupID=1")), 1);
    }

    void savingShownGroupKeepsKeyAndCreated()
    {
        frm_EditorGroups &f = Open();
        // Group 7 has comments "Rabatt" and Created 45002. Only the name is changed below.
        f.ShowID(7);
        f.tbx_GroupName->SetText(QStringLiteral("Clubs"));
        f.btn_Save->PerformClick();
        const QString row = QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=7");
        QCOMPARE(editors::Value(row, QStringLiteral("GroupName")).toText(), QStringLiteral("Clubs"));
        // Untouched fields and Created keep their old values, MutDate and MutUser are updated, and
        // the row count stays 3.
        QCOMPARE(editors::Value(row, QStringLiteral("Comments")).toText(), QStringLiteral("Rabatt"));
        QCOMPARE(editors::Value(row, QStringLiteral("Created")).toDate(), 45002.0);
        QCOMPARE(editors::Value(row, QStringLiteral("MutDate")).toDate(), Today());
        QCOMPARE(editors::Value(row, QStringLiteral("MutUser")).toText(), editors::kUser);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups")), 3);
    }

    void savingRowDeletedMeanwhileAddsNothing()
    {
        // Deleted at another workstation: the save brings nothing back and says so.
        frm_EditorGroups &f = Open();
        f.ShowID(7);
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Groups WHERE GroupID=7"));
        f.tbx_GroupName->SetText(QStringLiteral("Vereine neu"));
        // The save shows a dialog titled with text 1400, and this queued answer is used for it.
        m_s->dialogs.Queue(DialogAnswer::Cancel);
        f.btn_Save->PerformClick();
        // No row under the new name was inserted, only two groups remain, and the editor keeps the
        // typed name.
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups WHERE GroupName='Vereine neu'")), 0);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups")), 2);
        QCOMPARE(m_s->dialogs.Asked().last().title, GetText(1400).toUpper());
        QCOMPARE(f.tbx_GroupName->Text(), QStringLiteral("Vereine neu"));
    }

    void blankNameIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }

    void blankNameIsRefused()
    {
        QFETCH(QString, name);
        frm_EditorGroups &f = Open();
        f.tbx_Comments->SetText(QStringLiteral("nur Bemerkung"));
        f.tbx_GroupName->SetText(name);
        f.btn_Save->PerformClick();
        // Exactly one dialog is shown: title text 47, message text 202. Focus goes to the name
        // box's inner editor and nothing is written.
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(47).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(202));
        QCOMPARE(f.focusWidget(), f.tbx_GroupName->Editor());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups")), 3);
        // The typed comments count as an edit of the empty record, so save stays offered.
        QCOMPARE(Buttons(f), QStringLiteral("-S-"));
    }

    // A save the database refuses is rolled back and reported; the editor
    // keeps the input and still offers the save.
    void failedSaveKeepsDataAndInput()
    {
        // The trigger aborts every update on tbl_Groups, so changing a shown group fails.
        QVERIFY(m_s->db.Run("CREATE TRIGGER refuse BEFORE UPDATE ON tbl_Groups "
                          "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;"));
        frm_EditorGroups &f = Open();
        f.ShowID(2);
        f.tbx_GroupName->SetText(QStringLiteral("Geändert"));
        f.btn_Save->PerformClick();

        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].dialogType, 1);
        // The report uses title text 30, and its message carries the trigger's text.
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(30).toUpper());
        QVERIFY2(m_s->dialogs.Asked()[0].message.contains(QStringLiteral("the disk is full")),
                 qPrintable(m_s->dialogs.Asked()[0].message));
        QVERIFY(f.IsLoaded());
        QCOMPARE(f.CurrentID(), 2);
        QCOMPARE(f.tbx_GroupName->Text(), QStringLiteral("Geändert"));
        // The editor stays on key 2 with the changed name, still offering save and delete.
        QCOMPARE(Buttons(f), QStringLiteral("-SD"));
        const QString row = QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=2");
        // Neither the name nor MutDate 45100 changed, so the bookkeeping was not written either.
        QCOMPARE(editors::Value(row, QStringLiteral("GroupName")).toText(), QStringLiteral("Stammgäste"));
        QCOMPARE(editors::Value(row, QStringLiteral("MutDate")).toDate(), 45100.0);
    }

    void tooLongNameIsReportedNotCut()
    {
        frm_EditorGroups &f = Open();
        // The program's own text passes the box's limit; the column refuses it.
        f.tbx_GroupName->SetText(QString(60, QLatin1Char('x')));
        f.btn_Save->PerformClick();
        // One report is shown, no row is added, and the box still holds all 60 characters.
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].dialogType, 1);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups")), 3);
        QCOMPARE(f.tbx_GroupName->Text().size(), 60);
    }

    void deleteAsksOverMainWindowAndDeletesCursorRowOnly()
    {
        QWidget main;
        main.setObjectName(QStringLiteral("frm_Main"));
        forms::SetMainWindow(&main);
        main.show();
        // Customer 1 is filed under group 5, the group this test deletes.
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, GroupFX) VALUES (1, 'Huber', 5)"));
        frm_EditorGroups &f = Open();
        f.btn_MoveDown->PerformClick();
        f.btn_MoveDown->PerformClick();   // cursor on "Firmen" (5)
        // Row 7 is selected as well, but only the cursor row, 5, may be deleted.
        f.kvl_Groups->SelectedRows.Add(Variant(7), true);
        m_s->dialogs.Queue(DialogAnswer::OK);
        f.btn_Delete->PerformClick();

        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].dialogType, 2);
        // The question uses title text 200, and message text 201 filled with the cursor row's
        // name.
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(200).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(201, QStringLiteral("Firmen")));
        // In front of everything: application-modal over the main window.
        QCOMPARE(m_s->dialogs.shown[0].modality, Qt::ApplicationModal);
        QCOMPARE(m_s->dialogs.shown[0].owner, &main);
        // Only group 5 is gone: two rows remain, and the list was read again to match.
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups")), 2);
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups WHERE GroupID=5")), 0);
        QCOMPARE(f.kvl_Groups->RecordCount(), 2);
        // The group's customers stay filed under its key.
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Clients WHERE GroupFX=5")), 1);
        forms::SetMainWindow(nullptr);
    }

    // Under user management only an administrator saves or deletes: anyone
    // else is told so, and the editor keeps the input and the rows.
    void rightsCheckedOnSaveAndDelete_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("userType");
        QTest::newRow("save, user") << "save" << 2;
        QTest::newRow("delete, user") << "delete" << 2;
        QTest::newRow("save, administrator") << "save" << 1;
        QTest::newRow("delete, administrator") << "delete" << 1;
    }

    void rightsCheckedOnSaveAndDelete()
    {
        QFETCH(QString, action);
        QFETCH(int, userType);
        // Only user type 1 may save or delete.
        const bool allowed = userType == 1;
        frm_EditorGroups &f = Open();
        // Moving and typing happen before user management is switched on, so only the save or
        // delete itself meets the check. Management is switched off again straight after, because
        // G() is shared by later tests.
        f.btn_MoveDown->PerformClick();
        f.btn_MoveDown->PerformClick();   // cursor on "Firmen" (5)
        f.tbx_Comments->SetText(QStringLiteral("neu getippt"));
        G().UseUserManagement = true;
        G().CurrentUserType = userType;
        if (action == QLatin1String("save")) {
            f.SaveClick();
        } else {
            // An allowed delete first asks its question, which is answered OK here. A refused one
            // shows only the refusal.
            if (allowed)
                m_s->dialogs.Queue(DialogAnswer::OK);
            f.DeleteClick();
        }
        G().UseUserManagement = false;
        G().CurrentUserType = 0;

        QVERIFY(forms::IsLoaded<frm_EditorGroups>());
        const QString comments =
            editors::Value(QStringLiteral("SELECT * FROM tbl_Groups WHERE GroupID=5"), QStringLiteral("Comments")).toText();
        const int rows = editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups"));
        // The delete's question, or the refusal.
        QCOMPARE(m_s->dialogs.Asked().size(), allowed && action == QLatin1String("save") ? 0 : 1);
        // When allowed, a delete leaves 2 rows, and a save leaves 3 with the typed comments stored
        // on group 5.
        if (allowed) {
            QCOMPARE(rows, action == QLatin1String("delete") ? 2 : 3);
            if (action == QLatin1String("save"))
                QCOMPARE(comments, QStringLiteral("neu getippt"));
            return;
        }
        QCOMPARE(m_s->dialogs.Asked()[0].dialogType, 1);
        // The refusal's title is compared without regard to case: text 1575, with message text
        // 1576.
        QCOMPARE(m_s->dialogs.Asked()[0].title.toLower(), GetText(1575).toLower());
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(1576));
        QCOMPARE(rows, 3);
        // Group 5's comments are NULL in the fixture and read back as empty, so the refused save
        // wrote nothing.
        QCOMPARE(comments, QString());
        QCOMPARE(f.tbx_Comments->Text(), QStringLiteral("neu getippt"));
        // The editor keeps the typed comments and its cursor on group 5.
        QCOMPARE(ToLong(f.kvl_Groups->CursorID()), 5.0);
    }

    void deleteWithoutCursorRowAsksNothing()
    {
        frm_EditorGroups &f = Open();
        // Right after opening there is no cursor row, so the first delete does nothing.
        f.DeleteClick();
        // A selection without a cursor row does not count either. Neither call asks a question or
        // removes a row.
        f.kvl_Groups->SelectedRows.Add(Variant(2), true);   // selected, but no cursor row
        f.DeleteClick();
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups")), 3);
    }

    void rowWithoutKeyIsNeitherShownNorDeleted()
    {
        // The only group left has key 0, the same key as the empty record.
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Groups"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (0, 'Alt')"));
        frm_EditorGroups &f = Open();
        f.btn_MoveDown->PerformClick();
        // The row does get selected, but its fields stay empty and the delete neither asks nor
        // removes it.
        QCOMPARE(f.kvl_Groups->SelectedRows.Count(), 1);
        QCOMPARE(f.tbx_GroupName->Text(), QString());
        f.btn_Delete->PerformClick();
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups")), 1);
    }

    void deleteKeyInListAsksAlsoWhileButtonHidden()
    {
        frm_EditorGroups &f = Open();
        f.btn_MoveDown->PerformClick();
        // Typing the name is an edit, and add then returns to the empty record, which hides the
        // delete button.
        f.tbx_GroupName->SetText(QStringLiteral("bearbeitet"));   // edited: delete stays as it was
        f.btn_Add->PerformClick();                                // empty: delete hidden
        QVERIFY(!f.btn_Delete->isVisibleTo(&f));
        m_s->dialogs.Queue(DialogAnswer::Cancel);
        // The Delete key in the list still asks, naming the list's cursor row "Stammgäste". The
        // Cancel answer leaves all three rows in place.
        f.kvl_Groups->SendKey(KeyDelete, 0);
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(201, QStringLiteral("Stammgäste")));
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Groups")), 3);
    }

    void moveButtonsReachFirstAndLastRow()
    {
        frm_EditorGroups &f = Open();
        // A double click on the bottom or top button jumps to the last or first row: keys 7 and 2.
        emit f.btn_MoveBottom->DblClick();
        QCOMPARE(f.CurrentID(), 7);
        emit f.btn_MoveTop->DblClick();
        QCOMPARE(f.CurrentID(), 2);
        // One step down and one step up return to the first row.
        f.btn_MoveDown->PerformClick();
        f.btn_MoveUp->PerformClick();
        QCOMPARE(f.CurrentID(), 2);
    }

    void f5RequeriesList()
    {
        frm_EditorGroups &f = Open();
        // The list does not see a row inserted behind its back until F5 reads it again.
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (9, 'Extern')"));
        QCOMPARE(f.kvl_Groups->RecordCount(), 3);
        f.kvl_Groups->SendKey(KeyF5, 0);
        QCOMPARE(f.kvl_Groups->RecordCount(), 4);
    }

    // The close button makes sure an administrator exists; Esc just closes.
    void closing_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::addColumn<int>("admins");
        QTest::newRow("close button") << false << 1;
        QTest::newRow("Esc") << true << 0;
    }

    void closing()
    {
        QFETCH(bool, byEsc);
        QFETCH(int, admins);
        // The fixture has no administrator. After closing there is one when the close button was
        // used, and none after Esc.
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Users WHERE UserTypeFX=1")), 0);
        frm_EditorGroups &f = Open();
        if (byEsc)
            PressEsc(f.tbx_GroupName->Editor());
        else
            f.btn_Cancel->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorGroups>());
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Users WHERE UserTypeFX=1")), admins);
    }

    void firstRunLink_data()
    {
        QTest::addColumn<bool>("hideWizard");
        QTest::addColumn<bool>("byEsc");
        QTest::addColumn<int>("calls");
        // The link runs once when the wizard chain is on, whether closed by button or by Esc, and
        // never when it is off.
        QTest::newRow("chain, close button") << false << false << 1;
        QTest::newRow("chain, Esc") << false << true << 1;
        QTest::newRow("no chain") << true << false << 0;
    }

    void firstRunLink()
    {
        QFETCH(bool, hideWizard);
        QFETCH(bool, byEsc);
        QFETCH(int, calls);
        int called = 0;
        bool hiddenAtCall = false;
        frm_EditorGroups &f = Open();
        // Guarded pointer: if the editor is already destroyed when the link runs, the check below
        // sees null and records false.
        QPointer<frm_EditorGroups> editor(&f);
        // The link is registered under the editor's object name. It counts its calls and notes
        // whether the editor was already hidden at that moment.
        SetFirstRunLink(QStringLiteral("frm_EditorGroups"), [&] {
            ++called;
            hiddenAtCall = editor && editor->isHidden();
        });
        G().HideWizard = hideWizard;
        if (byEsc)
            PressEsc(&f);
        else
            f.btn_Cancel->PerformClick();
        // The link is removed again so a later close never calls this lambda, which captures
        // locals of this function.
        SetFirstRunLink(QStringLiteral("frm_EditorGroups"), {});
        QCOMPARE(called, calls);
        // Whenever the link ran, the editor must already have been hidden at that point.
        QCOMPARE(hiddenAtCall, calls > 0);
        QVERIFY(!forms::IsLoaded<frm_EditorGroups>());
    }
};

QTEST_MAIN(TestEditorGroups)
#include "test_editorgroups.moc"
