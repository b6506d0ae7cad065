#pragma once
// A copy of the staged program folder, to start the built program on.

#include "platform/base/filefixture.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace fixture {

// Copies the parts of the program folder dist that a start uses (those that
// exist) into folder; false with the part that failed in *failed. The
// program, its control libraries and its tools, which nothing writes, are
// linked (a hundred MB a copy, on a machine where other tests copy too); the
// program's folder is where it was started from, a link's as a copy's.
inline bool CopyProgramFolder(const QString &dist, const QString &folder, QString *failed)
{
    for (const char *entry : {"vorlanta", "Data", "language", "Pictures", "Controls", "controls.json", "Templates", "Sounds",
                              "Tools", "Backup"}) {
        const QString name = QString::fromLatin1(entry);
        const QString from = QDir(dist).filePath(name);
        const bool neverWritten = name == QLatin1String("vorlanta") || name == QLatin1String("Controls")
                                  || name == QLatin1String("Tools");
        const QString to = QDir(folder).filePath(name);
        if (QFileInfo::exists(from) && !(neverWritten ? LinkTree(from, to) : CopyTree(from, to))) {
            *failed = name;
            return false;
        }
    }
    return true;
}

} // namespace fixture
