// Space held on kv_Command while the desktop's auto-repeat runs: KeyDown
// for the press and each repeat, one KeyUp and one Click at the real
// release, however late a repeat's press arrives; a release that waits
// ends with the focus, never after the button was disabled. The window
// system's key state is held by the test (test_kvcommand_x11 holds Space on
// a real X server).
#include <QtTest>

#include "heldcommand.h"

using namespace vlt;
using vlt::test::HeldCommand;

class TestKvCommandKeyHold : public QObject
{
    Q_OBJECT

private slots:
    void hold_data() { vlt::test::KeyHoldRows(); }
    void hold()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        QFETCH(bool, clicksOnly);
        vlt::test::HeldKeyState key;
        HeldCommand c;
        QVERIFY(c.button->hasFocus());
        QString log = c.Run(steps, key.Setter());
        if (clicksOnly)
            log = vlt::test::Without(log, QStringLiteral("KeyDown"));
        QCOMPARE(log, vlt::test::KeyEventsAndClicks(expected));
        if (steps.contains(QLatin1String("wait")))
            QCOMPARE(key.asked, vlt::test::kSpaceScanCode);
    }

    void settled_data() { vlt::test::SettledHoldRows({QStringLiteral("kv_Command")}); }
    void settled()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        vlt::test::HeldKeyState key;
        HeldCommand c;
        const QString log = c.Run(steps, key.Setter());
        QCOMPARE(vlt::test::Without(vlt::test::Without(log, QStringLiteral("KeyDown")), QStringLiteral("KeyUp")),
                 expected);
        // The Click comes with its KeyUp.
        QCOMPARE(log.count(QStringLiteral("KeyUp32")), c.clicks);
    }

    // A handler that changes KeyUp's code keeps the Click from the hold's
    // end, as from a release.
    void keyUpHandlerCancelsTheClick()
    {
        vlt::test::HeldKeyState key;
        HeldCommand c;
        QObject::connect(c.button, &kv_Command::KeyUp, c.button, [](short &code, short &) { code = 0; });
        QCOMPARE(c.Run(QStringLiteral("unknown space@1000 spaceUp@1100 wait:100 S"), key.Setter()),
                 QStringLiteral("KeyDown32 KeyUp32 S1"));
        QCOMPARE(c.clicks, 0);
    }
};

QTEST_MAIN(TestKvCommandKeyHold)
#include "test_kvcommand_keyhold.moc"
