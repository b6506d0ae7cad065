// Mouse-leave tracking: the method choice, the leave notification and the capture method.
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include "controls/command/mousetrack/mousetrack.h"

using vlt::cMouseTrack;
using vlt::draw::OsVersion;

// Lets std::optional<OsVersion> serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(std::optional<OsVersion>)

namespace {

// The offscreen platform cannot grab the pointer and says so at every grab;
// Qt still routes the grab, which is what these tests look at.
QtMessageHandler g_previous = nullptr;
// Drops only the offscreen grab warnings; every other message goes on to the handler that
// initTestCase replaced.
void QuietGrabs(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("does not support grabbing the mouse")))
        g_previous(type, context, message);
}

// Only the platform and the two version numbers are set; the rows use platform 1 and 2.
OsVersion Version(int platform, int major, int minor)
{
    OsVersion v;
    v.platformId = platform;
    v.majorVersion = major;
    v.minorVersion = minor;
    return v;
}

// A form with the tracked button as its child.
struct Form
{
    QWidget form;
    // Parented to the form, so it is deleted with it.
    QWidget *button = new QWidget(&form);
    Form()
    {
        form.setGeometry(100, 100, 200, 100);
        button->setGeometry(10, 10, 80, 30);
        form.show();
        // Lets the show be handled before any test sends events to the button.
        QCoreApplication::processEvents();
    }
    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button_, Qt::MouseButtons held)
    {
        // The position is in the button's coordinates; the global position is mapped from the
        // button.
        QMouseEvent e(type, QPointF(pos), QPointF(button->mapToGlobal(pos)), button_, held, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &e);
    }
    void Leave()
    {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(button, &e);
    }
    void Activate(QEvent::Type type)
    {
        QEvent e(type);
        // Activation goes to the form, not to the button: the tracker has to notice its parent's
        // activation.
        QCoreApplication::sendEvent(&form, &e);
    }
};

} // namespace

