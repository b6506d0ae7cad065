/*
 * Keeps a JSON object that maps ProgIDs to library paths, relative to the program folder, in the
 * folder's controls.json. Lookups read the file directly. Registration and removal both go through
 * updateRegistry, which locks the file, re-reads it, applies a change function and rewrites the
 * whole file only when the change reports a difference. ProgIDs match without regard to letter
 * case through findKey. Every stored or returned library path must pass staysInside.
 */
#include "platform/component/registry.h"

#include "platform/base/vbtext.h"
#include "platform/component/errortext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace vlt {

using component::SetError;

namespace {

// The registry's content; a missing file is an empty registry when allowMissing.
bool readRegistry(const QString &file, bool allowMissing, QJsonObject *entries, QString *error)
{
    QFile f(file);
    // A missing file counts as empty only for updates, so the first registration creates it;
    // lookups report it as missing.
    if (!f.exists()) {
        if (allowMissing) {
            *entries = QJsonObject();
            return true;
        }
        SetError(error, QStringLiteral("The control registry \"%1\" is missing.").arg(file));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("The control registry \"%1\" cannot be read: %2").arg(file, f.errorString()));
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // Valid JSON that is an array or a scalar is reported as broken as well.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        SetError(error, QStringLiteral("The control registry \"%1\" is broken.").arg(file));
        return false;
    }
    *entries = doc.object();
    return true;
}

QString findKey(const QJsonObject &entries, const QString &progId)
{
    // The scan returns the key's stored spelling, so value() and remove() can use the exact key.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.key().compare(progId, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return QString();
}

// A relative path without ".." parts, so an entry never reaches outside the folder.
bool staysInside(const QString &relative)
{
    // Empty or absolute paths, and any backslash, are refused.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char('\\')))
        return false;
    // Empty parts are kept, so "Controls/grid.dll" passes, while "../x.dll" and
    // "Controls/../x.dll" fail.
    const QStringList parts = relative.split(QLatin1Char('/'));
    return !parts.contains(QLatin1String(".."));
}

// library as a path relative to programFolder, or "" when it lies outside.
QString relativeLibrary(const QString &programFolder, const QString &library, QString *error)
{
    const QFileInfo lib(library);
    const QFileInfo folder(programFolder);
    if (!lib.isFile() || !folder.isDir()) {
        SetError(error, QStringLiteral("The library \"%1\" or the program folder \"%2\" does not exist.")
                            .arg(library, programFolder));
        return QString();
    }
    // Canonical paths resolve links and "..". With folder /app, the library /app/Controls/g.dll
    // gives "Controls/g.dll", while /opt/g.dll gives "../opt/g.dll", which is refused.
    const QString relative = QDir(folder.canonicalFilePath()).relativeFilePath(lib.canonicalFilePath());
    if (!staysInside(relative)) {
        SetError(error, QStringLiteral("The library \"%1\" lies outside the program folder \"%2\".")
                            .arg(library, programFolder));
        return QString();
    }
    return relative;
}

// Locks the registry, applies change to its entries and writes them back whole
// when change reports a difference.
template <typename Change>
bool updateRegistry(const QString &programFolder, QString *error, Change change)
{
    const QString file = ControlRegistryFile(programFolder);
    // The lock is waited for up to 30 seconds and released when it goes out of scope on any
    // return.
    QLockFile lock(file + QLatin1String(".lock"));
    if (!lock.tryLock(30000)) {
        SetError(error, QStringLiteral("The control registry \"%1\" is locked.").arg(file));
        return false;
    }
    QJsonObject entries;
    // The file is read under the lock, so the change sees entries another process wrote meanwhile.
    if (!readRegistry(file, true, &entries, error))
        return false;
    // If nothing changed, nothing is written and the call still succeeds.
    if (!change(entries))
        return true;
    // QSaveFile replaces the file only on commit, so a failed write keeps the old registry.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(entries).toJson(QJsonDocument::Indented)) < 0
        || !out.commit()) {
        SetError(error, QStringLiteral("The control registry \"%1\" cannot be written: %2").arg(file, out.errorString()));
        return false;
    }
    return true;
}

} // namespace

QString ControlRegistryFile(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("controls.json"));
}

bool IsProgID(const QString &progId)
{
    // Two or three plain names joined by dots.
    const QStringList parts = progId.split(QLatin1Char('.'));
    // At most 39 characters. A doubled or trailing dot yields an empty part, which IsIdentifier
    // judges like any other.
    return progId.size() <= 39 && parts.size() >= 2 && parts.size() <= 3
           && std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) { return IsIdentifier(part); });
}

QString RegisteredLibrary(const QString &programFolder, const QString &progId, QString *error)
{
    const QString file = ControlRegistryFile(programFolder);
    QJsonObject entries;
    if (!readRegistry(file, false, &entries, error))
        return QString();
    const QString key = findKey(entries, progId);
    if (key.isEmpty()) {
        SetError(error, QStringLiteral("The control \"%1\" is not registered.").arg(progId));
        return QString();
    }
    // A value that isn't a string reads as "", which staysInside refuses.
    const QString relative = entries.value(key).toString();
    if (!staysInside(relative)) {
        SetError(error, QStringLiteral("The registry entry of the control \"%1\" does not name a library in the program folder.")
                            .arg(progId));
        return QString();
    }
    return QDir(programFolder).absoluteFilePath(relative);
}

bool RegisterControls(const QString &programFolder, const QStringList &progIds, const QString &library,
                      QString *error)
{
    // All IDs are checked before anything is written, so one bad ID changes nothing.
    for (const QString &id : progIds) {
        if (!IsProgID(id)) {
            SetError(error, QStringLiteral("\"%1\" is not a valid ProgID.").arg(id));
            return false;
        }
    }
    const QString relative = relativeLibrary(programFolder, library, error);
    if (relative.isEmpty())
        return false;
    return updateRegistry(programFolder, error, [&](QJsonObject &entries) {
        for (const QString &id : progIds) {
            // The old entry is removed under whatever spelling it has, leaving one entry per
            // ProgID, spelled as given now.
            const QString key = findKey(entries, id);
            if (!key.isEmpty())
                entries.remove(key);
            entries.insert(id, relative);
        }
        // Always reports a change, so the file is written even when every entry was already the
        // same.
        return true;
    });
}

bool UnregisterControls(const QString &programFolder, const QStringList &progIds, const QString &library,
                        QString *error)
{
    // The library must still exist to compute its relative path. The IDs are not validated here.
    const QString relative = relativeLibrary(programFolder, library, error);
    if (relative.isEmpty())
        return false;
    return updateRegistry(programFolder, error, [&](QJsonObject &entries) {
        bool changed = false;
        for (const QString &id : progIds) {
            const QString key = findKey(entries, id);
            // Only entries whose stored path equals this library's relative path exactly are
            // removed. When none match, the file is not rewritten.
            if (!key.isEmpty() && entries.value(key).toString() == relative) {
                entries.remove(key);
                changed = true;
            }
        }
        return changed;
    });
}

} // namespace vlt
