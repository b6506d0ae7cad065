#pragma once
// A real X server for tests of held keys: a private Xvfb of the test's own
// (its number chosen by the server, so parallel runs keep apart), started
// before the application connects and ended after it has gone; keys are
// pressed and released there, and the mouse clicked, through XTEST, as a
// keyboard and a mouse would.

#include "heldwindow.h"
#include "platform/keys/heldkey.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vlt::test {

// Xvfb on a display it picks itself (-displayfd); the application made after
// it runs there on the xcb platform. With oneProcessor the server and the
// test's process (all its threads to come) run on one processor, as on a
// machine of one core or a busy one: the server writes an auto-repeat's
// release and its press apart, and the program, woken by the release, takes
// it before the press has come, so Qt can't mark the pair as a repeat. (On
// idle cores of their own the program reads both at once.)
class PrivateXServer
{
public:
    explicit PrivateXServer(const char *screen = "640x480x24", bool oneProcessor = false)
    {
        if (oneProcessor) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            sched_setaffinity(0, sizeof one, &one);
        }
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const QByteArray fd = QByteArray::number(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen, "-nolisten", "tcp",
                   "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        QByteArray number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (m_pid > 0 && !number.endsWith('\n') && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1)
            number += c;
        close(fds[0]);
        if (number.trimmed().isEmpty())
            return;
        m_display = ':' + number.trimmed();
        qputenv("DISPLAY", m_display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    ~PrivateXServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;
    bool Serves() const { return !m_display.isEmpty(); }

private:
    pid_t m_pid = -1;
    QByteArray m_display;
};

// A test's main: the server first, then the application on it (offscreen
// where none started, so that the test can say why it can't run).
template <typename Test, typename Application = QApplication>
int RunOnPrivateXServer(int argc, char **argv, const char *screen = "640x480x24", bool oneProcessor = false)
{
    PrivateXServer server(screen, oneProcessor);
    if (!server.Serves())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        Application app(argc, argv);
        Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

// The application's connection to the server, or none off X.
inline xcb_connection_t *XConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Why the application can't press keys on a server of its own, or empty:
// a test of held keys fails, not skips, without one (the test command's
// setup installs Xvfb).
inline QString NoKeyServer()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !XConnection())
        return QStringLiteral("Xvfb is not installed or did not start");
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(XConnection(), &xcb_test_id);
    if (!xtest || !xtest->present)
        return QStringLiteral("the X server has no XTEST");
    return QString();
}

// Presses or releases the key on the server, as a keyboard would, and waits
// until the server has done it.
inline void FakeKey(quint32 keycode, bool down)
{
    xcb_connection_t *c = XConnection();
    xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, quint8(keycode), XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Moves the pointer to the point of the screen and clicks the left button
// there, as a mouse would, and waits until the server has done it.
inline void FakeClick(const QPoint &global)
{
    xcb_connection_t *c = XConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(global.x()), qint16(global.y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The server's own key events (the keys pressed above, their auto-repeat)
// kept from the application's widgets, where the steps send theirs.
class DropServerKeys : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        return event->spontaneous()
               && (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride);
    }
};

// Turns the server's auto-repeat on; why Space, Return and the keypad's
// Enter can't be held on the server with their repeats (no server, no
// XTEST, no repeat), or empty.
inline QString RepeatSpace()
{
    const QString noServer = NoKeyServer();
    if (!noServer.isEmpty())
        return noServer;
    xcb_connection_t *c = XConnection();
    const uint32_t on = XCB_AUTO_REPEAT_MODE_ON;
    xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &on);
    xcb_get_keyboard_control_reply_t *control =
        xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr);
    if (!control)
        return QStringLiteral("the server did not tell its keyboard's settings");
    QString off;
    for (quint32 keycode : {kSpaceScanCode, kReturnScanCode, kEnterScanCode})
        if (control->global_auto_repeat != XCB_AUTO_REPEAT_MODE_ON
            || (control->auto_repeats[keycode / 8] & (1u << (keycode % 8))) == 0)
            off = QStringLiteral("the server's auto-repeat is off for the keycode %1").arg(keycode);
    free(control);
    return off;
}

// The held key's events that reach a control from the server: its repeats,
// those marked as such and those that came as an unmarked release and press
// of one time stamp.
class ServerRepeats : public QObject
{
public:
    explicit ServerRepeats(int key) : m_key(key) {}
    int marked = 0;
    int unmarkedPairs = 0;

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !event->spontaneous())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != m_key)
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
    int m_key;
    ulong m_unmarkedRelease = 0;
};

