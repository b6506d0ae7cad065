// The window scroll bars: the range model, one event per new value, the bars'
// requests, the wheel (whole notches and added-up small deltas) and presses.
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest>

#include "controls/list/scrollbars.h"

using namespace vlt;

namespace {

// Records every event of one object as "Change 1", "Scroll 0", "Wheel 1 -48", "Click 0 2".
struct Recorder
{
    // Entries in the order the signals arrived, in the formats shown above.
    QStringList events;
    // Direct connections record each signal inside the call that raised it, so a test can check
    // events right after that call. The signals pass ints by reference, so a handler may change
    // them.
    void Attach(cScrollBars &sb)
    {
        QObject::connect(&sb, &cScrollBars::Change, &sb, [this](int &bar) { events << QStringLiteral("Change %1").arg(bar); },
                         Qt::DirectConnection);
        QObject::connect(&sb, &cScrollBars::Scroll, &sb, [this](int &bar) { events << QStringLiteral("Scroll %1").arg(bar); },
                         Qt::DirectConnection);
        QObject::connect(&sb, &cScrollBars::MouseWheel, &sb,
                         [this](int &bar, int &amount) { events << QStringLiteral("Wheel %1 %2").arg(bar).arg(amount); },
                         Qt::DirectConnection);
        QObject::connect(&sb, &cScrollBars::ScrollClick, &sb,
                         [this](int &bar, int &button) { events << QStringLiteral("Click %1 %2").arg(bar).arg(button); },
                         Qt::DirectConnection);
    }
};

// Builds a wheel event at the widget's centre with a vertical angle delta of zDelta. sendEvent
// delivers it at once, with no event loop needed.
void SendWheel(QWidget *to, int zDelta)
{
    const QPointF pos(to->width() / 2.0, to->height() / 2.0);
    QWheelEvent we(pos, to->mapToGlobal(pos), QPoint(), QPoint(0, zDelta), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(to, &we);
}

// The events its filter sees of a bar that is going: no longer a scroll bar,
// its destructor under way.
class WatchedBars : public cScrollBars
{
public:
    using cScrollBars::cScrollBars;
    // Number of filtered events whose widget was neither the window nor castable to QScrollBar.
    int going = 0;

protected:
    // During ~QWidget the QScrollBar part is already gone, so qobject_cast fails. Any event seen
    // from a bar in that state therefore counts as going.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched->isWidgetType() && watched != Window() && !qobject_cast<QScrollBar *>(watched))
            ++going;
        return cScrollBars::eventFilter(watched, event);
    }
};

} // namespace

class TestScrollBars : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    cScrollBars *m_sb = nullptr;
    Recorder *m_rec = nullptr;

