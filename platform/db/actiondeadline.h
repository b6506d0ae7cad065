#pragma once
// How long one user action may wait, in all, for locks other programs hold.
//
//   {
//       vlt::db::ActionDeadline action;   // a click, a page switch, the shutdown
//       ... any number of statements ...   // together they wait at most Bound()
//   }
//
// Each statement waits for another program's lock up to its connection's busy
// time-out; while an action is open on the thread, all its statements share
// one allowance besides, so an action of many statements freezes no longer
// than one. Only the time spent waiting counts, never the statements' own
// work. A statement that finds the allowance used up fails at once as busy.

#include <QtGlobal>

#include <functional>

namespace vlt::db {

class ActionDeadline
{
public:
    // Join: part of the action already open on this thread, or a new one when
    // none is. New: an action of its own (an event handled inside another
    // action's wait for a dialog); the outer action's allowance is restored
    // when it ends.
    enum Kind { Join, New };
    explicit ActionDeadline(Kind kind = Join);
    ~ActionDeadline();
    ActionDeadline(const ActionDeadline &) = delete;
    ActionDeadline &operator=(const ActionDeadline &) = delete;

    static constexpr int DefaultBoundMs = 5000;
    // The allowance of every action from now on (tests set a short one).
    static void SetBound(int milliseconds);
    static int Bound();

    // True while an action is open on this thread.
    static bool Active();
    // How many milliseconds the open action may still wait; -1 when none is open.
    static qint64 RemainingMs();
    // Sleeps for another program's lock: milliseconds, or what the open
    // action may still wait if that is less, counted by the clock (on a busy
    // machine a sleep lasts longer than asked). False, without sleeping, when
    // the open action's allowance is used up.
    static bool Wait(int milliseconds);
    // The same to the microsecond: the busy handler's fine polling.
    static bool WaitMicroseconds(qint64 microseconds);

    // What this thread has waited through Wait, in all, inside actions or
    // not, each wait counted by the clock: how many waits, their time, and
    // the time of the latest one. No wait begins once an allowance is used
    // up, so the waits of one action before its latest took less than the
    // allowance. For tests, which show an allowance held by this count
    // rather than by the time a whole action took.
    // Of the waits, backgroundWaits were made under BackgroundWaits.
    struct Tally
    {
        qint64 waits = 0;
        qint64 waitedUs = 0;
        qint64 latestUs = 0;
        qint64 backgroundWaits = 0;
    };
    static Tally ThreadTally();

    // For tests: called on this thread as each of its waits begins, before
    // it sleeps (empty: nothing). A test makes what should happen during a
    // wait (another connection taking its turn) happen there, however late
    // a thread of its own would run on a busy machine.
    static void SetThreadWaitHook(std::function<void()> hook);

private:
    int m_savedDepth = 0;
    qint64 m_savedWaited = 0;
    Kind m_kind;
};

// Work no user started and nobody waits for (the upkeep at the program's
// quiet moments): while one lives on the thread, the waits for another
// program's lock are counted apart in the tally, and the program shows no
// hourglass for them and takes what the user types meanwhile as input
// given to a program that answered.
class BackgroundWaits
{
public:
    BackgroundWaits();
    ~BackgroundWaits();
    BackgroundWaits(const BackgroundWaits &) = delete;
    BackgroundWaits &operator=(const BackgroundWaits &) = delete;

    // True while one lives on this thread.
    static bool Active();
};

} // namespace vlt::db
