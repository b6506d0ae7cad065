// The lock and the login on the offscreen platform, over a database of its
// own: the backdrop over the main window, the main window and what it owns
// taking no input while locked, the login cases, Esc and the window
// manager's close in the OK-only mode, and the cancel that ends the program.

#include "controls/list/kvcombo.h"
#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/language.h"
#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/login/lockback.h"
#include "core/login/login.h"
#include "core/login/newpassword.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/mainwindow.h"
#include "core/ui/shadow.h"
#include "platform/base/progpath.h"
#include "platform/db/recordset.h"
#include "platform/forms/clock.h"
#include "platform/forms/inputlock.h"
#include "platform/forms/label.h"
#include "platform/forms/opacity.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;

namespace {

// A modeless editor owned by the main window: counts what reaches it.
class FakeEditor : public forms::Form
{
public:
    // The Save button's Click and every key that reaches Form_KeyDown are counted, so the test can
    // compare the counts before and after the lock.
    FakeEditor()
    {
        setObjectName(QStringLiteral("frm_FakeEditor"));
        resize(300, 200);
        btn_Save = new forms::PushButton(this, QStringLiteral("Save"));
        btn_Save->setGeometry(10, 10, 100, 30);
        connect(btn_Save, &forms::PushButton::Click, this, [this] { ++clicks; });
    }
    forms::PushButton *btn_Save;
    int clicks = 0;
    int keys = 0;

protected:
    void Form_KeyDown(int &, int) override { ++keys; }
};

// All tests share one main window, taken from the forms registry.
frm_Main &Main()
{
    return forms::Get<frm_Main>();
}

// The user is set by key, as a Variant; 0 leaves no user chosen, as in the "no user chosen" row of
// loginCases.
void ChooseUser(frm_Login &login, int userID)
{
    login.drp_User->SetID(Variant(userID));
}

// The text is set directly, without key events, so the password box holds exactly the given
// string.
void Type(forms::TextBox *box, const QString &text)
{
    box->SetText(text);
}

// The close a window manager sends for the window's close button.
void CloseByWindowManager(QWidget *window)
{
    // The event is marked spontaneous, as one from the window system would be, so the form can
    // tell it from a close() called by code.
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(window, &close);
}

// Deleted windows go at once, so the next look at the registry is true.
void Settle()
{
    // Deferred deletes from unloaded forms are carried out at once. Until then a look at IsLoaded
    // or Loaded could still find a window that is about to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The program end handler records its exit codes here instead of ending the test process.
    QList<int> m_ends;

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }

    // Clicks the lock button as a user would and returns the login it shows.
    frm_Login &Lock()
    {
        // The lock is reached only through a real click on the main window's lock button, the way
        // a user would lock it.
        QTest::mouseClick(Main().btn_Lock, Qt::LeftButton);
        frm_Login *login = forms::Loaded<frm_Login>();
        // QVERIFY returns from the function it is in, so it is wrapped in a lambda inside this
        // function, which returns a reference.
        [&] { QVERIFY(login); }();
        return *login;
    }

