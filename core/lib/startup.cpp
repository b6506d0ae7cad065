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
#include "core/lib/texts.h"
#include "core/lib/windowcondition.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"

#include <QFileInfo>
#include <QProcess>

#include <exception>
#include <utility>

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

// The caption of "all venues": text 1, or text 2 while no venue is active.
QString AllVenuesText()
{
    auto rs = OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM tbl_Venues WHERE Active<>0"));
    return GetText(rs->EOF_() ? 2 : 1);
}

void SetCurrentVenue()
{
    GlobalState &g = G();
    g.CurrentVenueID = 0;
    g.CurrentVenueText = AllVenuesText();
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
        // Missing only when nothing at all is there: a folder or a link in a
        // circle is a database path that can't be opened.
        const QFileInfo at(g.DbPath);
        return at.exists() || at.isSymLink() ? ExitDatabaseError : ExitDatabaseMissing;
    }

    bool languageFound = true;
    Step("initialisation", [&] { languageFound = InitApplication(); });
    if (!languageFound)
        return ExitLanguageMissing;
    Step("user name", [&] { g.CurrentUserName = GetText(6); });
    return StartupOK;
}

bool InitApplication()
{
    GlobalState &g = G();
    // After a restore the closed days may differ: forget the cached answers.
    Step("closed days", [] { ResetClosedDayCaches(); });
    Step("opening hours", [] { EnsureOpenHourRows(); });
    Step("language list", [] { WriteLanguageList(ListLanguages()); });
    // A settings row with a bad value still chooses and loads the language
    // before it raises; the steps after it run all the same.
    Step("settings", [] { LoadSettings(); });
    Step("default account", [] { EnsureDefaultAccount(); });
    if (!FileExists(g.LanguageFilePath)) {
        TellFatal(FatalBox::ErrorDialog, QStringLiteral("Fehler"),
                  QStringLiteral("Keine Sprachdatei gefunden!\n\nBitte Installieren Sie vorlanta erneut."));
        return false;
    }
    Step("current venue", [] { SetCurrentVenue(); });
    Step("lookup rows", [] { WriteLookupRows(); });
    Step("guest information", [] { TranslateDeliveredGuestInfo(); });
    Step("length index", [] { EnsureLengthIndex(); });
    Step("search index", [] { EnsureSearchIndex(s_progress); });
    return true;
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
        G().CurrentVenueText = AllVenuesText();
}

} // namespace vlt
