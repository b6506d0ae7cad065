/*
 * Loads pictures by name as PNG files from the program's Pictures folder and keeps each one found
 * in a process-wide cache until ClearCache empties it.
 */
#include "platform/forms/pics.h"

#include "platform/base/progpath.h"

#include <QFileInfo>
#include <QHash>

namespace vlt::forms {

namespace {

QHash<QString, QPixmap> &Cache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

// Names are plain words: nothing that could leave the picture folder.
bool IsPlainName(const QString &name)
{
    // A name such as "..\x" fails, since only letters, digits, "_" and "-" pass, at most 64 of
    // them.
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')))
            return false;
    return true;
}

} // namespace

QString Pics::Folder()
{
    return ProgramPath(QStringLiteral("\\Pictures\\"));
}

QPixmap Pics::Get(const QString &name)
{
    if (!IsPlainName(name))
        return QPixmap();
    auto it = Cache().constFind(name);
    if (it != Cache().constEnd())
        return *it;
    QPixmap picture;
    const QString path = MatchEntryCase(Folder(), name + QStringLiteral(".png"));
    if (QFileInfo::exists(path))
        picture.load(path);
    // Only found pictures are cached, so a missing one is looked for on disk again at every Get or
    // Has.
    if (!picture.isNull())
        Cache().insert(name, picture);
    return picture;
}

bool Pics::Has(const QString &name)
{
    return !Get(name).isNull();
}

void Pics::ClearCache()
{
    Cache().clear();
}

} // namespace vlt::forms
