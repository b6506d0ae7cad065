#pragma once
// The open and save dialogs. They run through a seam that tests answer, so no
// test ever waits on a dialog.

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;

namespace vlt {

struct FileDialogRequest
{
    bool save = false;
    QString initialName;     // proposed file name
    QString initialFolder;
    QString filter;          // description NUL pattern NUL pairs, or a Qt filter text
    QString title;
};

// Answers a request: true and the chosen path, or false when cancelled.
using FileDialogHandler = std::function<bool(const FileDialogRequest &request, QString *path)>;

// Installs the handler and returns the previous one; without one the real
// dialog is shown, modal to the active window.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// True and the chosen file's full path when the user confirms; false and ""
// when the dialog is cancelled. The open dialog accepts only existing files.
bool ShowOpenFileDialog(const QString &initialName, const QString &initialFolder, const QString &filter,
                        const QString &title, QString *path);
// The same for saving: it asks before an existing file is replaced, and a name
// typed without an extension gets the initial name's extension.
bool ShowSaveFileDialog(const QString &initialName, const QString &initialFolder, const QString &filter,
                        const QString &title, QString *path);

// The Qt name filters of a filter text: "Backup\0*.bak\0" gives "Backup (*.bak)";
// a description that already names its patterns is kept; ";" between patterns
// becomes a blank. A text without NUL is taken as Qt filters separated by ";;".
QStringList QtNameFilters(const QString &filter);
// Sets up a dialog for a request as the real dialogs show it.
void ConfigureFileDialog(QFileDialog &dialog, const FileDialogRequest &request);

} // namespace vlt
