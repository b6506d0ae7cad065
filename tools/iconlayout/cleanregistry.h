#pragma once
// Clean Registry: removes everything the tool ever wrote.

#include <QStringList>

namespace layvault {

enum CleanResult : int {
    CleanDone = 0,
    CleanShellExtKept = 1,  // the extension was registered and could not be removed
    CleanStoreKept = 2,     // entries of the tool's store could not be deleted
};

// Deletes every layout key with its backups, the tool's store file, the
// vendor folder when nothing else is in it, the autostart entry and the
// shell-extension registration. Each layout key is tried once; the ones that
// stay are named in *kept. A sum of CleanResult flags.
int CleanRegistry(QStringList *kept = nullptr);

} // namespace layvault
