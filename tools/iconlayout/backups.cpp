/*
 * Backups of a layout key are copies of its values in subkeys named by a 14-digit time stamp plus
 * a kind letter. BackupLayout makes them, and LoadBackupList reads them into the shared
 * BackupList, newest first, and prunes the oldest. The menu, caption and delete functions all work
 * from that list. BuildBackupMenu and DeleteBackups reload it, so a caller must not hold on to the
 * result of an earlier load across calls to them.
 */
#include "tools/iconlayout/backups.h"

#include "tools/iconlayout/common.h"
#include "tools/iconlayout/layoutstore.h"
#include "tools/iconlayout/regstore.h"

#include <algorithm>

namespace layvault {

namespace {

// Indexed by kind: BackupKindSave (0) gives 'S' and BackupKindImport (1) gives 'I'.
const char KindLetters[2] = {'S', 'I'};
const int KeptBackups = 10;

} // namespace

QStringList &BackupList()
{
    static QStringList list;
    return list;
}

QString BackupLayout(const QString &resKey, int kind, const QString &stamp)
{
    RegStore store;
    const RegKey layout{resKey};
    // A kind outside 0..1 would index past KindLetters, so it returns empty before anything is
    // written.
    if (kind < 0 || kind > 1 || !store.keyExists(layout))
        return QString();
    const QStringList names = store.valueNames(layout);
    if (names.isEmpty())
        return QString();
    const QString name = (stamp.isEmpty() ? MakeTimeStamp() : stamp) + QLatin1Char(KindLetters[kind]);
    const RegKey backup{resKey, name};
    store.createKey(backup);
    for (const QString &value : names) {
        RegValue data;
        // A value that can't be read is left out of the backup; the other values are still copied.
        if (store.readValue(layout, value, data))
            store.setValue(backup, value, data);
    }
    // The name is returned only when the store saved, so an empty result also means the write
    // failed.
    return store.sync() ? name : QString();
}

void BackupAllLayouts()
{
    // One stamp for every layout, so all backups of this run carry the same subkey name.
    const QString stamp = MakeTimeStamp();
    QStringList layouts;
    {
        RegStore store;
        layouts = store.subkeys({});
    }
    for (const QString &resKey : layouts)
        BackupLayout(resKey, BackupKindImport, stamp);
}

void LoadBackupList(const QString &resKey, bool prune)
{
    QStringList &list = BackupList();
    RegStore store;
    list = store.subkeys({resKey});
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return a.left(14) > b.left(14); });
    // With 12 backups, indices 10 and 11 are deleted. The list is cut to 10 only when the deletion
    // was saved; otherwise it still names all 12.
    if (prune && list.size() > KeptBackups) {
        for (qsizetype i = KeptBackups; i < list.size(); ++i)
            store.deleteKey({resKey, list[i]});
        if (store.sync())
            list = list.mid(0, KeptBackups);
    }
}

QString BackupCaption(const QString &key)
{
    // Fixed positions in the stamp: 0–3 year, 4–5 month, 6–7 day, 8–9 hour, 10–11 minute, 12–13
    // second, and 14 the kind letter.
    const QString time = key.mid(8, 2) + QLatin1Char(':') + key.mid(10, 2) + QLatin1Char(':') + key.mid(12, 2);
    const QString date = Lang() == 0
        ? key.mid(6, 2) + QLatin1Char('.') + key.mid(4, 2) + QLatin1Char('.') + key.mid(0, 4)
        : key.mid(4, 2) + QLatin1Char('/') + key.mid(6, 2) + QLatin1Char('/') + key.mid(0, 4);
    return date + QLatin1Char(' ') + time + QStringLiteral(" (") + key.mid(14, 1) + QLatin1Char(')');
}

QList<BackupMenuItem> BuildBackupMenu()
{
    LoadBackupList(ResolutionKeyName(), true);
    const QStringList &list = BackupList();
    QList<BackupMenuItem> items;
    if (list.isEmpty()) {
        items.append({0, PickLangText(QStringLiteral("Kein Backup vorhanden"), QStringLiteral("No backup available")), false});
        return items;
    }
    // Item ids follow list positions, so the third newest backup gets 5002. An item is enabled
    // only when its layout differs from the desktop.
    for (qsizetype i = 0; i < list.size(); ++i)
        items.append({BackupMenuFirstId + int(i), BackupCaption(list[i]), LayoutDiffersFromKey(list[i])});
    items.append({-1, QString(), true});
    items.append({DeleteAllBackupsId, LangTextById(DeleteAllBackupsId), true});
    return items;
}

void DeleteBackups(const QString &resKey)
{
    {
        RegStore store;
        // A missing layout key returns here, before LoadBackupList, whose pruning would otherwise
        // write to the store.
        if (!store.keyExists({resKey}))
            return;
    }
    LoadBackupList(resKey, true);
    RegStore store;
    // The pruning load leaves every remaining backup in the list, whether or not the prune saved,
    // so this loop deletes them all.
    for (const QString &name : BackupList())
        store.deleteKey({resKey, name});
    store.sync();
}

void DeleteAllBackupsAction()
{
    // In switch mode without /D, LangMessageBox answers Yes without showing anything, so the
    // backups are deleted with no question.
    const int answer = LangMessageBox(State().OwnerWindow,
                                      PickLangText(QStringLiteral("Wollen Sie wirklich alle Backups löschen?"),
                                                   QStringLiteral("Do you really want to delete all backups?")),
                                      CommandCaption(3008), BoxYesNo | BoxIconExclamation);
    if (answer == IdYes)
        DeleteBackups(ResolutionKeyName());
}

} // namespace layvault
