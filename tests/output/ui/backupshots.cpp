// Pictures of the backup and restore messages in the running program, from
// the screen: the settings editor's backup of a database holding a value its
// restore would refuse, and the restore of a file that mixes two encodings.
// The file dialogs are answered with the given files. Run by
// tests/output/ui/screenshot-backup.sh under Xvfb with a window manager at
// 1024 x 768; not a test.
//
//   vlt_backupshots <program folder> <picture folder> <suffix> <backup file> <mixed file>
#include "core/app/program.h"
#include "core/lib/startup.h"
#include "core/ui/dialogs.h"
#include "core/ui/filedialogs.h"
#include "core/ui/mainwindow.h"
#include "editors/editorsettings.h"
#include "platform/base/progpath.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"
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
QString g_answer;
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

// Takes the picture of the next message dialog and closes it with its
// first answer.
void ShootDialogs(const QString &name)
{
    forms::SetModalHandler([name](forms::Form &form) {
        if (auto *dialog = dynamic_cast<frm_Dialog *>(&form)) {
            // The restore's question first: yes.
            if (dialog->DialogType == 2) {
                Wait(300);
                dialog->btn_OK->PerformClick();
                return;
            }
            Shot(name);
            dialog->btn_OK->PerformClick();
        }
    });
}

void Tour(frm_Main &main, const QString &backup, const QString &mixed)
{
    SetFileDialogHandler([](const FileDialogRequest &, QString *chosen) {
        *chosen = g_answer;
        return true;
    });
    auto &settings = forms::Get<frm_EditorSettings>();
    settings.ShowModeless(&main);
    Wait(600);

    g_answer = backup;
    ShootDialogs(QStringLiteral("backup-refused-value"));
    settings.btn_StoreSettings->PerformClick();
    Wait(300);

    g_answer = mixed;
    ShootDialogs(QStringLiteral("restore-mixed-encodings"));
    settings.btn_RestoreSettings->PerformClick();
    Wait(300);
    forms::SetModalHandler(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: vlt_backupshots <program folder> <picture folder> <suffix> <backup file> <mixed file>\n");
        return 2;
    }
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    g_folder = QString::fromLocal8Bit(argv[2]);
    g_suffix = QString::fromLocal8Bit(argv[3]);
    const QString backup = QString::fromLocal8Bit(argv[4]);
    const QString mixed = QString::fromLocal8Bit(argv[5]);
    QDir().mkpath(g_folder);

    WireProgram();
    const int start = RunStartSteps();
    if (start != StartupOK)
        return start;
    frm_Main &main = forms::Get<frm_Main>();
    main.ShowModeless();
    QTimer::singleShot(800, &main, [&] {
        Tour(main, backup, mixed);
        // Out without the shutdown's steps: the folder is a throw-away copy.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(g_status);
    });
    return QApplication::exec();
}
