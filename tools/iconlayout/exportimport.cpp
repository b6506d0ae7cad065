/*
 * Runs the export and import commands behind Qt's own file dialog. Export may first save the
 * current desktop into the main layout. It then proposes a dated file name in each folder the
 * dialog enters and lets a check box leave the options out. Import takes the /I file or asks for
 * one, backs up all layouts outside switch mode, reads the file and then restores, asking first
 * only outside switch mode. Both commands count as busy for their whole run and report through
 * message boxes owned by the /H window.
 */
#include "tools/iconlayout/exportimport.h"

#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/common.h"
#include "tools/iconlayout/exchange.h"
#include "tools/iconlayout/layoutstore.h"
#include "tools/iconlayout/options.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace layvault {

namespace {

// Counts a command's dialogs and boxes as busy for its whole run.
struct Busy {
    // Busy is a scope guard, so the count drops on every return path, a cancelled dialog included.
    Busy() { ++State().BusyCount; }
    ~Busy() { --State().BusyCount; }
};

enum class DialogMode { Import, Export };

// The file dialog of both commands: Qt's own (not the desktop's), in the
// tool's language, centred and on top.
void PrepareDialog(QFileDialog &dialog, DialogMode mode)
{
    const bool exporting = mode == DialogMode::Export;
    // The non-native dialog is what makes the label texts apply, and it provides the grid layout
    // that ExportAction adds its check box to.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.setWindowTitle(CommandCaption(exporting ? 3005 : 3006));
    dialog.setAcceptMode(exporting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(exporting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({PickLangText(QStringLiteral("Layvault-Dateien"), QStringLiteral("Layvault Files")) + QStringLiteral(" (*.lyv)"),
                           PickLangText(QStringLiteral("Alle Dateien"), QStringLiteral("All Files")) + QStringLiteral(" (*)")});
    dialog.setDefaultSuffix(QStringLiteral("lyv"));
    dialog.setLabelText(QFileDialog::Accept, exporting ? PickLangText(QStringLiteral("Exportieren"), QStringLiteral("Export"))
                                                       : PickLangText(QStringLiteral("Importieren"), QStringLiteral("Import")));
    dialog.setLabelText(QFileDialog::Reject, LangTextById(2));
    dialog.setLabelText(QFileDialog::LookIn, PickLangText(QStringLiteral("Suchen in:"), QStringLiteral("Look in:")));
    dialog.setLabelText(QFileDialog::FileName, PickLangText(QStringLiteral("Dateiname:"), QStringLiteral("File name:")));
    dialog.setLabelText(QFileDialog::FileType, PickLangText(QStringLiteral("Dateityp:"), QStringLiteral("Files of type:")));
    // Overwrite confirmation stays on for export only.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !exporting);
    // The last export location is used only if it still names an existing folder; otherwise the
    // dialog keeps its default folder.
    if (!Options().ExportLocation.isEmpty() && QFileInfo(Options().ExportLocation).isDir())
        dialog.setDirectory(Options().ExportLocation);
    dialog.adjustSize();
    // The dialog is centred on the primary screen after adjustSize: an 800x500 dialog on a
    // 1920x1080 screen at 0,0 moves to 560,290.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        dialog.move(area.x() + (area.width() - dialog.width()) / 2, area.y() + (area.height() - dialog.height()) / 2);
    }
}

void Tell(int id, const QString &text, int flags)
{
    // The box is owned by the /H window id and titled with the caption of the command id.
    LangMessageBox(State().OwnerWindow, text, CommandCaption(id), flags);
}

} // namespace

void ExportAction()
{
    Busy busy;
    // The question is asked only when the desktop and the saved layout differ; answering No
    // exports the stored layout as it is.
    if (DesktopDiffersFromMainLayout()) {
        const int answer = LangMessageBox(
            State().OwnerWindow,
            PickLangText(QStringLiteral("Das aktuelle Icon-Layout unterscheidet sich vom gesicherten Layout.\r"
                                        "Wollen Sie das aktuelle Icon-Layout vor dem Exportieren in der Registry sichern?"),
                         QStringLiteral("The current icon-layout is different from the saved layout.\r"
                                        "Do you want to save the current icon layout in the registry before exporting data?")),
            CommandCaption(3005), BoxYesNo | BoxIconQuestion);
        // The save before an export makes no backup of what it replaces.
        if (answer == IdYes)
            SaveLayout(false);
    }

    QFileDialog dialog;
    PrepareDialog(dialog, DialogMode::Export);
    auto *leaveOut = new QCheckBox(LangTextById(2016), &dialog);
    // If the dialog's layout is not a grid, the box is never shown and stays unchecked, so the
    // options are exported.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(leaveOut, grid->rowCount(), 0, 1, grid->columnCount());
    // Every folder the dialog moves to proposes a name not taken there yet;
    // staying in one folder keeps what the user typed.
    QString proposedIn;
    const auto propose = [&dialog, &proposedIn](const QString &folder) {
        if (folder == proposedIn)
            return;
        proposedIn = folder;
        dialog.selectFile(DefaultExportFileName(folder));
    };
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, propose);
    // The first proposal is made for the starting folder before the dialog opens.
    propose(dialog.directory().absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A checked box means the options are left out; the flag stays set for later exports in this
    // process.
    ExportOptions() = !leaveOut->isChecked();
    const int result = ExportLayoutsToFile(dialog.selectedFiles().first());
    // Any nonzero result is shown as its bare number, for example 9 when the file can't be
    // written.
    if (result == 0)
        Tell(3005, PickLangText(QStringLiteral("Daten wurden erfolgreich exportiert."), QStringLiteral("Data successfully exported.")),
             BoxOK | BoxIconInformation);
    else
        Tell(3005, ReplacePlaceholder(PickLangText(QStringLiteral("Fehler beim Exportieren: %s"), QStringLiteral("Export error: %s")),
                                      QString::number(result)),
             BoxOK | BoxIconStop);
}

void ImportAction()
{
    ProcessState &state = State();
    Busy busy;
    QString fileName = state.ImportFileName;
    struct Clear {
        ~Clear() { State().ImportFileName.clear(); }
    } clear;
    // An empty name, as when /I was not given, opens the dialog.
    if (fileName.isEmpty()) {
        QFileDialog dialog;
        PrepareDialog(dialog, DialogMode::Import);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        fileName = dialog.selectedFiles().first();
    }
    // Switch mode skips the backup of all layouts before importing.
    if (!state.SwitchMode)
        BackupAllLayouts();
    const int result = ImportLayoutsFromFile(fileName);
    const QString error = ReplacePlaceholder(
        PickLangText(QStringLiteral("Fehler beim Importieren: %s"), QStringLiteral("Import error: %s")), QString::number(result));
    QString text = PickLangText(QStringLiteral("Daten wurden erfolgreich importiert."), QStringLiteral("Data successfully imported."));
    // The exit code of /I stays 0 (callers read none): the result goes to
    // standard error.
    if (state.SwitchMode)
        std::fprintf(stderr, "Layvault: %s\n", qPrintable(result == 0 ? text : error));
    if (result != 0) {
        Tell(3006, error, BoxOK | BoxIconStop);
        return;
    }
    const QString resolution = ResolutionKeyName();
    // A restore is offered only when a layout for the current resolution exists and
    // LayoutDiffersFromKey reports a difference; otherwise a plain success box is shown.
    const bool offer = LayoutKeyExists(resolution) && LayoutDiffersFromKey(QString());
    bool restore = false;
    if (state.SwitchMode) {
        restore = true;  // no box: the imported layout is put on the desktop at once
    } else if (offer) {
        text += QStringLiteral("\r\r") + PickLangText(QStringLiteral("Icon-Layout jetzt restaurieren?"), QStringLiteral("Restore icon layout now?"));
        restore = LangMessageBox(state.OwnerWindow, text, CommandCaption(3006), BoxYesNo | BoxIconQuestion) == IdYes;
    } else {
        Tell(3006, text, BoxOK | BoxIconInformation);
    }
    if (restore) {
        SaveLayout(true);
        RestoreLayout(QString());
    }
}

} // namespace layvault
