/*
 * Shows the open and save dialogs or hands their requests to an installed handler. Both Show
 * functions build a FileDialogRequest for RunDialog, which asks the handler when one is set and
 * otherwise configures and runs a QFileDialog. Either way an empty choice counts as cancel.
 * QtNameFilters turns NUL-separated description and pattern pairs into the Qt filters
 * ConfigureFileDialog sets.
 */
#include "core/ui/filedialogs.h"

#include "core/lib/filehelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

namespace vlt {

namespace {

FileDialogHandler &Handler()
{
    // A function-local static, made on first use; an empty std::function means no handler is
    // installed.
    static FileDialogHandler handler;
    return handler;
}

bool RunDialog(const FileDialogRequest &request, QString *path)
{
    QString chosen;
    bool ok = false;
    if (Handler()) {
        ok = Handler()(request, &chosen);
    } else {
        QFileDialog dialog(QApplication::activeWindow());
        ConfigureFileDialog(dialog, request);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().constFirst();
            ok = true;
        }
    }
    // A handler that reports success with an empty path counts as cancelled, so callers get false
    // and "" together.
    if (!ok || chosen.isEmpty()) {
        ok = false;
        chosen.clear();
    }
    if (path)
        *path = chosen;
    return ok;
}

} // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    FileDialogHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

QStringList QtNameFilters(const QString &filter)
{
    // An empty text gives an empty list, which leaves the dialog's own filter in place.
    if (!filter.contains(QChar(0)))
        return filter.isEmpty() ? QStringList() : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const QStringList parts = filter.split(QChar(0));
    QStringList filters;
    // Trace Backup\0*.bak;*.old\0\0: the parts are Backup, *.bak;*.old and two empty ones; the
    // first pair gives "Backup (*.bak *.old)" and the empty pair stops the loop. A description
    // with no part after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i);
        QString patterns = parts.at(i + 1).trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            break;   // the closing double NUL
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        // "Backup (*.bak)" already names its patterns and is kept as it stands.
        if (description.contains(QLatin1Char('(')) && description.trimmed().endsWith(QLatin1Char(')')))
            filters.append(description.trimmed());
        else
            filters.append(description.trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

void ConfigureFileDialog(QFileDialog &dialog, const FileDialogRequest &request)
{
    dialog.setWindowTitle(request.title);
    dialog.setWindowModality(Qt::ApplicationModal);
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Turning this option off makes the dialog ask before replacing an existing file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        dialog.setDefaultSuffix(GetExtensionName(request.initialName));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Opened large enough that the name, size, type and date columns show
    // whole beside the folders, within the screen.
    dialog.setViewMode(QFileDialog::Detail);
    QSize size(860, 520);
    if (const QScreen *screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    dialog.resize(size);
    // The places beside the files keep their names whole.
    if (auto *split = dialog.findChild<QSplitter *>(QStringLiteral("splitter")))
        split->setSizes({170, size.width() - 170});
    // Like the splitter, the view is found by object name; when absent its sizing is skipped.
    if (auto *files = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // Size, type and date as wide as their texts; the name takes the rest
        // of the view beside the folder list.
        const int widths[] = {0, 90, 110, 150};
        QHeaderView *header = files->header();
        for (int column = 1; column < header->count() && column < 4; ++column)
            header->resizeSection(column, widths[column]);
        // The name column gets what remains after 260 and the three fixed widths, at least 200: at
        // width 860 that is 860-260-90-110-150 = 250.
        header->resizeSection(0, qMax(200, size.width() - 260 - widths[1] - widths[2] - widths[3]));
    }
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
}

bool ShowOpenFileDialog(const QString &initialName, const QString &initialFolder, const QString &filter,
                        const QString &title, QString *path)
{
    return RunDialog(FileDialogRequest{false, initialName, initialFolder, filter, title}, path);
}

bool ShowSaveFileDialog(const QString &initialName, const QString &initialFolder, const QString &filter,
                        const QString &title, QString *path)
{
    return RunDialog(FileDialogRequest{true, initialName, initialFolder, filter, title}, path);
}

} // namespace vlt
