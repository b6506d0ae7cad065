#include "platform/forms/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vlt::forms {

namespace {
int g_depth = 0;
int g_generation = 0;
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

} // namespace vlt::forms
