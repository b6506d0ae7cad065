#pragma once
// Space held while the desktop's auto-repeat runs, as steps that every
// control taking a held key through keys::HeldKey must end alike: one press
// and one click at the real release, however late a repeat's press arrives.
// The rows' expected logs are the image button's (its key events, repeat
// clicks and states); other controls show the part all share: the pressed
// state and the clicks (ClicksAndStates).

#include "platform/keys/heldkey.h"
#include "platform/keys/keystate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <optional>
#include <utility>

namespace vlt::test {

// The X keycodes of Space, Return and the keypad's Enter on a common
// keyboard; what the controls pass on.
constexpr quint32 kSpaceScanCode = 65;
constexpr quint32 kReturnScanCode = 36;
constexpr quint32 kEnterScanCode = 104;

// A key that the steps hold: its Qt key, its X keycode and its text.
struct HoldKey
{
    int key = Qt::Key_Space;
    quint32 scanCode = kSpaceScanCode;
    QString text = QStringLiteral(" ");
};

inline HoldKey ReturnKey()
{
    return HoldKey{Qt::Key_Return, kReturnScanCode, QStringLiteral("\r")};
}

inline HoldKey EnterKey()
{
    return HoldKey{Qt::Key_Enter, kEnterScanCode, QStringLiteral("\r")};
}

// The keys that press a push button, by name: "Space", "Return", "Enter"
// (the keypad's).
inline const QStringList kButtonKeys{QStringLiteral("Space"), QStringLiteral("Return"), QStringLiteral("Enter")};

inline HoldKey ButtonKey(const QString &name)
{
    if (name == QLatin1String("Return"))
        return ReturnKey();
    if (name == QLatin1String("Enter"))
        return EnterKey();
    return HoldKey();
}

// The window system's key state held by the test where the controls ask
// (keys::KeyIsDown), with the key code they asked for last; the window
// system's own again at its end.
class HeldKeyState
{
public:
    HeldKeyState()
    {
        keys::SetKeyStateSource([this](quint32 scanCode) {
            asked = scanCode;
            return held;
        });
    }
    ~HeldKeyState() { keys::SetKeyStateSource({}); }
    HeldKeyState(const HeldKeyState &) = delete;
    HeldKeyState &operator=(const HeldKeyState &) = delete;
    // The steps' setKey.
    std::function<void(std::optional<bool>)> Setter()
    {
        return [this](std::optional<bool> state) { held = state; };
    }
    std::optional<bool> held;
    quint32 asked = 0;
};

// Steps: down/up (the key as the window system holds it now, or "unknown"
// when it can't tell), space@t and spaceUp@t (an unmarked press or release
// of the held key, Space unless the control holds another, with the time
// stamp t), wait:n (n ms pass for the held key's wait, stepped
// by the test: however busy the machine, a wait ends exactly where the row
// puts it), repeat (the button's repeat timer fires), S (the state). With clicksOnly the log keeps
// KeyUp, Click and the states: what a hold must end in, however the
// machine's load placed the wait against the late press. Given controls, a
// first column "control" runs every row on each of them.
inline void KeyHoldRows(const QStringList &controls = {})
{
    if (!controls.isEmpty())
        QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("clicksOnly");
    auto row = [&controls](const QString &name, const char *steps, const char *expected, bool clicksOnly) {
        for (const QString &control : controls.isEmpty() ? QStringList{QString()} : controls) {
            const QString title = control.isEmpty() ? name : control + QStringLiteral(": ") + name;
            QTestData &data = QTest::newRow(qPrintable(title));
            if (!control.isEmpty())
                data << control;
            data << QString::fromLatin1(steps) << QString::fromLatin1(expected) << clicksOnly;
        }
    };
    // The repeat's release and its press come apart by 100 ms; the key
    // stays down all along.
    row(QStringLiteral("a repeat's press 100 ms late"),
        "down space@1000 S repeat spaceUp@1500 wait:100 S space@1500 repeat spaceUp@1600 space@1600 "
        "up spaceUp@1700 wait:100 S",
        "KeyDown32 S1 ClickRepeat:Control S1 KeyDown32 ClickRepeat:Control KeyDown32 KeyUp32 Click:Control S0",
        false);
    // The last repeat's press comes late, after the key went up on the
    // server; the real release follows it. One Click for the hold.
    for (int late : {20, 60, 100}) {
        const QByteArray steps = QStringLiteral("down space@1000 S spaceUp@1500 space@1500 spaceUp@1600 up "
                                                "wait:%1 space@1600 spaceUp@1650 wait:100 S")
                                     .arg(late)
                                     .toLatin1();
        row(QStringLiteral("the last repeat's press %1 ms late, key up").arg(late), steps.constData(),
            "S1 KeyUp32 Click:Control S0", true);
    }
    row(QStringLiteral("the late press raises nothing"),
        "down space@1000 spaceUp@1500 space@1500 spaceUp@1600 up wait:60 S space@1600 S spaceUp@1650 "
        "wait:100 S",
        "KeyDown32 KeyDown32 KeyUp32 Click:Control S0 S0 S0", false);
    // A real new press, of a later time stamp, 60 ms after the Click.
    row(QStringLiteral("a new press 60 ms after a Click"),
        "down space@1000 spaceUp@1500 space@1500 spaceUp@1600 up wait:60 down space@1660 S up spaceUp@1700 "
        "wait:100 S",
        "KeyDown32 KeyDown32 KeyUp32 Click:Control KeyDown32 S1 KeyUp32 Click:Control S0", false);
    row(QStringLiteral("a new press after the late one ended"),
        "down space@1000 spaceUp@1600 up wait:60 space@1600 spaceUp@1650 wait:60 down space@1700 S up "
        "spaceUp@1800 wait:100 S",
        "KeyDown32 KeyUp32 Click:Control KeyDown32 S1 KeyUp32 Click:Control S0", false);
    // The late press's own release never came before the next press.
    row(QStringLiteral("a new press while the late one is held"),
        "down space@1000 spaceUp@1600 up wait:60 space@1600 down space@1700 S up spaceUp@1800 wait:100 S",
        "KeyDown32 KeyUp32 Click:Control KeyDown32 S1 KeyUp32 Click:Control S0", false);
    // Released for real, then pressed again before the wait ended: the
    // first hold clicks when the new press comes.
    row(QStringLiteral("pressed again at once"),
        "down space@1000 spaceUp@1100 wait:60 space@1130 S up spaceUp@1200 wait:100 S",
        "KeyDown32 KeyUp32 Click:Control KeyDown32 S1 KeyUp32 Click:Control S0", false);
    row(QStringLiteral("released"), "up space@1000 spaceUp@1100 wait:100 S", "KeyDown32 KeyUp32 Click:Control S0",
        false);
    // A window system that can't tell: the wait decides, as before; a press
    // of the release's time stamp after it is the same hold's.
    row(QStringLiteral("key state unknown"), "unknown space@1000 spaceUp@1100 wait:100 S",
        "KeyDown32 KeyUp32 Click:Control S0", false);
    row(QStringLiteral("key state unknown, the press 60 ms late"),
        "unknown space@1000 spaceUp@1100 wait:60 space@1100 spaceUp@1130 wait:100 S",
        "KeyDown32 KeyUp32 Click:Control S0", false);
}

// A hold that a control ends itself, with the focus or its enabling, while
// its release waits for a repeat's press or while the key is down: the
// steps away (the focus goes to another control) and disable. The expected
// log is what every control shows (clicks and states): a release that came
// clicks before the focus moves on, never after the control was disabled.
inline void SettledHoldRows(const QStringList &controls)
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");
    const char *const rows[][3] = {
        {"the focus moves on while the release waits", "down space@1000 spaceUp@1100 away S wait:100 S",
         "Click S0 S0"},
        {"disabled while the release waits", "down space@1000 spaceUp@1100 disable S up wait:100 S", "S0 S0"},
        {"disabled while the key is down", "down space@1000 S disable up spaceUp@1100 wait:100 S", "S1 S0"},
    };
    for (const QString &control : controls)
        for (const auto &row : rows)
            QTest::addRow("%s: %s", qPrintable(control), row[0])
                << control << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2]);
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

