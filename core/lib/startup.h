#pragma once
// The start of the program up to its main window, the start-up initialisation
// that a restore of the backup runs again, and the start of the desktop icon
// layout tool around the full-screen switch.

#include "core/lib/searchindex.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vlt {

// Exit codes of a start that can't go on.
enum StartupExit : int {
    StartupOK = 0,
    ExitDatabaseMissing = 2,   // no database file, not even the delivered one
    ExitDatabaseError = 3,     // the file can't be opened as the database
    ExitLanguageMissing = 4,   // neither the chosen language nor Deutsch has a file
    ExitDisplayLost = 5,       // the display went away while the program ran
};

// How a start that can't go on tells the user before the program ends: the
// database messages are system message boxes, the missing language file the
// program's error dialog. The handler must not end the program itself.
enum class FatalBox { System, ErrorDialog };
using FatalMessageHandler = std::function<void(FatalBox box, const QString &title, const QString &message)>;
// Installs the handler and returns the previous one; without one the message
// goes through ReportError.
FatalMessageHandler SetFatalMessageHandler(FatalMessageHandler handler);

// How a start shows a step of many seconds while it runs: the search index
// built for a file of an earlier version, or caught up with many
// reservations saved or deleted since the last start. Called with the work,
// the reservations done and their number, first 0 of them before the work's
// first write (of -1 while they are not counted yet); a work of one part
// (searchindex.h) is not told. The program shows a window until the start
// ends; without a handler nothing is shown. Returns the previous one.
using StartProgressHandler = SearchIndexProgress;
StartProgressHandler SetStartProgressHandler(StartProgressHandler handler);

// Steps 1 to 7 of the start: empty closed-day caches, the working date today,
// AppClosing off, the settings file path, the database, InitApplication and
// the current user's name (text 6). From the working date on, a step that
// fails ends only itself and the next one runs, but for the ones the program
// can't run without: a missing or unopenable database, a settings row that
// can't be read (another workstation holding the file) and a missing
// language file are told through the fatal message handler, the database
// closed, and the result is their exit code; else StartupOK. The caller
// shows the main window after StartupOK and ends the program otherwise.
int RunStartSteps();

// The start-up initialisation: the seven opening-hour rows, the language
// list, the settings and the language texts, the default administrator
// account, the current venue (all venues), the lookup rows, and the upkeep
// of the file (upkeep.h): the delivered guest-information texts in the
// active language, the length index, the search index. A step that fails
// ends only itself; one that meets another workstation's lock says nothing
// (its work waits for later), and the others' failures are told once, in
// the loaded language, when the steps are done (for lack of room on the
// disk what the user can do). The upkeep's failures are not told here: a
// search index's work that found no room waits for the first input in the
// main window (UpkeepNoticeWaiting, told there by IdleUpkeep), unless the
// steps' full disk was told, so no message holds up the start. The settings
// are needed: the result is StartupOK, ExitDatabaseError when the settings
// row can't be read (told once through the fatal message handler: the
// restored data stays, the program must end so that no setting of the
// previous data applies), or ExitLanguageMissing when no language file
// exists at G().LanguageFilePath (the error dialog has been shown). The
// caller ends the program on either.
int InitApplication();

// Told the name of each step of the initialisation before it runs (tests
// that change the file at a chosen step). Returns the previous observer.
using StartStepObserver = std::function<void(const QString &step)>;
StartStepObserver SetStartStepObserver(StartStepObserver observer);

// When the start could not read whether any venue is active, the current
// venue reads "all venues" (text 1) until this reads it again; the pages
// call it before they show the current venue's caption.
void ReadCurrentVenueAgain();
// The current venue becomes all venues, captioned text 1, or text 2 while no
// venue is active. A caption that can't be read (another workstation's
// lock) is text 1 until the next listing reads it again
// (ReadCurrentVenueAgain): never text 2 for a read that failed.
void SetAllVenuesCurrent();

// After a change of the language during the run: the lookup rows, the
// delivered guest-information texts and the caption of all venues in the new
// language.
void ApplyLanguageToData();

// Starts the desktop icon layout tool "Tools/Layvault" of the program folder
// with "/s" (save the icons, before the switch to full screen) or "/r"
// (restore them, after the switch back): a program and one argument, no
// shell. The save is awaited up to IconToolWaitMs, so the tool reads the
// desktop before the screen mode changes; after that it runs on unawaited.
// The restore is not awaited. A missing tool or a failed start is ignored.
void SaveDesktopIcons();
void RestoreDesktopIcons();
constexpr int IconToolWaitMs = 5000;

// Starts a program detached with its arguments; false when it can't start.
using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
// Tests record the starts here; returns the previous starter. An empty one
// restores the real start.
ProcessStarter SetProcessStarter(ProcessStarter starter);

// Starts a program with its arguments and waits at most waitMs for its end;
// after the time-out the program goes on running. False when it can't start.
using WaitingProcessStarter = std::function<bool(const QString &program, const QStringList &arguments, int waitMs)>;
// Tests record the awaited starts here; returns the previous starter. An
// empty one restores the real start.
WaitingProcessStarter SetWaitingProcessStarter(WaitingProcessStarter starter);

} // namespace vlt
