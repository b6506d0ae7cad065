#include "platform/keys/heldkey.h"

#include "platform/keys/keystate.h"

#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace vlt::keys {

namespace {

SteppedWaits *g_stepped = nullptr;

} // namespace

SteppedWaits::SteppedWaits()
{
    g_stepped = this;
}

SteppedWaits::~SteppedWaits()
{
    for (const Wait &wait : m_waits)
        wait.held->m_stepped = false;
    g_stepped = nullptr;
}

void SteppedWaits::Advance(int ms)
{
    const long long until = m_now + ms;
    for (;;) {
        const auto next = std::min_element(m_waits.begin(), m_waits.end(),
                                           [](const Wait &a, const Wait &b) { return a.due < b.due; });
        if (next == m_waits.end() || next->due > until)
            break;
        m_now = next->due;
        HeldKey *held = next->held;
        Stop(held);
        held->WaitOver();
    }
    m_now = until;
}

void SteppedWaits::Start(HeldKey *held, int ms)
{
    Stop(held);
    m_waits.push_back(Wait{held, m_now + ms});
    held->m_stepped = true;
}

void SteppedWaits::Stop(HeldKey *held)
{
    std::erase_if(m_waits, [held](const Wait &wait) { return wait.held == held; });
    held->m_stepped = false;
}

// Settles the hold when its owner loses the focus: a filter runs before the
// owner's focusOutEvent, so a release that came ends its hold as the focus
// goes, not from the wait after the next control took it.
class HeldKey::FocusWatch : public QObject
{
public:
    explicit FocusWatch(HeldKey &held) : m_held(held) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_held.Settle();
        return false;
    }

private:
    HeldKey &m_held;
};

HeldKey::HeldKey(QObject *owner, int key, const char *timerName, std::function<void(Qt::KeyboardModifiers)> ended)
    : m_key(key), m_wait(new QTimer(owner)), m_focusWatch(new FocusWatch(*this)), m_ended(std::move(ended))
{
    owner->installEventFilter(m_focusWatch);
    m_wait->setObjectName(QLatin1String(timerName));
    m_wait->setSingleShot(true);
    m_wait->setInterval(kRepeatGraceMs);
    QObject::connect(m_wait, &QTimer::timeout, m_wait, [this] { WaitOver(); });
}

HeldKey::~HeldKey()
{
    StopWait();
    delete m_focusWatch;
    delete m_wait;
}

HeldKey::Press HeldKey::TakePress(const QKeyEvent &event)
{
    const bool own = event.key() == m_key;
    bool repeat = event.isAutoRepeat();
    if (Waiting()) {
        if (own && event.timestamp() == m_upTime) {
            StopWait();
            repeat = true;
        } else {
            End();
        }
    }
    if (!own)
        return Press::Other;
    if (!repeat) {
        // The press of the release that ended the last hold, later than the
        // wait for it: that hold has ended, so this press and the release
        // that ends it are its own. A press of a later time stamp is new.
        m_late = event.timestamp() != 0 && event.timestamp() == m_endedTime;
        m_endedTime = 0;
    }
    if (m_late)
        return Press::Late;
    return repeat ? Press::Repeat : Press::New;
}

bool HeldKey::TakeRelease(const QKeyEvent &event)
{
    if (event.key() != m_key)
        return false;
    if (event.isAutoRepeat())
        return true;
    // Held until it is clear that no press of the same time stamp follows.
    if (Waiting())
        End();
    m_upTime = event.timestamp();
    m_upModifiers = event.modifiers();
    m_upScanCode = event.nativeScanCode();
    if (m_upTime == 0)
        End();
    else
        StartWait();
    return true;
}

void HeldKey::Settle()
{
    if (Waiting())
        End();
}

bool HeldKey::Waiting() const
{
    return m_stepped || m_wait->isActive();
}

void HeldKey::StartWait()
{
    if (g_stepped)
        g_stepped->Start(this, kRepeatGraceMs);
    else
        m_wait->start();
}

void HeldKey::StopWait()
{
    m_wait->stop();
    if (m_stepped)
        g_stepped->Stop(this);
}

void HeldKey::WaitOver()
{
    // A key the window system still holds down was released by a repeat
    // whose press is late (a loaded desktop): no end yet, ask again later.
    // Where the window system can't tell, the wait decides.
    if (KeyIsDown(m_upScanCode).value_or(false)) {
        StartWait();
        return;
    }
    End();
}

void HeldKey::End()
{
    StopWait();
    if (std::exchange(m_late, false))
        return;
    m_endedTime = m_upTime;
    m_ended(m_upModifiers);
}

} // namespace vlt::keys