    // The program counts as locked exactly while the backdrop form is loaded.
    bool Locked() const { return forms::IsLoaded<frm_LockBack>(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Data"))));
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        QVERIFY2(forms::Pics::Has(QStringLiteral("img_Title")), "the pictures target draws them");
        // Cheap password hashing keeps the many HashPassword calls of the tests quick.
        SetPasswordCost(PasswordCost::Cheap);
        SetMainWindowParts({{}, {}, {}, {}, {}, LockProgram});
        // The end handler records the exit code instead of ending the process;
        // cancelEndsTheProgram checks it for 0.
        SetProgramEndHandler([this](int code) { m_ends << code; });
        // These texts are the ones the tests compare against: 6 is the default user name, 142 and
        // 143 the failed-login title and message, 1213 the wait with its @1 seconds, 1214 and 1215
        // the first-password dialog, 1301 the title.
        SetText(6, QStringLiteral("Administrator"));
        SetText(142, QStringLiteral("Login failed"));
        SetText(143, QStringLiteral("The password is incorrect."));
        SetText(1213, QStringLiteral("wait @1 s"));
        SetText(1214, QStringLiteral("First password"));
        SetText(1215, QStringLiteral("@1: choose a password of your own."));
        SetText(1301, QStringLiteral("Log in"));
        for (int n : {144, 145, 146, 147, 148, 149})
            SetText(n, QStringLiteral("text %1").arg(n));
    }

    void init()
    {
        // Each test gets a new database with four users. User 1 (chef) is an administrator of type
        // 1 with the hashed password "Geheim". User 2 has the plain stored password "alt". User 3
        // has a Null password and a Null last name. User 4 has type 0.
        QVERIFY(fixture::MakeDatabase(DbFile()));
        fixture::UseDatabase(DbFile());
        fixture::Exec(QStringLiteral(
            "INSERT INTO tbl_Users (UserID, Login, Password, FirstName, LastName, UserTypeFX) VALUES "
            "(1, 'chef', '%1', 'Eva', 'Berg', 1), (2, 'anna', 'alt', '', 'Keller', 2), "
            "(3, 'gast', Null, 'Gast', Null, 2), (4, 'typlos', 'pw', 'Ohne', 'Typ', 0)")
                          .arg(HashPassword(QStringLiteral("Geheim"))));
        // The global state is put back to a known value before each test. User management is on,
        // so the settings button stays hidden until an administrator logs in. The current user
        // starts as the default name from text 6, with type 0 and key 0.
        GlobalState &g = G();
        g.SettingsFilePath = m_dir.filePath(QStringLiteral("Data/vorlanta.ini"));
        g.UseUserManagement = true;
        g.UseFullscreen = false;
        g.HideWizard = false;
        g.AppClosing = false;
        g.WindowAlpha = 245;
        g.CurrentUserName = GetText(6);
        g.CurrentUserType = 0;
        g.CurrentUserID = 0;
        frm_Login::OKOnly = false;
        m_ends.clear();
        // Throttle failures from an earlier test would otherwise make this test's first login
        // wait.
        LoginThrottle::Reset();
        // A manual clock starting at 1000 ms lets Advance drive the fade-in and the throttle waits
        // without real time passing.
        forms::Clock::UseManual(1000);
        Main().show();
    }

    void cleanup()
    {
        // Forms are unloaded and their deletion carried out before the database closes. The real
        // clock comes back last.
        forms::UnloadAll();
        Settle();
        fixture::CloseDatabase();
        forms::Clock::UseReal();
    }

    // The backdrop follows the main window: moved, resized, full screen.
    void lockFollowsTheMainWindow_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("moved") << 0;
        QTest::newRow("resized") << 1;
        QTest::newRow("full screen") << 2;
        QTest::newRow("maximised") << 3;
    }

    void lockFollowsTheMainWindow()
    {
        QFETCH(int, change);
        frm_Main &main = Main();
        Lock();
        frm_LockBack *back = forms::Loaded<frm_LockBack>();
        QVERIFY(back);
        switch (change) {
        // Each kind of change (move, resize, full screen, maximise) must be followed by the
        // backdrop.
        case 0: main.move(main.pos() + QPoint(37, 21)); break;
        case 1: main.resize(main.size() - QSize(50, 40)); break;
        case 2: main.showFullScreen(); break;
        default: main.showMaximized(); break;
        }
        // The backdrop may follow only after the window events have been handled, so the
        // comparison is retried until it holds or times out.
        QTRY_COMPARE(back->frameGeometry(), main.frameGeometry());
        // Back to normal, so the next row starts from an ordinary window.
        main.showNormal();
    }