// A hold of Space on the server, its repeats let through to the control
// with the focus: what reached it, and its clicks while the key was down
// and in all once the release had clicked (or the wait for it ended).
struct ServerHold
{
    int marked = 0;
    int unmarkedPairs = 0;
    int clicksHeld = 0;
    bool downHeld = false;
    int clicks = 0;

    // What the hold did that one click at the release does not, or empty.
    QString NotOneClick() const
    {
        if (marked + unmarkedPairs == 0)
            return QStringLiteral("the server repeated nothing");
        if (clicksHeld != 0)
            return QStringLiteral("%1 clicks while the key was down").arg(clicksHeld);
        if (!downHeld)
            return QStringLiteral("not shown down while the key was down");
        if (clicks != 1)
            return QStringLiteral("%1 clicks for the hold").arg(clicks);
        return QString();
    }
};

// The holds' lengths in ms ("ms"), 1, 2 and 3 s; given controls, a first
// column "control" holds each on every one of them.
inline void ServerHoldRows(const QStringList &controls = {})
{
    if (!controls.isEmpty())
        QTest::addColumn<QString>("control");
    QTest::addColumn<int>("ms");
    for (const QString &control : controls.isEmpty() ? QStringList{QString()} : controls) {
        for (int ms : {1000, 2000, 3000}) {
            QTestData &row = control.isEmpty() ? QTest::addRow("%d ms", ms)
                                               : QTest::addRow("%s, %d ms", qPrintable(control), ms);
            if (!control.isEmpty())
                row << control;
            row << ms;
        }
    }
}

// Waits until the program has taken every event that the server sent before
// now, the keys' events included, as far as its widgets: a property change
// on a window of the test's own comes back as an event after them, and Qt
// hands the events it read to the widgets before it returns to the loop.
// False when that event did not come within timeoutMs.
class ServerSync : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
            if (notify->window == window && notify->atom == atom)
                ++seen;
        }
        return false;
    }
    xcb_window_t window = 0;
    xcb_atom_t atom = 0;
    int sent = 0;
    int seen = 0;
};

inline bool SyncWithServer(int timeoutMs = 60000)
{
    xcb_connection_t *c = XConnection();
    if (!c)
        return false;
    static ServerSync sync;
    if (sync.window == 0) {
        sync.window = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, sync.window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                          0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        static const char name[] = "VLT_TEST_SYNC";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        sync.atom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(atom);
        QCoreApplication::instance()->installNativeEventFilter(&sync);
    }
    const int expected = ++sync.sent;
    const uint32_t value = uint32_t(expected);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, sync.window, sync.atom, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(c);
    return QTest::qWaitFor([expected] { return sync.seen >= expected; }, timeoutMs);
}

