// The card canvas of the availability view over a fixture venue: on every
// kind of card the focus ring, the outline under the mouse and the pressed
// one stand out from the card's panel as painted; a double click anywhere on
// a card is one click; a held Space clicks once, also when the window
// system's repeats come unmarked; a card that takes the focus by the
// keyboard, or is clicked by Space, is scrolled into view by whole rows.

#include "cardfixture.h"
#include "platform/codes/palette.h"
#include "platform/keys/keystate.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace vlt;
using cards::CardOf;
using cards::Selection;
using cards::View;

namespace {

void List(bool showOK)
{
    cards::List(cards::kSaal, showOK);
}

// The card's button on the canvas.
QRect ButtonOf(int card)
{
    const frm_Availability &v = View();
    return v.btn_Object[std::size_t(card)]->geometry().translated(v.pic_Object[std::size_t(card)]->pos());
}

QImage Shown(const QRect &area)
{
    return View().pic_Scroller->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

void MoveMouse(const QPoint &at)
{
    QMouseEvent move(QEvent::MouseMove, at, View().pic_Scroller->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(View().pic_Scroller, &move);
}

void Space(QEvent::Type type, bool autoRepeat = false)
{
    QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
    QApplication::sendEvent(View().pic_Scroller, &key);
}

// What a mark changed of the button's picture: the pixels that differ, and
// how many of them stand out from the panel.
struct Mark
{
    int changed = 0;
    int standingOut = 0;
};

Mark Compare(const QImage &before, const QImage &after, QRgb panel)
{
    Mark mark;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb pixel = after.pixel(x, y);
            if (pixel == before.pixel(x, y))
                continue;
            ++mark.changed;
            if (palette::ContrastRatio(pixel, panel) >= palette::kLeastMarkContrast)
                ++mark.standingOut;
        }
    return mark;
}

// A line around the button, dotted or not, of which most pixels stand out.
bool StandsOut(const Mark &mark, const QSize &button)
{
    return mark.standingOut >= (button.width() + button.height()) / 2 && mark.standingOut * 4 >= mark.changed * 3;
}

// The viewport as the screen shows it.
QImage Viewport()
{
    return View().pic_List->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The Halle's cards in listing order.
std::vector<int> HalleCards()
{
    std::vector<int> listed;
    for (int i = 0; i < cards::kHalleObjects; ++i)
        listed.push_back(CardOf(cards::kFirstPlatz + i));
    return listed;
}

// The user's keys and the toolbar: tabIn (Tab from the toolbar's last
// button into the canvas), backtabIn (Shift+Tab into the canvas), tab,
// tab:n, backtab and space on the canvas, bottom (the toolbar's command).
QString FocusSteps(const QString &steps)
{
    frm_Availability &v = View();
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("tabIn")) {
            v.btn_MoveBottom->setFocus(Qt::TabFocusReason);
            QTest::keyClick(v.btn_MoveBottom, Qt::Key_Tab);
        } else if (step == QLatin1String("backtabIn")) {
            v.pic_Scroller->setFocus(Qt::BacktabFocusReason);
        } else if (step == QLatin1String("tab") || step.startsWith(QLatin1String("tab:"))) {
            for (int i = step == QLatin1String("tab") ? 1 : step.mid(4).toInt(); i > 0; --i)
                QTest::keyClick(v.pic_Scroller, Qt::Key_Tab);
        } else if (step == QLatin1String("backtab")) {
            QTest::keyClick(v.pic_Scroller, Qt::Key_Backtab);
        } else if (step == QLatin1String("space")) {
            QTest::keyClick(v.pic_Scroller, Qt::Key_Space);
        } else if (step == QLatin1String("bottom")) {
            v.btn_MoveBottom->PerformClick();
        } else {
            return step;
        }
    }
    return QString();
}

} // namespace

