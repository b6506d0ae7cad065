/*
 * Counts, per thread, how long the open user action has waited for locks, against one bound shared
 * by every thread, and never sleeps past what is left. Join objects nest on a depth counter, and
 * the outermost one zeroes the waited time. A New object saves the outer depth and time, starts
 * afresh, and puts them back when destroyed. Every wait also feeds a per-thread tally, counted
 * apart while a BackgroundWaits lives.
 */
#include "platform/db/actiondeadline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace vlt::db {

namespace {

std::atomic<int> s_boundMs{ActionDeadline::DefaultBoundMs};

struct ActionState
{
    int depth = 0;
    // Counted in microseconds: the lock waits begin with polls of a tenth
    // of a millisecond.
    qint64 waitedUs = 0;
};
thread_local ActionState t_action;
thread_local ActionDeadline::Tally t_tally;
thread_local int t_background = 0;
thread_local std::function<void()> t_waitHook;

} // namespace

ActionDeadline::ActionDeadline(Kind kind) : m_kind(kind)
{
    if (kind == New) {
        m_savedDepth = t_action.depth;
        m_savedWaited = t_action.waitedUs;
        t_action = ActionState();
    }
    if (t_action.depth++ == 0)
        t_action.waitedUs = 0;
}

ActionDeadline::~ActionDeadline()
{
    --t_action.depth;
    if (m_kind == New) {
        t_action.depth = m_savedDepth;
        t_action.waitedUs = m_savedWaited;
    }
}

void ActionDeadline::SetBound(int milliseconds)
{
    // A bound of 0 makes every wait inside an action fail at once.
    s_boundMs = milliseconds < 0 ? 0 : milliseconds;
}

int ActionDeadline::Bound()
{
    return s_boundMs;
}

bool ActionDeadline::Active()
{
    return t_action.depth > 0;
}

qint64 ActionDeadline::RemainingMs()
{
    if (t_action.depth == 0)
        return -1;
    // Less than a millisecond left is none: no wait is that short.
    const qint64 left = qint64(s_boundMs) * 1000 - t_action.waitedUs;
    // Example: with a bound of 5000 ms and 4999.5 ms waited, 500 µs are left, which divide down to
    // 0, so the next wait is refused.
    return left <= 0 ? 0 : left / 1000;
}

bool ActionDeadline::Wait(int milliseconds)
{
    return WaitMicroseconds(qint64(milliseconds) * 1000);
}

bool ActionDeadline::WaitMicroseconds(qint64 microseconds)
{
    const qint64 leftMs = RemainingMs();
    if (leftMs == 0)
        return false;
    const qint64 pause =
        leftMs < 0 ? microseconds : std::min<qint64>(microseconds, qint64(s_boundMs) * 1000 - t_action.waitedUs);
    if (t_waitHook)
        t_waitHook();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::microseconds(pause));
    const auto slept = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // An oversleep counts at its measured length, and a clock reading shorter than the pause
    // counts as the pause, so a wait never uses less of the allowance than it asked.
    const qint64 waited = std::max<qint64>(pause, slept.count());
    if (t_action.depth > 0)
        t_action.waitedUs += waited;
    ++t_tally.waits;
    if (t_background > 0)
        ++t_tally.backgroundWaits;
    t_tally.waitedUs += waited;
    t_tally.latestUs = waited;
    return true;
}

void ActionDeadline::SetThreadWaitHook(std::function<void()> hook)
{
    t_waitHook = std::move(hook);
}

ActionDeadline::Tally ActionDeadline::ThreadTally()
{
    return t_tally;
}

BackgroundWaits::BackgroundWaits()
{
    ++t_background;
}

BackgroundWaits::~BackgroundWaits()
{
    --t_background;
}

bool BackgroundWaits::Active()
{
    return t_background > 0;
}

} // namespace vlt::db
