// Pictures of the backup and restore messages in the running program, from
// the screen: the settings editor's backup of a database holding a value its
// restore would refuse, the restore of a file without a byte-order mark
// whose closing message names the values that read as UTF-8 too, and the
// restore of one that reads as UTF-8 throughout: the question of its
// reading (answered UTF-8) and its closing message.
// The file dialogs are answered with the given files. Run by
// tests/output/ui/screenshot-backup.sh under Xvfb with a window manager at
// 1024 x 768; not a test.
//
//   vlt_backupshots <program folder> <picture folder> <suffix> <backup file> <mixed file> <UTF-8 file>
#include "core/ui/dialogs.h"
#include "core/ui/filedialogs.h"
#include "editors/editorsettings.h"
#include "output/ui/backupreading.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"
#include "tests/core/app/programshots.h"

using namespace vlt;

namespace {

demo::ProgramShots g_shots;
QString g_answer;

using demo::Wait;

void Shot(const QString &name)
{
    g_shots.Shot(name);
}

// Takes the picture of the next message dialog and closes it with its
// first answer.
void ShootDialogs(const QString &name)
{
    forms::SetModalHandler([name](forms::Form &form) {
        if (auto *reading = dynamic_cast<frm_BackupReading *>(&form)) {
            Shot(name + QStringLiteral("-question"));
            reading->btn_OK->PerformClick();
            return;
        }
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

void Tour(frm_Main &main, const QString &backup, const QString &mixed, const QString &utf8)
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
    ShootDialogs(QStringLiteral("restore-named-values"));
    settings.btn_RestoreSettings->PerformClick();
    Wait(300);

    g_answer = utf8;
    ShootDialogs(QStringLiteral("restore-reading"));
    settings.btn_RestoreSettings->PerformClick();
    Wait(300);
    forms::SetModalHandler(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    return demo::RunProgramShots(
        argc, argv, g_shots,
        "vlt_backupshots <program folder> <picture folder> <suffix> <backup file> <mixed file> <UTF-8 file>", 3,
        [](frm_Main &main, const QStringList &files) { Tour(main, files.at(0), files.at(1), files.at(2)); });
}
