#pragma once
// The save and restore commands: the questions around the layout store, the
// backup of the layout about to be replaced, and the undo of a restore.

namespace layvault {

// Asks (QuerySave), keeps the main layout as an S backup, saves the desktop.
void SaveAction();
// Asks (QueryRestore), keeps the desktop as an undo copy, restores
// State().SelectedBackup (empty: the main layout), offers to undo it
// (DirectUndo), and offers to make a restored backup the main layout.
void RestoreAction();

} // namespace layvault