    void lockCoversTheMainWindow()
    {
        frm_Main &main = Main();
        QVERIFY(main.btn_Lock->isVisible());
        QVERIFY(!main.btn_Settings->isVisible());   // user management: none until a login
        frm_Login &login = Lock();

        frm_LockBack *back = forms::Loaded<frm_LockBack>();
        QVERIFY(back);
        QVERIFY(back->isVisible());
        QCOMPARE(back->frameGeometry(), main.frameGeometry());
        // The backdrop has its own opacity of 230, while the login uses g.WindowAlpha, set to 245
        // in init.
        QCOMPARE(WindowAlphaOf(back), 230);
        QCOMPARE(back->ucShadow1->FadeTime(), 500);
        // The backdrop is a child of the main window, and the login a child of the backdrop.
        QCOMPARE(back->parentWidget(), &main);

        QVERIFY(login.isVisible());
        QCOMPARE(login.parentWidget(), back);
        QVERIFY(frm_Login::OKOnly);
        // Locking opens the login in OK-only mode, with Result 2 while no login has been accepted;
        // an accepted login sets 6, as loginCases shows.
        QCOMPARE(frm_Login::Result, 2);
        // The title is the language's text 1301.
        QCOMPARE(login.lbl_Title->text(), QStringLiteral("LOG IN"));
        QCOMPARE(login.windowTitle(), QStringLiteral("Log In"));
        QCOMPARE(WindowAlphaOf(&login), 245);
        // OK only: the OK button stands where the cancel button would.
        QVERIFY(!login.btn_Cancel->isVisibleTo(&login));
        // OK only: the OK button takes the cancel button's place, while the cancel button stays
        // hidden.
        QCOMPARE(login.btn_OK->x(), login.btn_Cancel->x());
        QCOMPARE(login.tbx_Password->PasswordChar().isEmpty(), false);

        // The users by their login, the value their key.
        QCOMPARE(login.drp_User->GetSQLString(), QStringLiteral("SELECT * FROM tbl_Users Order by Login"));
        QCOMPARE(login.drp_User->BoundID(), QStringLiteral("UserID"));
        QCOMPARE(login.drp_User->BoundText(), QStringLiteral("Login"));
        QCOMPARE(login.drp_User->DropDownHeight(), 160);
        QCOMPARE(login.drp_User->RowHeight(), 20);
        // No user is chosen when the login opens.
        QCOMPARE(login.ChosenUserID(), 0);

        // The user box takes the focus once the dialog has faded in.
        login.btn_OK->setFocus();
        // 2000 ms of the manual clock is enough for the fade to end; only then does the focus move
        // to the user box, away from the OK button set above.
        forms::Clock::Advance(2000);
        QCOMPARE(login.focusWidget(), login.drp_User->TextBox());

        // Typing the start of a login chooses that user.
        QTest::keyClicks(login.drp_User->TextBox(), QStringLiteral("ga"));
        QCOMPARE(login.drp_User->Text(), QStringLiteral("gast"));
        QCOMPARE(login.ChosenUserID(), 3);
    }

