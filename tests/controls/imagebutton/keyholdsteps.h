#pragma once
// The held-key rows (tests/platform/keys/keyholdrows.h) on the image button:
// one press, its repeats and one Click at the real release, however late a
// repeat's press arrives. The key state that the button asks for is given by
// the test (held by it, or pressed on a real X server).

#include "buttonhost.h"
#include "platform/keys/heldwindow.h"

namespace vlt::test {

// Runs the steps on a button of a new form, with the focus, beside a control
// the focus can go to; `setKey` makes the key held, released or unknown
// where the button will ask, and `handler` is connected to the button after
// the log. Returns the log.
inline QString RunKeyHold(const QString &steps, bool clicksOnly, const QString &folder,
                          const std::function<void(std::optional<bool>)> &setKey,
                          const std::function<void(kvButton *)> &handler = {})
{
    DirectHost h(QSize(40, 20), folder);
    kvButton *b = h.button;
    std::function<void()> away = FocusNeighbour(h.form);
    b->setFocus(Qt::TabFocusReason);
    if (!b->hasFocus())
        return QStringLiteral("the button has no focus");
    // The repeat timer runs only when a step fires it.
    b->SetRepeatDelay(1000000);
    b->SetRepeatIntervall(1000000);
    QStringList log;
    QObject::connect(b, &kvButton::Click, b, [&](QString &e) { log << QStringLiteral("Click:") + e; });
    QObject::connect(b, &kvButton::ClickRepeat, b, [&](QString &e) {
        if (!clicksOnly)
            log << QStringLiteral("ClickRepeat:") + e;
    });
    QObject::connect(b, &kvButton::KeyDown, b, [&](short &k, short &) {
        if (!clicksOnly)
            log << QStringLiteral("KeyDown%1").arg(k);
    });
    QObject::connect(b, &kvButton::KeyUp, b, [&](short &k, short &) { log << QStringLiteral("KeyUp%1").arg(k); });
    if (handler)
        handler(b);
    KeyHoldTarget target;
    target.receiver = b;
    target.repeat = [&h] { h.Fire("ctmrRepeat"); };
    target.state = [b] { return QStringLiteral("S%1").arg(b->State()); };
    target.setKey = setKey;
    target.away = away;
    target.disable = [b] { b->SetEnabled(false); };
    const QString unknown = RunKeyHoldSteps(steps, target, log);
    return unknown.isEmpty() ? log.join(QLatin1Char(' ')) : QStringLiteral("unknown step ") + unknown;
}

} // namespace vlt::test
