#pragma once
// The registration of the desktop context-menu extension LayvaultShellEx.so:
// entries in a system-wide store that only an administrator can write, and
// the executable's path in the tool's key for the extension. The tool never
// loads or runs anything named there; it writes, tests and removes entries.

#include <QString>

namespace layvault {

// The extension's file name, expected beside the executable.
QString ShellExtFileName();
// The class identifier of the extension (also ends the names of the locks).
QString ShellExtClassId();

// The system-wide store: $LAYVAULT_SYSTEM_STORE, else
// /etc/KWendrin/LayvaultShellEx.ini.
QString SystemStorePath();

// Set by the last registration when the extension file did not exist.
bool &ShellExtDllMissing();

// Writes every entry; on any failure removes what was written and returns
// false.
bool RegisterShellExtension();
// Removes every entry, each tried whatever the others gave; true only when
// all were there and are gone.
bool UnregisterShellExtension();
// 1 when the registration is complete and the file it names exists, else 0.
int IsShellExtensionRegistered();

} // namespace layvault
