/*
 * Combines three HeldKey trackers, one each for Space, Return and Enter, into one button press.
 * The first key to begin a hold is recorded in m_down, and only that key's end runs the released
 * callback, once.
 */
#include "platform/keys/buttonkeys.h"

#include <QKeyEvent>

#include <utility>

namespace vlt::keys {

ButtonKeys::ButtonKeys(QObject *owner, std::function<void()> released)
    : m_released(std::move(released)),
      m_space(owner, Qt::Key_Space, "tmrSpaceUp", [this](Qt::KeyboardModifiers) { Ended(Qt::Key_Space); }),
      m_return(owner, Qt::Key_Return, "tmrReturnUp", [this](Qt::KeyboardModifiers) { Ended(Qt::Key_Return); }),
      m_enter(owner, Qt::Key_Enter, "tmrEnterUp", [this](Qt::KeyboardModifiers) { Ended(Qt::Key_Enter); })
{
}

bool ButtonKeys::TakePress(const QKeyEvent &event)
{
    // Every key passes all three: a press of another key ends a release's
    // wait first.
    HeldKey::Press press = HeldKey::Press::Other;
    for (HeldKey *held : {&m_space, &m_return, &m_enter}) {
        const HeldKey::Press taken = held->TakePress(event);
        // A Late press counts as taken too, so the control swallows it, but only New sets m_down.
        if (taken != HeldKey::Press::Other)
            press = taken;
    }
    if (press == HeldKey::Press::Other)
        return false;
    // Example: Space pressed, then Return while Space is held: m_down stays Space, and Return's
    // end is ignored in Ended.
    if (press == HeldKey::Press::New && m_down == 0)
        m_down = event.key();
    return true;
}

bool ButtonKeys::TakeRelease(const QKeyEvent &event)
{
    // Each HeldKey claims only its own key; the first claim stops the chain.
    return m_space.TakeRelease(event) || m_return.TakeRelease(event) || m_enter.TakeRelease(event);
}

void ButtonKeys::Settle()
{
    m_space.Settle();
    m_return.Settle();
    m_enter.Settle();
}

void ButtonKeys::Ended(int key)
{
    if (m_down != key)
        return;
    // Cleared first, so Down() is already false when released runs.
    m_down = 0;
    m_released();
}

} // namespace vlt::keys
