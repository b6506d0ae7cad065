#pragma once
// The running xfdesktop process, and its clean restart. xfdesktop reads its
// icon positions only when it builds its icon view at start; its other ways
// of rebuilding the view (switching the icon style off and on) leave it
// broken after a few rounds. So positions take effect the way a session
// manager restarts the desktop: it is asked to quit through its own "quit"
// action (what "xfdesktop --quit" does; it then tells the session manager
// not to restart it), and the same program is started again with the same
// arguments, environment and folder once the new file is in place.

#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace layvault::xfce {

// The bus name the desktop owns while it runs.
inline constexpr char kDesktopBusName[] = "org.xfce.xfdesktop";

// How to start the desktop again, read from the running process.
struct DesktopProcess {
    qint64 pid = 0;
    QString program;       // the executable file
    QStringList arguments; // without the program name
    QStringList environment;
    QString workingDirectory;
    QString outputFile;    // its standard output and error, when a plain file
};

// The process that owns the desktop's bus name. False with a reason.
bool ReadDesktopProcess(const QDBusConnection &bus, DesktopProcess &process, QString &why);

// The pid that owns the desktop's bus name; 0 when none does.
qint64 DesktopBusOwner(const QDBusConnection &bus);

// Asks the desktop to quit and waits until the process is gone; a desktop
// that does not react in time is ended with SIGTERM. False with a reason
// when the process is still there.
bool QuitDesktop(const QDBusConnection &bus, qint64 pid, int timeoutMs, QString &why);

// Starts the desktop again, detached from this process. The new pid goes to
// *pid. False with a reason.
bool StartDesktop(const DesktopProcess &process, qint64 *pid, QString &why);

// Waits until the process pid owns the desktop's bus name and shows its
// desktop window. False with a reason when it does not in time.
bool WaitDesktopShown(const QDBusConnection &bus, qint64 pid, int timeoutMs, QString &why);

// Whether the process runs (a zombie counts as gone).
bool ProcessRuns(qint64 pid);

} // namespace layvault::xfce
