// The cards' held Space on a real X server: the program runs on a private
// Xvfb of its own, Space is held there through XTEST with the server's
// auto-repeat on, and the server's own key events reach the card canvas,
// some of its repeats as a release and a press that Qt could not mark (the
// server and the program share one processor, as on a busy desktop). Each
// hold is one click at the release. Then the held-key rows of the image
// button on a card, the key held on the server.
#include "cardfixture.h"
#include "platform/keys/heldkey.h"
#include "platform/keys/privatexserver.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace vlt;
using cards::CardOf;
using cards::Selection;
using cards::View;
using vlt::test::kSpaceScanCode;

namespace {

// The Space events that reach the canvas from the server: its repeats, those
// marked as such and those that came as an unmarked release and press of one
// time stamp.
class SpaceEvents : public QObject
{
public:
    int marked = 0;
    int unmarkedPairs = 0;

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !event->spontaneous())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space)
            return false;
        if (type == QEvent::KeyRelease) {
            m_unmarkedRelease = key->isAutoRepeat() ? 0 : key->timestamp();
        } else {
            if (key->isAutoRepeat())
                ++marked;
            else if (m_unmarkedRelease != 0 && key->timestamp() == m_unmarkedRelease)
                ++unmarkedPairs;
            m_unmarkedRelease = 0;
        }
        return false;
    }

private:
    ulong m_unmarkedRelease = 0;
};

} // namespace

class TestCardCanvasX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    vlt::test::DropServerKeys m_drop;
    bool m_spaceDown = false;
    int m_unmarkedPairs = 0;

    void PressSpace(bool down)
    {
        vlt::test::FakeKey(kSpaceScanCode, down);
        m_spaceDown = down;
    }

    // Tisch 1 of the Saal listed, not selected, with the focus.
    static void FocusTisch1()
    {
        cards::List(cards::kSaal, true);
        View().pic_Scroller->setFocus(Qt::TabFocusReason);
        QCOMPARE(View().pic_Scroller->FocusCard(), CardOf(1));
    }

private slots:
    void initTestCase()
    {
        const QString noServer = vlt::test::NoKeyServer();
        if (!noServer.isEmpty())
            QFAIL(qPrintable(noServer));
        QVERIFY(m_dir.isValid());
        QVERIFY(cards::Prepare(m_dir.filePath(QStringLiteral("data.mdb"))));
        xcb_connection_t *c = vlt::test::XConnection();
        const uint32_t on = XCB_AUTO_REPEAT_MODE_ON;
        xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &on);
        xcb_get_keyboard_control_reply_t *control =
            xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr);
        QVERIFY(control);
        const bool repeats = control->global_auto_repeat == XCB_AUTO_REPEAT_MODE_ON
                             && (control->auto_repeats[kSpaceScanCode / 8] & (1u << (kSpaceScanCode % 8))) != 0;
        free(control);
        QVERIFY2(repeats, "the server's auto-repeat is off for Space");
        View().show();
        View().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&View()));
    }

    void cleanupTestCase()
    {
        forms::Unload<frm_Availability>();
        fixture::CloseDatabase();
    }

    void cleanup()
    {
        if (m_spaceDown)
            PressSpace(false);
        qApp->removeEventFilter(&m_drop);
        // What the server still sends of the hold goes before the next test.
        QTest::qWait(2 * keys::HeldKey::kRepeatGraceMs);
    }

    // Space held on the server, 1, 2 and 3 s: its events, repeats and all,
    // reach the canvas. The card shows pressed and is not clicked while the
    // key is down, and is clicked once after the release.
    void heldOnTheServer_data()
    {
        QTest::addColumn<int>("ms");
        for (int ms : {1000, 2000, 3000})
            QTest::addRow("%d ms", ms) << ms;
    }
    void heldOnTheServer()
    {
        QFETCH(int, ms);
        FocusTisch1();
        frm_Availability &v = View();
        const int card = CardOf(1);
        int clicks = 0;
        QObject context;
        connect(v.btn_Object[std::size_t(card)], &forms::PushButton::Click, &context, [&clicks] { ++clicks; });
        SpaceEvents events;
        v.pic_Scroller->installEventFilter(&events);
        PressSpace(true);
        // The program's own event loop: it takes each event as it comes.
        // (QTest::qWait sleeps between its turns, so the release and the
        // press of a repeat would come in together and be marked.)
        QEventLoop hold;
        QTimer::singleShot(ms, &hold, &QEventLoop::quit);
        hold.exec();
        const int clicksHeld = clicks;
        const int pressedHeld = v.pic_Scroller->PressedCard();
        PressSpace(false);
        const bool clicked = QTest::qWaitFor([&clicks, clicksHeld] { return clicks > clicksHeld; });
        QTest::qWait(4 * keys::HeldKey::kRepeatGraceMs);
        v.pic_Scroller->removeEventFilter(&events);
        qInfo("held %d ms: %d marked repeats, %d unmarked release/press pairs reached the canvas", ms, events.marked,
              events.unmarkedPairs);
        m_unmarkedPairs += events.unmarkedPairs;
        QVERIFY2(events.marked + events.unmarkedPairs > 0, "the server repeated nothing");
        QCOMPARE(clicksHeld, 0);
        QCOMPARE(pressedHeld, card);
        QVERIFY2(clicked, "no click after the release");
        QCOMPARE(clicks, 1);
        QCOMPARE(v.pic_Scroller->PressedCard(), 0);
        QCOMPARE(Selection(), QStringList{"1"});
    }

    // The holds above are worth their name only when the window system's
    // unmarked repeats reached the canvas.
    void unmarkedRepeatsReachedTheCanvas()
    {
        qInfo("%d unmarked release/press pairs in all", m_unmarkedPairs);
        QVERIFY2(m_unmarkedPairs > 0, "no repeat reached the canvas unmarked");
    }

    // The held-key rows of the image button on a card, the key held on the
    // server (where the card asks) and the steps' events sent to the canvas.
    void heldSpaceAsTheButton_data() { vlt::test::KeyHoldRows(); }
    void heldSpaceAsTheButton()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        if (steps.contains(QLatin1String("unknown")))
            QSKIP("an X server always knows its keys");
        FocusTisch1();
        qApp->installEventFilter(&m_drop);
        cards::HeldOnCard hold([this](std::optional<bool> state) { PressSpace(state.value_or(false)); });
        QCOMPARE(hold.Run(steps), vlt::test::ClicksAndStates(expected));
    }
};

int main(int argc, char **argv)
{
    // The server and the program on one processor: the server's repeats
    // reach the canvas unmarked, as on a busy desktop.
    return vlt::test::RunOnPrivateXServer<TestCardCanvasX11>(argc, argv, "1280x800x24", true);
}

#include "test_cardcanvas_x11.moc"
