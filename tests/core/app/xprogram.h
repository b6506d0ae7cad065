#pragma once
// The running program on a private X server of the test's own, driven by
// real mouse and key input (XTEST), with the program's own message windows
// and their loops (no answering seam): each message is closed by real input
// once it has the keyboard.

#include "platform/keys/privatexserver.h"
#include "programstart.h"

#include "controls/list/kvlist.h"
#include "core/app/program.h"
#include "core/ui/dialogs.h"
#include "core/ui/mainwindow.h"
#include "platform/db/actiondeadline.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <functional>
#include <memory>

namespace xprogram {

using namespace vlt;

// Generous: each wait ends as soon as its condition holds.
inline constexpr int kWaitMs = 30000;

inline xcb_connection_t *X()
{
    return test::XConnection();
}

// Until the server has done what was sent.
inline void SyncX()
{
    free(xcb_get_input_focus_reply(X(), xcb_get_input_focus(X()), nullptr));
}

inline void MoveTo(const QPoint &global)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(X())).data->root;
    xcb_test_fake_input(X(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(global.x()), qint16(global.y()), 0);
    SyncX();
}

// A left click at a point of the widget, as the mouse gives it. Never where
// the click before was: there it could be the second of a double click.
inline void ClickAt(QWidget *widget, QPoint at)
{
    static QPoint last(-100, -100);
    const int apart = QGuiApplication::styleHints()->mouseDoubleClickDistance() + 1;
    if (qAbs(widget->mapToGlobal(at).x() - last.x()) < apart && qAbs(widget->mapToGlobal(at).y() - last.y()) < apart)
        at.rx() += at.x() + apart < widget->width() ? apart : -apart;
    last = widget->mapToGlobal(at);
    MoveTo(last);
    for (const bool down : {true, false}) {
        xcb_test_fake_input(X(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        SyncX();
    }
}

inline void ClickOn(QWidget *widget)
{
    ClickAt(widget, widget->rect().center());
}

// The server's key code of a key symbol, 0 for none.
inline quint8 KeyCodeOf(xcb_keysym_t symbol)
{
    const xcb_setup_t *setup = xcb_get_setup(X());
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map =
        xcb_get_keyboard_mapping_reply(X(), xcb_get_keyboard_mapping(X(), setup->min_keycode, quint8(count)), nullptr);
    if (!map)
        return 0;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(map);
    quint8 found = 0;
    for (int k = 0; k < count && found == 0; ++k)
        if (symbols[k * map->keysyms_per_keycode] == symbol)
            found = quint8(setup->min_keycode + k);
    free(map);
    return found;
}

// A press and release of the key, as the keyboard gives them.
inline bool Tap(xcb_keysym_t symbol)
{
    const quint8 code = KeyCodeOf(symbol);
    if (code == 0)
        return false;
    test::FakeKey(code, true);
    test::FakeKey(code, false);
    return true;
}

inline constexpr xcb_keysym_t kReturn = 0xff0d;
inline constexpr xcb_keysym_t kDown = 0xff54;
inline constexpr xcb_keysym_t kEscape = 0xff1b;
inline constexpr xcb_keysym_t kF4 = 0xffc1;
inline constexpr xcb_keysym_t kF5 = 0xffc2;
inline constexpr xcb_keysym_t kDelete = 0xffff;

// A widget's name for a failing check's report.
inline const char *Named(const QWidget *w)
{
    static QByteArray name;
    name = w ? w->objectName().toUtf8() + '/' + w->metaObject()->className() : QByteArray("none");
    return name.constData();
}

// The Y of the middle of the row with that key, as the list shows it; -1
// when it is not in view.
inline int RowY(kv_List *list, int key)
{
    for (int y = list->RowHeight() / 2; y < list->height(); y += list->RowHeight())
        if (list->GetIDFromY(float(y)).toInteger() == key)
            return y;
    return -1;
}

// Lets what the input queued run out: events, deferred calls, deletions.
inline void Flush()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

// The window active on the server, the keyboard in it. The request is made
// again until the server has done it: one made before the server mapped the
// window (no window manager waits for that) is lost.
inline bool Activate(QWidget *window)
{
    const auto active = [](QWidget *w) {
        return QTest::qWaitFor([w] {
            if (w->isActiveWindow() && w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle())
                return true;
            w->raise();
            w->activateWindow();
            return false;
        }, kWaitMs);
    };
    if (!QTest::qWaitForWindowExposed(window, kWaitMs))
        return false;
    // A window shown again while the server's focus stayed on it (no window
    // manager hands the focus on) is not active for the toolkit: the focus
    // goes to the main window and back.
    if (QGuiApplication::focusWindow() == window->windowHandle() && !window->isActiveWindow()
        && window != forms::MainWindow() && !active(forms::MainWindow()))
        return false;
    if (active(window))
        return true;
    qWarning("%s did not become active: the active window %s, the focus window %s", Named(window),
             Named(QApplication::activeWindow()),
             QGuiApplication::focusWindow() ? qPrintable(QGuiApplication::focusWindow()->objectName()) : "none");
    return false;
}

// Each message window of the program as it shows: what it tells, and its
// closing by real input once it has the keyboard, by Return or by a click
// on its OK. One that never gets the keyboard is closed by code and noted,
// so that no message can hold the test.
class Messages : public QObject
{
public:
    enum class Close { Return, ClickOK };

    Messages()
    {
        qApp->installEventFilter(this);
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
    }
    ~Messages() override { qApp->removeEventFilter(this); }

    Close close = Close::Return;
    // Runs as each message shows, before it is closed.
    std::function<void()> onShown;
    QStringList told;
    QStringList faults;
    int shown() const { return int(told.size()); }
    int closed = 0;
    // No message on screen, none waiting for its closing.
    bool Settled() const { return m_open.isEmpty(); }
    QString ToldSince(int from) const { return told.mid(from).join(QStringLiteral("\n---\n")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && watched->objectName() == QLatin1String("frm_Dialog") && static_cast<QWidget *>(watched)->isWindow()) {
            auto *box = static_cast<DialogForm *>(watched);
            told << box->lbl_Title->text() + QStringLiteral("\n") + box->lbl_Message->text();
            m_open.append({box, 0, false});
            if (onShown)
                onShown();
            m_poll.start();
        }
        return false;
    }

private:
    struct Open
    {
        QPointer<DialogForm> box;
        int ticks = 0;
        bool answered = false;
    };

    void Poll()
    {
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            Open &o = m_open[i];
            if (!o.box || !o.box->isVisible()) {
                ++closed;
                m_open.removeAt(i);
                continue;
            }
            if (o.answered)
                continue;
            QWindow *window = o.box->windowHandle();
            const bool ready = o.box->isActiveWindow() && window && window->isExposed()
                               && QGuiApplication::focusWindow() == window;
            if (ready) {
                o.answered = true;
                if (close == Close::Return)
                    Tap(kReturn);
                else
                    ClickOn(o.box->btn_OK);
            } else if (++o.ticks > kWaitMs / 10) {
                faults << QStringLiteral("a message never took the keyboard");
                o.answered = true;
                o.box->Unload();
            }
        }
        if (m_open.isEmpty())
            m_poll.stop();
    }

    QList<Open> m_open;
    QTimer m_poll;
};

// A test's main: the program's own message windows with their own loop (no
// seam answers them), on a private X server.
template<class Test>
int RunProgramOnPrivateXServer(int argc, char **argv)
{
    qunsetenv("VLT_TEST_MODE");
    return test::RunOnPrivateXServer<Test, ProgramApplication>(argc, argv, "1280x1024x24");
}

// The program started on a copy of the delivered folder on the test's X
// server, in the language given, its messages watched from before the start
// (one there is closed as any other): what failed, empty when it runs.
inline QString StartProgram(const QString &folder, std::unique_ptr<Messages> &messages,
                            const QString &language = QString())
{
    const QString noServer = test::NoKeyServer();
    if (!noServer.isEmpty())
        return noServer;
    if (forms::InTestMode())
        return QStringLiteral("the messages go to the seam: VLT_TEST_MODE is set");
    messages = std::make_unique<Messages>();
    QString failed;
    if (!fixture::StartProgramCopy(folder, &failed, language))
        return failed;
    return QString();
}

// The program ended as it ends itself, the actions' allowance as it was,
// then the messages no longer watched.
inline void EndProgram(std::unique_ptr<Messages> &messages)
{
    db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
    fixture::EndProgram();
    messages.reset();
}

} // namespace xprogram
