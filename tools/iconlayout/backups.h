#pragma once
// Backups of layouts: dated subkeys of a layout key, named by a 14-digit time
// stamp and a kind letter (S before a save, I before an import, R the undo
// copy of a restore), listed newest first and pruned to the newest 10.

#include <QString>
#include <QList>
#include <QStringList>

namespace layvault {

enum BackupKind : int { BackupKindSave = 0, BackupKindImport = 1 };

// The backup names of the last LoadBackupList, newest first.
QStringList &BackupList();

// Copies the values of layout key resKey into its new subkey stamp + the kind
// letter (stamp empty: MakeTimeStamp()). Nothing when the layout is missing
// or empty. Returns the subkey made, or empty.
QString BackupLayout(const QString &resKey, int kind, const QString &stamp = QString());
// An import backup of every layout key, all with one time stamp.
void BackupAllLayouts();
// Fills BackupList with the subkeys of resKey, newest first by their first 14
// characters; with prune, deletes all but the newest 10.
void LoadBackupList(const QString &resKey, bool prune);
// "dd.mm.yyyy hh:nn:ss (K)" in German, "mm/dd/yyyy hh:nn:ss (K)" in English.
QString BackupCaption(const QString &key);
// One item of the Restore Backup submenu: id 0 is the disabled no-backup
// item, -1 a separator.
struct BackupMenuItem {
    int id = 0;
    QString text;
    bool enabled = true;
};
enum BackupMenuIds : int { BackupMenuFirstId = 5000, BackupMenuLastId = 6000, DeleteAllBackupsId = 3008 };
// The items of the submenu for the current resolution, newest backup first;
// loads BackupList, pruned to the newest 10. A backup the desktop already
// shows is disabled.
QList<BackupMenuItem> BuildBackupMenu();
// Deletes every backup of layout key resKey.
void DeleteBackups(const QString &resKey);
// Asks, then deletes all backups of the current resolution.
void DeleteAllBackupsAction();

} // namespace layvault