    void lockedWindowsTakeNoInput()
    {
        frm_Main &main = Main();
        auto *editor = new FakeEditor;
        // The editor is registered by hand, so IsLoaded<FakeEditor> and the lock see it as one of
        // the program's forms.
        forms::detail::Register(typeid(FakeEditor), editor);
        editor->ShowModeless(&main);
        // The dialog seam records each dialog request instead of showing it and answers Cancel.
        // The search opened by F3 therefore appears as a request for frm_Search.
        DialogSeam answers(DialogAnswer::Cancel);

        // Unlocked, both take clicks and keys; F3 opens the search.
        QTest::mouseClick(editor->btn_Save, Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_A);
        QTest::keyClick(&main, Qt::Key_F3);
        QCOMPARE(editor->clicks, 1);
        QCOMPARE(editor->keys, 1);
        QCOMPARE(answers.Asked().size(), 1);
        QCOMPARE(answers.Asked().at(0).form, QStringLiteral("frm_Search"));

        frm_Login &login = Lock();
        // Every way in is tried while locked: clicks, keys, Space on the button, F3 on the window
        // and on the search button, and clicks on search, quit and lock. None may count or open
        // anything.
        QTest::mouseClick(editor->btn_Save, Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_A);
        QTest::keyClick(editor->btn_Save, Qt::Key_Space);
        QTest::keyClick(&main, Qt::Key_F3);
        QTest::keyClick(main.btn_Search, Qt::Key_F3);
        QTest::mouseClick(main.btn_Search, Qt::LeftButton);
        QTest::mouseClick(main.btn_Quit, Qt::LeftButton);
        QTest::mouseClick(main.btn_Lock, Qt::LeftButton);
        QCOMPARE(editor->clicks, 1);
        QCOMPARE(editor->keys, 1);
        QCOMPARE(answers.Asked().size(), 1);
        // Nor does the window manager's close button close the editor.
        CloseByWindowManager(editor);
        Settle();
        QVERIFY(forms::IsLoaded<FakeEditor>());
        QVERIFY(editor->isVisible());
        QVERIFY(!forms::InputReaches(main.btn_Quit));
        QVERIFY(!forms::InputReaches(editor->btn_Save));
        // The login and the backdrop still do.
        QVERIFY(forms::InputReaches(login.tbx_Password));
        QVERIFY(forms::InputReaches(forms::Loaded<frm_LockBack>()));
        // Clicking quit while locked ended nothing.
        QVERIFY(m_ends.isEmpty());

        // A correct login frees them again.
        ChooseUser(login, 2);
        Type(login.tbx_Password, QStringLiteral("alt"));
        QTest::mouseClick(login.btn_OK, Qt::LeftButton);
        Settle();
        QVERIFY(!Locked());
        QTest::mouseClick(editor->btn_Save, Qt::LeftButton);
        QTest::keyClick(&main, Qt::Key_F3);
        QCOMPARE(editor->clicks, 2);
        QCOMPARE(answers.Asked().size(), 2);
        // Unlocked, the window manager's close unloads the editor, which also keeps it from
        // leaking into the next test.
        CloseByWindowManager(editor);
        Settle();
        QVERIFY(!forms::IsLoaded<FakeEditor>());
    }

    void okOnlyLoginStaysOnEscAndClose()
    {
        frm_Login &login = Lock();
        // In OK-only mode Esc, in the password box or on the form, does nothing. close() on the
        // login or on the backdrop returns false.
        QTest::keyClick(login.tbx_Password, Qt::Key_Escape);
        QTest::keyClick(&login, Qt::Key_Escape);
        QVERIFY(!login.close());
        QVERIFY(!forms::Loaded<frm_LockBack>()->close());
        Settle();
        QCOMPARE(forms::Loaded<frm_Login>(), &login);
        QVERIFY(login.isVisible());
        QVERIFY(Locked());
        QVERIFY(m_ends.isEmpty());
        QCOMPARE(frm_Login::Result, 2);
    }

