#pragma once
// The entry points of the tray program and of the options dialog. The
// command line (/O, and a start without arguments) calls them.

namespace layvault {

// The tray program: icon, menu and automatic restores until the user ends
// it. Runs while the tray lock is held; returns the exit code.
int RunTray();

// The options dialog, of the template in State().OptionsTemplate ("#201"
// with /O, "#200" from the tray menu).
void OptionsAction();

} // namespace layvault