private slots:
    // Each test gets a fresh 300 by 200 window with bars created on it and a recorder attached.
    void init()
    {
        m_window = new QWidget;
        m_window->resize(300, 200);
        m_sb = new cScrollBars;
        m_sb->Create(m_window);
        m_rec = new Recorder;
        m_rec->Attach(*m_sb);
    }
    // The scroll bar object is deleted before the window it was created on.
    void cleanup()
    {
        delete m_rec;
        delete m_sb;
        delete m_window;
    }

    // Max stays as set when the page size changes, and the bar widget shows the same maximum and
    // page step. Raising Min to 5 pulls the value of 0 up to 5 while Max stays 100.
    void maxKeepsItsValueWhenThePageChanges()
    {
        m_sb->SetLargeChange(1, 10);
        m_sb->SetMax(1, 100);
        QCOMPARE(m_sb->Max(1), 100);
        QCOMPARE(m_sb->LargeChange(1), 10);
        m_sb->SetLargeChange(1, 20);
        QCOMPARE(m_sb->Max(1), 100);
        QCOMPARE(m_sb->LargeChange(1), 20);
        m_sb->SetMin(1, 5);
        QCOMPARE(m_sb->Min(1), 5);
        QCOMPARE(m_sb->Max(1), 100);
        QCOMPARE(m_sb->Value(1), 5);   // kept inside the new range
        // The widget shows the same model.
        QCOMPARE(m_sb->BarWidget(1)->maximum(), 100);
        QCOMPARE(m_sb->BarWidget(1)->pageStep(), 20);
    }

    // A fresh bar has range 0 to 100, value 0 and LargeChange 0. Changes to bar 0 leave bar 1
    // untouched. SetMax raises no event because value 0 stays in range, so only SetValue raises
    // one Change.
    void freshRangeAndTheTwoBarsApart()
    {
        QCOMPARE(m_sb->Min(0), 0);
        QCOMPARE(m_sb->Max(0), 100);
        QCOMPARE(m_sb->Value(0), 0);
        QCOMPARE(m_sb->LargeChange(0), 0);
        m_sb->SetMax(0, 500000);
        m_sb->SetValue(0, 7);
        QCOMPARE(m_sb->Value(1), 0);
        QCOMPARE(m_sb->Max(1), 100);
        QCOMPARE(m_rec->events, QStringList{"Change 0"});
    }

    // Before Create there is no range, so Max and Value read 0 whatever was written, while
    // SmallChange is still stored.
    void beforeCreateTheRangeIsNotThere()
    {
        cScrollBars lone;
        lone.SetMax(1, 50);
        lone.SetValue(1, 10);
        QCOMPARE(lone.Max(1), 0);
        QCOMPARE(lone.Value(1), 0);
        lone.SetSmallChange(1, 16);   // stored states are kept all the same
        QCOMPARE(lone.SmallChange(1), 16);
    }

    void valueWrites_data()
    {
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("events");
        // Range 0 .. 100, value 40.
        QTest::newRow("same value: nothing") << 40 << 40 << QStringList{};
        QTest::newRow("new value: one Change") << 41 << 41 << QStringList{"Change 1"};
        QTest::newRow("past Max: kept at Max") << 500 << 100 << QStringList{"Change 1"};
        QTest::newRow("below Min: kept at Min") << -5 << 0 << QStringList{"Change 1"};
    }
    void valueWrites()
    {
        QFETCH(int, write);
        QFETCH(int, expected);
        QFETCH(QStringList, events);
        // The value is set to 40 first, and the events are cleared so that only the write under
        // test is recorded.
        m_sb->SetValue(1, 40);
        m_rec->events.clear();
        m_sb->SetValue(1, write);
        QCOMPARE(m_sb->Value(1), expected);
        QCOMPARE(m_rec->events, events);
        QCOMPARE(m_sb->BarWidget(1)->value(), expected);
    }

    void requests_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("events");
        // Range 0 .. 100, line 16, page 30.
        QTest::newRow("line up") << 40 << int(cScrollBars::LineUp) << 24 << QStringList{"Change 1"};
        QTest::newRow("line up at Min") << 0 << int(cScrollBars::LineUp) << 0 << QStringList{};
        QTest::newRow("line up near Min") << 10 << int(cScrollBars::LineUp) << 0 << QStringList{"Change 1"};
        QTest::newRow("line down near Max") << 90 << int(cScrollBars::LineDown) << 100 << QStringList{"Change 1"};
        QTest::newRow("line down at Max") << 100 << int(cScrollBars::LineDown) << 100 << QStringList{};
        QTest::newRow("page up") << 40 << int(cScrollBars::PageUp) << 10 << QStringList{"Change 1"};
        QTest::newRow("page down past Max") << 80 << int(cScrollBars::PageDown) << 100 << QStringList{"Change 1"};
        QTest::newRow("top") << 40 << int(cScrollBars::Top) << 0 << QStringList{"Change 1"};
        QTest::newRow("bottom") << 40 << int(cScrollBars::Bottom) << 100 << QStringList{"Change 1"};
        // EndScroll and ThumbPosition leave the value as it is.
        QTest::newRow("end of scroll") << 40 << int(cScrollBars::EndScroll) << 40 << QStringList{};
        QTest::newRow("thumb position") << 40 << int(cScrollBars::ThumbPosition) << 40 << QStringList{};
    }
    void requests()
    {
        QFETCH(int, start);
        QFETCH(int, request);
        QFETCH(int, expected);
        QFETCH(QStringList, events);
        m_sb->SetLargeChange(1, 30);
        m_sb->SetMax(1, 100);
        m_sb->SetSmallChange(1, 16);
        m_sb->SetValue(1, start);
        m_rec->events.clear();
        m_sb->ScrollMessage(1, request);
        QCOMPARE(m_sb->Value(1), expected);
        QCOMPARE(m_rec->events, events);
    }

    // While the thumb is dragged, each new position raises a Scroll and no Change. Repeating 55
    // raises nothing, and neither does releasing the thumb.
    void thumbDragReportsByScrollOnly()
    {
        m_sb->SetVisible(1, true);
        QScrollBar *bar = m_sb->BarWidget(1);
        bar->setSliderDown(true);
        bar->setSliderPosition(30);
        bar->setSliderPosition(55);
        bar->setSliderPosition(55);
        bar->setSliderDown(false);   // the closing end of scroll reports nothing new
        QCOMPARE(m_sb->Value(1), 55);
        QCOMPARE(m_rec->events, (QStringList{"Scroll 1", "Scroll 1"}));
    }

    // The bar widget's own actions go through the model with SmallChange and LargeChange: 0 + 16 =
    // 16, then 16 + 30 = 46, then to Max 100. Each raises one Change, and the widget shows the
    // model's value.
    void barClicksGoThroughTheModel()
    {
        m_sb->SetVisible(1, true);
        m_sb->SetSmallChange(1, 16);
        m_sb->SetLargeChange(1, 30);
        QScrollBar *bar = m_sb->BarWidget(1);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(m_sb->Value(1), 16);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(m_sb->Value(1), 46);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(m_sb->Value(1), 100);
        QCOMPARE(bar->value(), 100);
        QCOMPARE(m_rec->events, (QStringList{"Change 1", "Change 1", "Change 1"}));
    }

    void wheel_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("expected");       // value after the turns, from 200
        QTest::addColumn<QStringList>("amounts");   // lAmount of each MouseWheel
        // One notch of 120 moves WheelScrollLines times SmallChange, 3 * 16 = 48. A positive delta
        // gives a negative amount, so 200 - 48 = 152, and -240 gives 96, so 200 + 96 = 296.
        QTest::newRow("one notch away from the user") << QList<int>{120} << true << 152 << QStringList{"-48"};
        QTest::newRow("one notch towards the user") << QList<int>{-120} << true << 248 << QStringList{"48"};
        QTest::newRow("two notches at once") << QList<int>{-240} << true << 296 << QStringList{"96"};
        // With the bar hidden, MouseWheel still reports -48, but the value stays at 200.
        QTest::newRow("bar hidden: nothing scrolls") << QList<int>{120} << false << 200 << QStringList{"-48"};
        // Three deltas of -40 add up to one notch only on the third, giving amounts 0, 0 and 48.
        QTest::newRow("small deltas add up") << QList<int>{-40, -40, -40} << true << 248
                                             << QStringList{"0", "0", "48"};
        // With -100 three times, the totals are 100 (no notch), 200 (one notch, 80 left) and 180
        // (one notch, 60 left), so the value ends at 296.
        QTest::newRow("a rest carries on") << QList<int>{-100, -100, -100} << true << 296
                                           << QStringList{"0", "48", "48"};
        // A turn in the other direction drops the stored -100. The 120 that follows is one notch
        // back from 200 to 152.
        QTest::newRow("reversal drops the rest") << QList<int>{-100, 120} << true << 152
                                                 << QStringList{"0", "-48"};
        // After -60, a further -120 makes 180, which is still only one notch of 48.
        QTest::newRow("notch after a rest is one notch") << QList<int>{-60, -120} << true << 248
                                                         << QStringList{"0", "48"};
    }
    void wheel()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(bool, visible);
        QFETCH(int, expected);
        QFETCH(QStringList, amounts);
        m_sb->SetMax(1, 1000);
        m_sb->SetSmallChange(1, 16);
        m_sb->SetValue(1, 200);
        m_sb->SetVisible(1, visible);
        m_rec->events.clear();
        // The expected amounts assume three lines per notch.
        QCOMPARE(m_sb->WheelScrollLines(), 3);
        QStringList got;
        for (int d : deltas) {
            const int before = m_sb->Value(1);
            // WheelMessage reports true only when the value actually moved, checked on every
            // delta.
            const bool scrolled = m_sb->WheelMessage(d);
            QCOMPARE(scrolled, m_sb->Value(1) != before);
        }
        // Only bar 1's wheel events are kept. "Wheel 1 " is eight characters, so mid(8) leaves
        // just the amount.
        for (const QString &e : std::as_const(m_rec->events))
            if (e.startsWith(QLatin1String("Wheel 1 ")))
                got << e.mid(8);
        QCOMPARE(got, amounts);
        QCOMPARE(m_sb->Value(1), expected);
    }

    void wheelHandlerMayChangeTheAmount()
    {
        m_sb->SetMax(1, 1000);
        m_sb->SetVisible(1, true);
        // The handler overwrites the amount, and the value then moves by that amount, from 0 to 5.
        connect(m_sb, &cScrollBars::MouseWheel, this, [](int &, int &amount) { amount = 5; }, Qt::DirectConnection);
        QVERIFY(m_sb->WheelMessage(-120));
        QCOMPARE(m_sb->Value(1), 5);
    }

    // SmallChange 10 makes one notch 30. Two half notches over the bar widget are added up by
    // cScrollBars into another 30, giving 60.
    void wheelEventsOverTheWindow()
    {
        m_sb->SetMax(1, 1000);
        m_sb->SetSmallChange(1, 10);
        m_sb->SetVisible(1, true);
        m_window->show();
        SendWheel(m_window, -120);
        QCOMPARE(m_sb->Value(1), 30);
        SendWheel(m_sb->BarWidget(1), -60);   // over the bar too, by this object's rules
        SendWheel(m_sb->BarWidget(1), -60);
        QCOMPARE(m_sb->Value(1), 60);
    }

    void pressesOnTheBars()
    {
        m_sb->SetVisible(0, true);
        m_sb->SetVisible(1, true);
        m_window->show();
        // The expected clicks show a left press on bar 1 as button 1 and a right press on bar 0 as
        // button 2. A lone middle press reports no click.
        QTest::mousePress(m_sb->BarWidget(1), Qt::LeftButton, {}, QPoint(5, 40));
        QTest::mouseRelease(m_sb->BarWidget(1), Qt::LeftButton, {}, QPoint(5, 40));
        QTest::mousePress(m_sb->BarWidget(0), Qt::RightButton, {}, QPoint(40, 5));
        QTest::mouseRelease(m_sb->BarWidget(0), Qt::RightButton, {}, QPoint(40, 5));
        QTest::mousePress(m_sb->BarWidget(0), Qt::MiddleButton, {}, QPoint(40, 5));
        QStringList clicks;
        for (const QString &e : std::as_const(m_rec->events))
            if (e.startsWith(QLatin1String("Click")))
                clicks << e;
        QCOMPARE(clicks, (QStringList{"Click 1 1", "Click 0 2"}));
    }

    // SetOrientation shows or hides the widgets without changing the stored Visible state, which
    // stays false for bar 0. SetVisible then hides the widget again.
    void orientationShowsWithoutStoring()
    {
        m_sb->SetOrientation(cScrollBars::OrientationHorizontal);
        QVERIFY(!m_sb->BarWidget(0)->isHidden());
        QVERIFY(m_sb->BarWidget(1)->isHidden());
        QCOMPARE(m_sb->Visible(0), false);
        m_sb->SetOrientation(cScrollBars::OrientationBoth);
        QVERIFY(!m_sb->BarWidget(1)->isHidden());
        m_sb->SetVisible(0, false);
        QVERIFY(m_sb->BarWidget(0)->isHidden());
    }

    // With margins of 2, the contents are at (2, 2) and 296 by 196. The vertical bar sits at x =
    // 298 - ext. With both bars shown, the vertical bar loses ext of height and the horizontal bar
    // sits at y = 198 - ext, 296 - ext wide. After a resize to 400 by 100, the horizontal bar
    // moves to 98 - ext and widens to 396 - ext.
    void barsSitInsideTheContents()
    {
        m_window->setContentsMargins(2, 2, 2, 2);
        m_sb->SetVisible(1, true);
        const int ext = cScrollBars::SystemBarExtent();
        QCOMPARE(m_sb->BarWidget(1)->geometry(), QRect(298 - ext, 2, ext, 196));
        m_sb->SetVisible(0, true);
        QCOMPARE(m_sb->BarWidget(1)->geometry(), QRect(298 - ext, 2, ext, 196 - ext));
        QCOMPARE(m_sb->BarWidget(0)->geometry(), QRect(2, 198 - ext, 296 - ext, ext));
        m_window->show();
        m_window->resize(400, 100);
        QCOMPARE(m_sb->BarWidget(0)->geometry(), QRect(2, 98 - ext, 396 - ext, ext));
    }

    void flatStylesOnlyWhereBarsCanBeFlat()
    {
        // This platform's bars are the plain ones.
        QCOMPARE(m_sb->CanBeFlat(), false);
        // Where bars cannot be flat, any style asked for reads back as StyleRegular.
        m_sb->SetStyle(cScrollBars::StyleEncarta);
        QCOMPARE(m_sb->Style(), int(cScrollBars::StyleRegular));
        m_sb->SetStyle(cScrollBars::StyleRegular);
        QCOMPARE(m_sb->Style(), int(cScrollBars::StyleRegular));
        // An older platform offers them; the style asked for before Create holds.
        cScrollBars old;
        QWidget w;
        draw::OsVersion v;
        v.majorVersion = 5;
        v.minorVersion = 0;
        v.platformId = 2;
        // This OsVersion is one for which the object reports CanBeFlat. A flat style then puts a
        // style sheet on the bar.
        old.Create(&w, v);
        QCOMPARE(old.CanBeFlat(), true);
        old.SetStyle(cScrollBars::StyleFlat);
        QCOMPARE(old.Style(), int(cScrollBars::StyleFlat));
        QVERIFY(!old.BarWidget(1)->styleSheet().isEmpty());
        old.SetOrientation(cScrollBars::OrientationHorizontal);
        // With only the horizontal bar shown, StyleEncarta clears the vertical bar's style sheet
        // while the horizontal bar keeps one.
        old.SetStyle(cScrollBars::StyleEncarta);
        QVERIFY(old.BarWidget(1)->styleSheet().isEmpty());
        QVERIFY(!old.BarWidget(0)->styleSheet().isEmpty());
    }

    // The bars are let go without their events reaching the object as they
    // go: no event of a bar that is no longer a scroll bar (its destructor
    // under way) is looked at as one. The object's destructor lets them go
    // the same way.
    void barsGoUnwatched()
    {
        // Creating on a second window destroys the first bars, so the QPointer goes null. No event
        // from a half-destroyed bar reaches the filter, so going stays 0.
        QWidget window;
        window.resize(300, 200);
        WatchedBars bars;
        bars.Create(&window);
        bars.SetMax(1, 1000);
        bars.SetVisible(0, true);
        bars.SetVisible(1, true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPointer<QScrollBar> vertical = bars.BarWidget(1);
        QWidget other;
        bars.Create(&other);
        QVERIFY(vertical.isNull());
        QCOMPARE(bars.going, 0);
    }

    // Create on another window destroys the old bars and parents the new ones to the new window. A
    // wheel over the old window no longer moves the value.
    void createAgainReleasesTheOldWindow()
    {
        QPointer<QScrollBar> oldBar = m_sb->BarWidget(1);
        QWidget other;
        m_sb->Create(&other);
        QVERIFY(oldBar.isNull());
        QCOMPARE(m_sb->BarWidget(1)->parentWidget(), &other);
        m_sb->SetMax(1, 1000);
        m_sb->SetVisible(1, true);
        SendWheel(m_window, -120);   // the old window no longer scrolls anything
        QCOMPARE(m_sb->Value(1), 0);
    }
};

QTEST_MAIN(TestScrollBars)
#include "test_scrollbars.moc"
