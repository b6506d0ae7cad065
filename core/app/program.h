#pragma once
// The program as its entry runs it, for the entry and for tools that show the
// program's windows as the program builds them (the screen tour).

namespace vlt {

// Wires the parts together: fonts, dialog reports, the fatal messages, the
// main window's pages, the settings menu, the venue hand-over and the display.
void WireProgram();

// The whole run after the application object exists: the start steps, the
// main window and the message loop; returns the exit code.
int Main();

} // namespace vlt
