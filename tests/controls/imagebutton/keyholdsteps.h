#pragma once
// Space held on the image button while the desktop's auto-repeat runs, as
// steps: one press, its repeats and one Click at the real release, however
// late a repeat's press arrives. The key state that the button asks for is
// given by the test (held by it, or pressed on a real X server).

#include <QKeyEvent>
#include <QtTest>

#include <functional>
#include <optional>

#include "buttonhost.h"

namespace vlt::test {

// The X keycode of Space on a common keyboard; what the button passes on.
constexpr quint32 kSpaceScanCode = 65;

// Steps: down/up (the key as the window system holds it now, or "unknown"
// when it can't tell), space@t and spaceUp@t (an unmarked press or release
// with the time stamp t), wait:n (n ms of the event loop), repeat (the repeat
// timer fires), S (the state). With clicksOnly the log keeps KeyUp, Click and
// the states: what a hold must end in, however the machine's load placed the
// wait against the late press.
inline void KeyHoldRows()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("clicksOnly");
    // The repeat's release and its press come apart by 100 ms; the key
    // stays down all along.
    QTest::newRow("a repeat's press 100 ms late")
        << "down space@1000 S repeat spaceUp@1500 wait:100 S space@1500 repeat spaceUp@1600 space@1600 "
           "up spaceUp@1700 wait:100 S"
        << "KeyDown32 S1 ClickRepeat:Control S1 KeyDown32 ClickRepeat:Control KeyDown32 KeyUp32 Click:Control S0"
        << false;
    // The last repeat's press comes late, after the key went up on the
    // server; the real release follows it. One Click for the hold.
    for (int late : {20, 60, 100}) {
        QTest::addRow("the last repeat's press %d ms late, key up", late)
            << QStringLiteral("down space@1000 S spaceUp@1500 space@1500 spaceUp@1600 up wait:%1 space@1600 "
                              "spaceUp@1650 wait:100 S")
                   .arg(late)
            << "S1 KeyUp32 Click:Control S0" << true;
    }
    QTest::newRow("the late press raises nothing")
        << "down space@1000 spaceUp@1500 space@1500 spaceUp@1600 up wait:60 S space@1600 S spaceUp@1650 "
           "wait:100 S"
        << "KeyDown32 KeyDown32 KeyUp32 Click:Control S0 S0 S0" << false;
    // A real new press, of a later time stamp, 60 ms after the Click.
    QTest::newRow("a new press 60 ms after a Click")
        << "down space@1000 spaceUp@1500 space@1500 spaceUp@1600 up wait:60 down space@1660 S up spaceUp@1700 "
           "wait:100 S"
        << "KeyDown32 KeyDown32 KeyUp32 Click:Control KeyDown32 S1 KeyUp32 Click:Control S0" << false;
    QTest::newRow("a new press after the late one ended")
        << "down space@1000 spaceUp@1600 up wait:60 space@1600 spaceUp@1650 wait:60 down space@1700 S up "
           "spaceUp@1800 wait:100 S"
        << "KeyDown32 KeyUp32 Click:Control KeyDown32 S1 KeyUp32 Click:Control S0" << false;
    // The late press's own release never came before the next press.
    QTest::newRow("a new press while the late one is held")
        << "down space@1000 spaceUp@1600 up wait:60 space@1600 down space@1700 S up spaceUp@1800 wait:100 S"
        << "KeyDown32 KeyUp32 Click:Control KeyDown32 S1 KeyUp32 Click:Control S0" << false;
    // Released for real, then pressed again before the wait ended: the
    // first hold clicks when the new press comes.
    QTest::newRow("pressed again at once")
        << "down space@1000 spaceUp@1100 wait:60 space@1130 S up spaceUp@1200 wait:100 S"
        << "KeyDown32 KeyUp32 Click:Control KeyDown32 S1 KeyUp32 Click:Control S0" << false;
    QTest::newRow("released") << "up space@1000 spaceUp@1100 wait:100 S"
                              << "KeyDown32 KeyUp32 Click:Control S0" << false;
    // A window system that can't tell: the wait decides, as before; a press
    // of the release's time stamp after it is the same hold's.
    QTest::newRow("key state unknown") << "unknown space@1000 spaceUp@1100 wait:100 S"
                                       << "KeyDown32 KeyUp32 Click:Control S0" << false;
    QTest::newRow("key state unknown, the press 60 ms late")
        << "unknown space@1000 spaceUp@1100 wait:60 space@1100 spaceUp@1130 wait:100 S"
        << "KeyDown32 KeyUp32 Click:Control S0" << false;
}

// Runs the steps on a button of a new form; `setKey` makes the key held,
// released or unknown where the button will ask. Returns the log.
inline QString RunKeyHold(const QString &steps, bool clicksOnly, const QString &folder,
                          const std::function<void(std::optional<bool>)> &setKey)
{
    DirectHost h(QSize(40, 20), folder);
    kvButton *b = h.button;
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
    auto key = [&](QEvent::Type type, ulong timestamp) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, kSpaceScanCode, 0, 0,
                    type == QEvent::KeyPress ? QStringLiteral(" ") : QString());
        e.setTimestamp(timestamp);
        QCoreApplication::sendEvent(b, &e);
    };
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("down"))
            setKey(true);
        else if (step == QLatin1String("up"))
            setKey(false);
        else if (step == QLatin1String("unknown"))
            setKey(std::nullopt);
        else if (step.startsWith(QLatin1String("space@")))
            key(QEvent::KeyPress, step.mid(6).toULong());
        else if (step.startsWith(QLatin1String("spaceUp@")))
            key(QEvent::KeyRelease, step.mid(8).toULong());
        else if (step.startsWith(QLatin1String("wait:")))
            QTest::qWait(step.mid(5).toInt());
        else if (step == QLatin1String("repeat"))
            h.Fire("ctmrRepeat");
        else if (step == QLatin1String("S"))
            log << QStringLiteral("S%1").arg(b->State());
        else
            return QStringLiteral("unknown step ") + step;
    }
    return log.join(QLatin1Char(' '));
}

} // namespace vlt::test