class TestCardCanvas : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // In the Saal Tisch 1 and Tisch 3 free in the window, Tisch 2 taken;
        // one of each card type.
        QVERIFY(cards::Prepare(m_dir.filePath(QStringLiteral("data.mdb"))));
        View().show();
        QVERIFY(QTest::qWaitForWindowActive(&View()));
    }

    void cleanupTestCase()
    {
        forms::Unload<frm_Availability>();
        fixture::CloseDatabase();
    }

    void cleanup() { keys::SetKeyStateSource({}); }

    void init()
    {
        View().pic_Scroller->clearFocus();
        MoveMouse(QPoint(View().pic_Scroller->width() - 2, View().pic_Scroller->height() - 2));
    }

    void marksStandOut_data()
    {
        QTest::addColumn<bool>("free");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("mark");
        const struct
        {
            const char *kind;
            bool free;
            int clicks;
        } kinds[] = {{"free", true, 0},
                     {"free, selected", true, 1},
                     {"free, deselected", true, 2},
                     {"taken", false, 0},
                     {"taken, selected", false, 1}};
        for (const auto &k : kinds)
            for (const char *mark : {"focus", "hover", "pressed", "space"})
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(k.kind), QLatin1String(mark))))
                    << k.free << k.clicks << QString::fromLatin1(mark);
    }

    // Each mark against the same button without it: the focus ring and the
    // outline under the mouse against the button at rest, the pressed
    // outline against the button under the mouse (the press moved the focus
    // to it) and against the focused one for a held Space.
    void marksStandOut()
    {
        QFETCH(bool, free);
        QFETCH(int, clicks);
        QFETCH(QString, mark);
        frm_Availability &v = View();
        CardCanvas *canvas = v.pic_Scroller;
        List(free);
        const int card = CardOf(free ? 1 : 2);
        QVERIFY(card > 0);
        for (int i = 0; i < clicks; ++i)
            v.btn_Object_Click(card);
        const QRect button = ButtonOf(card);
        // The panel as painted, beside the button.
        const QRgb panel = Shown(QRect(v.pic_Object[std::size_t(card)]->pos() + QPoint(3, 3), QSize(1, 1))).pixel(0, 0);
        QCOMPARE(QColor(panel), v.pic_Object[std::size_t(card)]->palette().color(QPalette::Window));

        const QImage rest = Shown(button);
        QImage before, after;
        if (mark == QLatin1String("focus")) {
            before = rest;
            canvas->setFocus(Qt::TabFocusReason);
            QCOMPARE(canvas->FocusCard(), card);
            after = Shown(button);
        } else if (mark == QLatin1String("hover")) {
            before = rest;
            MoveMouse(button.center());
            after = Shown(button);
        } else if (mark == QLatin1String("pressed")) {
            canvas->setFocus(Qt::TabFocusReason);
            MoveMouse(button.center());
            before = Shown(button);
            QTest::mousePress(canvas, Qt::LeftButton, {}, button.center());
            after = Shown(button);
            // Released off the button: no click.
            MoveMouse(button.bottomRight() + QPoint(20, 20));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, button.bottomRight() + QPoint(20, 20));
        } else {
            canvas->setFocus(Qt::TabFocusReason);
            before = Shown(button);
            Space(QEvent::KeyPress);
            after = Shown(button);
            // The focus leaving lets go of the key without a click.
            canvas->clearFocus();
        }
        QCOMPARE(Selection().size(), clicks % 2);
        const Mark m = Compare(before, after, panel);
        QVERIFY2(StandsOut(m, button.size()), qPrintable(QStringLiteral("%1 pixels changed, %2 of them at 3:1")
                                                              .arg(m.changed)
                                                              .arg(m.standingOut)));
        // Nothing of the mark remains once the button is at rest again.
        canvas->clearFocus();
        MoveMouse(QPoint(canvas->width() - 2, canvas->height() - 2));
        QCOMPARE(Shown(button), rest);
    }

    void doubleClickIsOneClick_data()
    {
        QTest::addColumn<QString>("part");
        for (const char *part : {"button", "panel", "name", "persons"})
            QTest::newRow(part) << QString::fromLatin1(part);
    }

    // The platform's sequence of a double click: press, release, the second
    // press as a double click, release.
    void doubleClickIsOneClick()
    {
        QFETCH(QString, part);
        frm_Availability &v = View();
        List(true);
        const std::size_t c = std::size_t(CardOf(3));
        const QPoint inCard = part == QLatin1String("button")  ? v.btn_Object[c]->geometry().center()
                              : part == QLatin1String("panel") ? QPoint(10, 10)
                              : part == QLatin1String("name")  ? v.lbl_Object[c]->geometry().center()
                                                               : v.lbl_Persons[c]->geometry().center();
        const QPoint at = v.pic_Object[c]->pos() + inCard;
        QTest::mouseClick(v.pic_Scroller, Qt::LeftButton, {}, at);
        QTest::mouseDClick(v.pic_Scroller, Qt::LeftButton, {}, at);
        QTest::mouseRelease(v.pic_Scroller, Qt::LeftButton, {}, at);
        QCOMPARE(Selection(), QStringList{"3"});
        QCOMPARE(v.pic_Object[c]->palette().color(QPalette::Window),
                 QColor(palette::Rgb(palette::kCardPanelSelected)));
        // The next click is a click again.
        QTest::mouseClick(v.pic_Scroller, Qt::LeftButton, {}, at);
        QCOMPARE(Selection(), QStringList());
    }

    // Two presses a double click apart on two cards click each.
    void doubleClickAcrossCardsClicksBoth()
    {
        frm_Availability &v = View();
        List(true);
        const int first = CardOf(1), second = CardOf(3);
        QCOMPARE(v.pic_Object[std::size_t(second)]->x() - v.pic_Object[std::size_t(first)]->x(),
                 CardCanvas::kPitchX);
        const QPoint end = v.pic_Object[std::size_t(first)]->geometry().topRight() + QPoint(0, 50);
        const QPoint start = v.pic_Object[std::size_t(second)]->pos() + QPoint(1, 50);
        QTest::mouseClick(v.pic_Scroller, Qt::LeftButton, {}, end);
        QTest::mouseDClick(v.pic_Scroller, Qt::LeftButton, {}, start);
        QTest::mouseRelease(v.pic_Scroller, Qt::LeftButton, {}, start);
        QCOMPARE(Selection(), (QStringList{"1", "3"}));
    }

    // A held Space repeats its press (and on X its release) until it is let
    // go: one click.
    void heldSpaceClicksOnce()
    {
        frm_Availability &v = View();
        List(true);
        v.pic_Scroller->setFocus(Qt::TabFocusReason);
        QCOMPARE(v.pic_Scroller->FocusCard(), CardOf(1));
        Space(QEvent::KeyPress);
        for (int i = 0; i < 5; ++i) {
            Space(QEvent::KeyRelease, true);
            Space(QEvent::KeyPress, true);
        }
        QCOMPARE(Selection(), QStringList());
        Space(QEvent::KeyRelease);
        QCOMPARE(Selection(), QStringList{"1"});
    }

    // The held-key rows of the image button on a card, held by each key that
    // presses a button (Space, Return, the keypad's Enter): the card shows
    // its button pressed and is clicked as the button is.
    void heldSpaceAsTheButton_data() { vlt::test::KeyHoldRows(vlt::test::kButtonKeys); }
    void heldSpaceAsTheButton()
    {
        QFETCH(QString, control);
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        List(true);
        View().pic_Scroller->setFocus(Qt::TabFocusReason);
        QCOMPARE(View().pic_Scroller->FocusCard(), CardOf(1));
        vlt::test::HeldKeyState key;
        cards::HeldOnCard hold(key.Setter());
        hold.key = vlt::test::ButtonKey(control);
        QCOMPARE(hold.Run(steps), vlt::test::ClicksAndStates(expected));
        // Each click toggled the card.
        QCOMPARE(Selection(), hold.log.count(QStringLiteral("Click")) % 2 ? QStringList{"1"} : QStringList());
        if (steps.contains(QLatin1String("wait")))
            QCOMPARE(key.asked, hold.key.scanCode);
    }

    // 20 cards in the Halle, 15 in view. The card that takes the focus, or
    // that Space clicks, is shown by whole rows through the scroll offset,
    // with its focus ring; a row command then moves one row from there.
    void focusedCardInView_data()
    {
        QTest::addColumn<QString>("before");   // from the listing's top
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("focused");      // in listing order, from 0
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("selected");    // the focused card's object
        QTest::addColumn<QString>("row");      // the row command then
        QTest::newRow("Tab from the last visible card") << "tabIn tab:14" << "tab" << 15 << 127 << false << "up";
        QTest::newRow("Shift+Tab from the first visible card after scrolling to the end")
            << "bottom tabIn" << "backtab" << 4 << 0 << false << "down";
        QTest::newRow("Tab into the canvas after scrolling to the end")
            << "bottom" << "tabIn" << 5 << 127 << false << "up";
        QTest::newRow("Shift+Tab into the canvas at the top") << "" << "backtabIn" << 14 << 0 << false << "down";
        QTest::newRow("Space on a focused card scrolled away by the toolbar")
            << "tabIn bottom" << "space" << 0 << 0 << true << "down";
        QTest::newRow("Tab on a focused card scrolled away by the toolbar")
            << "tabIn bottom" << "tab" << 1 << 0 << false << "down";
    }
    void focusedCardInView()
    {
        QFETCH(QString, before);
        QFETCH(QString, step);
        QFETCH(int, focused);
        QFETCH(int, offset);
        QFETCH(bool, selected);
        QFETCH(QString, row);
        const ScrollPause previous = SetScrollPause([] {});
        const auto restore = qScopeGuard([&previous] { SetScrollPause(previous); });
        frm_Availability &v = View();
        CardCanvas *canvas = v.pic_Scroller;
        cards::List(cards::kHalle, true);
        const std::vector<int> listed = HalleCards();
        QVERIFY(std::find(listed.begin(), listed.end(), 0) == listed.end());
        QCOMPARE(FocusSteps(before), QString());
        QCOMPARE(FocusSteps(step), QString());

        const int card = listed[std::size_t(focused)];
        QVERIFY(canvas->hasFocus());
        QCOMPARE(canvas->FocusCard(), card);
        QCOMPARE(v.lScrollStart, offset);
        QCOMPARE(canvas->y(), -v.lScrollStart);
        QCOMPARE(Selection(), selected ? QStringList{QString::number(cards::kFirstPlatz + focused)} : QStringList());

        // The focus ring in the viewport: the viewport with the focus and
        // without it differ around the card's button alone, all in view.
        const QImage ringed = Viewport();
        canvas->clearFocus();
        const QImage plain = Viewport();
        canvas->setFocus(Qt::OtherFocusReason);
        QCOMPARE(canvas->FocusCard(), card);
        const QRect button = ButtonOf(card).translated(canvas->pos());
        QVERIFY(ringed.rect().contains(button));
        int outside = 0;
        for (int y = 0; y < ringed.height(); ++y)
            for (int x = 0; x < ringed.width(); ++x)
                if (!button.contains(x, y) && ringed.pixel(x, y) != plain.pixel(x, y))
                    ++outside;
        QCOMPARE(outside, 0);
        const QRgb panel = v.pic_Object[std::size_t(card)]->palette().color(QPalette::Window).rgb();
        const Mark ring = Compare(plain.copy(button), ringed.copy(button), panel);
        QVERIFY2(StandsOut(ring, button.size()), qPrintable(QStringLiteral("%1 pixels changed, %2 of them at 3:1")
                                                                 .arg(ring.changed)
                                                                 .arg(ring.standingOut)));

        // One row from the offset shown.
        (row == QLatin1String("up") ? v.btn_MoveUp : v.btn_MoveDown)->PerformClick();
        QCOMPARE(v.lScrollStart, offset + (row == QLatin1String("up") ? -1 : 1) * CardCanvas::kPitchY);
        QCOMPARE(canvas->y(), -v.lScrollStart);
    }
};

QTEST_MAIN(TestCardCanvas)
#include "test_cardcanvas.moc"
