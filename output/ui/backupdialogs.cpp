#include "output/ui/backupdialogs.h"

#include "core/lib/filehelpers.h"
#include "core/lib/globals.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/filedialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/mainwindow.h"
#include "output/backup/backupfile.h"
#include "output/backup/restore.h"
#include "output/ui/backupreading.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/db/actiondeadline.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/form.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>

namespace vlt {

namespace {

// The program's own messages.
constexpr int TextDatabaseRefused = 909;
constexpr int TextDataUnchanged = 910;
constexpr int TextFileNotWritten = 912;    // @1 path
constexpr int TextNoDatabase = 913;
constexpr int TextNoBackupSaved = 914;

// A second backup or restore can't start from an event that the first lets run.
bool s_running = false;

struct RunningGuard
{
    RunningGuard() { s_running = true; }
    ~RunningGuard() { s_running = false; }
};

void LetEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString BackupFolder()
{
    return ProgramPath(QStringLiteral("\\Backup"));
}

QString BackupFilter()
{
    return GetText(36) + QStringLiteral(" (*.bak)") + QChar(0) + QStringLiteral("*.bak") + QChar(0);
}

// The start-up initialisation, as after any start. Settings of the restored
// file that can't be read, or its language without a file, end the program
// as they end a start (told once): it must not run on with the previous
// data's settings. False then.
bool Reinitialize()
{
    const QString languageBefore = G().LanguageName;
    const int result = InitApplication();
    if (result != StartupOK) {
        if (frm_Main *main = forms::Loaded<frm_Main>())
            main->EndWithoutShutdownWork(result);
        else
            QCoreApplication::exit(result);
        return false;
    }
    // The restored settings may choose another language: the open forms follow.
    if (G().LanguageName != languageBefore)
        TranslateLoadedForms();
    return true;
}

} // namespace

void BackupDatabase(QWidget *owner)
{
    // Its statements together wait for another workstation no longer than one action may.
    const db::ActionDeadline action;
    if (s_running)
        return;
    RunningGuard running;
    EnsureFolder(BackupFolder());
    const QString proposed = GetText(36) + QLatin1Char(' ') + FileNameDate(Today()) + QStringLiteral(".bak");
    QString path;
    if (!ShowSaveFileDialog(proposed, BackupFolder(), BackupFilter(), GetText(37), &path))
        return;
    LetEventsRun();
    QString error;
    bool written = false;
    {
        forms::BusyCursor busy;
        if (!G().DbConnection)
            error = BackupError(GetText(TextFileNotWritten, path) + QStringLiteral("\n\n") + GetText(TextNoDatabase))
                        .Text(GetText(TextNoBackupSaved));
        else
            written = WriteBackupFile(*G().DbConnection, path, &error, LetEventsRun);
    }
    if (written)
        ShowInfoDialog(GetText(38), GetText(39), owner);
    else
        ShowErrorDialog(GetText(30), error, owner);
}

bool RestoreDatabase(const QString &path, QWidget *owner)
{
    const db::ActionDeadline action;
    if (s_running)
        return false;
    RunningGuard running;
    QString file = path;
    if (file.isEmpty()) {
        EnsureFolder(BackupFolder());
        if (!ShowOpenFileDialog(GetText(36) + QStringLiteral(".bak"), BackupFolder(), BackupFilter(), GetText(37),
                                &file))
            return false;
        const QString date = VLocale::DateText(GetFileDate(file));
        if (AskDialog(GetText(40), GetText(41, date), owner, false, 7) != 6)
            return false;
    }
    QString error;
    std::optional<BackupContent> content;
    AppliedBackup applied;
    {
        forms::BusyCursor busy;
        try {
            // Read and checked whole before the database is touched.
            content = ReadBackupFile(file);
        } catch (const BackupError &e) {
            error = e.Text(GetText(TextDataUnchanged));
        }
    }
    // A file that reads as UTF-8 throughout: the user chooses its reading
    // before anything is written, with a path given too.
    if (error.isEmpty() && content->AsksReading()) {
        const std::optional<BackupReading> reading = AskBackupReading(*content, owner);
        if (!reading)
            return false;
        content->ChooseReading(*reading);
    }
    if (error.isEmpty()) {
        forms::BusyCursor busy;
        try {
            LetEventsRun();
            if (!G().DbConnection)
                throw BackupError(GetText(TextDatabaseRefused) + QStringLiteral("\n\n") + GetText(TextNoDatabase));
            applied = ApplyBackup(*G().DbConnection, *content, LetEventsRun);
        } catch (const BackupError &e) {
            error = e.Text(GetText(TextDataUnchanged));
        }
    }
    if (!error.isEmpty()) {
        ShowErrorDialog(GetText(30), error, owner);
        return false;
    }
    bool goesOn = false;
    {
        forms::BusyCursor busy;
        goesOn = Reinitialize();
    }
    if (!goesOn)
        return false;
    // In the restored settings' language, when they chose another.
    ShowInfoDialog(GetText(40), RestoredMessage(*content, applied), owner);
    return true;
}

} // namespace vlt
