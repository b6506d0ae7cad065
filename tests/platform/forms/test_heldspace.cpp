// Space held on the push button and the check box, and Return and the
// keypad's Enter on the push button, while the desktop's auto-repeat runs:
// one click (one toggle) at the real release, however late a repeat's press
// arrives, and a release that waits ends with the focus, never after the
// control was disabled. The waits are stepped by the rows. The window system's key
// state is held by the test (test_heldspace_x11 holds Space on a real X
// server).
#include <QtTest>

#include "heldformcontrol.h"

using namespace vlt;
using vlt::test::HeldFormControl;

class TestHeldSpace : public QObject
{
    Q_OBJECT

private slots:
    void hold_data() { vlt::test::KeyHoldRows(vlt::test::kHeldFormControls); }
    void hold()
    {
        QFETCH(QString, control);
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        vlt::test::HeldKeyState key;
        HeldFormControl c(control);
        QVERIFY(c.widget->hasFocus());
        QCOMPARE(c.Run(steps, key.Setter()), vlt::test::ClicksAndStates(expected));
        // A check box's click is one toggle.
        if (c.hasValue)
            QCOMPARE(c.changes, c.clicks);
        if (steps.contains(QLatin1String("wait")))
            QCOMPARE(key.asked, c.key.scanCode);
    }

    void settled_data() { vlt::test::SettledHoldRows(vlt::test::kHeldFormControls); }
    void settled()
    {
        QFETCH(QString, control);
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        vlt::test::HeldKeyState key;
        HeldFormControl c(control);
        QCOMPARE(c.Run(steps, key.Setter()), expected);
        if (c.hasValue)
            QCOMPARE(c.changes, c.clicks);
    }
};

QTEST_MAIN(TestHeldSpace)
#include "test_heldspace.moc"
