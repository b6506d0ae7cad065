/*
 * Finds the process that owns the desktop's bus name, reads from /proc how it was started, quits
 * it, and starts the same program again, polling /proc and the bus until the new one shows its
 * window. ReadDesktopProcess has to run before QuitDesktop, since the /proc entries vanish with
 * the process. StartDesktop then takes that record and yields the new pid that WaitDesktopShown
 * watches. ProcessRuns backs every wait.
 */
#include "tools/iconlayout/xfce/xfdesktopprocess.h"

#include "tools/iconlayout/xfce/xfcereason.h"
#include "tools/iconlayout/xfce/xfceworkarea.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace layvault::xfce {

namespace {

constexpr int kPollMs = 50;

// An empty array when the file can't be opened, as when the process is gone; callers treat empty
// as unreadable.
QByteArray ReadProcFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty pieces are dropped, including the one after the final NUL: "a\0b\0" gives a and b.
QStringList NulSeparated(const QByteArray &data)
{
    QStringList parts;
    for (const QByteArray &part : data.split('\0')) {
        if (!part.isEmpty())
            parts.append(QString::fromLocal8Bit(part));
    }
    return parts;
}

} // namespace

// 0 when the bus is down, the name is not registered, or either query fails.
qint64 DesktopBusOwner(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return 0;
    const QString name = QLatin1String(kDesktopBusName);
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(name);
    if (!registered.isValid() || !registered.value())
        return 0;
    const QDBusReply<uint> pid = bus.interface()->servicePid(name);
    return pid.isValid() ? qint64(pid.value()) : 0;
}

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    // A line such as "1234 (xfdesktop) S 1 ..." yields S; the last ")" is used because the name
    // itself may hold ")" or spaces.
    const QByteArray stat = ReadProcFile(pid, "stat");
    // "pid (name) S ...": the state follows the last ")".
    const qsizetype close = stat.lastIndexOf(')');
    // The check makes sure close + 2 lies inside the line; an unreadable stat gives false.
    if (close < 0 || close + 2 >= stat.size())
        return false;
    const char state = stat.at(close + 2);
    return state != 'Z' && state != 'X';
}

bool ReadDesktopProcess(const QDBusConnection &bus, DesktopProcess &process, QString &why)
{
    // The record is reset so that nothing from an earlier call is left on failure.
    process = DesktopProcess();
    process.pid = DesktopBusOwner(bus);
    if (process.pid <= 0) {
        why = PickReason(QStringLiteral("kein Prozess besitzt %1"), QStringLiteral("no process owns %1"))
                  .arg(QLatin1String(kDesktopBusName));
        return false;
    }
    const QStringList command = NulSeparated(ReadProcFile(process.pid, "cmdline"));
    // The exe link gives the executable itself, even when argv[0] is a bare or relative name.
    process.program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(process.pid)).symLinkTarget();
    if (command.isEmpty() || process.program.isEmpty() || !QFileInfo(process.program).isExecutable()) {
        why = PickReason(QStringLiteral("es lässt sich nicht lesen, wie Prozess %1 gestartet wurde"),
                         QStringLiteral("cannot read how process %1 was started"))
                  .arg(process.pid);
        return false;
    }
    // argv[0] is dropped, since the program is set apart from its arguments.
    process.arguments = command.mid(1);
    process.environment = NulSeparated(ReadProcFile(process.pid, "environ"));
    process.workingDirectory = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(process.pid)).symLinkTarget();
    // A log file the desktop writes to (the session's) gets the new one's output too.
    const QFileInfo output(QFileInfo(QStringLiteral("/proc/%1/fd/2").arg(process.pid)).symLinkTarget());
    if (output.isFile() && output.isWritable())
        process.outputFile = output.filePath();
    return true;
}