class TestMouseTrack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { g_previous = qInstallMessageHandler(QuietGrabs); }

    // A comctl version of -1 means none is known; an empty optional means the OS version query
    // failed. Going by the rows: NT 4 or any major version from 5 gives 0. Otherwise comctl 4.71
    // or later gives 1, as with 5.81 or 6.0, and anything else gives 2. For example, NT 3.51 gives
    // 1 with comctl 4.71 but 2 with 4.70.
    void chooseMethod_data()
    {
        QTest::addColumn<std::optional<OsVersion>>("os");
        QTest::addColumn<int>("comctlMajor");
        QTest::addColumn<int>("comctlMinor");
        QTest::addColumn<int>("method");
        QTest::newRow("NT 4") << std::optional(Version(2, 4, 0)) << -1 << -1 << 0;
        QTest::newRow("NT 3.51 with comctl 4.71") << std::optional(Version(2, 3, 51)) << 4 << 71 << 1;
        QTest::newRow("NT 3.51 with comctl 4.70") << std::optional(Version(2, 3, 51)) << 4 << 70 << 2;
        QTest::newRow("95 with comctl 4.70") << std::optional(Version(1, 4, 0)) << 4 << 70 << 2;
        QTest::newRow("98 with comctl 5.81") << std::optional(Version(1, 4, 10)) << 5 << 81 << 1;
        QTest::newRow("95 without comctl") << std::optional(Version(1, 4, 0)) << -1 << -1 << 2;
        QTest::newRow("any platform from 5") << std::optional(Version(1, 5, 0)) << -1 << -1 << 0;
        QTest::newRow("version query failed") << std::optional<OsVersion>() << 6 << 0 << 1;
        QTest::newRow("nothing known") << std::optional<OsVersion>() << -1 << -1 << 2;
        // The platform the tests run on is expected to choose method 0.
        QTest::newRow("this platform") << std::optional(vlt::draw::CurrentOsVersion()) << -1 << -1 << 0;
    }
    void chooseMethod()
    {
        QFETCH(std::optional<OsVersion>, os);
        QFETCH(int, comctlMajor);
        QFETCH(int, comctlMinor);
        QFETCH(int, method);
        QCOMPARE(cMouseTrack::ChooseMethod(os, comctlMajor, comctlMinor), method);
    }

    void forcedMethod_data()
    {
        QTest::addColumn<int>("force");
        QTest::addColumn<int>("method");
        // Both -1 and the out-of-range 7 give 0, the method chosen automatically on this platform.
        QTest::newRow("automatic") << -1 << 0;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("other value") << 7 << 0;
    }
    void forcedMethod()
    {
        QFETCH(int, force);
        QFETCH(int, method);
        Form f;
        cMouseTrack t;
        t.AttachMouseTracking(f.button, force);
        QCOMPARE(t.Method(), method);
        QCOMPARE(t.TrackedWindow(), f.button);
    }

    void leaveNotification_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("user32") << 0;
        QTest::newRow("comctl32") << 1;
    }
    // Methods 0 and 1 act alike: a Start allows one reported Leave, and reporting it clears the
    // flag.
    void leaveNotification()
    {
        QFETCH(int, method);
        Form f;
        cMouseTrack t;
        QSignalSpy spy(&t, &cMouseTrack::MouseLeave);
        t.AttachMouseTracking(f.button, method);
        f.Leave();                       // nothing requested yet
        QCOMPARE(spy.count(), 0);
        t.StartMouseTracking();
        QVERIFY(t.Tracking());
        f.Leave();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!t.Tracking());
        f.Leave();                       // the request was used up
        QCOMPARE(spy.count(), 1);
        t.StartMouseTracking();
        // Detaching stops the reports but leaves the Tracking flag set.
        t.DetachMouseTracking();
        QVERIFY(t.Tracking());           // detaching keeps the flag
        f.Leave();
        QCOMPARE(spy.count(), 1);
    }

    void requestOutlivesTracker()
    {
        // A new tracker replaces one that had requested the leave: the request
        // stays with the window and the new tracker reports it, though its own
        // flag was never set.
        Form f;
        auto *first = new cMouseTrack;
        first->AttachMouseTracking(f.button, 0);
        first->StartMouseTracking();
        delete first;
        cMouseTrack second;
        QSignalSpy spy(&second, &cMouseTrack::MouseLeave);
        second.AttachMouseTracking(f.button, 0);
        QVERIFY(!second.Tracking());
        f.Leave();
        QCOMPARE(spy.count(), 1);
        // A notification that arrives while not tracking is reported as well.
        QEvent direct(cMouseTrack::LeaveNotification());
        // The tracker's own leave event type, sent straight to the button, is reported even though
        // the flag is clear.
        QCoreApplication::sendEvent(f.button, &direct);
        QCOMPARE(spy.count(), 2);
    }

    void attachAgainWhileTracking()
    {
        Form f;
        cMouseTrack t;
        QSignalSpy spy(&t, &cMouseTrack::MouseLeave);
        t.AttachMouseTracking(f.button, 0);
        t.StartMouseTracking();
        // Attaching the same window again while tracking keeps the flag and the pending request.
        t.AttachMouseTracking(f.button, 0);
        QVERIFY(t.Tracking());
        t.StartMouseTracking();          // does nothing; the earlier request holds
        f.Leave();
        QCOMPARE(spy.count(), 1);
    }

    void nullWindow()
    {
        cMouseTrack t;
        // With no window, Start still sets the flag, and nothing is tracked.
        t.AttachMouseTracking(nullptr, 0);
        QVERIFY(!t.TrackedWindow());
        t.StartMouseTracking();
        QVERIFY(t.Tracking());
    }

    // Capture: steps are m (move), u (button up), a/d (parent activated or
    // deactivated); I/O inside or outside; trailing h: a button still held.
    void capture_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("leaves");
        QTest::addColumn<bool>("tracking");
        QTest::newRow("move inside") << QStringList{"mI"} << 0 << true;
        QTest::newRow("move outside") << QStringList{"mO"} << 1 << false;
        QTest::newRow("move outside holding") << QStringList{"mOh"} << 0 << true;
        QTest::newRow("held then released outside") << QStringList{"mOh", "uO"} << 1 << false;
        QTest::newRow("released outside, other still held") << QStringList{"uOh"} << 0 << true;
        QTest::newRow("released inside captures again") << QStringList{"uI", "mI"} << 0 << true;
        QTest::newRow("released inside, then out") << QStringList{"uI", "mO"} << 1 << false;
        QTest::newRow("parent activated") << QStringList{"a"} << 1 << false;
        QTest::newRow("parent deactivated") << QStringList{"d"} << 1 << false;
        QTest::newRow("activation after the leave") << QStringList{"mO", "d"} << 1 << false;
    }
    void capture()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, leaves);
        QFETCH(bool, tracking);
        Form f;
        cMouseTrack t;
        QSignalSpy spy(&t, &cMouseTrack::MouseLeave);
        // Method 2 is the capture method: Start grabs the mouse for the button, as the next check
        // shows.
        t.AttachMouseTracking(f.button, 2);
        t.StartMouseTracking();
        QCOMPARE(QWidget::mouseGrabber(), f.button);
        const QPoint in(40, 15), out(150, 60);
        for (const QString &s : steps) {
            // A trailing h keeps the right button held while the step's left button is released,
            // so the capture stays.
            const Qt::MouseButtons held = s.endsWith(QLatin1Char('h')) ? Qt::RightButton : Qt::NoButton;
            // The second letter picks the position; a and d steps fall to the outside point, which
            // they do not use.
            const QPoint pos = s.mid(1, 1) == QLatin1String("I") ? in : out;
            if (s.startsWith(QLatin1Char('m')))
                f.Mouse(QEvent::MouseMove, pos, Qt::NoButton, held);
            else if (s.startsWith(QLatin1Char('u')))
                f.Mouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, held);
            else
                f.Activate(s == QLatin1String("a") ? QEvent::WindowActivate : QEvent::WindowDeactivate);
        }
        QCOMPARE(spy.count(), leaves);
        QCOMPARE(t.Tracking(), tracking);
        // The grab is held exactly while the tracker is still tracking.
        QCOMPARE(QWidget::mouseGrabber() == f.button, tracking);
        t.DetachMouseTracking();
        // Detaching always releases the grab, whatever state the steps left.
        QVERIFY(!QWidget::mouseGrabber());
    }

    void endingDetaches()
    {
        Form f;
        auto *t = new cMouseTrack;
        t->AttachMouseTracking(f.button, 2);
        t->StartMouseTracking();
        QCOMPARE(QWidget::mouseGrabber(), f.button);
        delete t;
        QVERIFY(!QWidget::mouseGrabber());
        // Deleting the tracker removed its event filter from the form, so this deactivation
        // reaches nothing of it.
        f.Activate(QEvent::WindowDeactivate);   // no filter left behind
    }
};

QTEST_MAIN(TestMouseTrack)
#include "test_mousetrack.moc"
