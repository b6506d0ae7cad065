#pragma once
// cMouseTrack tells its owner when the mouse pointer leaves a window: by the
// window system's leave notification (methods 0 and 1) or by capturing the
// mouse and watching where it goes (method 2).

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "platform/draw/drawkit.h"

namespace vlt {

class cMouseTrack : public QObject
{
    Q_OBJECT
public:
    enum : int { MethodAuto = -1, MethodTrackMouseEvent = 0, MethodCommonControls = 1, MethodCapture = 2 };

    explicit cMouseTrack(QObject *parent = nullptr);
    ~cMouseTrack() override;   // detaches

    // Ends any earlier attachment, then routes the tracked window's messages to
    // this instance. For method 2 the window's top-level window is the parent
    // whose activation changes end tracking. A null window attaches nothing.
    // eForceMethod -1 chooses by the platform, 1 and 2 force those, any other 0.
    void AttachMouseTracking(QWidget *objTo, int eForceMethod);
    // Requests the leave notification or captures the mouse, unless tracking.
    void StartMouseTracking();
    // Undoes the attachment; Tracking keeps its value.
    void DetachMouseTracking();

    bool Tracking() const { return m_tracking; }
    int Method() const { return m_method; }
    QWidget *TrackedWindow() const { return m_window; }

    // The automatic choice: method 0 on the Unicode family from version 4 and on
    // any platform from version 5; else 1 with a common-controls library above
    // 4.70, else 2. An absent version is a query that failed; a negative
    // comctlMajor a library or version that could not be had.
    static int ChooseMethod(const std::optional<draw::OsVersion> &os, int comctlMajor, int comctlMinor);

    // The window system's leave notification for a window, as the trackers
    // attached to it receive it once a leave was requested.
    static QEvent::Type LeaveNotification();

signals:
    void MouseLeave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReportLeave(bool releaseCapture);
    bool IsInside(QWidget *w, const QPoint &pos) const;

    bool m_tracking = false;
    int m_method = MethodTrackMouseEvent;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_parentWindow;   // capture only; kept after detaching
    bool m_attached = false;
};

// Ends a tracker an owner holds: detached at once and cut off from the owner,
// deleted once any report it is making is over (a handler of MouseLeave may be
// what releases it); the pointer becomes null.
void ReleaseMouseTrack(QPointer<cMouseTrack> &tracker, QObject *owner);

} // namespace vlt
