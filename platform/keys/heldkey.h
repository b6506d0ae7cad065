#pragma once
// A key held down while the window system repeats it, taken as one press and
// one release. X sends each repeat as a release and a press of one time
// stamp; Qt marks the pair as a repeat only when the press had come in by the
// time it read the release. An unmarked pair is told apart by its time stamp,
// and a release whose press is late by asking the X server whether the key
// is still down.

#include <Qt>

#include <functional>
#include <vector>

class QKeyEvent;
class QObject;
class QTimer;

namespace vlt::keys {

class HeldKey;

// The waits of every held key stepped by a test in place of the event
// loop's timers, so that no outcome hangs on how busy the machine is. While
// one lives, a wait starts no timer: it ends in Advance, once as much time
// as it waits has passed there. One at a time; made while no wait runs.
class SteppedWaits
{
public:
    SteppedWaits();
    ~SteppedWaits();
    SteppedWaits(const SteppedWaits &) = delete;
    SteppedWaits &operator=(const SteppedWaits &) = delete;

    // Lets `ms` pass: each wait whose time comes ends, in the order of the
    // ends, a wait started again by an end included.
    void Advance(int ms);
    // The waits that run now.
    int Running() const { return int(m_waits.size()); }

private:
    friend class HeldKey;
    struct Wait
    {
        HeldKey *held;
        long long due;
    };
    void Start(HeldKey *held, int ms);
    void Stop(HeldKey *held);

    long long m_now = 0;
    std::vector<Wait> m_waits;
};

class HeldKey
{
public:
    // How long a release waits for an unmarked repeat's press (the window
    // system sends both at once; only a loaded machine parts them), and how
    // often it asks again while the key is still held down.
    static constexpr int kRepeatGraceMs = 40;

    enum class Press {
        Other,    // another key
        New,      // the press that begins a hold
        Repeat,   // the window system's repeat of it
        Late,     // a repeat's press that came after its hold had ended:
                  // it, its repeats and its release do nothing
    };

    // `key` is the key held (Qt::Key_Space); the wait's timer, named
    // `timerName`, is a child of `owner`, the control the key events reach.
    // `ended` is the hold's end, with the modifiers of its release. A
    // release that waits when the owner loses the focus ends its hold then,
    // before the owner's own focusOutEvent.
    HeldKey(QObject *owner, int key, const char *timerName, std::function<void(Qt::KeyboardModifiers)> ended);
    ~HeldKey();
    HeldKey(const HeldKey &) = delete;
    HeldKey &operator=(const HeldKey &) = delete;

    // A key press that reached the control. Unless it is the press of a
    // waiting release's repeat, that release ends its hold first.
    Press TakePress(const QKeyEvent &event);
    // A key release that reached the control: false for another key. The
    // key's own is taken: a marked repeat's does nothing, a real one ends the
    // hold at once when it has no time stamp, else once no press of its time
    // stamp came within the wait and the window system doesn't hold the key
    // down.
    bool TakeRelease(const QKeyEvent &event);
    // A waiting release ends its hold now: the control is to act on another
    // key or to lose the focus.
    void Settle();

private:
    class FocusWatch;
    friend class SteppedWaits;

    void End();
    void WaitOver();
    // The wait for a repeat's press: on the timer, or stepped by a test.
    bool Waiting() const;
    void StartWait();
    void StopWait();

    int m_key;
    QTimer *m_wait;
    bool m_stepped = false;
    FocusWatch *m_focusWatch;
    std::function<void(Qt::KeyboardModifiers)> m_ended;
    // The release that waits: its time stamp, modifiers and key code.
    ulong m_upTime = 0;
    Qt::KeyboardModifiers m_upModifiers;
    quint32 m_upScanCode = 0;
    // The time stamp of the release that ended the last hold: its repeat's
    // press may still come, late.
    ulong m_endedTime = 0;
    // Such a late press came.
    bool m_late = false;
};

} // namespace vlt::keys
