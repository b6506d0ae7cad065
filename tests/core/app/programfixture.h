#pragma once
// A copy of the staged program folder, to start the built program on.

#include "platform/base/filefixture.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace fixture {

// Copies the parts of the program folder dist that a start uses (those that
// exist) into folder; false with the part that failed in *failed.
inline bool CopyProgramFolder(const QString &dist, const QString &folder, QString *failed)
{
    for (const char *entry : {"vorlanta", "Data", "language", "Pictures", "Controls", "controls.json", "Templates", "Sounds",
                              "Tools", "Backup"}) {
        const QString name = QString::fromLatin1(entry);
        const QString from = QDir(dist).filePath(name);
        if (QFileInfo::exists(from) && !CopyTree(from, QDir(folder).filePath(name))) {
            *failed = name;
            return false;
        }
    }
    return true;
}

} // namespace fixture
