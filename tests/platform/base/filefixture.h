#pragma once
// Whole files for the tests: read back, written with their folder, and
// copied with everything below them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace fixture {

// The file's bytes; "<missing>" when it can't be read, so a missing file
// never passes for an empty one.
inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The bytes as the whole file, its folder made when missing; false when any
// of it fails.
inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Copies a file, or a folder with all it holds (hidden entries too), keeping
// each file's permissions; false at the first part that fails.
inline bool CopyTree(const QString &from, const QString &to)
{
    if (QFileInfo(from).isFile())
        return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from));
    if (!QDir().mkpath(to))
        return false;
    const QDir dir(from);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!CopyTree(dir.filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

// The same as CopyTree for files nothing writes (programs, libraries):
// each file a second name of the same file where the file system allows
// (no bytes copied), else a copy.
inline bool LinkTree(const QString &from, const QString &to)
{
    if (QFileInfo(from).isFile())
        return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               || CopyTree(from, to);
    if (!QDir().mkpath(to))
        return false;
    const QDir dir(from);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!LinkTree(dir.filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

} // namespace fixture
