#pragma once
// The program as its entry runs it, for the entry and for tools that show the
// program's windows as the program builds them (the screen tour).

#include <QApplication>
#include <QSet>

namespace vlt {

// The program's application object: every event it hands out is one action
// of the user's (a click, a key, a timer's tick), whose statements together
// wait for another workstation's lock no longer than one action may
// (db::ActionDeadline); an event handled while another waits for a dialog is
// an action of its own.
//
// What the user clicks or types while an action waits for a lock (the
// hourglass up, no event handled) was aimed at a program that did not
// answer: once the action ends, such input is dropped, up to the moment the
// program waits for input again. The release of a button or key pressed
// before the wait still comes through, so the click that began it ends.
// Waits of work no user started (the upkeep at a quiet moment,
// db::BackgroundWaits) drop nothing: input typed then is the user's.
class ProgramApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;

private:
    // Input given since a wait that the program has not yet caught up with.
    bool GivenDuringWait(const QEvent *event) const;
    void FollowPresses(const QEvent *event, bool delivered);
    // Drops the input queued meanwhile, handling every other event.
    void DropInputGivenDuringWait();

    int m_depth = 0;
    // The lock waits (ActionDeadline's tally) the input caught up with: when
    // the event loop last waited for input, or an action began.
    qint64 m_waitsSeen = 0;
    bool m_idleWatched = false;
    QSet<int> m_heldButtons;
    QSet<int> m_heldKeys;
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
