#include "core/lib/shutdowncopy.h"

#include "core/lib/errorseam.h"
#include "core/lib/filehelpers.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlt {

namespace {

const QString CheckInfix = QStringLiteral(".check-");

bool RenameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// This host's name as a part of a file name.
QString HostTag()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host)
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')))
            c = QLatin1Char('_');
    return host.isEmpty() ? QStringLiteral("host") : host;
}

// The name of a program file without " (deleted)", which the system adds
// when the file was replaced while the program ran.
QString ProgramName(const QString &link)
{
    QString target = QFile::symLinkTarget(link);
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return QFileInfo(target).fileName();
}

// Whether the process of this host with that number has ended: no process
// has the number, or this one (a process before it had it), or a program
// other than this one.
bool ProcessGone(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    const QString running = ProgramName(QStringLiteral("/proc/%1/exe").arg(pid));
    // Another user's process can't be read: it may be this program.
    return !running.isEmpty() && running != ProgramName(QStringLiteral("/proc/self/exe"));
}

// The check copies processes of this host left beside bak when they ended
// before their check did, newest first.
QStringList LeftChecks(const QString &bak)
{
    const QFileInfo info(bak);
    const QString prefix = info.fileName() + CheckInfix + HostTag() + QLatin1Char('-');
    QStringList left;
    const QFileInfoList files = QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo &file : files) {
        if (!file.fileName().startsWith(prefix))
            continue;
        const QString number = file.fileName().mid(prefix.size());
        bool ok = false;
        const qint64 pid = number.toLongLong(&ok);
        const bool digits = std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
        if (ok && digits && pid > 0 && pid <= 0x7fffffff && ProcessGone(pid))
            left << file.absoluteFilePath();
    }
    return left;
}

// A check that was stopped puts its copy back under the shutdown's name,
// unless a newer copy took that name meanwhile: then its own is removed.
void PutBack(const QString &checking, const QString &fresh)
{
    const QByteArray from = QFile::encodeName(checking);
    const QByteArray to = QFile::encodeName(fresh);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno == EEXIST) {
        QFile::remove(checking);
        return;
    }
    // A file system without that kind of rename. Any other failure leaves
    // the copy to the next start of this host, which takes it over.
    if ((errno == EINVAL || errno == ENOSYS) && !QFileInfo::exists(fresh))
        RenameFile(checking, fresh);
}

QString NoteOf(const QString &dbPath)
{
    return BackupCopyOf(dbPath) + QStringLiteral(".noroom");
}

QString DateTimeText(const QDateTime &when)
{
    const double serial = SerialFromDateTime(when.toLocalTime());
    return VLocale::ShortDate(serial) + QLatin1Char(' ') + VLocale::ShortTime(serial);
}

void TellWithoutRoom(const QString &dbPath, const QDateTime &when)
{
    const QFileInfo bak(BackupCopyOf(dbPath));
    const QString lastCopy = bak.isFile()
                                 ? GetText(1582, QDir::toNativeSeparators(bak.absoluteFilePath()),
                                           DateTimeText(bak.lastModified()))
                                 : GetText(1583);
    ReportError(GetText(1579), GetText(1580, DateTimeText(when), QDir::toNativeSeparators(dbPath), GetText(1581),
                                       lastCopy));
}

} // namespace

QString BackupCopyOf(const QString &dbPath)
{
    const QFileInfo info(dbPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_bak.mdb");
}

QString ShutdownCopyCheckName(const QString &dbPath, qint64 pid)
{
    return BackupCopyOf(dbPath) + CheckInfix + HostTag() + QLatin1Char('-') + QString::number(pid);
}

bool FileIsSound(const QString &path, std::stop_token stop)
{
    try {
        auto conn = db::Connection::Open(path);
        conn->QuickCheck(stop);
        conn->Close();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

ShutdownCopy CheckShutdownCopy(const QString &dbPath, std::stop_token stop)
{
    if (stop.stop_requested())
        return ShutdownCopy::None;
    const QString bak = BackupCopyOf(dbPath);
    const QString fresh = bak + QStringLiteral(".new");
    const QString checking = ShutdownCopyCheckName(dbPath, QCoreApplication::applicationPid());
    const QStringList left = LeftChecks(bak);
    // Taken first under a name of this process's own, so a copy another
    // workstation's shutdown writes meanwhile waits for the next start.
    bool taken = RenameFile(fresh, checking);
    // Every copy left was once the copy under the shutdown's name: older
    // than one that waits there now. The newest is checked when none waits.
    for (const QString &old : left) {
        if (old == checking || (!taken && RenameFile(old, checking)))
            taken = true;
        else
            QFile::remove(old);
    }
    if (!taken)
        return ShutdownCopy::None;
    if (!FileIsSound(checking, stop)) {
        if (stop.stop_requested()) {
            PutBack(checking, fresh);
            return ShutdownCopy::Stopped;
        }
        QFile::remove(checking);
        return ShutdownCopy::Damaged;
    }
    if (!RenameFile(checking, bak)) {
        QFile::remove(checking);
        return ShutdownCopy::None;
    }
    SyncToDisk(QFileInfo(bak).absolutePath());
    return ShutdownCopy::Sound;
}

bool IsNoRoom(int error, bool sqliteCode)
{
    if (sqliteCode)
        return error < 3000 && (error & 0xff) == SQLITE_FULL;
    return error == ENOSPC || error == EDQUOT;
}

void NoteShutdownCopyWithoutRoom(const QString &dbPath)
{
    // An empty file: where the disk holds no more content, a name mostly
    // still fits. Its time is the quit's.
    const QString note = NoteOf(dbPath);
    const int fd = ::open(QFile::encodeName(note).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::futimens(fd, nullptr);
        ::close(fd);
    }
    // The same time at the quit as at the next start.
    const QFileInfo noted(note);
    TellWithoutRoom(dbPath, noted.exists() ? noted.lastModified() : QDateTime::currentDateTime());
}

void ClearShutdownCopyWithoutRoom(const QString &dbPath)
{
    QFile::remove(NoteOf(dbPath));
}

bool TellShutdownCopyWithoutRoom(const QString &dbPath)
{
    const QFileInfo note(NoteOf(dbPath));
    if (!note.exists())
        return false;
    TellWithoutRoom(dbPath, note.lastModified());
    return true;
}

} // namespace vlt
