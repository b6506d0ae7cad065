#pragma once
// A real X server for tests of held keys: a private Xvfb of the test's own
// (its number chosen by the server, so parallel runs keep apart), started
// before the application connects and ended after it has gone; keys are
// pressed and released there through XTEST, as a keyboard would.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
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
template <typename Test>
int RunOnPrivateXServer(int argc, char **argv, const char *screen = "640x480x24", bool oneProcessor = false)
{
    PrivateXServer server(screen, oneProcessor);
    if (!server.Serves())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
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

} // namespace vlt::test
