// The image button's key state from a real X server: the program runs on a
// private Xvfb of its own (its number chosen by the server, so parallel runs
// keep apart), keys are pressed and released there through XTEST, and the
// button asks the server's keymap as it does on a desktop. The holds of
// test_keyhold, and the key-state query itself, key by key.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "controls/imagebutton/keystate.h"
#include "keyholdsteps.h"

using namespace vlt;
using vlt::test::kSpaceScanCode;

namespace {

// Xvfb on a display it picks itself (-displayfd), started before the
// application connects and ended after it has gone.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const QByteArray fd = QByteArray::number(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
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
    bool Serves() const { return !m_display.isEmpty(); }

private:
    pid_t m_pid = -1;
    QByteArray m_display;
};

xcb_connection_t *Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Presses or releases the key on the server, as a keyboard would, and waits
// until the server has done it.
void FakeKey(quint32 keycode, bool down)
{
    xcb_connection_t *c = Connection();
    xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, quint8(keycode), XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The server's own key events (the keys pressed above, their auto-repeat)
// stay away from the button: the steps send it theirs.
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

} // namespace

class TestKeyHoldX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DropServerKeys m_drop;
    QList<quint32> m_pressed;

    void Press(quint32 keycode, bool down)
    {
        FakeKey(keycode, down);
        m_pressed.removeAll(keycode);
        if (down)
            m_pressed << keycode;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !Connection())
            QSKIP("Xvfb is not installed or did not start");
        const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(Connection(), &xcb_test_id);
        if (!xtest || !xtest->present)
            QSKIP("the X server has no XTEST");
        qApp->installEventFilter(&m_drop);
    }

    void cleanup()
    {
        for (quint32 k : QList<quint32>(m_pressed))
            Press(k, false);
    }

    // One key down on the server: the query says so for that key and for no
    // other, whichever bit of its keymap byte the key has; up again, none.
    void keyStateQuery_data()
    {
        QTest::addColumn<quint32>("keycode");
        for (quint32 k : {8u, 17u, 26u, 35u, 44u, 53u, 62u, 71u, 65u, 255u})
            QTest::addRow("keycode %u", k) << k;
    }
    void keyStateQuery()
    {
        QFETCH(quint32, keycode);
        Press(keycode, true);
        for (quint32 k = 8; k <= 255; ++k)
            QVERIFY2(imagebutton::KeyIsDown(k) == std::optional<bool>(k == keycode), qPrintable(QString::number(k)));
        Press(keycode, false);
        for (quint32 k = 8; k <= 255; ++k)
            QVERIFY2(imagebutton::KeyIsDown(k) == std::optional<bool>(false), qPrintable(QString::number(k)));
        // Codes that no X key has.
        QCOMPARE(imagebutton::KeyIsDown(0), std::optional<bool>());
        QCOMPARE(imagebutton::KeyIsDown(7), std::optional<bool>());
        QCOMPARE(imagebutton::KeyIsDown(256), std::optional<bool>());
    }

    void hold_data() { vlt::test::KeyHoldRows(); }
    void hold()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        QFETCH(bool, clicksOnly);
        if (steps.contains(QLatin1String("unknown")))
            QSKIP("an X server always knows its keys");
        const QString log = vlt::test::RunKeyHold(steps, clicksOnly, m_dir.path(), [&](std::optional<bool> state) {
            Press(kSpaceScanCode, state.value_or(false));
        });
        QCOMPARE(log, expected);
    }
};

int main(int argc, char **argv)
{
    PrivateXServer server;
    if (!server.Serves())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        TestKeyHoldX11 test;
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "test_keyhold_x11.moc"
