/*
 * Names, writes and tidies the files the program saves for the user. UserFileName builds a base
 * name from a kind, an optional date and a customer. SaveUserFile first removes two old cache
 * folders, once per process, then makes sure the user-files folder exists as a folder of the
 * user's own. It then creates a new file there, adding " (n)" when a name is taken. It returns the
 * path, or an empty string with the system's reason in failure.
 */
#include "core/lib/userfiles.h"

#include "platform/base/oledate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vlt {

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Creates the folder (mode 0700) and checks that it is a folder of the user's
// own, never a link someone put there.
bool EnsurePrivateFolder(const QString &folder, QString *failure)
{
    // Only the parent is made by mkpath; the folder itself comes from mkdir so it gets mode 0700,
    // while an existing one is accepted as it is.
    QDir().mkpath(QFileInfo(folder).path());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *failure = SystemReason(errno);
        return false;
    }
    struct stat st;
    // lstat does not follow a link, so a link in the folder's place fails the folder test below.
    if (::lstat(native.constData(), &st) != 0) {
        *failure = SystemReason(errno);
        return false;
    }
    // A file, a link or another user's folder is reported with the text of EPERM.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *failure = SystemReason(EPERM);
        return false;
    }
    return true;
}

} // namespace

QString UserFilesFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/Vorlanta");
}

QString UserFileName(const QString &kind, double date, const QString &customer)
{
    QString name = kind.simplified();
    // A date of 0 adds nothing; otherwise the year is padded to four digits and the month and day
    // to two.
    if (date != 0.0) {
        const DateParts p = SplitSerial(date);
        name += QStringLiteral(" %1-%2-%3")
                    .arg(p.year, 4, 10, QLatin1Char('0'))
                    .arg(p.month, 2, 10, QLatin1Char('0'))
                    .arg(p.day, 2, 10, QLatin1Char('0'));
    }
    if (!customer.simplified().isEmpty())
        name += QLatin1Char(' ') + customer.simplified();
    for (QChar &c : name)
        if (QStringView(u"/\\:*?\"<>|").contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    name = name.trimmed();
    // Leading dots are dropped so the file is not hidden.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // Room for " (999)" and the extension within the file systems' 255 bytes,
    // cut between whole characters (a letter with its marks, an emoji with
    // its joiners) and without a blank before the extension.
    if (name.toUtf8().size() > 200) {
        QTextBoundaryFinder ends(QTextBoundaryFinder::Grapheme, name);
        ends.toEnd();
        qsizetype end = name.size();
        // Steps back one grapheme boundary at a time until the UTF-8 form fits in 200 bytes; qMax
        // guards a boundary of -1.
        while (end > 0 && QStringView(name).left(end).toUtf8().size() > 200)
            end = ends.toPreviousBoundary();
        name = name.left(qMax<qsizetype>(end, 0)).trimmed();
    }
    return name.isEmpty() ? QStringLiteral("Vorlanta") : name;
}

QString SaveUserFile(const QByteArray &bytes, const QString &baseName, const QString &extension, QString *failure)
{
    static std::once_flag once;
    // The old cache folders are removed at the first save of the run only.
    std::call_once(once, [] { RemoveOldCacheFiles(); });

    const QString folder = UserFilesFolder();
    if (!EnsurePrivateFolder(folder, failure))
        return QString();
    // The first try has no suffix; the tries with " (2)" to " (999)" follow, and when all are
    // taken the failure is the text of EEXIST.
    for (int n = 1; n < 1000; ++n) {
        const QString path = folder + QLatin1Char('/') + baseName
                             + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QLatin1Char('.') + extension;
        // O_EXCL: a name that is taken, even by a link, is never written through.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *failure = SystemReason(errno);
            return QString();
        }
        qsizetype written = 0;
        // Writes can be partial, so the loop goes on from where the last one stopped; EINTR
        // retries, and a zero or failing write ends it.
        while (written < bytes.size()) {
            const ssize_t r = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            written += r;
        }
        // errno is kept before close can change it.
        const int writeError = errno;
        const bool closed = ::close(fd) == 0;
        if (written != bytes.size() || !closed) {
            *failure = SystemReason(written != bytes.size() ? writeError : errno);
            // A short or unclosed file is removed, so no truncated file stays under the name.
            QFile::remove(path);
            return QString();
        }
        // failure is written on every path, so it must not be null.
        failure->clear();
        return path;
    }
    *failure = SystemReason(EEXIST);
    return QString();
}

void RemoveOldCacheFiles()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return;
    for (const char *old : {"documents", "mail"}) {
        const QString folder = cache + QLatin1Char('/') + QLatin1String(old);
        const QFileInfo info(folder);
        // Only a real folder of the program's own; a link is removed, not followed.
        if (info.isSymLink())
            QFile::remove(folder);
        else if (info.isDir())
            QDir(folder).removeRecursively();
    }
}

} // namespace vlt
