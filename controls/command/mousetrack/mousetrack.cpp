/*
 * Reports through the MouseLeave signal when the pointer leaves a watched widget.
 * AttachMouseTracking installs this object as an event filter on the widget, and for the capture
 * method also on its top-level window. StartMouseTracking then arms one report: either the pending
 * flag of a per-window LeaveRequest child, which turns the next Leave event into a
 * LeaveNotification event, or a mouse grab whose moves and releases are tested against the widget.
 * ReportLeave clears m_tracking, drops any grab and emits, so StartMouseTracking must be called
 * again for each later report.
 */
#include "controls/command/mousetrack/mousetrack.h"

#include <QApplication>
#include <QMouseEvent>

namespace vlt {

namespace {

// The window system's side of a leave request: it belongs to the window, not to
// a tracker, so a request stays in force for whichever tracker is attached when
// the pointer leaves, and is used up by the notification.
class LeaveRequest : public QObject
{
public:
    // Parented to the window so it is deleted with it; the object name is what Of looks for.
    explicit LeaveRequest(QWidget *window) : QObject(window)
    {
        setObjectName(QStringLiteral("vlt_leaveRequest"));
        window->installEventFilter(this);
    }
    static LeaveRequest *Of(QWidget *window)
    {
        // Only direct children are searched, so each window has one request that every tracker
        // attached to it shares; the first call creates it.
        if (auto *r = window->findChild<LeaveRequest *>(QStringLiteral("vlt_leaveRequest"),
                                                         Qt::FindDirectChildrenOnly))
            return r;
        return new LeaveRequest(window);
    }
    bool pending = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The Leave event itself passes on unchanged; the notification is sent at once to the
        // window, where the trackers' filters see it.
        if (event->type() == QEvent::Leave && pending) {
            pending = false;
            QEvent notification(cMouseTrack::LeaveNotification());
            QCoreApplication::sendEvent(watched, &notification);
        }
        return false;
    }
};

bool AnyButtonHeld(const QMouseEvent *me)
{
    // Extra buttons beyond these three never keep a capture alive.
    return (me->buttons() & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton)) != 0;
}

} // namespace

cMouseTrack::cMouseTrack(QObject *parent) : QObject(parent) {}

cMouseTrack::~cMouseTrack()
{
    DetachMouseTracking();
}

QEvent::Type cMouseTrack::LeaveNotification()
{
    // Registered on the first call only, so every later call returns the same type.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

int cMouseTrack::ChooseMethod(const std::optional<draw::OsVersion> &os, int comctlMajor, int comctlMinor)
{
    // For example, platformId 2 with major version 4 gives method 0; platformId 1 with version 4
    // and a library of 4.71 gives 1; a library of 4.70, or an absent version with comctlMajor -1,
    // gives 2.
    if (os && ((os->platformId == 2 && os->majorVersion > 3) || os->majorVersion >= 5))
        return MethodTrackMouseEvent;
    if (comctlMajor > 4 || (comctlMajor == 4 && comctlMinor > 70))
        return MethodCommonControls;
    return MethodCapture;
}

void cMouseTrack::AttachMouseTracking(QWidget *objTo, int eForceMethod)
{
    int method = eForceMethod;
    if (eForceMethod == MethodAuto)
        // This platform has its own leave notification and no common-controls library.
        method = ChooseMethod(draw::CurrentOsVersion(), -1, -1);
    else if (eForceMethod != MethodCommonControls && eForceMethod != MethodCapture)
        method = MethodTrackMouseEvent;
    // Detaching must come before m_method changes, because DetachMouseTracking reads m_method to
    // decide whether to release a grab and remove the parent filter.
    DetachMouseTracking();
    m_method = method;
    // A null window still sets the method but leaves the tracker unattached.
    if (!objTo)
        return;
    m_window = objTo;
    m_attached = true;
    objTo->installEventFilter(this);
    if (m_method == MethodCapture) {
        // Moves without a button must reach the window, as the platform sends them.
        objTo->setMouseTracking(true);
        m_parentWindow = objTo->window();
        // When the widget is itself top-level, only one filter is installed, and its activation
        // changes are handled in the m_window branch of eventFilter.
        if (m_parentWindow != objTo)
            m_parentWindow->installEventFilter(this);
    }
}

void cMouseTrack::StartMouseTracking()
{
    // Returns early while armed, so a repeated call neither grabs again nor re-requests.
    if (m_tracking)
        return;
    // Without a window the request is refused; tracking is set all the same.
    if (m_window) {
        if (m_method == MethodCapture)
            m_window->grabMouse();
        else
            LeaveRequest::Of(m_window)->pending = true;
    }
    m_tracking = true;
}

void cMouseTrack::DetachMouseTracking()
{
    if (!m_attached)
        return;
    if (m_window) {
        // The grab is released only if this window still holds it, so another widget's grab is
        // left alone.
        if (m_method == MethodCapture && QWidget::mouseGrabber() == m_window)
            m_window->releaseMouse();
        m_window->removeEventFilter(this);
    }
    if (m_method == MethodCapture && m_parentWindow)
        m_parentWindow->removeEventFilter(this);
    m_window = nullptr;
    m_attached = false;
}

void cMouseTrack::ReportLeave(bool releaseCapture)
{
    m_tracking = false;
    if (releaseCapture && m_window && QWidget::mouseGrabber() == m_window)
        m_window->releaseMouse();
    emit MouseLeave();
}

bool cMouseTrack::IsInside(QWidget *w, const QPoint &pos) const
{
    // Both tests must pass: a point over a child widget or an overlapping window makes widgetAt
    // return another widget, and that counts as outside.
    return w->rect().contains(pos) && QApplication::widgetAt(w->mapToGlobal(pos)) == w;
}

bool cMouseTrack::eventFilter(QObject *watched, QEvent *event)
{
    // After detaching, every event passes through untouched.
    if (!m_attached)
        return false;
    const QEvent::Type type = event->type();
    if (m_method != MethodCapture) {
        if (watched == m_window && type == LeaveNotification())
            ReportLeave(false);
        return false;
    }
    // Activation changes of the top-level window end an armed track and release the grab.
    if (watched == m_parentWindow && watched != m_window
        && (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)) {
        if (m_tracking)
            ReportLeave(true);
        return false;
    }
    if (watched != m_window)
        return false;
    if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) {
        // A top-level tracked window is its own parent.
        if (m_tracking)
            ReportLeave(true);
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    // Releases of buttons other than left, middle and right are ignored.
    if (type == QEvent::MouseButtonRelease
        && !(me->button() & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton)))
        return false;
    // The position is local to m_window, which is the watched object at this point.
    if (!IsInside(m_window, me->position().toPoint())) {
        // While a button is held the capture stays and nothing is reported.
        if (!AnyButtonHeld(me))
            ReportLeave(true);
    } else if (type == QEvent::MouseButtonRelease) {
        // m_tracking is cleared first because StartMouseTracking returns early while it is set;
        // this way the grab is taken again and tracking continues.
        m_tracking = false;
        StartMouseTracking();
    }
    return false;
}

void ReleaseMouseTrack(QPointer<cMouseTrack> &tracker, QObject *owner)
{
    if (!tracker)
        return;
    tracker->DetachMouseTracking();
    // Disconnecting before deleteLater keeps a pending MouseLeave from reaching the owner during
    // the deferred delete.
    tracker->disconnect(owner);
    tracker->deleteLater();
    tracker = nullptr;
}

} // namespace vlt