// Gives the widget's window the server's keyboard focus, as a window
// manager would (none runs on the test's server, and the server refuses a
// focus request of the program's whose time stamp is older than the last
// change of the focus), and waits until the program takes the window as
// active. False when it did not.
inline bool GiveInputFocus(QWidget *widget)
{
    QWidget *window = widget->window();
    xcb_connection_t *c = XConnection();
    if (!c || !window->isVisible())
        return false;
    // Taken away first: a focus that the window holds already brings the
    // program no event that would make it take the window as active again.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
    if (!SyncWithServer())
        return false;
    // A window shown again after a hiding gets the focus back without Qt
    // taking it as active again (its focus window never changed).
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Whether no held key's wait for a repeat's press runs in the program: its
// timers (named tmrSpaceUp, tmrReturnUp, tmrEnterUp, the image button's
// ctmrSpaceUp) all stopped.
inline bool KeyWaitsSettled()
{
    static const QRegularExpression name(QStringLiteral("^c?tmr(Space|Return|Enter)Up$"));
    for (QWidget *w : QApplication::allWidgets())
        for (QTimer *t : w->findChildren<QTimer *>(name, Qt::FindDirectChildrenOnly))
            if (t->isActive())
                return false;
    return true;
}

// Once the server's events so far have reached the program, waits until
// every held key's wait has ended: what a release was to do is done, however
// late the machine's load let its timer fire. False when that took longer
// than a minute.
inline bool KeysSettled()
{
    return SyncWithServer() && QTest::qWaitFor(KeyWaitsSettled, 60000);
}

// Holds the key (Space unless given) on the server for `ms`, in the
// program's own event loop: it takes each event as it comes. (QTest::qWait
// sleeps between its turns, so the release and the press of a repeat would
// come in together and be marked.) `receiver` is where the key events go
// (the hold may close it), `clicks` counts its clicks, `down` tells whether
// it shows the key down. The clicks are counted once the release has reached
// the program and every held key's wait has ended.
inline ServerHold HoldKeyOnServer(int ms, QObject *receiver, const std::function<int()> &clicks,
                                  const std::function<bool()> &down, const HoldKey &key = HoldKey())
{
    ServerRepeats repeats(key.key);
    const QPointer<QObject> target(receiver);
    const QString className = QString::fromLatin1(receiver->metaObject()->className());
    receiver->installEventFilter(&repeats);
    ServerHold hold;
    const int before = clicks();
    FakeKey(key.scanCode, true);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    hold.clicksHeld = clicks() - before;
    hold.downHeld = down();
    FakeKey(key.scanCode, false);
    if (!KeysSettled())
        qWarning("the key's events did not settle");
    if (target)
        receiver->removeEventFilter(&repeats);
    hold.clicks = clicks() - before;
    hold.marked = repeats.marked;
    hold.unmarkedPairs = repeats.unmarkedPairs;
    qInfo("held %d ms: %d marked repeats, %d unmarked release/press pairs reached %s", ms, hold.marked,
          hold.unmarkedPairs, qPrintable(className));
    return hold;
}

// Holds the control's key on the server for `ms` on the control of `c`, its
// window made active and the control with the focus, and adds the unmarked pairs that
// reached it to `unmarkedPairs`. What kept the hold from one click at the
// release, or empty.
inline QString HoldOnServer(int ms, HeldOnWindow &c, int &unmarkedPairs)
{
    c.window.activateWindow();
    if (!QTest::qWaitForWindowActive(&c.window))
        return QStringLiteral("the window did not become active");
    QWidget *control = c.widget;
    if (!QTest::qWaitFor([control] { return control->hasFocus(); }))
        return QStringLiteral("the control did not get the focus");
    const ServerHold hold = HoldKeyOnServer(ms, control, [&c] { return c.clicks; }, c.down, c.key);
    unmarkedPairs += hold.unmarkedPairs;
    return hold.NotOneClick();
}

// A test's holds are worth their name only when the window system's
// unmarked repeats reached the control (`what`). A loaded machine may read
// both events of every repeat at once: where the holds so far brought none
// unmarked, `hold` holds the key again, 3 s a time, until one comes (a
// minute at the most), each such hold one click as well. `hold` adds the
// unmarked pairs to its second argument and tells what kept its hold from
// one click. A minute without one is no fault of the control but of the
// machine's load: the row then skips (the stepped rows hold an unmarked
// pair's handling whatever the load), while a hold that was not one click
// fails it.
struct UnmarkedRepeats
{
    QString notOneClick;
    bool reached = false;
};

inline UnmarkedRepeats UnmarkedRepeatReached(int &unmarkedPairs,
                                             const std::function<QString(int ms, int &unmarkedPairs)> &hold)
{
    QElapsedTimer spent;
    spent.start();
    while (unmarkedPairs == 0 && spent.elapsed() < 60000) {
        const QString notOneClick = hold(3000, unmarkedPairs);
        if (!notOneClick.isEmpty())
            return {notOneClick, unmarkedPairs > 0};
    }
    qInfo("%d unmarked release/press pairs in all", unmarkedPairs);
    return {QString(), unmarkedPairs > 0};
}

inline constexpr const char *kNoUnmarkedRepeat =
    "the loaded machine read both events of every repeat at once for a minute: no unmarked one reached the control";

// The row's verdict: a hold that was not one click fails, a minute without an
// unmarked repeat skips.
#define VLT_VERIFY_UNMARKED_REPEAT(result)                                                 \
    do {                                                                                   \
        const vlt::test::UnmarkedRepeats r_ = (result);                                   \
        QVERIFY2(r_.notOneClick.isEmpty(), qPrintable(r_.notOneClick));                   \
        if (!r_.reached)                                                                   \
            QSKIP(vlt::test::kNoUnmarkedRepeat);                                           \
    } while (false)

} // namespace vlt::test