    void failedLoginsMakeTheNextTryWait()
    {
        DialogSeam answers(DialogAnswer::OK);
        frm_Login &login = Lock();
        const auto attempt = [&](int userID, const char *password) {
            ChooseUser(login, userID);
            Type(login.tbx_Password, QString::fromLatin1(password));
            const qsizetype before = answers.Asked().size();
            QTest::mouseClick(login.btn_OK, Qt::LeftButton);
            Settle();
            // The attempt answers with the message of the dialog it caused, or an empty string
            // when no dialog was asked for, as after a login that is accepted.
            return answers.Asked().size() > before ? answers.Asked().last().message : QString();
        };
        // With the clock at 1000 ms: the first failure makes user 1's next try wait 1 s.
        QCOMPARE(attempt(1, "falsch"), QStringLiteral("The password is incorrect."));
        // Even the right password waits its turn, and says how long.
        QCOMPARE(attempt(1, "Geheim"), QStringLiteral("wait 1 s"));
        forms::Clock::Advance(999);
        // After 999 ms, 1 ms is left, still shown as 1 s, so the wait is rounded up.
        QCOMPARE(attempt(1, "Geheim"), QStringLiteral("wait 1 s"));
        // Another user's tries are their own.
        QCOMPARE(attempt(2, "falsch"), QStringLiteral("The password is incorrect."));
        forms::Clock::Advance(1);
        // At the full second, user 1 may try again and fails a second time in a row; this makes
        // the next wait 2 s.
        QCOMPARE(attempt(1, "falsch"), QStringLiteral("The password is incorrect."));
        // The second failure in a row: two seconds.
        forms::Clock::Advance(1000);
        // After 1000 of the 2000 ms, 1 s is left.
        QCOMPARE(attempt(1, "Geheim"), QStringLiteral("wait 1 s"));
        forms::Clock::Advance(1000);
        QVERIFY(Locked());
        // Once the whole wait has passed, the right password logs in without any dialog.
        QCOMPARE(attempt(1, "Geheim"), QString());
        QVERIFY(!Locked());
        QCOMPARE(G().CurrentUserID, 1);
        // A login forgets the failures.
        QCOMPARE(LoginThrottle::WaitLeft(1, forms::Clock::TickCount()), 0u);
    }

