#pragma once
// Space held while the desktop's auto-repeat runs, as steps that every
// control taking a held key through keys::HeldKey must end alike: one press
// and one click at the real release, however late a repeat's press arrives.
// The rows' expected logs are the image button's (its key events, repeat
// clicks and states); other controls show the part all share: the pressed
// state and the clicks (ClicksAndStates).

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <optional>

namespace vlt::test {

// The X keycode of Space on a common keyboard; what the controls pass on.
constexpr quint32 kSpaceScanCode = 65;

// Steps: down/up (the key as the window system holds it now, or "unknown"
// when it can't tell), space@t and spaceUp@t (an unmarked press or release
// with the time stamp t), wait:n (n ms of the event loop), repeat (the
// button's repeat timer fires), S (the state). With clicksOnly the log keeps
// KeyUp, Click and the states: what a hold must end in, however the
// machine's load placed the wait against the late press.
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

// What every control shows of a row's expected log: its clicks ("Click")
// and its states ("S0" at rest, "S1" pressed), in their order.
inline QString ClicksAndStates(const QString &expected)
{
    QStringList kept;
    for (const QString &entry : expected.split(QLatin1Char(' '))) {
        if (entry.startsWith(QLatin1String("Click:")))
            kept << QStringLiteral("Click");
        else if (entry == QLatin1String("S0") || entry == QLatin1String("S1"))
            kept << entry;
    }
    return kept.join(QLatin1Char(' '));
}

// The control the steps hold the key on: where the key events go, what its
// repeat timer's firing is (nothing for a control without one), its state
// for the step S, and how the key is held where the control asks.
struct KeyHoldTarget
{
    QObject *receiver = nullptr;
    std::function<void()> repeat;
    std::function<QString()> state;
    std::function<void(std::optional<bool>)> setKey;
};

// Runs the steps; the target's own connections log what it raises and the
// step S appends its state to `log`. Returns the unknown step, or empty.
inline QString RunKeyHoldSteps(const QString &steps, const KeyHoldTarget &target, QStringList &log)
{
    auto key = [&](QEvent::Type type, ulong timestamp) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, kSpaceScanCode, 0, 0,
                    type == QEvent::KeyPress ? QStringLiteral(" ") : QString());
        e.setTimestamp(timestamp);
        QCoreApplication::sendEvent(target.receiver, &e);
    };
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("down"))
            target.setKey(true);
        else if (step == QLatin1String("up"))
            target.setKey(false);
        else if (step == QLatin1String("unknown"))
            target.setKey(std::nullopt);
        else if (step.startsWith(QLatin1String("space@")))
            key(QEvent::KeyPress, step.mid(6).toULong());
        else if (step.startsWith(QLatin1String("spaceUp@")))
            key(QEvent::KeyRelease, step.mid(8).toULong());
        else if (step.startsWith(QLatin1String("wait:")))
            QTest::qWait(step.mid(5).toInt());
        else if (step == QLatin1String("repeat")) {
            if (target.repeat)
                target.repeat();
        } else if (step == QLatin1String("S"))
            log << target.state();
        else
            return step;
    }
    return QString();
}

} // namespace vlt::test
