#include "tools/iconlayout/cleanregistry.h"

#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/options.h"
#include "tools/iconlayout/regstore.h"
#include "tools/iconlayout/shellext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace layvault {

int CleanRegistry(QStringList *kept)
{
    int result = CleanDone;
    QStringList failed;
    const QString file = RegStore::FilePath();
    if (QFileInfo::exists(file)) {
        // The names are taken once: a key that can't be deleted is not met again.
        QStringList layouts;
        {
            RegStore store;
            layouts = store.subkeys({});
        }
        for (const QString &layout : layouts) {
            DeleteBackups(layout);
            RegStore store;
            store.deleteKey({layout});
            if (!store.sync())
                failed << layout;
        }
        RegStore store;
        store.deleteKey({});
        if (!store.sync() || !QFile::remove(file))
            result |= CleanStoreKept;
    }
    // The vendor folder goes only when nothing else is in it.
    QDir().rmdir(QFileInfo(file).absolutePath());
    DisableAutostart();
    const bool registered = IsShellExtensionRegistered() == 1;
    if (!UnregisterShellExtension() && registered)
        result |= CleanShellExtKept;
    if (!failed.isEmpty())
        result |= CleanStoreKept;
    if (kept)
        *kept = failed;
    return result;
}

} // namespace layvault
