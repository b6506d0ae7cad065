#pragma once
// The keys that press a push button from the keyboard: Space, Return and the
// keypad's Enter, each held down one press and one click at its end,
// whatever the window system's repeats (HeldKey). The first key's hold
// presses the button; another of them pressed meanwhile does nothing.

#include "platform/keys/heldkey.h"

#include <functional>

namespace vlt::keys {

class ButtonKeys
{
public:
    // `released` runs at the end of the hold that pressed the button; the
    // wait's timers are children of `owner`, the control the keys reach.
    ButtonKeys(QObject *owner, std::function<void()> released);

    // A key press or release that reached the control: false for a key
    // that presses no button (the control handles it as before).
    bool TakePress(const QKeyEvent &event);
    bool TakeRelease(const QKeyEvent &event);
    // A release that waits ends its hold now (HeldKey::Settle): the focus
    // moves on within the control.
    void Settle();
    // Whether a key holds the button pressed.
    bool Down() const { return m_down != 0; }
    // The press let go without a click: the focus went, the button was
    // disabled.
    void LetGo() { m_down = 0; }

private:
    void Ended(int key);

    int m_down = 0;   // the key whose hold presses the button
    std::function<void()> m_released;
    HeldKey m_space;
    HeldKey m_return;
    HeldKey m_enter;
};

} // namespace vlt::keys
