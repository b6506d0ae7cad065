// A held key taken as one press and one release: the held-key rows on the
// shared piece alone (the image button and the cards run them too), how it
// sorts the presses and settles a waiting release (also when its owner loses
// the focus), and the waits a test steps itself. No wait runs on the event
// loop's timers here: each test steps them.
#include <QKeyEvent>
#include <QTimer>
#include <QtTest>

#include "keyholdrows.h"
#include "platform/keys/heldkey.h"

using namespace vlt;
using keys::HeldKey;

namespace {

// The least control: pressed from a hold's press to its end, one click at
// the end.
class Control : public QObject
{
public:
    HeldKey space{this, Qt::Key_Space, "tmrSpaceUp", [this](Qt::KeyboardModifiers modifiers) {
                      log << QStringLiteral("Click");
                      endedWith = modifiers;
                      pressed = false;
                  }};
    QStringList log;
    QList<HeldKey::Press> presses;
    bool pressed = false;
    Qt::KeyboardModifiers endedWith;

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const HeldKey::Press press = space.TakePress(*static_cast<QKeyEvent *>(event));
            presses << press;
            if (press == HeldKey::Press::New)
                pressed = true;
            return true;
        }
        if (event->type() == QEvent::KeyRelease) {
            space.TakeRelease(*static_cast<QKeyEvent *>(event));
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            log << QStringLiteral("FocusOut");
        return QObject::event(event);
    }
};

void Key(Control &c, QEvent::Type type, int key, ulong timestamp, bool autoRepeat = false,
         Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent e(type, key, modifiers, vlt::test::kSpaceScanCode, 0, 0, QString(), autoRepeat);
    e.setTimestamp(timestamp);
    QCoreApplication::sendEvent(&c, &e);
}

} // namespace

class TestHeldKey : public QObject
{
    Q_OBJECT

private slots:
    void hold_data() { vlt::test::KeyHoldRows(); }
    void hold()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        vlt::test::HeldKeyState key;
        Control c;
        vlt::test::KeyHoldTarget target;
        target.receiver = &c;
        target.state = [&c] { return QStringLiteral("S%1").arg(c.pressed ? 1 : 0); };
        target.setKey = key.Setter();
        QCOMPARE(vlt::test::RunKeyHoldSteps(steps, target, c.log), QString());
        QCOMPARE(c.log.join(QLatin1Char(' ')), vlt::test::ClicksAndStates(expected));
    }

    // Waits stepped by the test: none runs on a timer of the event loop;
    // each ends exactly where its time comes, in the order of the ends, and
    // one that finds the key still down waits again. A control that goes
    // leaves no wait behind.
    void steppedWaits()
    {
        vlt::test::HeldKeyState key;
        key.held = true;
        keys::SteppedWaits waits;
        Control a;
        Control b;
        Key(a, QEvent::KeyPress, Qt::Key_Space, 100);
        Key(a, QEvent::KeyRelease, Qt::Key_Space, 200);
        QVERIFY(!a.findChild<QTimer *>(QStringLiteral("tmrSpaceUp"))->isActive());
        QCOMPARE(waits.Running(), 1);
        waits.Advance(HeldKey::kRepeatGraceMs - 1);
        QCOMPARE(a.log, QStringList());
        Key(b, QEvent::KeyPress, Qt::Key_Space, 300);
        Key(b, QEvent::KeyRelease, Qt::Key_Space, 400);
        // a's wait ends, the key down: it waits again, after b's.
        waits.Advance(1);
        QCOMPARE(a.log, QStringList());
        QCOMPARE(key.asked, vlt::test::kSpaceScanCode);
        QCOMPARE(waits.Running(), 2);
        key.held = false;
        waits.Advance(HeldKey::kRepeatGraceMs - 1);
        QCOMPARE(b.log, QStringList{"Click"});
        QCOMPARE(a.log, QStringList());
        waits.Advance(1);
        QCOMPARE(a.log, QStringList{"Click"});
        QCOMPARE(waits.Running(), 0);
        {
            Control gone;
            Key(gone, QEvent::KeyPress, Qt::Key_Space, 500);
            Key(gone, QEvent::KeyRelease, Qt::Key_Space, 600);
            QCOMPARE(waits.Running(), 1);
        }
        QCOMPARE(waits.Running(), 0);
        waits.Advance(2 * HeldKey::kRepeatGraceMs);
    }

    // Another key while a release waits: the hold ends first, with the
    // release's modifiers, and the other key is told apart. A marked
    // repeat's release waits for nothing.
    void anotherKeyEndsTheWait()
    {
        keys::SteppedWaits waits;
        Control c;
        Key(c, QEvent::KeyPress, Qt::Key_Space, 100);
        Key(c, QEvent::KeyRelease, Qt::Key_Space, 200, true);
        Key(c, QEvent::KeyPress, Qt::Key_Space, 200, true);
        QCOMPARE(c.log, QStringList());
        Key(c, QEvent::KeyRelease, Qt::Key_Space, 300, false, Qt::ShiftModifier);
        QCOMPARE(c.log, QStringList());
        Key(c, QEvent::KeyPress, Qt::Key_A, 310);
        QCOMPARE(c.log, QStringList{"Click"});
        QCOMPARE(c.endedWith, Qt::KeyboardModifiers(Qt::ShiftModifier));
        QCOMPARE(c.presses, (QList<HeldKey::Press>{HeldKey::Press::New, HeldKey::Press::Repeat,
                                                    HeldKey::Press::Other}));
        // Nothing waits any more.
        QCOMPARE(waits.Running(), 0);
        waits.Advance(2 * HeldKey::kRepeatGraceMs);
        QCOMPARE(c.log, QStringList{"Click"});
    }

    // A waiting release settled (the control loses the focus) ends its hold
    // at once; with none waiting, settling does nothing. A release without
    // a time stamp (sent, not typed) ends it at once.
    void settle()
    {
        keys::SteppedWaits waits;
        Control c;
        c.space.Settle();
        Key(c, QEvent::KeyPress, Qt::Key_Space, 100);
        Key(c, QEvent::KeyRelease, Qt::Key_Space, 200);
        QCOMPARE(c.log, QStringList());
        c.space.Settle();
        QCOMPARE(c.log, QStringList{"Click"});
        c.space.Settle();
        Key(c, QEvent::KeyPress, Qt::Key_Space, 0);
        Key(c, QEvent::KeyRelease, Qt::Key_Space, 0);
        QCOMPARE(c.log, (QStringList{"Click", "Click"}));
        QCOMPARE(waits.Running(), 0);
        waits.Advance(2 * HeldKey::kRepeatGraceMs);
        QCOMPARE(c.log, (QStringList{"Click", "Click"}));
    }

    // The owner losing the focus settles a waiting release before its own
    // handler runs; a focus out with nothing waiting does nothing.
    void focusOutSettles()
    {
        keys::SteppedWaits waits;
        Control c;
        Key(c, QEvent::KeyPress, Qt::Key_Space, 100);
        Key(c, QEvent::KeyRelease, Qt::Key_Space, 200);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&c, &out);
        QCOMPARE(c.log, (QStringList{"Click", "FocusOut"}));
        QCoreApplication::sendEvent(&c, &out);
        QCOMPARE(waits.Running(), 0);
        waits.Advance(2 * HeldKey::kRepeatGraceMs);
        QCOMPARE(c.log, (QStringList{"Click", "FocusOut", "FocusOut"}));
    }
};

QTEST_MAIN(TestHeldKey)
#include "test_heldkey.moc"
