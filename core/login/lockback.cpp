#include "core/login/lockback.h"

#include "core/lib/texts.h"

#include "core/lib/globals.h"
#include "core/login/login.h"
#include "core/ui/mainwindow.h"
#include "core/ui/shadow.h"
#include "platform/component/container.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/inputlock.h"
#include "platform/forms/opacity.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace vlt {

namespace {

// The window manager's close button of a locked window is input as well:
// an editor owned by the main window is not closed behind the lock.
class CloseGuard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !event->spontaneous() || !watched->isWidgetType() || G().AppClosing)
            return false;
        if (forms::InputReaches(static_cast<QWidget *>(watched)))
            return false;
        event->ignore();
        return true;
    }
};

void RaiseLogin()
{
    if (frm_Login *login = forms::Loaded<frm_Login>(); login && login->isVisible()) {
        login->raise();
        login->activateWindow();
    }
}

// The window the backdrop covers and locks.
QWidget *LockedWindow()
{
    if (frm_Main *main = forms::Loaded<frm_Main>())
        return main;
    return forms::MainWindow();
}

// Keeps the backdrop over the locked window wherever it is now: a move, a
// resize or a change to full screen or maximised moves the backdrop along.
class CoverFollower : public QObject
{
public:
    CoverFollower(QWidget *backdrop, QWidget *locked) : QObject(backdrop), m_backdrop(backdrop), m_locked(locked)
    {
        locked->installEventFilter(this);
    }

    void Place()
    {
        if (m_locked)
            m_backdrop->setGeometry(m_locked->frameGeometry().marginsRemoved(FrameMargins()));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_locked) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowStateChange:
            case QEvent::Show:
                Place();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    // setGeometry places the client area; the backdrop has no frame of its own.
    QMargins FrameMargins() const
    {
        const QRect frame = m_backdrop->frameGeometry();
        const QRect inner = m_backdrop->geometry();
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    }

    QWidget *m_backdrop;
    QPointer<QWidget> m_locked;
};

} // namespace

frm_LockBack::frm_LockBack() : Form(Border::None)
{
    setObjectName(QStringLiteral("frm_LockBack"));
    SetCenterOnShow(false);
    PinLockWindow(this);

    auto *controls = new ControlContainer(this, DesignData(), this);
    ucShadow1 = new ucShadow(this);
    ucShadow1->setGeometry(0, 0, 0, 0);
    QString error;
    if (!controls->Place(QStringLiteral("ucShadow1"), ucShadow1, &error))
        qWarning("frm_LockBack: the drop shadow could not be placed: %s", qPrintable(error));
}

void frm_LockBack::Form_Load()
{
    QWidget *locked = LockedWindow();
    if (locked) {
        auto *follower = new CoverFollower(this, locked);
        follower->Place();
        // Once shown, again: the window manager may have placed it elsewhere,
        // and a switch to full screen may still have been on its way.
        QTimer::singleShot(0, follower, [follower] { follower->Place(); });
    }
    ucShadow1->SetFadeTime(kFadeTime);
    SetFormAlpha(this, kAlpha);
    // Before anything else shows: from here on only the backdrop and what it
    // owns (the login and its messages) take input.
    forms::SetWindowInput(locked, false, {this});
    // Goes with the backdrop.
    qApp->installEventFilter(new CloseGuard(this));
    frm_Login::Title = GetText(1301);
    forms::Get<frm_Login>().ShowModeless(this);
}

void frm_LockBack::Form_Unload()
{
    forms::SetWindowInput(LockedWindow(), true);
}

void frm_LockBack::closeEvent(QCloseEvent *event)
{
    // Only a login, a cancelled login or the shutdown removes the backdrop;
    // the window manager's close would otherwise unlock the program.
    if (G().AppClosing) {
        Form::closeEvent(event);
        return;
    }
    event->ignore();
    RaiseLogin();
}

void PinLockWindow(QWidget *window)
{
    window->setWindowFlags((window->windowFlags() | Qt::CustomizeWindowHint)
                           & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                               | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
}

bool RestoreIfMinimised(QWidget *window, QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange || !(window->windowState() & Qt::WindowMinimized)
        || G().AppClosing)
        return false;
    // After the window manager's own handling of the change.
    QTimer::singleShot(0, window, [window] {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        if (auto *back = forms::Loaded<frm_LockBack>())
            back->raise();
        RaiseLogin();
    });
    return true;
}

void frm_LockBack::CoverLockedWindow()
{
    QWidget *locked = LockedWindow();
    if (!locked || G().AppClosing || !isVisible())
        return;
    QPointer<frm_LockBack> self(this);
    // Once the window manager's move or resize is done.
    QTimer::singleShot(0, this, [self, locked] {
        if (!self || !self->isVisible())
            return;
        const QRect frame = locked->frameGeometry();
        if (self->frameGeometry() == frame)
            return;
        self->move(frame.topLeft());
        self->resize(frame.size());
    });
}

void frm_LockBack::moveEvent(QMoveEvent *event)
{
    Form::moveEvent(event);
    CoverLockedWindow();
}

void frm_LockBack::resizeEvent(QResizeEvent *event)
{
    Form::resizeEvent(event);
    CoverLockedWindow();
}

void frm_LockBack::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    RaiseLogin();
}

void frm_LockBack::changeEvent(QEvent *event)
{
    Form::changeEvent(event);
    if (RestoreIfMinimised(this, event))
        return;
    // The backdrop has nothing to type into: the keys belong to the login.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (frm_Login *login = forms::Loaded<frm_Login>(); login && login->isVisible())
            login->activateWindow();
}

void frm_LockBack::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), forms::OleColor(forms::kColorBackground).darker(160));
}

void frm_LockBack::LoginOkay()
{
    forms::Unload<frm_LockBack>();
}

void frm_LockBack::LoginCancel()
{
    forms::Unload<frm_LockBack>();
    if (frm_Main *main = forms::Loaded<frm_Main>())
        main->CloseVLT();
}

void LockProgram(QWidget *owner)
{
    frm_Login::OKOnly = true;
    forms::Get<frm_LockBack>().ShowModeless(owner);
    // The login was shown by the backdrop's load, before the backdrop itself.
    if (frm_Login *login = forms::Loaded<frm_Login>()) {
        login->raise();
        login->activateWindow();
    }
}

} // namespace vlt
