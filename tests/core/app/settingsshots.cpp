// Pictures of two settings moments in the running program, from the screen:
// the venue picker with every venue of the program folder's database, and
// the message right after user management was switched on in the settings
// editor (the first-password question before it answered "Later").
// Run by tests/editors/screenshot-settings.sh under Xvfb with a window
// manager at 1024 x 768; not a test.
//
//   vlt_settingsshots <program folder> <picture folder> <suffix>
#include "core/app/program.h"
#include "core/lib/startup.h"
#include "core/ui/dialogs.h"
#include "core/ui/mainwindow.h"
#include "editors/editorsettings.h"
#include "platform/base/progpath.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/venueselect.h"
#include "tests/core/ui/screengrab.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

using namespace vlt;

namespace {

QString g_folder;
QString g_suffix;
int g_status = 0;

using demo::Wait;

// The whole screen, as the user sees it.
void Shot(const QString &name)
{
    Wait(900);
    const QString file = QDir(g_folder).filePath(name + QLatin1Char('-') + g_suffix + QStringLiteral(".png"));
    if (!demo::Told(demo::SaveScreen(QGuiApplication::primaryScreen()->geometry(), file), file))
        g_status = 1;
}

void Tour(frm_Main &main)
{
    // The venue picker as the availability page opens it; its last choice
    // taken with the mouse's click.
    forms::SetModalHandler([](forms::Form &form) {
        if (auto *picker = dynamic_cast<frm_VenueSelect *>(&form)) {
            Shot(QStringLiteral("venue-picker-20"));
            picker->btn_Select.last()->PerformClick();
        }
    });
    main.ShowMainTab(1);
    Wait(600);
    forms::Get<frm_Availability>().btn_Rooms->PerformClick();

    // User management switched on: "Later" for the first password, then the
    // message about who stays the administrator.
    forms::SetModalHandler([](forms::Form &form) {
        if (form.objectName() == QLatin1String("frm_NewPassword")) {
            Wait(400);
            form.findChild<forms::PushButton *>(QStringLiteral("btn_Cancel"))->PerformClick();
        } else if (auto *dialog = dynamic_cast<frm_Dialog *>(&form)) {
            Shot(QStringLiteral("usermanagement-on"));
            dialog->btn_OK->PerformClick();
        }
    });
    auto &settings = forms::Get<frm_EditorSettings>();
    settings.ShowModeless(&main);
    Wait(600);
    settings.SetCheckbox(0, true);
    settings.btn_OK->PerformClick();
    forms::SetModalHandler(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vlt_settingsshots <program folder> <picture folder> <suffix>\n");
        return 2;
    }
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    g_folder = QString::fromLocal8Bit(argv[2]);
    g_suffix = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(g_folder);

    WireProgram();
    const int start = RunStartSteps();
    if (start != StartupOK)
        return start;
    frm_Main &main = forms::Get<frm_Main>();
    main.ShowModeless();
    QTimer::singleShot(800, &main, [&] {
        Tour(main);
        // Out without the shutdown's steps: the folder is a throw-away copy.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(g_status);
    });
    return QApplication::exec();
}
