#pragma once
// Layouts: the icon positions of one screen resolution, kept as one 4-byte
// value per icon in the layout key named after the resolution (its backups
// are subkeys of it). Save, restore and compare between desktop and store.

#include "tools/iconlayout/desktophost.h"

#include <QString>

#include <functional>
#include <memory>

namespace layvault {

// The desktop the operations work on; tests set an in-process fake. Empty:
// CreateDesktopHost. Returns the previous maker.
using DesktopMaker = std::function<std::unique_ptr<DesktopHost>()>;
DesktopMaker SetDesktopMaker(DesktopMaker maker);
std::unique_ptr<DesktopHost> MakeDesktop();

// "<width>x<height>" of the primary screen in device pixels.
QString ResolutionKeyName();

// The 4 stored bytes of a packed position, and back (false unless 4 bytes).
QByteArray PositionBytes(quint32 position);
bool PositionFromBytes(const QByteArray &bytes, quint32 &position);

// Saves the desktop into the main layout of the current resolution (asUndo
// false), replacing it in one batch, or into a new undo copy, the subkey
// MakeTimeStamp() + "R" (asUndo true), whose name goes to *undoKey.
// ExitCode: 0 when written, else 2.
void SaveLayout(bool asUndo, QString *undoKey = nullptr);

// Moves the icons to the main layout (backupKey empty) or to backup backupKey
// of the current resolution. ExitCode: 0, or 2 when the desktop or the layout
// is missing.
void RestoreLayout(const QString &backupKey);

// True unless the layout (main for an empty key) can be read and every icon
// that has a value there sits at its stored place.
bool LayoutDiffersFromKey(const QString &backupKey);
// True unless the main layout holds exactly one value per icon and every icon
// sits at its stored place.
bool DesktopDiffersFromMainLayout();

} // namespace layvault
