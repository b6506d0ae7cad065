#include "platform/forms/busycursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

namespace vlt::forms {

namespace {
int g_depth = 0;
int g_generation = 0;
bool g_untilIdle = false;
} // namespace

BusyCursor::BusyCursor() : m_generation(g_generation)
{
    if (g_depth++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    if (m_generation != g_generation || g_depth == 0)
        return;
    if (--g_depth == 0)
        QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::Active()
{
    return g_depth > 0;
}

void BusyCursor::ResetScreenPointer()
{
    if (g_depth > 0)
        QGuiApplication::restoreOverrideCursor();
    g_depth = 0;
    ++g_generation;
}

void BusyCursor::ShowUntilIdle()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (g_untilIdle || !app || QThread::currentThread() != app->thread())
        return;
    g_untilIdle = true;
    auto *guard = new BusyCursor;
    // The window system shows it now, though no event runs before the wait
    // ends. Only the request is sent: handling events here would run input
    // the user gave meanwhile (a button's release) inside the waiting
    // handler, ahead of the press still being handled, and so lose it.
    if (auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t *connection = x11->connection())
            xcb_flush(connection);
    QTimer::singleShot(0, app, [guard] {
        delete guard;
        g_untilIdle = false;
    });
}

} // namespace vlt::forms
