#include "core/lib/filehelpers.h"

#include "core/lib/errorseam.h"
#include "core/lib/texts.h"
#include "platform/base/cp1252.h"
#include "platform/base/oledate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlt {

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The position of the last separator, -1 when there is none.
qsizetype LastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsSeparator(path.at(i)))
            return i;
    return -1;
}

// The path without separators at its end, the root itself excepted.
QString WithoutTrailingSeparators(const QString &path)
{
    qsizetype n = path.size();
    while (n > 1 && IsSeparator(path.at(n - 1)))
        --n;
    return path.left(n);
}

// The last part of the path: the file or folder name.
QString LastPart(const QString &path)
{
    const QString p = WithoutTrailingSeparators(path);
    if (p.size() == 1 && IsSeparator(p.at(0)))
        return QString();
    return p.mid(LastSeparator(p) + 1);
}

struct Search
{
    QStringList names;
    qsizetype next = 0;
};

QHash<int, Search> &Searches()
{
    static QHash<int, Search> searches;
    return searches;
}

} // namespace

QString TrimAtNull(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString TrimFindName(const QString &name)
{
    return TrimAtNull(name);
}

QString GetExtensionName(const QString &path)
{
    const QString name = LastPart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString GetBaseName(const QString &path)
{
    const QString name = LastPart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetParentFolder(const QString &path)
{
    const QString p = WithoutTrailingSeparators(path);
    const qsizetype sep = LastSeparator(p);
    if (sep < 0)
        return QString();
    // Closed with the separator the path itself uses; "/x" and "/" have the root as parent.
    const QChar separator = p.at(sep);
    QString parent = WithoutTrailingSeparators(p.left(sep));
    if (parent.isEmpty() || (parent.size() == 1 && IsSeparator(parent.at(0))))
        return QString(separator);
    return parent + separator;
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

void DeleteFile(const QString &path)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    // Read-only files go too.
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    file.remove();
}

void EnsureFolder(const QString &folder)
{
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return;
    QDir().mkpath(folder);
}

QString FolderNotEntered(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // From the root down: the first part that can't be looked at lies in a
    // folder this user may not enter.
    const QStringList parts = QFileInfo(path).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (const QString &part : parts) {
        const QString next = at + QLatin1Char('/') + part;
        struct stat st {};
        if (::lstat(QFile::encodeName(next).constData(), &st) != 0)
            return errno == EACCES ? (at.isEmpty() ? QStringLiteral("/") : at) : QString();
        at = next;
    }
    return QString();
}

double GetFileDate(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return -1.0;
    QDateTime when = info.birthTime();
    if (!when.isValid())
        when = info.lastModified();
    if (!when.isValid())
        return -1.0;
    bool ok = false;
    const double serial = SerialFromDateTime(when.toLocalTime(), &ok);
    return ok ? serial : -1.0;
}

QStringList MatchingFiles(const QString &pattern)
{
    const qsizetype sep = LastSeparator(pattern);
    const QString folder = sep < 0 ? QStringLiteral(".") : (sep == 0 ? QStringLiteral("/") : pattern.left(sep));
    const QString wildcard = pattern.mid(sep + 1);
    if (wildcard.isEmpty())
        return {};
    const QRegularExpression anchored(QRegularExpression::wildcardToRegularExpression(wildcard),
                                      QRegularExpression::CaseInsensitiveOption);

    QStringList names;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (anchored.match(entry).hasMatch())
            names.append(entry);
    // Directory order is arbitrary here; the callers number what they find, so
    // the order must not change between runs. Ties in case fall back to the code order.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString FindFiles(int &handle, const QString &pattern)
{
    static int lastHandle = 0;
    QHash<int, Search> &searches = Searches();
    if (!pattern.isEmpty()) {
        // A new search ends the one this handle still held.
        if (handle > 0)
            searches.remove(handle);
        const QStringList names = MatchingFiles(pattern);
        if (names.isEmpty()) {
            handle = -1;
            return QString();
        }
        handle = ++lastHandle;
        searches.insert(handle, Search{names, 1});
        return names.first();
    }
    const auto it = searches.find(handle);
    if (it == searches.end())
        return QString();
    if (it->next >= it->names.size()) {
        searches.erase(it);
        return QString();
    }
    return it->names.at(it->next++);
}

QString ReadTextFile(const QString &path)
{
    QFile file(path);
    QString reason;
    if (path.isEmpty()) {
        reason = QStringLiteral("No file name");
    } else if (QFileInfo(path).isDir()) {
        reason = QStringLiteral("Is a directory");
    } else if (!file.open(QIODevice::ReadOnly)) {
        // ReadOnly never creates the file, so a missing template stays missing.
        reason = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return DecodeAnsi(bytes);
        reason = file.errorString();
    }
    ReportError(GetText(30), path.isEmpty() ? reason : path + QStringLiteral(": ") + reason);
    return QString();
}

bool KeepOwnership(int fd, const QString &original)
{
    struct stat was {};
    if (::stat(QFile::encodeName(original).constData(), &was) != 0)
        return errno == ENOENT;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != was.st_uid || now.st_gid != was.st_gid) && ::fchown(fd, was.st_uid, was.st_gid) != 0) {
        // Only the superuser gives a file away: the writing user owns the
        // replacement, which keeps the group, so every member still reaches it.
        if (now.st_gid != was.st_gid && ::fchown(fd, uid_t(-1), was.st_gid) != 0)
            return false;
    }
    // After the owner: a change of owner may clear the set-id bits.
    return ::fchmod(fd, was.st_mode & 07777) == 0;
}

int CopyFileContent(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    struct stat st {};
    if (::fstat(in, &st) != 0)
        error = errno;
    // In the kernel where it can; through a buffer where the file systems
    // don't let it.
    off_t offset = 0;
    bool buffered = false;
    while (error == 0 && offset < st.st_size && !buffered) {
        const ssize_t sent = ::sendfile(out, in, &offset, size_t(st.st_size - offset));
        if (sent < 0 && (errno == EINVAL || errno == ENOSYS) && offset == 0)
            buffered = true;
        else if (sent < 0 && errno != EINTR)
            error = errno;
        else if (sent == 0)
            break;   // the file ended early: copied as it is now
    }
    if (buffered) {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                error = got < 0 ? errno : 0;
                break;
            }
            for (ssize_t written = 0; written < got && error == 0;) {
                const ssize_t put = ::write(out, buffer.constData() + written, size_t(got - written));
                if (put < 0 && errno != EINTR)
                    error = errno;
                else if (put > 0)
                    written += put;
            }
            if (error != 0)
                break;
        }
    }
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    return error;
}

int SyncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace vlt
