/*
 * Lets non-form objects intercept events in the manner of window procedures. cSubclass owns a
 * SubclassProc event filter installed on one QObject; its before and after tables choose which
 * event types reach the owner's Before and After, and for the after stage the filter runs the
 * window's own event() itself, then swallows the event. cWindow owns a WindowProc shared by every
 * PrivateWindow it creates; PrivateWindow::event passes reported types to the owner's WndProc
 * ahead of the default handling. Both notice a vanished owner through OwnerRef, and both defer
 * deletion while a dispatch is in progress.
 */
#include "core/ui/subclass.h"

#include "platform/forms/controlbase.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTextEdit>

namespace vlt {

// ---- message tables ----

void MessageTable::Add(int msg)
{
    // Adding -1 makes the table report everything; the slots are kept but are not reachable while
    // the count is -1.
    if (msg == kAllMessages) {
        m_count = kAllMessages;
        return;
    }
    // Everything is reported already; a single message adds nothing.
    if (m_count == kAllMessages)
        return;
    // Walking from the front, the first free slot takes msg and an equal entry ends the call,
    // whichever comes first: slots {5,-1,7} with Add(9) become {5,9,7}, count unchanged.
    for (int i = 0; i < m_count; ++i) {
        if (m_slots[i] == kAllMessages) {
            m_slots[i] = msg;
            return;
        }
        if (m_slots[i] == msg)
            return;
    }
    // Only with no free slot and no match does the table grow by one, and the new count covers it.
    m_slots.resize(m_count + 1);
    m_slots[m_count] = msg;
    ++m_count;
}

void MessageTable::Del(int msg)
{
    // Del(-1) is the only way the count drops; it empties the table without touching the slots.
    if (msg == kAllMessages) {
        m_count = 0;
        return;
    }
    // Only the first matching slot is freed, marked -1 for reuse; the count stays. While the count
    // is -1 this loop runs zero times.
    for (int i = 0; i < m_count; ++i) {
        if (m_slots[i] == msg) {
            m_slots[i] = kAllMessages;
            return;
        }
    }
}

bool MessageTable::Reports(int msg) const
{
    if (m_count == kAllMessages)
        return true;
    for (int i = 0; i < m_count; ++i) {
        if (m_slots[i] == msg)
            return true;
    }
    return false;
}

QList<int> MessageTable::Slots() const
{
    // A count of 0 or -1 yields an empty list; free slots come back as -1.
    return m_count > 0 ? m_slots.mid(0, m_count) : QList<int>();
}

namespace {

// Tells whether an owner still exists: through its QObject when it is one.
class OwnerRef
{
public:
    // dynamic_cast finds the QObject side of an owner, if it has one; the QPointer then turns null
    // when that object is destroyed.
    template<class I>
    void Set(I *owner)
    {
        m_set = owner != nullptr;
        m_object = dynamic_cast<QObject *>(owner);
        m_tracked = m_object != nullptr;
    }
    bool IsSet() const { return m_set; }
    // An unset ref is never alive; an owner that is not a QObject counts as alive for as long as
    // it is set.
    bool Alive() const { return m_set && (!m_tracked || !m_object.isNull()); }

private:
    bool m_set = false;
    bool m_tracked = false;
    QPointer<QObject> m_object;
};

} // namespace

// ---- subclassing ----

namespace detail {

// The event filter of one cSubclass: its tables, its owner and its window.
class SubclassProc : public QObject
{
public:
    MessageTable before;
    MessageTable after;
    QPointer<QObject> window;
    iSubclass *owner = nullptr;
    OwnerRef ownerRef;
    bool orphaned = false;      // its cSubclass has ended while it was dispatching
    // Depth of eventFilter calls now running; the cSubclass destructor reads it to avoid deleting
    // a filter that is still on the stack.
    int dispatching = 0;

