// The cards' held Space on a real X server: the program runs on a private
// Xvfb of its own, Space is held there through XTEST with the server's
// auto-repeat on, and the server's own key events reach the card canvas,
// some of its repeats as a release and a press that Qt could not mark (the
// server and the program share one processor, as on a busy desktop). Each
// hold is one click at the release. Then the held-key rows of the image
// button on a card, the key held on the server, and a hold that the focus
// leaving the canvas ends.
#include "cardfixture.h"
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

    // Space held on Tisch 1 for ms: what kept it from one click at the
    // release that selects it, or empty.
    static QString HoldOnTisch1(int ms, int &unmarkedPairs)
    {
        FocusTisch1();
        frm_Availability &v = View();
        const int card = CardOf(1);
        int clicks = 0;
        QObject context;
        connect(v.btn_Object[std::size_t(card)], &forms::PushButton::Click, &context, [&clicks] { ++clicks; });
        const vlt::test::ServerHold hold = vlt::test::HoldKeyOnServer(
            ms, v.pic_Scroller, [&clicks] { return clicks; },
            [&v, card] { return v.pic_Scroller->PressedCard() == card; });
        unmarkedPairs += hold.unmarkedPairs;
        if (!hold.NotOneClick().isEmpty())
            return hold.NotOneClick();
        if (v.pic_Scroller->PressedCard() != 0)
            return QStringLiteral("still pressed");
        if (Selection() != QStringList{"1"})
            return QStringLiteral("selected: ") + Selection().join(QLatin1Char(','));
        return QString();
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
        const QString noRepeat = vlt::test::RepeatSpace();
        if (!noRepeat.isEmpty())
            QFAIL(qPrintable(noRepeat));
        QVERIFY(m_dir.isValid());
        QVERIFY(cards::Prepare(m_dir.filePath(QStringLiteral("data.mdb"))));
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
        // What the server still sends of the hold goes before the next test
        // (and, where the steps sent their own key events, nowhere).
        QVERIFY(vlt::test::KeysSettled());
        qApp->removeEventFilter(&m_drop);
    }

    // Space held on the server, 1, 2 and 3 s: its events, repeats and all,
    // reach the canvas. The card shows pressed and is not clicked while the
    // key is down, and is clicked once after the release.
    void heldOnTheServer_data() { vlt::test::ServerHoldRows(); }
    void heldOnTheServer()
    {
        QFETCH(int, ms);
        const QString notOneClick = HoldOnTisch1(ms, m_unmarkedPairs);
        QVERIFY2(notOneClick.isEmpty(), qPrintable(notOneClick));
    }

    // The holds above are worth their name only when the window system's
    // unmarked repeats reached the canvas (more holds where none did yet).
    void unmarkedRepeatsReachedTheCanvas()
    {
        VLT_VERIFY_UNMARKED_REPEAT(vlt::test::UnmarkedRepeatReached(m_unmarkedPairs, HoldOnTisch1));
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

    // A release that still waits when the focus leaves the canvas clicks
    // the card as the focus goes, not from the wait after it.
    void heldSpaceEndsWithTheFocus()
    {
        FocusTisch1();
        qApp->installEventFilter(&m_drop);
        frm_Availability &v = View();
        cards::HeldOnCard hold([this](std::optional<bool> state) { PressSpace(state.value_or(false)); });
        forms::PushButton *next = v.btn_MoveBottom;
        hold.away = [next] { next->setFocus(Qt::TabFocusReason); };
        QCOMPARE(hold.Run(QStringLiteral("down space@1000 spaceUp@1100 away S up wait:100 S")),
                 QStringLiteral("Click S0 S0"));
        QVERIFY(next->hasFocus());
        QCOMPARE(Selection(), QStringList{"1"});
    }
};

int main(int argc, char **argv)
{
    // The server and the program on one processor: the server's repeats
    // reach the canvas unmarked, as on a busy desktop.
    return vlt::test::RunOnPrivateXServer<TestCardCanvasX11>(argc, argv, "1280x800x24", true);
}

#include "test_cardcanvas_x11.moc"