// A row's expected log on a button without a repeat timer: the image
// button's key events and clicks, a click named "Click".
inline QString KeyEventsAndClicks(const QString &expected)
{
    QStringList kept;
    for (const QString &entry : expected.split(QLatin1Char(' '))) {
        if (entry.startsWith(QLatin1String("Click:")))
            kept << QStringLiteral("Click");
        else if (!entry.startsWith(QLatin1String("ClickRepeat:")))
            kept << entry;
    }
    return kept.join(QLatin1Char(' '));
}

// The control the steps hold the key on: where the key events go, the key,
// what its repeat timer's firing is (nothing for a control without one), its
// state for the step S, how the key is held where the control asks, and, for
// the steps away and disable, how the focus leaves it and how it is disabled.
struct KeyHoldTarget
{
    QObject *receiver = nullptr;
    HoldKey key;
    std::function<void()> repeat;
    std::function<QString()> state;
    std::function<void(std::optional<bool>)> setKey;
    std::function<void()> away;
    std::function<void()> disable;
};

// Runs the steps; the target's own connections log what it raises and the
// step S appends its state to `log`. The held keys' waits run only in the
// steps wait:n. Returns the unknown step, or empty.
inline QString RunKeyHoldSteps(const QString &steps, const KeyHoldTarget &target, QStringList &log)
{
    keys::SteppedWaits waits;
    auto key = [&](QEvent::Type type, ulong timestamp) {
        QKeyEvent e(type, target.key.key, Qt::NoModifier, target.key.scanCode, 0, 0,
                    type == QEvent::KeyPress ? target.key.text : QString());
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
            waits.Advance(step.mid(5).toInt());
        else if (step == QLatin1String("repeat")) {
            if (target.repeat)
                target.repeat();
        } else if (step == QLatin1String("S"))
            log << target.state();
        else if (step == QLatin1String("away") && target.away)
            target.away();
        else if (step == QLatin1String("disable") && target.disable)
            target.disable();
        else
            return step;
    }
    return QString();
}

// A control of a table of those that take a held Space: where the key
// events go and whether it shows the key down. The table's own connection
// tells each click (Clicked); a control with a value (a check box) counts
// its changes too.
struct HeldControl
{
    QObject *control = nullptr;
    HoldKey key;
    std::function<bool()> down;
    std::function<void()> away;
    std::function<void()> disable;
    int clicks = 0;
    int changes = 0;
    bool hasValue = false;
    QStringList log;

    void Clicked()
    {
        ++clicks;
        log << QStringLiteral("Click");
    }
    // Runs the steps (`setKey` holds the key where the control asks);
    // the log of clicks and states, or the unknown step.
    QString Run(const QString &steps, std::function<void(std::optional<bool>)> setKey)
    {
        KeyHoldTarget target;
        target.receiver = control;
        target.key = key;
        target.state = [this] { return QStringLiteral("S%1").arg(down() ? 1 : 0); };
        target.setKey = std::move(setKey);
        target.away = away;
        target.disable = disable;
        const QString unknown = RunKeyHoldSteps(steps, target, log);
        return unknown.isEmpty() ? log.join(QLatin1Char(' ')) : QStringLiteral("unknown step ") + unknown;
    }
};

} // namespace vlt::test
