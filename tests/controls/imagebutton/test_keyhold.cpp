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
    void cleanup() { keys::SetKeyStateSource({}); }

    void hold_data() { vlt::test::KeyHoldRows(); }
    void hold()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        QFETCH(bool, clicksOnly);
        std::optional<bool> held;
        quint32 asked = 0;
        keys::SetKeyStateSource([&](quint32 scanCode) {
            asked = scanCode;
            return held;
        });
        const QString log = vlt::test::RunKeyHold(steps, clicksOnly, m_dir.path(),
                                                  [&](std::optional<bool> state) { held = state; });
        QCOMPARE(log, expected);
        if (steps.contains(QLatin1String("wait")))
            QCOMPARE(asked, kSpaceScanCode);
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
