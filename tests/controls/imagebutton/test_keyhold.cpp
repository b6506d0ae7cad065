// Space held on the image button while the desktop's auto-repeat runs: one
// press, its repeats and one Click at the real release, however late a
// repeat's press arrives. The window system's key state is held by the test.
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

#include "buttonhost.h"
#include "controls/imagebutton/keystate.h"

using namespace vlt;
using vlt::test::DirectHost;

namespace {

// The X keycode of Space on a common keyboard; what the button passes on.
constexpr quint32 kSpaceScanCode = 65;

} // namespace

class TestKeyHold : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void cleanup() { imagebutton::SetKeyStateSource({}); }

    // Steps: down/up (the key as the window system holds it now, or "unknown"
    // when it can't tell), space@t and spaceUp@t (an unmarked press or
    // release with the time stamp t), wait:n (n ms of the event loop),
    // repeat (the repeat timer fires), S (the state).
    void hold_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        // The repeat's release and its press come apart by 100 ms; the key
        // stays down all along.
        QTest::newRow("a repeat's press 100 ms late")
            << "down space@1000 S repeat spaceUp@1500 wait:100 S space@1500 repeat spaceUp@1600 space@1600 "
               "up spaceUp@1700 wait:100 S"
            << "KeyDown32 S1 ClickRepeat:Control S1 KeyDown32 ClickRepeat:Control KeyDown32 KeyUp32 Click:Control S0";
        // Released for real, then pressed again before the wait ended: the
        // first hold clicks when the new press comes.
        QTest::newRow("pressed again at once")
            << "down space@1000 spaceUp@1100 wait:60 space@1130 S up spaceUp@1200 wait:100 S"
            << "KeyDown32 KeyUp32 Click:Control KeyDown32 S1 KeyUp32 Click:Control S0";
        QTest::newRow("released") << "up space@1000 spaceUp@1100 wait:100 S"
                                  << "KeyDown32 KeyUp32 Click:Control S0";
        // A window system that can't tell: the wait decides, as before.
        QTest::newRow("key state unknown") << "unknown space@1000 spaceUp@1100 wait:100 S"
                                           << "KeyDown32 KeyUp32 Click:Control S0";
    }
    void hold()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        std::optional<bool> held;
        quint32 asked = 0;
        imagebutton::SetKeyStateSource([&](quint32 scanCode) {
            asked = scanCode;
            return held;
        });
        DirectHost h(QSize(40, 20), m_dir.path());
        kvButton *b = h.button;
        // The repeat timer runs only when a step fires it.
        b->SetRepeatDelay(1000000);
        b->SetRepeatIntervall(1000000);
        QStringList log;
        connect(b, &kvButton::Click, this, [&](QString &e) { log << QStringLiteral("Click:") + e; });
        connect(b, &kvButton::ClickRepeat, this, [&](QString &e) { log << QStringLiteral("ClickRepeat:") + e; });
        connect(b, &kvButton::KeyDown, this, [&](short &k, short &) { log << QStringLiteral("KeyDown%1").arg(k); });
        connect(b, &kvButton::KeyUp, this, [&](short &k, short &) { log << QStringLiteral("KeyUp%1").arg(k); });
        auto key = [&](QEvent::Type type, ulong timestamp) {
            QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, kSpaceScanCode, 0, 0, QString());
            e.setTimestamp(timestamp);
            QCoreApplication::sendEvent(b, &e);
        };
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("down"))
                held = true;
            else if (step == QLatin1String("up"))
                held = false;
            else if (step == QLatin1String("unknown"))
                held.reset();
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
                QFAIL(qPrintable(step));
        }
        QCOMPARE(log.join(QLatin1Char(' ')), expected);
        if (steps.contains(QLatin1String("wait")))
            QCOMPARE(asked, kSpaceScanCode);
    }

    // Without a window system that keeps key states (the offscreen platform)
    // or without a key code, nothing is known.
    void nothingKnownWithoutX11()
    {
        QCOMPARE(imagebutton::KeyIsDown(kSpaceScanCode), std::optional<bool>());
        QCOMPARE(imagebutton::KeyIsDown(0), std::optional<bool>());
    }
};

QTEST_MAIN(TestKeyHold)
#include "test_keyhold.moc"
