// The user editor on a schema database with three users: the required
// fields, the preset type of a new user, the password stored only as a hash
// and kept when its box is left empty, shared logins, the delete question,
// and the default administrator that closing by the close button brings back.

#include "editorfixture.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/settings.h"
#include "core/ui/binder.h"
#include "core/ui/dialogs.h"
#include "editors/editorusers.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QKeyEvent>

using namespace vlt;

namespace {

// Key 1 is the only administrator; key 4 has no password stored.
const char *const kUsers = "INSERT INTO tbl_Users (UserID, SalutationFX, LastName, FirstName, Login, Password, "
                           "UserTypeFX, Created, MutDate, MutUser) VALUES "
                           "(1, 2, 'Berger', 'Anna', 'anna', '@ANNA@', 1, 45000, 45100, 'System'), "
                           "(3, 1, 'Keller', 'Marco', 'marco', '@MARCO@', 2, 45001, 45101, 'Anna Berger'), "
                           "(4, 0, 'Vogt', NULL, 'vogt', NULL, 2, 45002, 45102, 'Anna Berger')";

// The row of one user by key; the tests fill in the key with arg.
const QString kUserRow = QStringLiteral("SELECT * FROM tbl_Users WHERE UserID=%1");

// Encodes the visible action buttons as three characters in the order add, save, delete, with '-'
// for a hidden one. For example, "-SD" means a stored user has been edited. isVisibleTo(&f) judges
// visibility relative to the form itself rather than to the screen.
QString Buttons(const frm_EditorUser &f)
{
    return QStringLiteral("%1%2%3")
        .arg(f.btn_AddUser->isVisibleTo(&f) ? QLatin1Char('A') : QLatin1Char('-'))
        .arg(f.btn_SaveUser->isVisibleTo(&f) ? QLatin1Char('S') : QLatin1Char('-'))
        .arg(f.btn_DeleteUser->isVisibleTo(&f) ? QLatin1Char('D') : QLatin1Char('-'));
}

// Reads the Password column as text, so a user without a stored password yields an empty string.
QString StoredPassword(int userID)
{
    return editors::Value(kUserRow.arg(userID), QStringLiteral("Password")).toText();
}

int Users()
{
    return editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Users"));
}

// Sends the key press straight to the widget, so the editor's own Esc handling runs without any
// window needing focus.
void PressEsc(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

class TestEditorUsers : public QObject
{
    Q_OBJECT

    using Session = editors::Session<vlt::frm_EditorUser>;
    // Created anew in init and released in cleanup.
    std::unique_ptr<Session> m_s;

    // Shown modeless so the test keeps running while the form is open.
    frm_EditorUser &Open()
    {
        frm_EditorUser &f = forms::Get<frm_EditorUser>();
        f.ShowModeless();
        return f;
    }

    // Sets the four required boxes in the same order in which the save checks them.
    void Fill(frm_EditorUser &f, const QString &last, const QString &first, const QString &login,
              const QString &password)
    {
        f.tbx_LastName->SetText(last);
        f.tbx_FirstName->SetText(first);
        f.tbx_Login->SetText(login);
        f.tbx_Password->SetText(password);
    }

private slots:
    void initTestCase() { QVERIFY(editors::SetUpProgram()); }

    void init()
    {
        // Each test gets its own session, and with it its own database and dialog recorder; the
        // counts of 3 asserted later rely on only the fixture's rows being present.
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        // Stored hashes of the fixture's two passwords.
        fixture::Exec(QString::fromUtf8(kUsers)
                          .replace(QStringLiteral("@ANNA@"), HashPassword(QStringLiteral("anna1")))
                          .replace(QStringLiteral("@MARCO@"), HashPassword(QStringLiteral("marco1"))));
        // Set for every test; firstRunLinkFollowsUnload is the only one that turns it off, and it
        // does so just before closing the form.
        G().HideWizard = true;
    }

    // Destroying the session after each test means no dialog answers or recorded questions carry
    // over into the next test.
    void cleanup() { m_s.reset(); }

    void opensOnNewUserOfTypeTwo()
    {
        // Created before the form opens, so it collects anything the form reports while loading.
        const fixture::Reports reports;
        frm_EditorUser &f = Open();
        // Every form line of the language fits a control.
        QCOMPARE(reports.entries.size(), 0);
        QCOMPARE(f.lbl_Title->Caption(), QStringLiteral("BENUTZER"));
        QCOMPARE(f.CurrentID(), 0);
        // A fresh form shows only add: nothing has been edited, and an unsaved user cannot be
        // deleted.
        QCOMPARE(Buttons(f), QStringLiteral("A--"));
        QCOMPARE(ToLong(f.drp_UserTypeFX->ID()), 2);
        QCOMPARE(f.drp_UserTypeFX->Text(), GetText(7));
        QCOMPARE(ToLong(f.drp_Salutation->ID()), 0);
        QCOMPARE(f.kvl_Users->RecordCount(), 3);
        // Add and save occupy the same spot; the button strings in these tests never show both at
        // once.
        QCOMPARE(f.btn_SaveUser->geometry(), f.btn_AddUser->geometry());
        // A non-empty password character means the box masks what is typed.
        QVERIFY(!f.tbx_Password->PasswordChar().isEmpty());
    }

    void showsUserButNeverPassword()
    {
        frm_EditorUser &f = Open();
        f.tbx_Password->SetText(QStringLiteral("vorher"));
        int id = 1;
        f.ShowUserID(id);
        QCOMPARE(f.tbx_LastName->Text(), QStringLiteral("Berger"));
        QCOMPARE(f.tbx_Login->Text(), QStringLiteral("anna"));
        QCOMPARE(ToLong(f.drp_UserTypeFX->ID()), 1);
        QCOMPARE(ToLong(f.drp_Salutation->ID()), 2);
        // The password typed before loading the user is cleared, and the stored hash is never put
        // in the box.
        QCOMPARE(f.tbx_Password->Text(), QString());
        // The mutation caption is text 87 followed by row 1's MutUser value.
        QCOMPARE(f.lbl_MutUser->Caption(), GetText(87) + QStringLiteral(" System"));
        // Emptying the password box is no edit.
        QCOMPARE(Buttons(f), QStringLiteral("A-D"));
        // A user that no row has is a new one again.
        id = 99;
        f.ShowUserID(id);
        QCOMPARE(ToLong(f.drp_UserTypeFX->ID()), 2);
        QCOMPARE(ToLong(f.drp_Salutation->ID()), 0);
        QCOMPARE(Buttons(f), QStringLiteral("A--"));
    }

    void everyInputOffersSave()
    {
        frm_EditorUser &f = Open();
        // From the new user, one step down loads a stored user, which offers delete.
        f.btn_MoveDown->PerformClick();
        QCOMPARE(Buttons(f), QStringLiteral("A-D"));
        f.tbx_Password->SetText(QStringLiteral("x"));
        QCOMPARE(Buttons(f), QStringLiteral("-SD"));
        // Moving to another row drops the pending edit, and add comes back.
        f.btn_MoveDown->PerformClick();
        QCOMPARE(Buttons(f), QStringLiteral("A-D"));
        Variant id(1);
        QString text = GetText(6);
        // The dropdown's Change signal is emitted by hand, which is how a user's choice would
        // reach the editor.
        emit f.drp_UserTypeFX->Change(id, text);
        QCOMPARE(Buttons(f), QStringLiteral("-SD"));
    }

    // Only the first missing field is reported, in the order last name, first
    // name, login, password; the focus goes to its box and nothing is written.
    void requiredFields_data()
    {
        QTest::addColumn<int>("userID");
        QTest::addColumn<QStringList>("input");   // last, first, login, password
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("box");

        // The lambda keeps each data row on one line; its column order matches the addColumn calls
        // above.
        const auto row = [](const char *tag, int id, QStringList input, int message, const char *box) {
            QTest::newRow(tag) << id << input << message << QString::fromLatin1(box);
        };
        row("all empty", 0, {"", "", "", ""}, 90, "tbx_LastName");
        row("last name blanks", 0, {"  ", "Eva", "eva", "pw"}, 90, "tbx_LastName");
        row("first name missing", 0, {"Roth", "", "", ""}, 136, "tbx_FirstName");
        row("login blanks", 0, {"Roth", "Eva", " ", "pw"}, 137, "tbx_Login");
        row("new user without password", 0, {"Roth", "Eva", "eva", ""}, 138, "tbx_Password");
        row("password of blanks", 0, {"Roth", "Eva", "eva", "   "}, 138, "tbx_Password");
        // A stored user could keep the old password with an empty box, but blanks still count as a
        // missing password.
        row("stored user, password of blanks", 3, {"Keller", "Marco", "marco", "  "}, 138, "tbx_Password");
        // Key 4 has no stored password, so an empty box leaves nothing to keep and the password is
        // required.
        row("stored user without password", 4, {"Vogt", "Ida", "vogt", ""}, 138, "tbx_Password");
    }

    void requiredFields()
    {
        QFETCH(int, userID);
        QFETCH(QStringList, input);
        QFETCH(int, message);
        QFETCH(QString, box);
        frm_EditorUser &f = Open();
        // Key 0 starts from a new user; other keys load the fixture row first.
        f.ShowID(userID);
        Fill(f, input[0], input[1], input[2], input[3]);
        f.btn_SaveUser->PerformClick();

        // Exactly one question is shown, which is how the test proves that the fields after the
        // first missing one are not reported.
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].dialogType, 0);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(47).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(message));
        auto *expected = f.findChild<forms::TextBox *>(box);
        QVERIFY(expected);
        QCOMPARE(f.focusWidget(), expected->Editor());
        QCOMPARE(Users(), 3);
        // The fixture's largest mutation date is 45102, so an unchanged maximum shows that no
        // existing row was stamped by a write.
        QCOMPARE(editors::Value(QStringLiteral("SELECT Max(MutDate) AS d FROM tbl_Users"), QStringLiteral("d")).toDate(),
                 45102.0);
        // The refused input stays, and with it the save (nothing was typed in the first row).
        const QString edited = userID > 0 ? QStringLiteral("-SD") : QStringLiteral("-S-");
        QCOMPARE(Buttons(f), input.join(QString()).isEmpty() ? QStringLiteral("A--") : edited);
    }

    // The password goes in as typed, blanks included, but only as its hash.
    void newUserStoredWithHashedPasswordAndTypeTwo()
    {
        frm_EditorUser &f = Open();
        Fill(f, QStringLiteral("Roth"), QStringLiteral("Eva"), QStringLiteral("eva"), QStringLiteral(" Sonne 7 "));
        f.tbx_Email->SetText(QStringLiteral("eva@example.org"));
        f.btn_SaveUser->PerformClick();

        QVERIFY(m_s->dialogs.Asked().isEmpty());
        // The fixture's highest key is 4, so the new user is expected at 5.
        const QString row = kUserRow.arg(5);
        QCOMPARE(editors::Value(row, QStringLiteral("LastName")).toText(), QStringLiteral("Roth"));
        QCOMPARE(editors::Value(row, QStringLiteral("Email")).toText(), QStringLiteral("eva@example.org"));
        QCOMPARE(editors::Value(row, QStringLiteral("UserTypeFX")).toInteger(), 2);
        QCOMPARE(editors::Value(row, QStringLiteral("SalutationFX")).toInteger(), 0);
        // Created is expected to be today's date, unlike the fixture's fixed numbers.
        QCOMPARE(editors::Value(row, QStringLiteral("Created")).toDate(), Today());
        QCOMPARE(editors::Value(row, QStringLiteral("MutUser")).toText(), editors::kUser);
        const QString stored = StoredPassword(5);
        QVERIFY2(IsPasswordHash(stored), qPrintable(stored));
        QVERIFY(!stored.contains(QStringLiteral("Sonne")));
        // Leading and trailing blanks are part of the password: the same text trimmed does not
        // verify against the hash.
        QVERIFY(VerifyPassword(Variant(stored), QStringLiteral(" Sonne 7 ")));
        QVERIFY(!VerifyPassword(Variant(stored), QStringLiteral("Sonne 7")));
        QCOMPARE(CheckLogin(5, QStringLiteral(" Sonne 7 ")), LoginResult::Accepted);
        // The editor goes on to an empty new user, the password box empty.
        QCOMPARE(f.CurrentID(), 0);
        QCOMPARE(f.tbx_Password->Text(), QString());
        QCOMPARE(ToLong(f.drp_UserTypeFX->ID()), 2);
        QCOMPARE(Buttons(f), QStringLiteral("A--"));
        QCOMPARE(f.kvl_Users->RecordCount(), 4);
    }

    void emptyBoxKeepsStoredPasswordTypedOneReplacesIt()
    {
        frm_EditorUser &f = Open();
        const QString before = StoredPassword(3);
        // Only the city is changed; the password box stays empty.
        f.ShowID(3);
        f.tbx_City->SetText(QStringLiteral("Luzern"));
        f.btn_SaveUser->PerformClick();
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        QCOMPARE(editors::Value(kUserRow.arg(3), QStringLiteral("City")).toText(), QStringLiteral("Luzern"));
        QCOMPARE(StoredPassword(3), before);

        // Loaded again because the save left the editor on a new user.
        f.ShowID(3);
        f.tbx_Password->SetText(QStringLiteral("neu"));
        f.btn_SaveUser->PerformClick();
        QVERIFY(IsPasswordHash(StoredPassword(3)));
        QCOMPARE(CheckLogin(3, QStringLiteral("neu")), LoginResult::Accepted);
        // The old password no longer passes once the new hash replaces it.
        QCOMPARE(CheckLogin(3, QStringLiteral("marco1")), LoginResult::WrongPassword);
    }

    void noPlainPasswordInTableAfterSaves()
    {
        frm_EditorUser &f = Open();
        const QStringList typed{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
        Fill(f, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("ab"), typed[0]);
        f.btn_SaveUser->PerformClick();
        f.ShowID(4);
        // Key 4 has no first name stored, and a first name is required before the save is
        // accepted.
        f.tbx_FirstName->SetText(QStringLiteral("Ida"));
        f.tbx_Password->SetText(typed[1]);
        f.btn_SaveUser->PerformClick();
        f.ShowID(1);
        f.tbx_Password->SetText(typed[2]);
        f.btn_SaveUser->PerformClick();
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT Password FROM tbl_Users"));
        // Rows are counted so the loop provably visited all four users: the three from the fixture
        // plus the new one.
        int rows = 0;
        // User 4 had no password before, so after these saves every row must hold a hash.
        for (; !rs->EOF_(); rs->MoveNext(), ++rows) {
            const QString stored = rs->Field(QStringLiteral("Password")).toText();
            QVERIFY2(IsPasswordHash(stored), qPrintable(stored));
            for (const QString &plain : typed)
                QVERIFY(!stored.contains(plain));
        }
        QCOMPARE(rows, 4);
    }

    // A save whose password can't be written stores nothing of the user.
    void failedPasswordWriteLeavesNoUser()
    {
        // The trigger fires only on an UPDATE that sets Password, so this test expects the editor
        // to write the password by an update after inserting the row. The unchanged count of 3
        // shows the inserted row does not remain either.
        QVERIFY(m_s->db.Run("CREATE TRIGGER refuse BEFORE UPDATE OF Password ON tbl_Users "
                            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;"));
        frm_EditorUser &f = Open();
        Fill(f, QStringLiteral("Roth"), QStringLiteral("Eva"), QStringLiteral("eva"), QStringLiteral("pw"));
        f.btn_SaveUser->PerformClick();
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].dialogType, 1);
        QVERIFY(m_s->dialogs.Asked()[0].message.contains(QStringLiteral("the disk is full")));
        QCOMPARE(Users(), 3);
        // The typed password stays in the box. Save stays offered, and delete stays hidden because
        // nothing was stored.
        QCOMPARE(f.tbx_Password->Text(), QStringLiteral("pw"));
        QCOMPARE(Buttons(f), QStringLiteral("-S-"));
    }

    void sameLoginSavedTwice()
    {
        frm_EditorUser &f = Open();
        Fill(f, QStringLiteral("Keller"), QStringLiteral("Mia"), QStringLiteral("marco"), QStringLiteral("pw"));
        f.btn_SaveUser->PerformClick();
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        // The second user takes the login of key 3 without any question being asked.
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Users WHERE Login='marco'")), 2);
    }

    void listColumns()
    {
        frm_EditorUser &f = Open();
        const struct
        {
            const char *field;
            int header;
            int width;
        } expected[] = {{"LastName", 72, 120}, {"FirstName", 73, 100}, {"Login", 178, 80}};
        QCOMPARE(f.kvl_Users->Columns.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            // Columns are addressed from 1, hence i + 1.
            const auto column = f.kvl_Users->Columns.Item(i + 1);
            QCOMPARE(column->Field(), QString::fromLatin1(expected[i].field));
            QCOMPARE(column->ColumnText(), GetText(expected[i].header));
            // Each column's sort expression is its field name followed by " @".
            QCOMPARE(column->SQLOrder(), QString::fromLatin1(expected[i].field) + QStringLiteral(" @"));
            QCOMPARE(column->ColumnWidth(), expected[i].width);
        }
    }

    void deleteQuestionNamesUser_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("name");
        QTest::newRow("first and last name") << 1 << QStringLiteral("Anna Berger");
        QTest::newRow("last name alone") << 3 << QStringLiteral("Vogt");
    }

    void deleteQuestionNamesUser()
    {
        QFETCH(int, downs);
        QFETCH(QString, name);
        frm_EditorUser &f = Open();
        // One step down reaches the user with both names, and three steps reach key 4, whose first
        // name is NULL.
        for (int i = 0; i < downs; ++i)
            f.btn_MoveDown->PerformClick();
        // Cancel answers the delete question, so the count of 3 shows that nothing was removed.
        m_s->dialogs.Queue(DialogAnswer::Cancel);
        f.btn_DeleteUser->PerformClick();
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked()[0].title, GetText(134).toUpper());
        QCOMPARE(m_s->dialogs.Asked()[0].message, GetText(135, name));
        QCOMPARE(Users(), 3);
    }

    // The last administrator goes like any user, the logged-in one stays
    // logged in; the close button brings the default administrator back
    // (login and password from the settings file), Esc does not.
    void deleteLastAdministratorThenClose_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("close button") << false;
        QTest::newRow("Esc") << true;
    }

    void deleteLastAdministratorThenClose()
    {
        QFETCH(bool, byEsc);
        // The default administrator's login and password are taken from the settings file in this
        // section.
        SetIniValue(QLatin1String(AccountsSection), QLatin1String(DefaultLoginKey), QStringLiteral("chef"));
        SetIniValue(QLatin1String(AccountsSection), QLatin1String(DefaultPasswordKey), QStringLiteral("Start 1"));
        G().CurrentUserName = QStringLiteral("Anna Berger");
        G().CurrentUserType = 1;
        frm_EditorUser &f = Open();
        // One step down from the new user lands on key 1, the only administrator.
        f.btn_MoveDown->PerformClick();
        QCOMPARE(f.CurrentID(), 1);
        m_s->dialogs.Queue(DialogAnswer::OK);
        f.btn_DeleteUser->PerformClick();
        QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Users WHERE UserTypeFX=1")), 0);
        QCOMPARE(f.kvl_Users->RecordCount(), 2);
        QCOMPARE(f.CurrentID(), 0);
        // Deleting the last administrator does not touch the logged-in user's name or type.
        QCOMPARE(G().CurrentUserName, QStringLiteral("Anna Berger"));
        QCOMPARE(G().CurrentUserType, 1);

        if (byEsc)
            PressEsc(f.tbx_LastName->Editor());
        else
            f.btn_Cancel->PerformClick();
        // Both ways close the form; only the close button goes on to restore an administrator.
        QVERIFY(!forms::IsLoaded<frm_EditorUser>());
        const QString admin = QStringLiteral("SELECT * FROM tbl_Users WHERE UserTypeFX=1");
        if (byEsc) {
            QCOMPARE(editors::Count(QStringLiteral("SELECT Count(*) AS n FROM tbl_Users WHERE UserTypeFX=1")), 0);
            return;
        }
        // The key follows the highest existing one, 4, even though key 1 has been deleted.
        QCOMPARE(editors::Value(admin, QStringLiteral("UserID")).toInteger(), 5);   // NextID after 4
        QCOMPARE(editors::Value(admin, QStringLiteral("Login")).toText(), QStringLiteral("chef"));
        const QString stored = editors::Value(admin, QStringLiteral("Password")).toText();
        QVERIFY(IsPasswordHash(stored));
        // The password from the settings file is stored only as a hash and logs in as typed, blank
        // included.
        QCOMPARE(CheckLogin(5, QStringLiteral("Start 1")), LoginResult::Accepted);
    }

    // The current user's name and type hold until the next login.
    void savingOwnRowKeepsCurrentUser()
    {
        G().CurrentUserType = 1;
        frm_EditorUser &f = Open();
        f.ShowID(1);
        f.tbx_FirstName->SetText(QStringLiteral("Annette"));
        // Sets the type by ID, so the form sees it as an edit, and demotes the row to type 2.
        SetComboID(f.drp_UserTypeFX, 2);
        f.btn_SaveUser->PerformClick();
        const QString row = kUserRow.arg(1);
        QCOMPARE(editors::Value(row, QStringLiteral("FirstName")).toText(), QStringLiteral("Annette"));
        QCOMPARE(editors::Value(row, QStringLiteral("UserTypeFX")).toInteger(), 2);
        QCOMPARE(editors::Value(row, QStringLiteral("MutUser")).toText(), editors::kUser);
        // The current user name still equals editors::kUser, the same value stamped in MutUser.
        QCOMPARE(G().CurrentUserName, editors::kUser);
        // The current type stays 1 even though the saved row now has type 2.
        QCOMPARE(G().CurrentUserType, 1);
    }

    void firstRunLinkFollowsUnload()
    {
        int called = 0;
        // The callback is registered under the form's name and counts how often it runs.
        SetFirstRunLink(QStringLiteral("frm_EditorUser"), [&] { ++called; });
        Open();
        // Cleared only now, after the form opened, so that it affects the close.
        G().HideWizard = false;
        forms::Get<frm_EditorUser>().btn_Cancel->PerformClick();
        // The link is removed before the checks, so a failed check cannot leave it set for later
        // tests.
        SetFirstRunLink(QStringLiteral("frm_EditorUser"), {});
        QCOMPARE(called, 1);
        QVERIFY(!forms::IsLoaded<frm_EditorUser>());
    }

    void addFocusesLogin()
    {
        frm_EditorUser &f = Open();
        f.btn_MoveDown->PerformClick();
        f.tbx_Password->SetText(QStringLiteral("x"));
        f.btn_AddUser->show();   // the add of an edited record, as its second event would run it
        // Called directly instead of by a click, because a click would take the first step of an
        // edited record.
        f.AddClick();
        QCOMPARE(f.CurrentID(), 0);
        QCOMPARE(f.tbx_LastName->Text(), QString());
        QCOMPARE(f.tbx_Password->Text(), QString());
        // Focus goes to the login box rather than to the last name box.
        QCOMPARE(f.focusWidget(), f.tbx_Login->Editor());
    }

    // The editor as its user sees it, showing a stored user.
    void screenshot()
    {
        frm_EditorUser &f = Open();
        f.btn_MoveDown->PerformClick();
        // The password box holds text, so the picture shows it masked.
        f.tbx_Password->SetText(QStringLiteral("geheim"));
        // The artifacts directory is created first, because save fails if the directory does not
        // exist.
        QVERIFY(QDir().mkpath(QStringLiteral(VLT_ARTIFACTS_DIR)));
        const QString file = QStringLiteral(VLT_ARTIFACTS_DIR "/user-editor.png");
        QVERIFY(f.grab().save(file));
    }
};

QTEST_MAIN(TestEditorUsers)
#include "test_editorusers.moc"
