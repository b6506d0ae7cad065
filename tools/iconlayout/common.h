#pragma once
// Layvault's process-wide state, its own two-language text table, message
// boxes in the tool's language, the action lock and the time stamp.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;
class QWindow;

namespace layvault {

// Exit codes of the program.
enum ExitCodes : int {
    ExitOK = 0,
    ExitTrayRunning = 1,   // another tray instance holds the tray lock
    ExitNoLayout = 2,      // no desktop, no stored layout, or the save did not complete
    ExitNoImportFile = 3,  // /I named a file that does not exist
};

// The state the command line sets and the actions read; one per process.
struct ProcessState {
    int ExitCode = 0;
    bool SwitchMode = false;
    bool ShowDialogs = false;
    // Native id of the window that owns every box and dialog; 0 = none.
    quintptr OwnerWindow = 0;
    QString SelectedBackup;     // empty: the main layout
    QString OptionsTemplate;    // "#200" from the tray menu, "#201" with /O
    QString ImportFileName;
    int BusyCount = 0;          // above 0 while a box or modal dialog is open
};
ProcessState &State();
// Back to the start values (tests).
void ResetState();

// Message-box flags and results, in the numbers the tool has always used.
enum BoxFlags : int {
    BoxOK = 0x0,
    BoxYesNoCancel = 0x3,
    BoxYesNo = 0x4,
    BoxIconStop = 0x10,
    BoxIconQuestion = 0x20,
    BoxIconExclamation = 0x30,
    BoxIconInformation = 0x40,
};
enum BoxResult : int { IdOK = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

// The language option as an index into two-entry tables: 0 German, 1 English.
int Lang();

// Element Lang() of the pair (German, English).
QString PickLangText(const QString &german, const QString &english);
// The text of a menu command, control or text number in the current language;
// empty for an unknown id.
QString LangTextById(int id);
// Text with its first "%s" replaced by value.
QString ReplacePlaceholder(const QString &text, const QString &value);
// Text without any "&" and ".".
QString StripMenuText(const QString &text);
// "Layvault - " and the stripped text of menu command id.
QString CommandCaption(int id);

// One message box as the tool shows it.
struct BoxRecord {
    QString caption;
    QString text;
    int flags = 0;
    quintptr owner = 0;
};
// Answers boxes in place of the user (tests); returns the previous answerer.
// An empty one shows real boxes again.
using BoxAnswerer = std::function<int(const BoxRecord &box)>;
BoxAnswerer SetBoxAnswerer(BoxAnswerer answerer);

// Shows a box with the tool's own button texts and returns the button
// pressed. In switch mode without /D nothing is shown and the result is IdYes.
int LangMessageBox(quintptr owner, const QString &text, const QString &caption, int flags);
// An error the user must learn of: a stop box with the caption "Layvault -
// Error"; in switch mode without /D, where no box shows, one line
// "Layvault: <text>" on standard error instead.
void ReportError(const QString &text);
// "Layvault - Fehler" / "Layvault - Error", the caption of every error box.
QString ErrorCaption();
// The same box shown in every mode (the options dialog's own boxes).
int ShowLangMessageBox(quintptr owner, const QString &text, const QString &caption, int flags);
// The foreign window that owns the boxes (the /H window where the platform
// allows it); null: boxes have no owner.
void SetForeignOwner(QWindow *owner);

// Shows a modal dialog of the tool and returns its result (QDialog's Accepted
// or Rejected). A dialog answerer, when set, takes the dialog shown but not
// yet run and returns the result in place of the user (tests).
using DialogAnswerer = std::function<int(QWidget *dialog)>;
DialogAnswerer SetDialogAnswerer(DialogAnswerer answerer);
int RunDialog(QWidget *dialog);

// Writes one line to the trace file, when one is set: tests follow the
// actions of a run there. The shipped program sets none.
void Trace(const QString &what);
void SetTraceFile(const QString &path);

// The clock of the time stamps; tests set it. Empty: the real local time.
using Clock = std::function<QDateTime()>;
Clock SetClock(Clock clock);
QDateTime Now();
// yyyymmddhhnnss of the local time.
QString MakeTimeStamp();
// MakeTimeStamp() + suffix, or when taken(name) says that name is in use,
// the stamp of the next free second after it.
QString FreeStampedName(const QString &suffix, const std::function<bool(const QString &)> &taken);

// Name of the lock that serialises the actions of all Layvault processes.
QString ActionLockName();
// Name of the lock the tray instance holds while it runs.
QString TrayLockName();

// Runs action while holding the action lock; waits for it at most 2000 ms
// and skips the action without a trace when it can't be had.
void RunExclusiveAction(const std::function<void()> &action);
// The same, writing name to the trace when the action runs.
void RunTracedAction(const QString &name, const std::function<void()> &action);

} // namespace layvault
