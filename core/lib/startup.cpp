#include "core/lib/startup.h"

#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/errorseam.h"
#include "core/lib/filehelpers.h"
#include "core/lib/fixedrows.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/rules.h"
#include "core/lib/searchindex.h"
#include "core/lib/settings.h"
#include "core/lib/shutdowncopy.h"
#include "core/lib/texts.h"
#include "core/lib/upkeep.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"

#include <QDir>
#include <QProcess>
#include <QScopedValueRollback>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace vlt {

namespace {

FatalMessageHandler s_fatal;
StartProgressHandler s_progress;
ProcessStarter s_starter;
WaitingProcessStarter s_waitingStarter;

void TellFatal(FatalBox box, const QString &title, const QString &message)
{
    if (s_fatal)
        s_fatal(box, title, message);
    else
        ReportError(title, message);
}

// One step of the start: whatever it throws ends that step only.
template<class Fn>
void Step(const char *name, Fn &&fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        qWarning("Start-up step %s failed: %s", name, e.what());
    } catch (...) {
        qWarning("Start-up step %s failed", name);
    }
}

StartStepObserver s_stepObserver;
// The caption of all venues could not be read at the start: the first
// listing reads it again.
bool s_venueTextUnread = false;

// The caption of "all venues": text 1, or text 2 while no venue is active.
// Throws the database's error.
QString AllVenuesText()
{
    auto rs = RequireConnection()->OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM tbl_Venues WHERE Active<>0"));
    return GetText(rs->EOF_() ? 2 : 1);
}

void SetCurrentVenue()
{
    GlobalState &g = G();
    g.CurrentVenueID = 0;
    // Until it is read, all venues as they mostly are: some active.
    g.CurrentVenueText = GetText(1);
    s_venueTextUnread = true;
    g.CurrentVenueText = AllVenuesText();
    s_venueTextUnread = false;
}

// The language file the settings chose is missing.
struct NoLanguageFile
{
};

// What a failure of a step of the start-up initialisation means.
enum class StepKind {
    // The program can't run without it: a failure ends the start. The
    // settings: run without them, the program would have user management
    // off whatever the file says, and the settings open to anyone.
    Needed,
    // A failure keeps the step's fallback (the rows as they were, all venues
    // as the current venue) and the next step runs.
    Tidy,
    // Tidy, and tried without waiting for another workstation's lock: what
    // it leaves is done at the program's next quiet moment (upkeep.h).
    Upkeep,
};

// One run of the initialisation: at a start or after a restore, and the
// failures of its tidy steps, told once the language is loaded.
struct InitRun
{
    bool starting = true;
    std::vector<db::DbError> untold;

    // A tidy step's failure: another workstation's lock is no fault and
    // only logged (the work waits for a later start or moment), as is what
    // the database did not raise; the rest is told once the steps are done.
    void Failed(const char *step, const std::exception_ptr &failure)
    {
        try {
            std::rethrow_exception(failure);
        } catch (const db::DbError &e) {
            if (!IsBusyError(e)) {
                untold.push_back(e);
                return;
            }
            qWarning("Start-up step %s failed: %s", step, e.what());
        } catch (const std::exception &e) {
            qWarning("Start-up step %s failed: %s", step, e.what());
        } catch (...) {
            qWarning("Start-up step %s failed", step);
        }
    }
};

// The run in progress, for its steps.
InitRun *s_run = nullptr;

struct InitStep
{
    const char *name;
    StepKind kind;
    void (*run)();
};

// The start-up initialisation, every step in its order.
constexpr InitStep kInitSteps[] = {
    {"closed days", StepKind::Tidy, [] { ResetClosedDayCaches(); }},
    {"opening hours", StepKind::Tidy, [] { EnsureOpenHourRows(OnFailure::Raise); }},
    {"language list", StepKind::Tidy, [] { WriteLanguageList(ListLanguages(), OnFailure::Raise); }},
    {"settings", StepKind::Needed,
     [] {
         // A value that is no number or flag keeps the rest of the row
         // unread, as the settings editor never writes one; only a row that
         // can't be read at all stops the start. The override file's
         // language, when it could not be stored, is told with the tidy
         // steps' failures: the file stays for the next start.
         try {
             InitRun &run = *s_run;
             if (std::exception_ptr notStored =
                     LoadSettings(run.starting ? LanguageOverride::Apply : LanguageOverride::Drop))
                 run.Failed("language choice", notStored);
         } catch (const db::DbError &) {
             throw;
         } catch (const std::exception &e) {
             qWarning("The settings row holds a value the program can't take: %s", e.what());
         }
     }},
    {"default account", StepKind::Tidy, [] { EnsureDefaultAccount(); }},
    {"language file", StepKind::Needed,
     [] {
         if (!FileExists(G().LanguageFilePath))
             throw NoLanguageFile();
     }},
    {"current venue", StepKind::Tidy, SetCurrentVenue},
    {"lookup rows", StepKind::Tidy, [] { WriteLookupRows(OnFailure::Raise); }},
    {"guest information", StepKind::Upkeep, [] { TryUpkeep(UpkeepJob::GuestInformation); }},
    {"length index", StepKind::Upkeep, [] { TryUpkeep(UpkeepJob::LengthIndex); }},
    {"search index", StepKind::Upkeep,
     [] {
         // Its window is shown without the start's read lock: another
         // workstation's save never waits for a window.
         UpkeepProgress progress;
         if (s_progress)
             progress = [](SearchIndexWork work, qint64 done, qint64 total) {
                 if (const auto &conn = G().DbConnection)
                     conn->EndYieldingRead();
                 s_progress(work, done, total);
             };
         TryUpkeep(UpkeepJob::SearchIndex, progress);
         // A full disk it met never holds up the start: the main window
         // tells it at the first input there, unless the other steps found
         // no room too and the start tells the full disk once, with them.
         const bool toldWithSteps = std::any_of(s_run->untold.begin(), s_run->untold.end(),
                                                [](const db::DbError &e) { return IsNoRoom(e.code(), true); });
         if (toldWithSteps)
             TakeUpkeepNotice();
     }},
};

