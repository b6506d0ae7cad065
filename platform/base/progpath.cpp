/*
 * Resolves the program folder and paths below it. An override set under a mutex by
 * SetProgramFolder wins over the application's folder, or over the folder of /proc/self/exe before
 * a QCoreApplication exists. ProgramPath splits a relative path on either slash and walks it part
 * by part through MatchEntryCase. Each existing part therefore takes its casing on disk, and the
 * next part is looked up inside it.
 */
#include "platform/base/progpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

namespace vlt {

namespace {

// Function-local statics are constructed on first use, so these work even when called during
// another file's static initialisation.
QMutex &FolderLock()
{
    static QMutex lock;
    return lock;
}

QString &OverrideFolder()
{
    static QString folder;
    return folder;
}

QString Join(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString ProgramFolder()
{
    {
        QMutexLocker locker(&FolderLock());
        if (!OverrideFolder().isEmpty())
            return OverrideFolder();
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Drops the last path part, the executable's name; an unresolvable link gives an empty path.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

void SetProgramFolder(const QString &folder)
{
    QMutexLocker locker(&FolderLock());
    QString f = QDir::cleanPath(folder);
    // An empty folder clears the override, and ProgramFolder falls back to the executable's
    // folder.
    OverrideFolder() = folder.isEmpty() ? QString() : f;
}

QString MatchEntryCase(const QString &folder, const QString &name)
{
    const QString exact = Join(folder, name);
    if (QFileInfo::exists(exact))
        return exact;
    // A folder that does not exist lists nothing, so its name is kept as written, and so is every
    // part after it.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                 | QDir::NoDotAndDotDot);
    // Sorted so that two entries differing only in case resolve the same way every time.
    entries.sort(Qt::CaseSensitive);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return Join(folder, entry);
    }
    return exact;
}

QString ProgramPath(const QString &relative)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = relative.split(separators, Qt::SkipEmptyParts);
    QString path = ProgramFolder();
    for (const QString &part : parts) {
        // Skipping these keeps the result below the program folder: "..\x" gives
        // ProgramFolder()/x.
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        path = MatchEntryCase(path, part);
    }
    const bool trailing = relative.endsWith(QLatin1Char('\\')) || relative.endsWith(QLatin1Char('/'));
    // "\Language\" thus ends in "/", after the matched "Language" entry.
    if (trailing && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace vlt
