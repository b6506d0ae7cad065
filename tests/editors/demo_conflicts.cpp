// Screenshots of what a user meets at the edges, in German and in English:
// the groups editor whose list could not be read (another connection holds
// the database), the question after a save met another workstation's change,
// a name box that refuses more input, a group whose row could not be read
// for a damaged table (the message over the editor, then the editor still on
// the group it showed), a delete refused under another workstation's lock
// (the same two), and the dialog that asks an administrator with the first
// password for a new one.
//
//   bash scripts/xvfb-program.sh build/tests/editors/demo_conflicts [folder]
//
// writes list-could-not-read-<language>.png, conflict-question-<language>.png,
// name-box-full-<language>.png, row-not-read-<language>.png,
// row-not-read-kept-<language>.png, delete-refused-<language>.png,
// delete-refused-kept-<language>.png and first-password-<language>.png into
// the folder (default build/artifacts).
#include "controls/list/kvlist.h"
#include "core/lib/accounts.h"
#include "core/login/newpassword.h"
#include "core/ui/demosetup.h"
#include "core/ui/dialogs.h"
#include "editors/editorgroups.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <utility>

using namespace vlt;

namespace {

const char *const kRows[] = {
    "INSERT INTO tbl_Groups (GroupID, GroupName, Comments, Created, MutDate, MutUser) VALUES "
    "(1, 'Stammgäste', 'Kommen jeden Freitag', 45000, 46000, 'Anna Berger'), "
    "(2, 'Firmen', 'Rechnung per Post', 45000, 45900, 'Anna Berger')",
    "UPDATE tbl_Users SET Login='Brisk' WHERE UserTypeFX=1",
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = demo::Start(argc, argv, QString());
    SetPasswordCost(PasswordCost::Cheap);
    QTemporaryDir dir;
    if (!demo::UseFixtureDatabase(dir))
        return 2;
    G().SettingsFilePath = dir.filePath(QStringLiteral("vorlanta.ini"));
    // The rows change the first account: it is made first.
    EnsureDefaultAccount();
    for (const char *sql : kRows)
        fixture::Exec(QString::fromUtf8(sql));

    // The main window's colours and size behind the editors.
    demo::MainStandIn host;
    host.show();

    // The editors' read failures are told in dialogs, as in the program;
    // a wait for another workstation ends soon.
    InstallDialogReports();
    db::ActionDeadline::SetBound(1500);

    int status = 0;
    QString shot;
    // Set: the next dialog (a delete's question) is answered yes, first.
    std::function<void()> yesTo;
    // Each modal dialog is grabbed, then answered as the scene needs.
    forms::SetModalHandler([&](forms::Form &form) {
        if (yesTo) {
            std::exchange(yesTo, nullptr)();
            if (auto *ok = form.findChild<forms::PushButton *>(QStringLiteral("btn_OK")))
                ok->PerformClick();
            return;
        }
        form.show();
        status |= QTest::qWaitForWindowExposed(&form) ? 0 : 1;
        status |= demo::GrabAround({&form}, 12, shot) ? 0 : 1;
        if (auto *ask = qobject_cast<frm_NewPassword *>(&form))
            ask->btn_Cancel->PerformClick();
        else
            form.Unload();
    });

    for (const char *language : {"Deutsch", "English"}) {
        const QString suffix = QStringLiteral("-%1.png").arg(QLatin1String(language)).toLower();
        demo::UseLanguage(QLatin1String(language));

        G().UseUserManagement = false;
        frm_EditorGroups &groups = forms::Get<frm_EditorGroups>();
        groups.ShowModeless(&host);
        status |= QTest::qWaitForWindowExposed(&groups) ? 0 : 1;

        // Another workstation holds the database: the list can't be read.
        auto other = db::Connection::Open(G().DbPath);
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        groups.List->Requery();
        status |= demo::GrabAround({&groups}, 0, folder + QStringLiteral("/list-could-not-read") + suffix) ? 0 : 1;
        other->Execute(QStringLiteral("ROLLBACK"));
        groups.List->Requery();

        // The user changes a group another workstation changed meanwhile.
        groups.ShowID(1);
        groups.tbx_GroupName->SetText(QStringLiteral("Stammgäste Freitag"));
        other->Execute(QStringLiteral("UPDATE tbl_Groups SET Comments='Samstags, %1' WHERE GroupID=1")
                           .arg(QLatin1String(language)));
        shot = folder + QStringLiteral("/conflict-question") + suffix;
        groups.SaveClick();

        // A name box at its limit refuses more, visibly.
        groups.ShowID(2);
        groups.tbx_GroupName->setFocus();
        groups.tbx_GroupName->SetText(QString());
        QTest::keyClicks(groups.tbx_GroupName->Editor(),
                         QStringLiteral("Firmenkunden mit Rechnung per Post und Rabatt ab zwanzig"));
        status |= demo::GrabAround({&groups}, 0, folder + QStringLiteral("/name-box-full") + suffix) ? 0 : 1;

        // The next group's row can't be read (its table damaged): the
        // message, then the editor still on the group it showed.
        groups.List->Requery();
        groups.List->PointAt(Variant(1));
        groups.ShowID(1);
        {
            const fixture::TableGone damaged(QStringLiteral("tbl_Groups"));
            shot = folder + QStringLiteral("/row-not-read") + suffix;
            groups.List->SendKey(KeyDown, 0);
        }
        status |= demo::GrabAround({&groups}, 0, folder + QStringLiteral("/row-not-read-kept") + suffix) ? 0 : 1;

        // A delete answered yes while another workstation takes the file:
        // the one message, then the editor still on the group it showed.
        shot = folder + QStringLiteral("/delete-refused") + suffix;
        yesTo = [&other] { other->Execute(QStringLiteral("BEGIN EXCLUSIVE")); };
        groups.DeleteClick();
        other->Execute(QStringLiteral("ROLLBACK"));
        status |= demo::GrabAround({&groups}, 0, folder + QStringLiteral("/delete-refused-kept") + suffix) ? 0 : 1;
        forms::Unload<frm_EditorGroups>();
        other.reset();

        // The administrator still has the first password.
        G().UseUserManagement = true;
        shot = folder + QStringLiteral("/first-password") + suffix;
        AskFirstPasswords(&host);
    }
    forms::SetModalHandler(nullptr);
    demo::End();
    return status;
}
