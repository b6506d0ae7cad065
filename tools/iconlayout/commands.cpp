/*
 * Save and restore wrap SaveLayout and RestoreLayout with the questions set in the options, and
 * with backups. A save first keeps the stored layout as an S backup. A restore first stores the
 * desktop as an undo copy, then may roll back to it and put Align to Grid back as it was. Both
 * read and leave their outcome in State().ExitCode, which the later steps check.
 */
#include "tools/iconlayout/commands.h"

#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/common.h"
#include "tools/iconlayout/layoutstore.h"
#include "tools/iconlayout/options.h"
#include "tools/iconlayout/regstore.h"

namespace layvault {

namespace {

// True only for Yes. A box closed without a button counts as No, and in switch mode without /D the
// answer is always Yes.
bool Ask(const QString &text, const QString &caption)
{
    return LangMessageBox(State().OwnerWindow, text, caption, BoxYesNo | BoxIconQuestion) == IdYes;
}

} // namespace

void SaveAction()
{
    const QString resolution = ResolutionKeyName();
    if (Options().QuerySave != 0
        && !Ask(ReplacePlaceholder(PickLangText(QStringLiteral("Möchten Sie das Icon-Layout für die Auflösung %s sichern?"),
                                                QStringLiteral("Do you want to save the icon layout for %s?")),
                                   resolution),
                CommandCaption(3000)))
        return;
    // The backup comes before the save so the layout about to be overwritten survives; when no
    // layout is stored yet, no backup is made.
    BackupLayout(resolution, BackupKindSave);
    SaveLayout(false);
}

void RestoreAction()
{
    ProcessState &state = State();
    const QString resolution = ResolutionKeyName();
    const QString selected = state.SelectedBackup;
    if (Options().QueryRestore != 0) {
        QString caption = CommandCaption(3001);
        if (!selected.isEmpty())
            caption += QStringLiteral(" - ") + BackupCaption(selected);
        if (!Ask(ReplacePlaceholder(PickLangText(QStringLiteral("Möchten Sie das Icon-Layout für die Auflösung %s restaurieren?"),
                                                 QStringLiteral("Do you want to restore the icon layout for %s?")),
                                    resolution),
                 caption))
            return;
    }

    // Read before anything changes, so an undo can set the grid back. The host is dropped at the
    // end of this block, before the save and the restore use the desktop.
    bool gridBefore = false;
    {
        std::unique_ptr<DesktopHost> host = MakeDesktop();
        if (host->attach())
            gridBefore = host->alignToGrid();
    }

    QString undoKey;
    SaveLayout(true, &undoKey);
    // The save's exit code is read here, before RestoreLayout can set its own.
    const bool undoMade = state.ExitCode == ExitOK && !undoKey.isEmpty();

    RestoreLayout(selected);

    // The ExitCode checked inside is the one RestoreLayout left, so the notice follows only a
    // restore that worked.
    if (Options().DirectUndo == 1 && !undoMade) {
        // Without an undo copy a No could bring nothing back: no question,
        // the user learns that the restore can't be undone.
        if (state.ExitCode == ExitOK)
            LangMessageBox(state.OwnerWindow,
                           PickLangText(QStringLiteral("Das vorherige Layout konnte nicht aufbewahrt werden\r\n"
                                                       "und lässt sich nicht wiederherstellen."),
                                        QStringLiteral("The previous layout could not be kept\r\n"
                                                       "and can't be brought back.")),
                           CommandCaption(3001), BoxOK | BoxIconExclamation);
    } else if (Options().DirectUndo == 1
               && !Ask(PickLangText(QStringLiteral("Wollen Sie dieses Layout behalten?"),
                                    QStringLiteral("Do you want to keep this layout?")),
                       CommandCaption(3001))) {
        // Brings back the desktop as it was before. The undo subkey is deleted only on this path;
        // when the restored layout is kept, it stays in the store under the resolution key.
        RestoreLayout(undoKey);
        // The undo leaves Align to Grid as it was before the restore.
        std::unique_ptr<DesktopHost> host = MakeDesktop();
        // Toggles only when the grid state now differs from the one read before the restore.
        if (host->attach() && host->alignToGrid() != gridBefore)
            host->toggleAlignToGrid();
        RegStore store;
        store.deleteKey({resolution, undoKey});
        store.sync();
        return;
    }

    // The offer is made only for a backup that was restored without error and now differs from the
    // main layout. It then runs the same backup-then-save steps as SaveAction, without the
    // QuerySave question.
    if (!selected.isEmpty() && state.ExitCode == ExitOK && DesktopDiffersFromMainLayout()
        && Ask(PickLangText(QStringLiteral("Soll dieses Layout als Hauptlayout gesichert werden?"),
                            QStringLiteral("Do you want this layout to be saved as main layout?")),
               QStringLiteral("Layvault - ") + PickLangText(QStringLiteral("Hauptlayout sichern"), QStringLiteral("Save main layout")))) {
        BackupLayout(resolution, BackupKindSave);
        SaveLayout(false);
    }
}

} // namespace layvault
