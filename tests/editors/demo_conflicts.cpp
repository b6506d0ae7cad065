// Screenshots of what a user meets at the edges, in German and in English:
// the groups editor whose list could not be read (another connection holds
// the database), the question after a save met another workstation's change,
// a name box that refuses more input, and the dialog that asks an
// administrator with the first password for a new one.
//
//   bash scripts/xvfb-program.sh build/tests/editors/demo_conflicts [folder]
//
// writes list-could-not-read-<language>.png, conflict-question-<language>.png,
// name-box-full-<language>.png and first-password-<language>.png into the
// folder (default build/artifacts).
#include "controls/list/kvlist.h"
#include "core/lib/accounts.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/login/newpassword.h"
#include "core/ui/mainwindow.h"
#include "editors/editorgroups.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/connection.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace vlt;

namespace {

const char *const kRows[] = {
    "INSERT INTO tbl_Groups (GroupID, GroupName, Comments, Created, MutDate, MutUser) VALUES "
    "(1, 'Stammgäste', 'Kommen jeden Freitag', 45000, 46000, 'Anna Berger'), "
    "(2, 'Firmen', 'Rechnung per Post', 45000, 45900, 'Anna Berger')",
    "UPDATE tbl_Users SET Login='Brisk' WHERE UserTypeFX=1",
};

void Settle(int ms = 400)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Grab(QWidget *window, const QString &path, int margin = 0)
{
    Settle();
    QScreen *screen = window->screen();
    const QRect area = window->frameGeometry().adjusted(-margin, -margin, margin, margin);
    const QPixmap shot = screen ? screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                : window->grab();
    const bool ok = shot.save(path);
    std::printf("%s %s\n", ok ? "screenshot:" : "could not write", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VLT_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    VLocale::Pin(QStringLiteral("de_DE"));
    forms::InstallFontSubstitutes();
    SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    SetPasswordCost(PasswordCost::Cheap);
    G().CurrentUserName = QStringLiteral("Anna Berger");
    G().HideWizard = true;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    if (!fixture::MakeDatabase(path)) {
        std::fprintf(stderr, "the fixture database could not be made\n");
        return 2;
    }
    fixture::UseDatabase(path);
    G().SettingsFilePath = dir.filePath(QStringLiteral("vorlanta.ini"));
    EnsureDefaultAccount();
    for (const char *sql : kRows)
        fixture::Exec(QString::fromUtf8(sql));

    // The main window's colours and size behind the editors.
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, forms::OleColor(forms::kColorBackground));
    host.setPalette(palette);
    host.resize(kPageRect.size());
    forms::SetMainWindow(&host);
    host.show();

    int status = 0;
    QString shot;
    // Each modal dialog is grabbed, then answered as the scene needs.
    forms::SetModalHandler([&](forms::Form &form) {
        form.show();
        QTest::qWaitForWindowExposed(&form);
        status |= Grab(&form, shot, 12) ? 0 : 1;
        if (auto *ask = qobject_cast<frm_NewPassword *>(&form))
            ask->btn_Cancel->PerformClick();
        else
            form.Unload();
    });

    for (const char *language : {"Deutsch", "English"}) {
        const QString suffix = QStringLiteral("-%1.png").arg(QLatin1String(language)).toLower();
        G().LanguageFilePath = QStringLiteral(VLT_SOURCE_DIR "/language/") + QLatin1String(language)
                               + QStringLiteral(".language");
        LoadLanguageLines(G().LanguageFilePath);
        BuildTextTable();

        G().UseUserManagement = false;
        frm_EditorGroups &groups = forms::Get<frm_EditorGroups>();
        groups.ShowModeless(&host);
        QTest::qWaitForWindowExposed(&groups);

        // Another workstation holds the database: the list can't be read.
        auto other = db::Connection::Open(path);
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        groups.List->Requery();
        status |= Grab(&groups, folder + QStringLiteral("/list-could-not-read") + suffix) ? 0 : 1;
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
        status |= Grab(&groups, folder + QStringLiteral("/name-box-full") + suffix) ? 0 : 1;
        forms::Unload<frm_EditorGroups>();
        other.reset();

        // The administrator still has the first password.
        G().UseUserManagement = true;
        shot = folder + QStringLiteral("/first-password") + suffix;
        AskFirstPasswords(&host);
    }
    forms::SetModalHandler(nullptr);
    forms::UnloadAll();
    fixture::CloseDatabase();
    return status;
}
