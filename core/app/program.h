#pragma once
// The program as its entry runs it, for the entry and for tools that show the
// program's windows as the program builds them (the screen tour).

#include <QApplication>

namespace vlt {

// The program's application object: every event it hands out is one action
// of the user's (a click, a key, a timer's tick), whose statements together
// wait for another workstation's lock no longer than one action may
// (db::ActionDeadline); an event handled while another waits for a dialog is
// an action of its own.
class ProgramApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

// Wires the parts together: fonts, dialog reports, the fatal messages, the
// main window's pages, the settings menu, the venue hand-over and the display.
void WireProgram();

// The start: the start steps, then the main window shown with its first page,
// all waiting for another workstation's lock as one action. StartupOK when
// the window shows, else the start's exit code (the user has been told).
int StartProgram();

// The whole run after the application object exists: the start steps, the
// main window and the message loop; returns the exit code.
int Main();

} // namespace vlt
