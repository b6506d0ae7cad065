#include "platform/forms/busycursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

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
    // The window system shows it now, though no event runs before the wait ends.
    QGuiApplication::sync();
    QTimer::singleShot(0, app, [guard] {
        delete guard;
        g_untilIdle = false;
    });
}

} // namespace vlt::forms
