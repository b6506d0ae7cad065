#include "core/ui/idleupkeep.h"

#include "core/lib/globals.h"
#include "core/lib/upkeep.h"
#include "core/ui/dialogs.h"
#include "platform/forms/inputlock.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace vlt {

namespace {

int s_quietMs = IdleUpkeep::kQuietMs;
int s_repeatMs = IdleUpkeep::kRepeatMs;

QList<std::function<void()>> &Waiting()
{
    static QList<std::function<void()>> waiting;
    return waiting;
}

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

void IdleUpkeep::WhenUserBack(std::function<void()> tell)
{
    Waiting().append(std::move(tell));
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
    if (m_continuing || (m_ranSinceInput && m_sinceRun.isValid() && m_sinceRun.elapsed() < s_repeatMs)) {
        // Settings saved but not yet read back wait for no repeat: taken in
        // at the first check after the lock has ended.
        if (!UpkeepDue(UpkeepJob::Settings))
            return false;
        TakeInSettingsLeft();
        return true;
    }
    m_ranSinceInput = true;
    m_sinceRun.start();
    GoOn(RunUpkeep());
    return true;
}

void IdleUpkeep::GoOn(UpkeepLeft left)
{
    m_continuing = left == UpkeepLeft::More || left == UpkeepLeft::NoTurn;
    if (!m_continuing)
        return;
    QTimer::singleShot(SearchIndexPauseMs, this, [this] {
        // Input meanwhile ends the run; the next quiet moment goes on.
        if (!Quiet()) {
            m_continuing = false;
            return;
        }
        GoOn(ContinueUpkeep());
    });
}

void IdleUpkeep::TellNotice()
{
    const UpkeepNotice notice = TakeUpkeepNotice();
    if (!notice.IsEmpty())
        ShowErrorDialog(notice.title, notice.message, m_main);
}

void IdleUpkeep::TellWaiting()
{
    // Taken first: what a question's event loop lets through finds none.
    const QList<std::function<void()>> waiting = std::exchange(Waiting(), {});
    for (const auto &tell : waiting)
        tell();
}

bool IdleUpkeep::eventFilter(QObject *watched, QEvent *event)
{
    if (forms::IsUserInput(event->type())) {
        m_sinceInput.start();
        m_ranSinceInput = false;
        // After the input is handled, not inside it. The notice may come
        // from the start, before this watcher was made. Input before that
        // queues the same call again: the first takes the notice, the others
        // find none.
        if (UpkeepNoticeWaiting())
            QTimer::singleShot(0, this, [this] { TellNotice(); });
        if (!Waiting().isEmpty())
            QTimer::singleShot(0, this, [this] { TellWaiting(); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vlt