    void Detach()
    {
        // The QPointer is null if the window has died; then there is no filter to remove.
        if (window)
            window->removeEventFilter(this);
        window = nullptr;
        owner = nullptr;
        // Reset, so Alive turns false and a later Subclass starts fresh.
        ownerRef = OwnerRef();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An orphaned filter (waiting for deleteLater) or a detached one lets every event through
        // untouched.
        if (orphaned || !window)
            return false;
        const int msg = int(event->type());
        const bool reportBefore = before.Reports(msg);
        const bool reportAfter = after.Reports(msg);
        if (!reportBefore && !reportAfter)
            return false;
        // The owner is checked only for reported types, so an unreported event never causes the
        // detach.
        if (!ownerRef.Alive()) {
            // The owner went without giving the window back: give it back now
            // and let the window handle this event itself.
            Detach();
            return false;
        }
        // self turns null if this filter is deleted during the owner's callback; the event is then
        // reported handled and no member is touched.
        QPointer<SubclassProc> self(this);
        ++dispatching;
        bool handled = false;
        // result starts as the event's accepted state; it is the lReturn the owner may change.
        bool result = event->isAccepted();
        if (reportBefore) {
            owner->Before(handled, result, watched, event);
            if (!self)
                return true;
            // Handled in Before: the window's handling and After are skipped, and the owner's
            // result becomes the accepted state.
            if (handled) {
                event->setAccepted(result);
                --dispatching;
                return true;
            }
        }
        // Without an after stage the event simply goes on to the window.
        if (!reportAfter || orphaned || !window) {
            --dispatching;
            return false;
        }
        // Before may have released the owner, so it is checked again before the window handles the
        // event on its behalf.
        if (!ownerRef.Alive()) {
            --dispatching;
            Detach();
            return false;
        }
        // The window's own handling runs here, so the owner sees its result.
        watched->event(event);
        result = event->isAccepted();
        // After runs only if nothing during the window's handling deleted or orphaned the filter
        // or removed the owner; either way the event leaves as handled.
        if (self && !orphaned && ownerRef.Alive())
            owner->After(result, watched, event);
        event->setAccepted(result);
        if (self)
            --dispatching;
        // Returning true keeps Qt from delivering the event a second time, since the window has
        // already handled it above.
        return true;
    }
};

} // namespace detail

cSubclass::cSubclass() : m_proc(new detail::SubclassProc) {}

cSubclass::~cSubclass()
{
    // UnSubclass also clears both tables, so a filter whose deletion is deferred reports nothing
    // more.
    UnSubclass();
    // Ending from inside one of its own events: the filter goes once it has returned.
    if (m_proc->dispatching > 0) {
        m_proc->orphaned = true;
        m_proc->deleteLater();
    } else {
        delete m_proc;
    }
}

bool cSubclass::Subclass(QObject *hWnd, iSubclass *owner)
{
    // A second Subclass while a window is held fails; UnSubclass has to come first.
    if (!hWnd || m_proc->window)
        return false;
    m_proc->window = hWnd;
    m_proc->owner = owner;
    m_proc->ownerRef.Set(owner);
    // Qt runs the most recently installed filter first, so this one sees events ahead of filters
    // installed earlier on the same object.
    hWnd->installEventFilter(m_proc);
    return true;
}

void cSubclass::UnSubclass()
{
    if (!m_proc->window)
        return;
    // With the tables cleared, a later Subclass on this object starts with no messages.
    m_proc->before.Clear();
    m_proc->after.Clear();
    m_proc->Detach();
}

void cSubclass::AddMsg(int uMsg, int When)
{
    (When == MSG_BEFORE ? m_proc->before : m_proc->after).Add(uMsg);
}

void cSubclass::DelMsg(int uMsg, int When)
{
    (When == MSG_BEFORE ? m_proc->before : m_proc->after).Del(uMsg);
}

bool cSubclass::CallOrigWndProc(QEvent *event)
{
    if (!m_proc->window || !event)
        return false;
    // event() is called directly, which bypasses the installed filters, this one included, so
    // Before and After are not re-entered.
    static_cast<QObject *>(m_proc->window.data())->event(event);
    return event->isAccepted();
}

QObject *cSubclass::Window() const
{
    return m_proc->window;
}

const MessageTable &cSubclass::BeforeTable() const
{
    return m_proc->before;
}

const MessageTable &cSubclass::AfterTable() const
{
    return m_proc->after;
}

// ---- private windows ----

QEvent::Type WindowCreateEvent::EventType()
{
    // The type is registered once, on the first call, and shared by every WindowCreateEvent.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

namespace detail {

// What every window of one cWindow's class shares: the table and the owner.
class WindowProc : public QObject
{
public:
    // One table serves every window of the class; there is no per-window set.
    MessageTable table;
    iWindow *owner = nullptr;
    OwnerRef ownerRef;
};

} // namespace detail

namespace {

// Registered class names, letter case ignored, as the system keeps them.
QSet<QString> &RegisteredClasses()
{
    // Callers store and look up lower-cased names, which makes the check case-insensitive.
    static QSet<QString> names;
    return names;
}

Qt::WindowFlags FlagsFor(std::uint32_t exStyle, std::uint32_t style, bool owned)
{
    // A child is a plain widget inside its parent, and no top-level flags apply to it.
    if (style & WS_CHILD)
        return Qt::Widget;
    Qt::WindowFlags flags = Qt::Window;
    if (style & WS_POPUP)
        flags |= Qt::FramelessWindowHint;
    // Owned windows and tool windows have no task bar entry of their own.
    if ((exStyle & WS_EX_TOOLWINDOW) || owned)
        flags |= Qt::Tool;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_TRANSPARENT)
        flags |= Qt::WindowTransparentForInput;
    // Layered windows are treated as non-activating too, here and in ApplyStyle.
    if (exStyle & (WS_EX_NOACTIVATE | WS_EX_LAYERED))
        flags |= Qt::WindowDoesNotAcceptFocus;
    // A topmost layered popup is drawn over the whole desktop: it goes exactly
    // where it is put, above everything.
    if ((exStyle & WS_EX_LAYERED) && (exStyle & WS_EX_TOPMOST) && (style & WS_POPUP))
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

void ApplyStyle(QWidget *window, std::uint32_t exStyle, std::uint32_t style)
{
    // A translucent background lets the image alpha set through UpdateLayered show through.
    if (exStyle & WS_EX_LAYERED)
        window->setAttribute(Qt::WA_TranslucentBackground);
    if (exStyle & WS_EX_TRANSPARENT)
        window->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (exStyle & (WS_EX_NOACTIVATE | WS_EX_LAYERED))
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (style & WS_DISABLED)
        window->setEnabled(false);
}

QWidget *SystemWindow(int kind, QWidget *parent)
{
    // Class numbers map to Qt widgets as the header lists; any other number yields null, which
    // WindowCreate returns.
    switch (kind) {
    case 1:
        return new QPushButton(parent);
    case 2:
        return new QComboBox(parent);
    case 3:
        return new QLineEdit(parent);
    case 4:
        return new QListWidget(parent);
    case 5:
        return new QMdiArea(parent);
    case 6:
    case 7:
        return new QTextEdit(parent);
    case 8:
        return new QScrollBar(parent);
    case 9:
        return new QLabel(parent);
    default:
        return nullptr;
    }
}

} // namespace

PrivateWindow::PrivateWindow(detail::WindowProc *proc, const QString &className, QWidget *parent,
                             Qt::WindowFlags flags)
    : QWidget(parent, flags), m_proc(proc), m_className(className)
{
}

void PrivateWindow::UpdateLayered(const QPoint &pos, const QImage &image, int alpha)
{
    m_image = image;
    // Window opacity applies only to top-level windows; a child keeps the image's per-pixel alpha
    // but ignores the constant alpha.
    m_alpha = qBound(0, alpha, 255);
    setGeometry(QRect(pos, image.size()));
    if (isWindow())
        setWindowOpacity(m_alpha / 255.0);
    update();
}

void PrivateWindow::UpdateLayeredAlpha(int alpha)
{
    m_alpha = qBound(0, alpha, 255);
    if (isWindow())
        setWindowOpacity(m_alpha / 255.0);
}

bool PrivateWindow::event(QEvent *event)
{
    const QPointer<detail::WindowProc> proc = m_proc;
    // With no proc or no owner set, the window behaves as a plain widget and reports nothing.
    if (!proc || !proc->ownerRef.IsSet())
        return QWidget::event(event);
    if (!proc->ownerRef.Alive()) {
        // Nobody serves this window any more.
        m_proc = nullptr;
        hide();
        // deleteLater, since this call runs inside the window's own event.
        deleteLater();
        return true;
    }
    if (!proc->table.Reports(int(event->type())))
        return QWidget::event(event);
    bool handled = false;
    bool result = event->isAccepted();
    // m_dispatching tells Destroy that the window is inside WndProc and has to be deleted later.
    ++m_dispatching;
    proc->owner->WndProc(handled, result, this, event);
    --m_dispatching;
    if (handled) {
        event->setAccepted(result);
        return true;
    }
    // Not handled: the default handling runs after the owner has seen the event.
    return QWidget::event(event);
}

void PrivateWindow::paintEvent(QPaintEvent *event)
{
    if (m_image.isNull()) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter p(this);
    // Source composition copies the image's alpha into the translucent window instead of blending
    // it over the old contents.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m_image);
}

cWindow::cWindow() : m_proc(std::make_unique<detail::WindowProc>()) {}

cWindow::~cWindow()
{
    m_proc->table.Clear();
    // Newest first, through Destroy, so a window in mid-dispatch is deferred; entries already null
    // are skipped by Destroy.
    for (qsizetype i = m_windows.size() - 1; i >= 0; --i)
        Destroy(m_windows[i]);
    m_windows.clear();
    // Only a name this object registered is removed, which frees it for another cWindow.
    if (m_registered)
        RegisteredClasses().remove(m_className.toLower());
}

void cWindow::SetOwner(iWindow *owner)
{
    m_proc->owner = owner;
    m_proc->ownerRef.Set(owner);
}

void cWindow::AddMsg(int uMsg)
{
    m_proc->table.Add(uMsg);
}

void cWindow::DelMsg(int uMsg, int When)
{
    // There is a single table, so When has no effect here.
    Q_UNUSED(When);
    m_proc->table.Del(uMsg);
}

const MessageTable &cWindow::Table() const
{
    return m_proc->table;
}

bool cWindow::WindowClassRegister(const QString &sClass, std::uint32_t colBackground, Qt::CursorShape cursor)
{
    m_className = sClass;
    // The name is stored even when registration fails, so Class() still reports it.
    if (m_registered || sClass.isEmpty() || RegisteredClasses().contains(sClass.toLower()))
        return false;
    RegisteredClasses().insert(sClass.toLower());
    m_registered = true;
    m_background = colBackground;
    m_cursor = cursor;
    return true;
}

QWidget *cWindow::WindowCreate(std::uint32_t dwExStyle, std::uint32_t dwStyle, int Class, int X, int Y,
                               int nWidth, int nHeight, const QString &sCaption, QWidget *hWndParent,
                               qintptr lParam)
{
    // A child window needs a parent; without one nothing is created.
    if ((dwStyle & WS_CHILD) && !hWndParent)
        return nullptr;
    // Any parent makes a top-level window owned, and FlagsFor then marks it as a tool window.
    const Qt::WindowFlags flags = FlagsFor(dwExStyle, dwStyle, hWndParent != nullptr);
    QWidget *window = nullptr;
    if (Class == 0) {
        // Class 0 exists only after WindowClassRegister has succeeded.
        if (!m_registered)
            return nullptr;
        auto *own = new PrivateWindow(m_proc.get(), m_className, hWndParent, flags);
        QPalette palette = own->palette();
        palette.setColor(QPalette::Window, forms::OleColor(m_background));
        own->setPalette(palette);
        // Layered windows skip the background fill, so the transparent parts of their image stay
        // transparent.
        own->setAutoFillBackground(!(dwExStyle & WS_EX_LAYERED));
        own->setCursor(m_cursor);
        window = own;
    } else {
        window = SystemWindow(Class, hWndParent);
        if (!window)
            return nullptr;
        // Child system widgets keep their widget flags; only top-level ones get the computed
        // flags.
        if (!(dwStyle & WS_CHILD))
            window->setWindowFlags(flags);
    }
    ApplyStyle(window, dwExStyle, dwStyle);
    window->setWindowTitle(sCaption);
    // Labels and buttons also show the caption as their text.
    if (auto *label = qobject_cast<QLabel *>(window))
        label->setText(sCaption);
    else if (auto *button = qobject_cast<QPushButton *>(window))
        button->setText(sCaption);
    // Negative sizes are clamped to 0.
    window->setGeometry(X, Y, qMax(0, nWidth), qMax(0, nHeight));
    // The owner may destroy the window while handling its create event; the guard detects that.
    QPointer<QWidget> guard(window);
    m_windows.append(window);
    if (Class == 0) {
        WindowCreateEvent create(lParam);
        QCoreApplication::sendEvent(window, &create);
        if (!guard) {
            // Destroyed during creation: its null entry is dropped and the caller gets null.
            m_windows.removeAll(nullptr);
            return nullptr;
        }
    }
    // The window is shown only after the create event, so the owner has already set it up.
    if (dwStyle & WS_VISIBLE)
        window->show();
    return window;
}

void cWindow::Destroy(QWidget *window)
{
    if (!window)
        return;
    auto *own = qobject_cast<PrivateWindow *>(window);
    // Only private windows count their dispatch depth; any other window is deleted at once.
    if (own && own->m_dispatching > 0) {
        // Still inside one of its own events: it goes once that has returned.
        own->m_proc = nullptr;
        own->hide();
        own->deleteLater();
        return;
    }
    delete window;
}

bool cWindow::WindowDestroy(QWidget *hWnd)
{
    if (!hWnd)
        return false;
    const qsizetype at = m_windows.indexOf(hWnd);
    // Unknown windows, including those of another cWindow, are rejected and left alone.
    if (at < 0)
        return false;
    m_windows.removeAt(at);
    Destroy(hWnd);
    return true;
}

bool cWindow::CallDefWndProc(QWidget *hWnd, QEvent *event)
{
    if (!hWnd || !event)
        return false;
    // For a private window the QWidget handler is called directly, which skips
    // PrivateWindow::event and so the owner's WndProc.
    if (auto *own = qobject_cast<PrivateWindow *>(hWnd))
        own->QWidget::event(event);
    else
        static_cast<QObject *>(hWnd)->event(event);
    return event->isAccepted();
}

QList<QWidget *> cWindow::Windows() const
{
    QList<QWidget *> windows;
    // Windows deleted elsewhere leave null pointers, which are skipped here.
    for (const QPointer<QWidget> &w : m_windows) {
        if (w)
            windows << w;
    }
    return windows;
}

} // namespace vlt
