#pragma once
// The backup and the restore as the settings editor starts them: the file
// dialogs in the program's "Backup" folder, the question before a restore,
// the wait cursor and the closing message. While they work, pending events
// run without user input.

#include <QString>

class QWidget;

namespace vlt {

// Asks for the file with the save dialog and writes the backup there. An
// error names the table or the file and leaves no backup under that name.
// owner: the window the messages belong to.
void BackupDatabase(QWidget *owner = nullptr);

// With an empty path: asks for the file and asks before it restores. With a
// path: restores that file at once. A file without a byte-order mark that
// reads as UTF-8 throughout asks for its reading first, in either case. The file is read and checked whole, then
// written in one transaction, and the start-up initialisation runs again.
// True when the data was restored; false when the user cancelled or the file
// could not be restored (the error was shown and the data is unchanged), and
// when the restored file's settings could not be read afterwards: the restored
// data stays, and the program ends, as a start does (told once), rather than
// run on with the previous data's settings.
bool RestoreDatabase(const QString &path = QString(), QWidget *owner = nullptr);

} // namespace vlt
