// Space held on the image button while the desktop's auto-repeat runs: one
// press, its repeats and one Click at the real release, however late a
// repeat's press arrives. The window system's key state is held by the test
// (test_keyhold_x11 takes it from a real X server).
#include <QTemporaryDir>
#include <QtTest>

#include "platform/keys/keystate.h"
#include "keyholdsteps.h"

using namespace vlt;
using vlt::test::kSpaceScanCode;

class TestKeyHold : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void hold_data() { vlt::test::KeyHoldRows(); }
    void hold()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        QFETCH(bool, clicksOnly);
        vlt::test::HeldKeyState key;
        const QString log = vlt::test::RunKeyHold(steps, clicksOnly, m_dir.path(), key.Setter());
        QCOMPARE(log, expected);
        if (steps.contains(QLatin1String("wait")))
            QCOMPARE(key.asked, kSpaceScanCode);
    }

    // The hold ended by the button itself, with the focus or its enabling:
    // a release that came clicks before the focus moves on, never after the
    // button was disabled.
    void settled_data() { vlt::test::SettledHoldRows({QStringLiteral("kv_Button")}); }
    void settled()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        vlt::test::HeldKeyState key;
        const QString log = vlt::test::RunKeyHold(steps, true, m_dir.path(), key.Setter());
        QCOMPARE(vlt::test::ClicksAndStates(log), expected);
    }

    // A handler that changes KeyUp's code keeps the Click from the hold's
    // end, as from a release.
    void keyUpHandlerCancelsTheClick()
    {
        vlt::test::HeldKeyState key;
        const QString log = vlt::test::RunKeyHold(
            QStringLiteral("unknown space@1000 spaceUp@1100 wait:100 S"), false, m_dir.path(), key.Setter(),
            [](kvButton *b) { QObject::connect(b, &kvButton::KeyUp, b, [](short &code, short &) { code = 0; }); });
        QCOMPARE(log, QStringLiteral("KeyDown32 KeyUp32 S1"));
    }

    // Without a window system that keeps key states (the offscreen platform)
    // or without a key code, nothing is known.
    void nothingKnownWithoutX11()
    {
        QCOMPARE(keys::KeyIsDown(kSpaceScanCode), std::optional<bool>());
        QCOMPARE(keys::KeyIsDown(0), std::optional<bool>());
    }
};

QTEST_MAIN(TestKeyHold)
#include "test_keyhold.moc"
