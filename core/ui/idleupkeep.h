#pragma once
// The program's quiet moments, when the upkeep of the database file runs
// (core/lib/upkeep.h): no input for some seconds, no window open but the
// main window, the program not closing. The upkeep waits for another
// workstation's lock briefly or not at all, so a quiet moment never freezes
// the program; the search index's work goes on part by part, one part per
// turn of the event loop, while the moment stays quiet (the first input ends
// it, the next quiet moment goes on); a part that found no turn beside
// another workstation's saves is tried again after the same pause. While
// the program stays quiet the upkeep runs again now and then, so the keys
// other workstations note for the search index don't pile up. A part that
// found no room on the disk, at a quiet moment or at the start, is told at
// the first input after it, once per run: no message waits at a desk nobody
// is at. So is what the steps after settings taken in at a quiet moment have
// to ask or tell (WhenUserBack). While such settings wait for a lock to end,
// every check of a quiet moment tries them again, not only the repeat, and
// also while the search index's parts go on.

#include "core/lib/upkeep.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

namespace vlt {

class IdleUpkeep : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 10000;    // no input for this long
    static constexpr int kRepeatMs = 60000;   // while quiet, again after this long
    static constexpr int kCheckMs = 2000;

    // Watches the program's input from now on and checks every kCheckMs
    // whether a quiet moment has come; lives as long as mainWindow.
    explicit IdleUpkeep(QWidget *mainWindow);
    ~IdleUpkeep() override;

    // Whether now is a quiet moment of the program.
    bool Quiet() const;
    // Runs the upkeep when now is a quiet moment and it has not run since
    // the last input (or not for kRepeatMs); true when it ran. What it leaves
    // of the search index's work follows part by part from the event loop.
    // Settings left for later (TakeInSettings) are tried at every check of a
    // quiet moment, also between those runs; true then too.
    bool CheckNow();
    // True while parts of the search index's work follow.
    bool Continuing() const { return m_continuing; }

    // The quiet and repeat times of every watcher (tests shorten them);
    // negative values restore the defaults.
    static void SetTimes(int quietMs, int repeatMs);
    // Runs tell after the user's next input has been handled: a question or
    // message of work done at a quiet moment.
    static void WhenUserBack(std::function<void()> tell);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The next part after the pause between parts, while still quiet.
    void GoOn(UpkeepLeft left);
    // What the upkeep has to tell, once the user is back.
    void TellNotice();
    void TellWaiting();

    QPointer<QWidget> m_main;
    QTimer m_timer;
    QElapsedTimer m_sinceInput;
    QElapsedTimer m_sinceRun;
    bool m_ranSinceInput = false;
    bool m_continuing = false;
};

} // namespace vlt