// The tidy steps' failures, once, in the loaded language: the first that
// found no room on the disk (every write then does), with what the user can
// do, else the first of all as the database's kind of error; the database's
// words always on the detail line alone.
void TellUntold(const std::vector<db::DbError> &untold)
{
    if (untold.empty())
        return;
    const auto noRoom = std::find_if(untold.begin(), untold.end(),
                                     [](const db::DbError &e) { return IsNoRoom(e.code(), true); });
    if (noRoom != untold.end() && !GetText(1661).isEmpty()) {
        ReportError(GetText(1660),
                    GetText(1661, QDir::toNativeSeparators(G().DbPath), DetailLine(noRoom->description())));
        return;
    }
    ReportError(GetText(30), DatabaseErrorMessage(untold.front().code(), untold.front().description()));
}

// Why a read of the database failed, as the user reads it: another
// workstation busy with it, or the database's kind of error.
QString ReadFailureReason(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    if (IsBusyError(e) || !dbError)
        return GetText(1663);
    return GetText(DatabaseErrorText(dbError->code()));
}

// Tells the user why a start whose database opened can't go on: what it
// needs could not be read. As for a failed open: the busy message while
// another workstation holds the file, else the database's words. After a
// restore, that the restored data stays and the program ends so that the
// previous data's settings don't apply.
void TellUnreadable(const std::exception &e, bool starting)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    const QString reason = dbError ? dbError->description() : QString::fromUtf8(e.what());
    const QString path = QDir::toNativeSeparators(G().DbPath);
    const QString detail = DetailLine(reason);
    const bool busy = IsBusyError(e);
    const int title = busy ? 1203 : 1206;
    if (GetText(title).isEmpty()) {
        TellFatal(FatalBox::System, QStringLiteral("Datenbankfehler"),
                  QStringLiteral("Fehler beim \u00d6ffnen der Datenbank!\n\n") + reason);
        return;
    }
    if (!starting)
        TellFatal(FatalBox::System, GetText(title), GetText(1662, path, ReadFailureReason(e), detail));
    else if (busy)
        TellFatal(FatalBox::System, GetText(1203), GetText(1212, path, detail));
    else
        TellFatal(FatalBox::System, GetText(1206), GetText(1211, path, detail));
}

// Runs the initialisation's steps; starting tells a start from a restore's
// run. StartupOK, or the exit code of a run that can't go on (told): a
// missing language file, settings that can't be read. The tidy steps'
// failures are told once, in the loaded language; one that met another
// workstation's lock is no fault and not told (its work waits for a later
// start or moment).
int RunInitSteps(bool starting)
{
    // A start's steps read under one lock: beside another workstation that
    // saves non-stop each lock taken waits for a gap between its commits.
    // A step that writes ends it; no message is shown while it is held.
    // Another workstation known to wait gets its turn between two
    // statements, so its save waits for one statement, not the start.
    std::optional<ReadsUntilWait> reads;
    const auto readUnderOneLock = [&reads, starting] {
        if (starting)
            reads.emplace(db::ReadScope::Turns::Given);
    };
    readUnderOneLock();
    InitRun run;
    run.starting = starting;
    const QScopedValueRollback<InitRun *> current(s_run, &run);
    for (const InitStep &step : kInitSteps) {
        if (s_stepObserver)
            s_stepObserver(QString::fromLatin1(step.name));
        try {
            step.run();
        } catch (const NoLanguageFile &) {
            reads.reset();
            TellFatal(FatalBox::ErrorDialog, QStringLiteral("Fehler"),
                      QStringLiteral("Keine Sprachdatei gefunden!\n\nBitte Installieren Sie vorlanta erneut."));
            return ExitLanguageMissing;
        } catch (const std::exception &e) {
            // Another workstation's lock may have come with this failure:
            // the next step reads anew.
            reads.reset();
            if (step.kind == StepKind::Needed) {
                // After a restore the previous data's settings are still in
                // force until the program has ended: meanwhile nobody has the
                // rights they may grant.
                if (!starting) {
                    G().UseUserManagement = true;
                    G().CurrentUserType = 0;
                    G().CurrentUserID = 0;
                }
                TellUnreadable(e, starting);
                return ExitDatabaseError;
            }
            run.Failed(step.name, std::current_exception());
            readUnderOneLock();
        }
    }
    reads.reset();
    TellUntold(run.untold);
    return StartupOK;
}

