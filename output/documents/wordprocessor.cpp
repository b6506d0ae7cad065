/*
 * Finds the desktop's default application for .docx documents by reading the XDG MIME association
 * lists, the desktop database cache and the installed desktop entries. Documents are shown through
 * the desktop's URL opener and printed by running that application's own command with -p, but only
 * when the command is a known office suite. Printing waits under a five-minute deadline while
 * repainting continues. One replaceable WordProcessor instance is kept, with the desktop's as
 * fallback. Finished documents are written to the user's folder of saved files.
 */
#include "output/documents/wordprocessor.h"

#include "core/lib/texts.h"
#include "core/lib/userfiles.h"
#include "output/documents/package.h"
#include "platform/base/processgroup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace vlt::docs {

namespace {

// A print command that hangs must not hold the program for ever.
constexpr int PrintTimeoutMs = 5 * 60 * 1000;

// The groups of a desktop file or a MIME list: group -> key -> value.
using IniGroups = QHash<QString, QHash<QString, QString>>;

// Reads line by line: blank lines and lines starting with # are skipped, and [name] starts a
// group. A key=value line needs a non-empty key; keys before any group go to the group "", and a
// repeated key keeps its last value. A file that can't be opened yields no groups.
IniGroups ReadIni(const QString &path)
{
    IniGroups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QString group;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            groups[group].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return groups;
}

QStringList Entries(const IniGroups &groups, const QString &group)
{
    // The value for the .docx MIME type, split at ';' without empty parts, so
    // "a.desktop;b.desktop;" gives two ids. A missing group or key gives an empty list.
    return groups.value(group).value(QString::fromLatin1(DocxMimeType)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList ApplicationFolders()
{
    QStringList folders;
    // Searched in the order QStandardPaths gives, so the user's own location comes before the
    // system ones.
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QStringLiteral("/applications"));
    return folders;
}

// The file of an installed desktop entry id; "vendor-app.desktop" may also
// live as "vendor/app.desktop".
QString DesktopFileOf(const QString &id)
{
    // Refuses ids that could point outside the applications folder.
    if (id.contains(QLatin1String("..")) || id.startsWith(QLatin1Char('/')))
        return QString();
    for (const QString &folder : ApplicationFolders()) {
        QString candidate = folder + QLatin1Char('/') + id;
        if (QFileInfo(candidate).isFile())
            return candidate;
        // Every '-' becomes '/', so "vendor-app.desktop" is also tried as "vendor/app.desktop".
        candidate = folder + QLatin1Char('/') + QString(id).replace(QLatin1Char('-'), QLatin1Char('/'));
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

// The program and arguments of a desktop entry's Exec line, without its field codes.
QStringList ExecCommand(const QString &desktopFile)
{
    const QString exec = ReadIni(desktopFile).value(QStringLiteral("Desktop Entry")).value(QStringLiteral("Exec"));
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    // Splits at unquoted whitespace. Inside quotes a backslash takes the next character literally,
    // and a pair of quotes alone still makes an (empty) word.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            word += exec.at(++i);
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    QStringList command;
    for (const QString &w : words) {
        // Drops every two-character word starting with '%', so "soffice --writer %U" becomes
        // soffice, --writer.
        if (!(w.size() == 2 && w.startsWith(QLatin1Char('%'))))
            command.append(w);
    }
    return command;
}

class DesktopWordProcessor : public WordProcessor
{
public:
    // Runs the whole association lookup again on each call.
    bool Available() override { return !DefaultDocxApplication().isEmpty(); }

    bool Show(const QString &path, QString *failure) override
    {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            return true;
        *failure = GetText(962, QDir::toNativeSeparators(path));
        return false;
    }

    bool Print(const QString &path, QString *failure) override
    {
        const QString desktop = DefaultDocxApplication();
        QStringList command = ExecCommand(desktop);
        // The office suites print a document given after -p and end when it is printed.
        static const QStringList printers = {
            QStringLiteral("libreoffice"), QStringLiteral("soffice"), QStringLiteral("lowriter"),
            QStringLiteral("swriter"),     QStringLiteral("ooffice"), QStringLiteral("oowriter")};
        // Only the file name is compared, so "/usr/bin/soffice" matches. An empty desktop path
        // also gives an empty command and ends here.
        if (command.isEmpty() || !printers.contains(QFileInfo(command.first()).fileName())) {
            *failure = GetText(963, QFileInfo(desktop).completeBaseName());
            return false;
        }
        const QString program = command.takeFirst();
        command << QStringLiteral("-p") << path;
        QProcess process;
        // A print that never ends is stopped with all the suite started for it.
        InOwnProcessGroup(process);
        process.start(program, command);
        if (!process.waitForStarted()) {
            *failure = GetText(964, program, process.errorString());
            return false;
        }
        // Windows keep painting while the print runs; input waits for its end.
        const QDeadlineTimer deadline(PrintTimeoutMs);
        // Polls every 100 ms. A process that ended without waitForFinished reporting it leaves
        // through the NotRunning check.
        while (!process.waitForFinished(100)) {
            if (process.state() == QProcess::NotRunning)
                break;
            if (deadline.hasExpired()) {
                EndProcessGroup(process);
                *failure = GetText(964, program, process.errorString());
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // A crash or a non-zero exit fails. Standard error is the reason when it has text,
        // otherwise the exit code.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            if (reason.isEmpty())
                reason = QString::number(process.exitCode());
            *failure = GetText(964, program, reason);
            return false;
        }
        return true;
    }
};

std::shared_ptr<WordProcessor> &Current()
{
    // Empty means no instance is set and the desktop's is used.
    static std::shared_ptr<WordProcessor> current;
    return current;
}

QString FolderFailure(const QString &folder, const QString &reason)
{
    return GetText(960, QDir::toNativeSeparators(folder), reason);
}

} // namespace

WordProcessor &CurrentWordProcessor()
{
    static DesktopWordProcessor desktop;
    // A reference to the set instance outlives a later SetWordProcessor only while some other
    // shared_ptr still holds it.
    return Current() ? *Current() : desktop;
}

std::shared_ptr<WordProcessor> SetWordProcessor(std::shared_ptr<WordProcessor> processor)
{
    // Moving out leaves Current() empty before the new instance is stored.
    std::shared_ptr<WordProcessor> previous = std::move(Current());
    Current() = std::move(processor);
    return previous;
}

QString DefaultDocxApplication()
{
    // For "GNOME:Unity" each folder contributes gnome-mimeapps.list, unity-mimeapps.list, then
    // mimeapps.list; config folders come before application folders.
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    QStringList lists;
    const auto addLists = [&](const QString &folder) {
        for (const QString &desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            lists.append(folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        lists.append(folder + QStringLiteral("/mimeapps.list"));
    };
    for (const QString &config : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        addLists(config);
    for (const QString &folder : ApplicationFolders())
        addLists(folder);

    QStringList removed;
    QStringList added;
    // The first list whose defaults name an installed, not yet removed id wins. A list's removals
    // are added after its own defaults and additions, so they affect only later lists, the cache
    // and the scan.
    for (const QString &list : lists) {
        const IniGroups groups = ReadIni(list);
        for (const QString &id : Entries(groups, QStringLiteral("Default Applications"))) {
            const QString file = removed.contains(id) ? QString() : DesktopFileOf(id);
            if (!file.isEmpty())
                return file;
        }
        for (const QString &id : Entries(groups, QStringLiteral("Added Associations"))) {
            if (!removed.contains(id))
                added.append(id);
        }
        removed += Entries(groups, QStringLiteral("Removed Associations"));
    }
    // Cache entries come after every added association, so additions take precedence.
    for (const QString &folder : ApplicationFolders())
        added += Entries(ReadIni(folder + QStringLiteral("/mimeinfo.cache")), QStringLiteral("MIME Cache"));
    for (const QString &id : added) {
        const QString file = removed.contains(id) ? QString() : DesktopFileOf(id);
        if (!file.isEmpty())
            return file;
    }
    // Without a cache (no desktop database built) the entries say it themselves.
    for (const QString &folder : ApplicationFolders()) {
        // Files are sorted so the same installation always gives the same answer. The id is
        // rebuilt from the relative path, "vendor/app.desktop" as "vendor-app.desktop", so
        // removals match it.
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        for (const QString &file : files) {
            const QString id = file.mid(folder.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
            const QHash<QString, QString> entry = ReadIni(file).value(QStringLiteral("Desktop Entry"));
            if (!removed.contains(id) && entry.value(QStringLiteral("Hidden")) != QLatin1String("true")
                && entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';')).contains(QString::fromLatin1(DocxMimeType)))
                return file;
        }
    }
    return QString();
}

QString WriteUserDocument(const QByteArray &docx, const QString &baseName)
{
    QString failure;
    // An empty path means the save failed, with its reason in failure.
    const QString path = SaveUserFile(docx, baseName, QStringLiteral("docx"), &failure);
    if (path.isEmpty())
        throw DocumentError(FolderFailure(UserFilesFolder(), failure));
    return path;
}

} // namespace vlt::docs
