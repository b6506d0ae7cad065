// The card canvas of the availability view over a fixture venue: on every
// kind of card the focus ring, the outline under the mouse and the pressed
// one stand out from the card's panel as painted; a double click anywhere on
// a card is one click; a held Space clicks once.

#include "commandfixture.h"
#include "platform/codes/palette.h"
#include "reservations/availability.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

using namespace vlt;
using commands::At;
using commands::Exec;

namespace {

const double Day = MakeSerial(2024, 3, 4);   // a Monday

frm_Availability &View()
{
    return forms::Get<frm_Availability>();
}

// Lists the venue's free or taken objects for 10:00 to 11:00, the selection
// cleared.
void List(bool showOK)
{
    G().CurrentVenueID = 1;
    G().SelectedDate = Day;
    double from = 10.0, to = 11.0;
    View().ShowTimeBar(from, to);
    View().SetShowOK(showOK);
    View().SetTimeFilter(true);
}

int CardOf(int object)
{
    frm_Availability &v = View();
    for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
        if (!v.pic_Object[i]->isHidden() && v.pic_Object[i]->Tag() == QString::number(object))
            return int(i);
    return 0;
}

QStringList Selection()
{
    QStringList items;
    for (const auto &entry : View().ObjectSelected)
        items << *entry.item;
    return items;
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

} // namespace

class TestCardCanvas : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(commands::Prepare(m_dir.filePath(QStringLiteral("data.mdb")), {64, 65, 110, 114}));
        // Tisch 1 and Tisch 3 free in the window, Tisch 2 taken; one of
        // each card type.
        Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10)"));
        for (int i = 1; i <= 3; ++i)
            Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                "Persons, Sort) VALUES (%1, 1, 'Tisch %1', %1, 4, %2)")
                     .arg(i)
                     .arg(i * 10));
        commands::Add(commands::Resv{1, {2}, At(Day, 9), At(Day, 12), QStringLiteral("Berger")});
        G().TimeGridHours = 0.5;
        G().DefaultDurationHours = 1.0;
        View().show();
        QVERIFY(QTest::qWaitForWindowActive(&View()));
    }

    void cleanupTestCase()
    {
        forms::Unload<frm_Availability>();
        fixture::CloseDatabase();
    }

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
};

QTEST_MAIN(TestCardCanvas)
#include "test_cardcanvas.moc"
