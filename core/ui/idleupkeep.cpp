#include "core/ui/idleupkeep.h"

#include "core/lib/globals.h"
#include "core/lib/upkeep.h"
#include "platform/forms/inputlock.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace vlt {

namespace {

int s_quietMs = IdleUpkeep::kQuietMs;
int s_repeatMs = IdleUpkeep::kRepeatMs;

} // namespace

IdleUpkeep::IdleUpkeep(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    m_sinceInput.start();
    qApp->installEventFilter(this);
    connect(&m_timer, &QTimer::timeout, this, [this] { CheckNow(); });
    m_timer.start(kCheckMs);
}

IdleUpkeep::~IdleUpkeep()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void IdleUpkeep::SetTimes(int quietMs, int repeatMs)
{
    s_quietMs = quietMs < 0 ? kQuietMs : quietMs;
    s_repeatMs = repeatMs < 0 ? kRepeatMs : repeatMs;
}

bool IdleUpkeep::Quiet() const
{
    if (!m_main || !m_main->isVisible() || G().AppClosing || m_sinceInput.elapsed() < s_quietMs)
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // An editor, a picker, a dialog or the lock: the user is at work there.
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window != m_main && window->isVisible() && window->windowType() != Qt::ToolTip)
            return false;
    return true;
}

bool IdleUpkeep::CheckNow()
{
    if (!Quiet())
        return false;
    if (m_ranSinceInput && m_sinceRun.isValid() && m_sinceRun.elapsed() < s_repeatMs)
        return false;
    m_ranSinceInput = true;
    m_sinceRun.start();
    RunUpkeep();
    return true;
}

bool IdleUpkeep::eventFilter(QObject *watched, QEvent *event)
{
    if (forms::IsUserInput(event->type())) {
        m_sinceInput.start();
        m_ranSinceInput = false;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vlt
