/*
 * Keeps one shared ClockState behind Clock and every FormTimer; each timer registers itself on
 * construction and leaves on destruction. On the real clock an armed timer runs a QTimer that it
 * creates on first need. On the manual clock no QTimer runs, and Restart only records an absolute
 * due time and an arming sequence number. Advance walks those due times in order, moving the
 * manual time to each one before firing. Switching clocks restarts every registered timer so each
 * picks up the new mode.
 */
#include "platform/forms/clock.h"

#include "platform/forms/events.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

namespace vlt::forms {

struct ClockState
{
    bool manual = false;
    quint64 manualNow = 0;       // unwrapped; TickCount wraps it
    quint64 sequence = 0;
    QSet<FormTimer *> timers;
    QElapsedTimer real;

    static ClockState &Get()
    {
        // A function-local static built on first use; the elapsed timer starts then, so real tick
        // counts run from the first call.
        static ClockState state;
        if (!state.real.isValid())
            state.real.start();
        return state;
    }

    // The armed timer due first, by due time and then by arming order.
    FormTimer *NextDue(quint64 limit) const
    {
        FormTimer *best = nullptr;
        for (FormTimer *t : timers) {
            // Disabled timers, zero intervals and timers due after the limit are skipped; a timer
            // due exactly at the limit counts.
            if (!t->m_enabled || t->m_interval <= 0 || t->m_due > limit)
                continue;
            if (!best || t->m_due < best->m_due
                || (t->m_due == best->m_due && t->m_sequence < best->m_sequence))
                best = t;
        }
        return best;
    }
};

quint32 Clock::TickCount()
{
    ClockState &s = ClockState::Get();
    const quint64 now = s.manual ? s.manualNow : quint64(s.real.elapsed());
    // Keeps the low 32 bits: a manual time of 2^32 + 5 reads as 5.
    return quint32(now & 0xFFFFFFFFu);
}

void Clock::UseManual(quint32 start)
{
    ClockState &s = ClockState::Get();
    s.manual = true;
    s.manualNow = start;
    // Every timer, armed or not, gets a due time measured from the new start.
    for (FormTimer *t : std::as_const(s.timers))
        t->Restart();
}

void Clock::UseReal()
{
    ClockState &s = ClockState::Get();
    s.manual = false;
    for (FormTimer *t : std::as_const(s.timers))
        t->Restart();
}

bool Clock::IsManual()
{
    return ClockState::Get().manual;
}

void Clock::Advance(quint32 ms)
{
    ClockState &s = ClockState::Get();
    if (!s.manual)
        return;
    // The target is kept in 64 bits, so the manual time itself never wraps.
    const quint64 target = s.manualNow + ms;
    // Example: a 100 ms timer due at 100 and Advance(250) fires at 100 and at 200, leaving it due
    // at 300 and the clock at 250.
    while (FormTimer *t = s.NextDue(target)) {
        s.manualNow = t->m_due;
        // Re-armed before it fires, so a handler that changes the timer wins.
        t->m_due += quint64(t->m_interval);
        // A fresh sequence number puts this timer behind others due at the same new time.
        t->m_sequence = ++s.sequence;
        t->Fire();
    }
    // Set after the loop, so the clock reaches the target even when nothing fired.
    s.manualNow = target;
}

FormTimer::FormTimer(QObject *parent, int interval) : QObject(parent), m_interval(qMax(0, interval))
{
    ClockState::Get().timers.insert(this);
}

FormTimer::~FormTimer()
{
    ClockState::Get().timers.remove(this);
}

void FormTimer::SetInterval(int ms)
{
    m_interval = qMax(0, ms);
    Restart();
}

void FormTimer::SetEnabled(bool on)
{
    m_enabled = on;
    Restart();
}

void FormTimer::Restart()
{
    ClockState &s = ClockState::Get();
    const bool armed = m_enabled && m_interval > 0;
    // A disarmed timer also takes this path: its QTimer stops, and NextDue ignores the due time it
    // records until it is armed again.
    if (s.manual || !armed) {
        if (m_real)
            m_real->stop();
        m_due = s.manualNow + quint64(m_interval);
        m_sequence = ++s.sequence;
        return;
    }
    if (!m_real) {
        m_real = new QTimer(this);
        connect(m_real, &QTimer::timeout, this, &FormTimer::Fire);
    }
    // start on a running QTimer restarts its interval from now.
    m_real->start(m_interval);
}

void FormTimer::Fire()
{
    Guard("Timer", [this] { emit Timer(); });
}

} // namespace vlt::forms