bool QuitDesktop(const QDBusConnection &bus, qint64 pid, int timeoutMs, QString &why)
{
    QDBusMessage quit = QDBusMessage::createMethodCall(QLatin1String(kDesktopBusName), QStringLiteral("/org/xfce/xfdesktop"),
                                                       QStringLiteral("org.gtk.Actions"), QStringLiteral("Activate"));
    // Activate takes an action name, a parameter list and platform data; the empty list means the
    // action gets no parameter.
    quit.setArguments({QStringLiteral("quit"), QVariant::fromValue(QVariantList()), QVariant::fromValue(QVariantMap())});
    // The reply is ignored: whether the process ends decides. With 4000 ms the call blocks at most
    // 2000, then up to 4000 more are allowed before SIGTERM and another 4000 after it.
    bus.call(quit, QDBus::Block, timeoutMs / 2);

    QElapsedTimer waited;
    waited.start();
    bool terminated = false;
    while (ProcessRuns(pid)) {
        if (waited.elapsed() >= timeoutMs) {
            if (terminated) {
                why = PickReason(QStringLiteral("Prozess %1 hat sich nicht beendet"), QStringLiteral("process %1 did not quit")).arg(pid);
                return false;
            }
            // Its handler of SIGTERM quits the same way.
            ::kill(pid_t(pid), SIGTERM);
            terminated = true;
            // The restart gives SIGTERM a full timeout of its own.
            waited.restart();
        }
        QThread::msleep(kPollMs);
    }
    return true;
}

bool StartDesktop(const DesktopProcess &process, qint64 *pid, QString &why)
{
    QProcess start;
    start.setProgram(process.program);
    start.setArguments(process.arguments);
    // The environment is built only from the old process's variables, not from this tool's; an
    // entry without "=" or starting with one is skipped.
    QProcessEnvironment environment;
    for (const QString &entry : process.environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            environment.insert(entry.left(eq), entry.mid(eq + 1));
    }
    start.setProcessEnvironment(environment);
    start.setWorkingDirectory(process.workingDirectory);
    start.setStandardInputFile(QProcess::nullDevice());
    const QString output = process.outputFile.isEmpty() ? QProcess::nullDevice() : process.outputFile;
    // Output is appended, so the log is not cut, and standard output and error share one file.
    start.setStandardOutputFile(output, QIODevice::Append);
    start.setStandardErrorFile(output, QIODevice::Append);
    // A detached process is not a child of this one, so it outlives the tool; its pid goes to
    // *pid.
    if (!start.startDetached(pid)) {
        why = PickReason(QStringLiteral("%1 kann nicht gestartet werden: %2"), QStringLiteral("cannot start %1: %2"))
                  .arg(process.program, start.errorString());
        return false;
    }
    return true;
}

bool WaitDesktopShown(const QDBusConnection &bus, qint64 pid, int timeoutMs, QString &why)
{
    QElapsedTimer waited;
    waited.start();
    bool named = false;
    while (waited.elapsed() < timeoutMs) {
        // An ended process fails at once instead of waiting out the timeout.
        if (!ProcessRuns(pid)) {
            why = PickReason(QStringLiteral("der neu gestartete Desktop (Prozess %1) hat sich beendet"),
                             QStringLiteral("the restarted desktop (process %1) ended"))
                      .arg(pid);
            return false;
        }
        // named keeps the last poll's answer, and that answer picks the reason if time runs out.
        named = DesktopBusOwner(bus) == pid;
        if (named && DesktopWindowShown(pid))
            return true;
        QThread::msleep(kPollMs * 2);
    }
    // A timeoutMs of 0 or less skips the loop, leaving named false, so the reason is that the name
    // is not owned.
    why = named ? PickReason(QStringLiteral("der neu gestartete Desktop (Prozess %1) zeigt kein Desktop-Fenster"),
                             QStringLiteral("the restarted desktop (process %1) shows no desktop window"))
                      .arg(pid)
                : PickReason(QStringLiteral("der neu gestartete Desktop (Prozess %1) besitzt %2 nicht"),
                             QStringLiteral("the restarted desktop (process %1) does not own %2"))
                      .arg(pid)
                      .arg(QLatin1String(kDesktopBusName));
    return false;
}

} // namespace layvault::xfce