    void firstPasswordIsAsked_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("a new password") << true;
        QTest::newRow("later") << false;
    }

    void firstPasswordIsAsked()
    {
        QFETCH(bool, save);
        // User 1 is given the hash of the default password, which makes user 1 the only
        // administrator with a first password.
        const QString first = QString::fromLatin1(DefaultPasswordValue);
        fixture::Exec(QStringLiteral("UPDATE tbl_Users SET Password='%1' WHERE UserID=1").arg(HashPassword(first)));
        QCOMPARE(AdministratorsWithFirstPassword(), QList<int>{1});
        const auto logIn = [this](const QString &password) {
            frm_Login &login = Lock();
            ChooseUser(login, 1);
            Type(login.tbx_Password, password);
            QTest::mouseClick(login.btn_OK, Qt::LeftButton);
            Settle();
        };
        DialogSeam answers(DialogAnswer::Cancel);
        // OK with "Sonne7" answers the new-password dialog; without it, the seam's default Cancel
        // stands for "Later".
        if (save)
            answers.Queue(DialogAnswer::OK, QStringLiteral("Sonne7"));
        logIn(first);
        QVERIFY(!Locked());
        // The first password logs in and the dialog asking for a new password follows, after the
        // unlock.
        QCOMPARE(answers.Asked().size(), 1);
        const DialogRequest &asked = answers.Asked().at(0);
        QCOMPARE(asked.form, QStringLiteral("frm_NewPassword"));
        // The title is text 1214 in capitals, and the message names the user's login, chef.
        QCOMPARE(asked.title, QStringLiteral("FIRST PASSWORD"));
        QVERIFY(asked.message.contains(QLatin1String("chef")));
        QCOMPARE(asked.buttons, (QStringList{QStringLiteral("btn_OK"), QStringLiteral("btn_Cancel")}));
        // User 2's plain password is not the first password.
        QVERIFY(!HasFirstPassword(2));

        // In both cases the stored value is a hash, not a plain password.
        const QString stored = OpenRecordset(QStringLiteral("SELECT Password FROM tbl_Users WHERE UserID=1"))
                                   ->Field(QStringLiteral("Password"))
                                   .toText();
        QVERIFY(IsPasswordHash(stored));
        if (!save) {
            // Nothing changed; the next login asks again.
            QVERIFY(HasFirstPassword(1));
            // When the user chose "Later", the first password still opens and the dialog is asked
            // for once more.
            logIn(first);
            QVERIFY(!Locked());
            QCOMPARE(answers.Asked().size(), 2);
            QCOMPARE(answers.Asked().at(1).form, QStringLiteral("frm_NewPassword"));
            return;
        }
        // The hash of the new one is stored; the first password no longer opens.
        QVERIFY(!stored.contains(QLatin1String("Sonne7")));
        QVERIFY(!HasFirstPassword(1));
        QVERIFY(!AdministratorHasFirstPassword());
        // After the change, the first password is refused with the failed-login dialog and the
        // program stays locked.
        logIn(first);
        QVERIFY(Locked());
        QCOMPARE(answers.Asked().size(), 2);
        QCOMPARE(answers.Asked().at(1).title, QStringLiteral("LOGIN FAILED"));
        // 60000 ms lets the wait from that failure run out, so the next try is not throttled.
        forms::Clock::Advance(60000);
        frm_Login *login = forms::Loaded<frm_Login>();
        QVERIFY(login);
        Type(login->tbx_Password, QStringLiteral("Sonne7"));
        QTest::mouseClick(login->btn_OK, Qt::LeftButton);
        Settle();
        QVERIFY(!Locked());
        // The new password unlocks without any further dialog.
        QCOMPARE(answers.Asked().size(), 2);
    }

    void newPasswordRefusesWhatTheRulesRefuse_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<int>("refusal");
        QTest::newRow("empty") << "" << "" << 138;
        QTest::newRow("entries differ") << "Sonne7" << "Sonne8" << 1270;
        // Each row must be refused with its own text: 138 for an empty entry, 1270 for two entries
        // that differ, 1271 for this one.
        QTest::newRow("the first password again") << "Brisk" << "Brisk" << 1271;
    }

    void newPasswordRefusesWhatTheRulesRefuse()
    {
        // The dialog stays open after the refusal; the user may still choose "Later".
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(int, refusal);
        const QString first = QString::fromLatin1(DefaultPasswordValue);
        fixture::Exec(QStringLiteral("UPDATE tbl_Users SET Password='%1' WHERE UserID=1").arg(HashPassword(first)));
        // The refusal's text names its number, so the message shows which rule refused the
        // password.
        SetText(refusal, QStringLiteral("refused %1").arg(refusal));
        QStringList shown;
        // The handler fills both boxes and presses OK. The refusal comes as a nested modal dialog,
        // whose message the second branch records before unloading it. Then it records whether the
        // password dialog is still loaded (1), and presses Cancel.
        const forms::ModalHandler previous = forms::SetModalHandler([&](forms::Form &form) {
            if (auto *dialog = qobject_cast<frm_NewPassword *>(&form)) {
                dialog->tbx_New->SetText(password);
                dialog->tbx_Repeat->SetText(repeated);
                dialog->btn_OK->PerformClick();
                shown << QStringLiteral("still open %1").arg(forms::IsLoaded<frm_NewPassword>());
                dialog->btn_Cancel->PerformClick();
                return;
            }
            shown << form.findChild<QLabel *>(QStringLiteral("lbl_Message"))->text();
            form.Unload();
        });
        // Cancel after the refusal means no new password, so AskNewPassword returns false.
        QVERIFY(!AskNewPassword(1, &Main()));
        // The previous handler is put back, so later modal dialogs are handled as before.
        forms::SetModalHandler(previous);
        QCOMPARE(shown, (QStringList{QStringLiteral("refused %1").arg(refusal), QStringLiteral("still open 1")}));
        // The first password is still stored after the refusal and the cancel.
        QVERIFY(HasFirstPassword(1));
    }

    void theLockStaysOverTheMainWindow()
    {
        frm_Login &login = Lock();
        frm_LockBack *back = forms::Loaded<frm_LockBack>();
        // No window manager function that would uncover the main window.
        for (QWidget *w : {static_cast<QWidget *>(back), static_cast<QWidget *>(&login)}) {
            const Qt::WindowFlags flags = w->windowFlags();
            QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
            QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
            QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        }
        // Minimised, moved or resized all the same: back over the main window.
        back->setWindowState(Qt::WindowMinimized);
        login.setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QVERIFY(!back->isMinimized());
        QVERIFY(!login.isMinimized());
        QVERIFY(login.isVisible());
        // A backdrop moved and resized by other means goes back over the main window.
        back->move(back->pos() + QPoint(40, 30));
        back->resize(back->size() / 2);
        QCoreApplication::processEvents();
        QCOMPARE(back->frameGeometry(), Main().frameGeometry());
        // A click on the backdrop brings the login to the front.
        login.lower();
        // The login is lowered first; a click on the backdrop's corner must raise it and make it
        // active.
        QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(QApplication::activeWindow(), &login);
        QVERIFY(Locked());
    }

    void loginCases_data()
    {
        QTest::addColumn<int>("userID");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("wrongMessage");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("deleted");   // the row goes after the user was chosen

        // The accepted name is the first and last name, skipping an empty or Null part, as in
        // "Keller" and "Gast". Only type 1 gets the settings button; user 4, of type 0, doesn't.
        QTest::newRow("administrator, hashed") << 1 << "Geheim" << true << false << "Eva Berg" << 1 << true << false;
        QTest::newRow("administrator, wrong") << 1 << "geheim" << false << true << "" << 0 << false << false;
        QTest::newRow("user, legacy plain") << 2 << "alt" << true << false << "Keller" << 2 << false << false;
        QTest::newRow("user, legacy plain, wrong") << 2 << "Alt" << false << true << "" << 0 << false << false;
        QTest::newRow("no password, empty entry") << 3 << "" << true << false << "Gast" << 2 << false << false;
        // A Null password accepts only an empty entry.
        QTest::newRow("no password, any entry") << 3 << "x" << false << true << "" << 0 << false << false;
        QTest::newRow("type 0 is no administrator") << 4 << "pw" << true << false << "Ohne Typ" << 0 << false << false;
        // With no user chosen, the login is refused without a message, and the focus goes back to
        // the user box.
        QTest::newRow("no user chosen") << 0 << "" << false << false << "" << 0 << false << false;
        // The chosen user's row is deleted before OK is pressed; the login is refused without the
        // wrong-password message.
        QTest::newRow("user deleted meanwhile") << 2 << "alt" << false << false << "" << 0 << false << true;
    }

    void loginCases()
    {
        QFETCH(int, userID);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(bool, wrongMessage);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(bool, settings);
        QFETCH(bool, deleted);

        DialogSeam answers(DialogAnswer::OK);
        frm_Login &login = Lock();
        ChooseUser(login, userID);
        QCOMPARE(login.ChosenUserID(), userID);
        if (deleted)
            fixture::Exec(QStringLiteral("DELETE FROM tbl_Users WHERE UserID=%1").arg(userID));
        Type(login.tbx_Password, password);
        QTest::mouseClick(login.btn_OK, Qt::LeftButton);
        Settle();

        QCOMPARE(!Locked(), accepted);
        QCOMPARE(forms::IsLoaded<frm_Login>(), !accepted);
        // An accepted login sets Result to 6; a refused one leaves it at 2.
        QCOMPARE(frm_Login::Result, accepted ? 6 : 2);
        QCOMPARE(Main().btn_Settings->isVisible(), settings);
        // A refused login keeps the default user name, type 0 and key 0.
        QCOMPARE(G().CurrentUserName, accepted ? name : GetText(6));
        QCOMPARE(G().CurrentUserType, type);
        QCOMPARE(G().CurrentUserID, accepted ? userID : 0);
        QCOMPARE(answers.Asked().size(), wrongMessage ? 1 : 0);
        if (wrongMessage) {
            QCOMPARE(answers.Asked().at(0).form, QStringLiteral("frm_Dialog"));
            QCOMPARE(answers.Asked().at(0).dialogType, 0);
            QCOMPARE(answers.Asked().at(0).title, QStringLiteral("LOGIN FAILED"));
            QCOMPARE(answers.Asked().at(0).message, QStringLiteral("The password is incorrect."));
        }
        if (!accepted) {
            // The entry stays for another try; the focus shows where.
            QCOMPARE(login.tbx_Password->Text(), password);
            // After a wrong password the focus goes to the password editor; otherwise it goes to
            // the user box, so the user chooses again.
            QCOMPARE(login.focusWidget(),
                     wrongMessage ? login.tbx_Password->Editor() : static_cast<QWidget *>(login.drp_User->TextBox()));
        }
        QVERIFY(m_ends.isEmpty());
    }

    void settingsFollowTheLastLogin()
    {
        frm_Login *login = &Lock();
        ChooseUser(*login, 2);
        Type(login->tbx_Password, QStringLiteral("alt"));
        // Return in the password box acts as OK.
        QTest::keyClick(login->tbx_Password->Editor(), Qt::Key_Return);   // Enter in the password box is OK
        Settle();
        QVERIFY(!Locked());
        // User 2 is not an administrator, so the settings button stays hidden; the administrator's
        // login that follows shows it.
        QVERIFY(!Main().btn_Settings->isVisible());

        login = &Lock();
        ChooseUser(*login, 1);
        Type(login->tbx_Password, QStringLiteral("Geheim"));
        QTest::keyClick(login->tbx_Password->Editor(), Qt::Key_Return);
        Settle();
        QVERIFY(!Locked());
        QVERIFY(Main().btn_Settings->isVisible());
        QCOMPARE(G().CurrentUserName, QStringLiteral("Eva Berg"));

        // Locking changes nothing of the current user.
        Lock();
        QCOMPARE(G().CurrentUserType, 1);
        QVERIFY(Main().btn_Settings->isVisible());
    }

    void cancelEndsTheProgram_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelEndsTheProgram()
    {
        QFETCH(bool, byEscape);
        // Showing the backdrop directly, with OKOnly off, brings up the login with both buttons;
        // in this mode OK stands left of cancel.
        frm_Login::OKOnly = false;
        forms::Get<frm_LockBack>().ShowModeless(&Main());
        frm_Login *login = forms::Loaded<frm_Login>();
        QVERIFY(login);
        QVERIFY(login->btn_Cancel->isVisibleTo(login));
        QVERIFY(login->btn_OK->x() < login->btn_Cancel->x());
        if (byEscape)
            QTest::keyClick(login, Qt::Key_Escape);
        else
            QTest::mouseClick(login->btn_Cancel, Qt::LeftButton);
        Settle();
        // Cancel, by button or by Esc, leaves Result at 2, removes the lock and sets AppClosing.
        // The end handler is called once, with code 0. The user name stays the default one.
        QCOMPARE(frm_Login::Result, 2);
        QVERIFY(!Locked());
        QVERIFY(G().AppClosing);
        QCOMPARE(m_ends, QList<int>{0});
        QCOMPARE(G().CurrentUserName, GetText(6));
    }

    // Last: the language lines stay loaded.
    void captionsFromTheLanguageFile()
    {
        // The language file is loaded last, as its lines stay loaded for any test after it; no
        // report may come from loading it or building the form.
        fixture::Reports reports;
        G().LanguageFilePath = QStringLiteral(VLT_SOURCE_DIR "/language/English.language");
        LoadLanguageLines(G().LanguageFilePath);
        BuildTextTable();
        frm_Login::OKOnly = false;
        // The title comes from text 1301 of the file just loaded.
        frm_Login::Title = GetText(1301);
        frm_Login &login = forms::Get<frm_Login>();
        QCOMPARE(login.lbl_User->text(), QStringLiteral("User name"));
        QCOMPARE(login.lbl_Password->text(), QStringLiteral("Password"));
        QCOMPARE(login.btn_OK->Caption(), QStringLiteral("Log in"));
        QCOMPARE(login.btn_Cancel->Caption(), QStringLiteral("Cancel"));
        // The title speaks the language too.
        QCOMPARE(login.lbl_Title->text(), QStringLiteral("LOG IN"));
        QCOMPARE(login.windowTitle(), QStringLiteral("Log In"));
        QVERIFY(reports.entries.isEmpty());
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