bool StartTool(const QString &program, const QStringList &arguments)
{
    if (s_starter)
        return s_starter(program, arguments);
    return QProcess::startDetached(program, arguments);
}

bool StartToolAndWait(const QString &program, const QStringList &arguments, int waitMs)
{
    if (s_waitingStarter)
        return s_waitingStarter(program, arguments, waitMs);
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    if (process->waitForFinished(waitMs)) {
        delete process;
        return true;
    }
    // Still running: deleting the process object would kill the program, so
    // the object is let go and goes when the program ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

void StartIconTool(const QString &option, bool wait)
{
    try {
        const QString tool = ProgramPath(QStringLiteral("\\Tools\\Layvault"));
        if (wait)
            StartToolAndWait(tool, {option}, IconToolWaitMs);
        else
            StartTool(tool, {option});
    } catch (...) {
        // The tool is a help, never a condition: its start may fail unseen.
    }
}

} // namespace

FatalMessageHandler SetFatalMessageHandler(FatalMessageHandler handler)
{
    return std::exchange(s_fatal, std::move(handler));
}

StartProgressHandler SetStartProgressHandler(StartProgressHandler handler)
{
    return std::exchange(s_progress, std::move(handler));
}

ProcessStarter SetProcessStarter(ProcessStarter starter)
{
    return std::exchange(s_starter, std::move(starter));
}

WaitingProcessStarter SetWaitingProcessStarter(WaitingProcessStarter starter)
{
    return std::exchange(s_waitingStarter, std::move(starter));
}

StartStepObserver SetStartStepObserver(StartStepObserver observer)
{
    return std::exchange(s_stepObserver, std::move(observer));
}

int RunStartSteps()
{
    // The whole start waits for another workstation's lock as one action.
    const db::ActionDeadline action;
    GlobalState &g = G();
    ResetClosedDayCaches();
    Step("date", [&] { g.SelectedDate = Today(); });
    Step("closing", [&] { g.AppClosing = false; });
    Step("settings file", [&] { g.SettingsFilePath = ProgramPath(QStringLiteral("\\Data\\vorlanta.ini")); });

    // OpenDatabase reports through the error seam; here that report becomes
    // the start-up's own message box.
    QString title;
    QString message;
    const ReportHandler previous = SetReportHandler([&](bool, const QString &t, const QString &m) {
        if (title.isEmpty()) {
            title = t;
            message = m;
        }
    });
    bool opened = false;
    Step("database", [&] { opened = OpenDatabase(); });
    SetReportHandler(previous);
    if (!opened) {
        TellFatal(FatalBox::System, title, message);
        // Missing only when nothing at all is there: a folder, a link in a
        // circle, or a folder on the way that can't be entered is a database
        // path that can't be opened.
        return DatabaseMissing(g.DbPath) ? ExitDatabaseMissing : ExitDatabaseError;
    }

    const int init = RunInitSteps(true);
    if (init == ExitDatabaseError) {
        // As after a failed open: the program ends without the file, and
        // its lock goes now, not with the process.
        g.DbConnection->Close();
        g.DbConnection.reset();
        ReleaseDatabaseLock();
    }
    if (init != StartupOK)
        return init;
    if (s_stepObserver)
        s_stepObserver(QStringLiteral("user name"));
    Step("user name", [&] { g.CurrentUserName = GetText(6); });
    return StartupOK;
}

int InitApplication()
{
    return RunInitSteps(false);
}

void ReadCurrentVenueAgain()
{
    if (!s_venueTextUnread)
        return;
    GlobalState &g = G();
    // A venue chosen meanwhile has its own caption.
    if (g.CurrentVenueID != 0) {
        s_venueTextUnread = false;
        return;
    }
    try {
        g.CurrentVenueText = AllVenuesText();
        s_venueTextUnread = false;
    } catch (const std::exception &) {
        // Read again with the next listing.
    }
}

void SetAllVenuesCurrent()
{
    try {
        SetCurrentVenue();
    } catch (const std::exception &) {
        // Text 1 meanwhile, read again with the next listing.
    }
}

void SaveDesktopIcons()
{
    StartIconTool(QStringLiteral("/s"), true);
}

void RestoreDesktopIcons()
{
    StartIconTool(QStringLiteral("/r"), false);
}

void ApplyLanguageToData()
{
    WriteLookupRows();
    TranslateDeliveredGuestInfo();
    // A chosen venue keeps its own name.
    if (G().CurrentVenueID == 0)
        SetAllVenuesCurrent();
}

} // namespace vlt
