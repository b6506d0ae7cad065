#pragma once
// One clock for tick counts and timers. The program runs on the real clock;
// tests switch to the manual clock and move it with Advance, so nothing waits
// on the wall clock and every due timer fires in order.

#include <QObject>
#include <QtGlobal>

class QTimer;

namespace vlt::forms {

class Clock
{
public:
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the system's
    // tick count; differences are taken as quint32 subtraction.
    static quint32 TickCount();

    // Switches every timer to the manual clock that stands at start.
    static void UseManual(quint32 start = 0);
    // Back to the real clock; running timers restart on it.
    static void UseReal();
    static bool IsManual();

    // Manual clock only: moves it forward, firing each due timer at its own
    // tick, earliest first (a timer due several times fires several times).
    static void Advance(quint32 ms);
};

// A form timer: Interval in ms, Enabled, and the Timer event at every interval.
// An interval of 0 never fires. Changing either restarts the interval.
class FormTimer : public QObject
{
    Q_OBJECT
public:
    explicit FormTimer(QObject *parent = nullptr, int interval = 0);
    ~FormTimer() override;

    int Interval() const { return m_interval; }
    void SetInterval(int ms);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);

signals:
    // Raised through the event boundary: a handler's exception is reported.
    void Timer();

private:
    friend class Clock;
    friend struct ClockState;
    void Restart();
    void Fire();

    int m_interval = 0;
    bool m_enabled = false;
    QTimer *m_real = nullptr;
    quint64 m_due = 0;          // manual clock: absolute due time
    quint64 m_sequence = 0;     // ties fire in the order they were armed
};

} // namespace vlt::forms
