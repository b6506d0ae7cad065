#pragma once
// Window plumbing for objects that are not forms. cSubclass watches another
// window's events: before the window's own handling and, when asked, after it.
// cWindow registers a private window class, creates and destroys windows of it
// (or of the standard kinds) and passes chosen events of its windows to an
// owner; every other event gets the default handling.
//
// A "message" is a QEvent type; -1 stands for every type. The result of a
// message (lReturn) is the event's accepted state as the sender sees it.

#include <QEvent>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace vlt {

constexpr int kAllMessages = -1;
// "When" of cSubclass::AddMsg and DelMsg: 1 the before table, any other value the after table.
constexpr int MSG_BEFORE = 1;
constexpr int MSG_AFTER = 2;

// The messages a table reports. Count 0 reports nothing, -1 everything, n the
// messages in the first n slots. A removed message leaves a free slot (-1)
// behind, which the next added message takes; the count never shrinks but
// through DelMsg(-1).
class MessageTable
{
public:
    void Add(int msg);
    void Del(int msg);
    // Count 0; the slots beyond the count are no longer reachable.
    void Clear() { m_count = 0; }
    bool Reports(int msg) const;
    int Count() const { return m_count; }
    // The slots 1 to Count (empty while Count is -1), free ones as -1.
    QList<int> Slots() const;

private:
    QList<int> m_slots;
    int m_count = 0;
};

// The owner of a cSubclass. hWnd is the object the event is for (the watched
// window; every object when the application itself is watched).
class iSubclass
{
public:
    // After the window's own handling; lReturn holds its result and may be changed.
    virtual void After(bool &lReturn, QObject *hWnd, QEvent *event) = 0;
    // Before it. lReturn starts as the event's accepted state. Setting bHandled
    // skips the window's own handling and the after stage: the event leaves
    // with lReturn as its accepted state. The owner may change the event.
    virtual void Before(bool &bHandled, bool &lReturn, QObject *hWnd, QEvent *event) = 0;

protected:
    ~iSubclass() = default;
};

// The owner of a cWindow: the events its table reports, of every window of the
// registered class. bHandled skips the default handling.
class iWindow
{
public:
    virtual void WndProc(bool &bHandled, bool &lReturn, QWidget *hWnd, QEvent *event) = 0;

protected:
    ~iWindow() = default;
};

namespace detail {
class SubclassProc;
class WindowProc;
} // namespace detail

// Takes over a window's events for an owner. One window per object; the
// owner is not kept alive by it: when the owner (a QObject implementing
// iSubclass) is gone, the next reported event gives the window back.
class cSubclass
{
public:
    cSubclass();
    ~cSubclass();   // gives the window back
    cSubclass(const cSubclass &) = delete;
    cSubclass &operator=(const cSubclass &) = delete;

    // Only while this object subclasses nothing; false otherwise or for a null window.
    bool Subclass(QObject *hWnd, iSubclass *owner);
    void UnSubclass();
    void AddMsg(int uMsg, int When);
    void DelMsg(int uMsg, int When);
    // The window's own handling of the event, past every filter; its
    // accepted state after it. False when no window is subclassed.
    bool CallOrigWndProc(QEvent *event);

    QObject *Window() const;
    const MessageTable &BeforeTable() const;
    const MessageTable &AfterTable() const;

private:
    detail::SubclassProc *m_proc;
};

// Extended styles and styles that WindowCreate understands.
constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr std::uint32_t WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr std::uint32_t WS_EX_TRANSPARENT = 0x00000020;     // clicks go through
constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080;      // no task bar entry
constexpr std::uint32_t WS_EX_LAYERED = 0x00080000;         // per-pixel alpha contents
constexpr std::uint32_t WS_EX_NOACTIVATE = 0x08000000;
constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_DISABLED = 0x08000000;

// The first event of a private window, sent before WindowCreate returns, with
// the lParam given to WindowCreate.
class WindowCreateEvent : public QEvent
{
public:
    explicit WindowCreateEvent(qintptr lParam) : QEvent(EventType()), m_lParam(lParam) {}
    static QEvent::Type EventType();
    qintptr lParam() const { return m_lParam; }

private:
    qintptr m_lParam;
};

// A window of a class registered through cWindow. Its contents may be set as
// a layered window's: an image with its own alpha, shown at a constant alpha.
class PrivateWindow : public QWidget
{
    Q_OBJECT
public:
    QString ClassName() const { return m_className; }

    // Places the window at pos with the image's size and shows the image at
    // the constant alpha (0..255) over the image's own alpha.
    void UpdateLayered(const QPoint &pos, const QImage &image, int alpha);
    // Only the constant alpha.
    void UpdateLayeredAlpha(int alpha);
    const QImage &LayeredImage() const { return m_image; }
    int LayeredAlpha() const { return m_alpha; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class cWindow;
    friend class detail::WindowProc;
    PrivateWindow(detail::WindowProc *proc, const QString &className, QWidget *parent, Qt::WindowFlags flags);

    QPointer<detail::WindowProc> m_proc;
    QString m_className;
    QImage m_image;
    int m_alpha = 255;
    int m_dispatching = 0;
};

// Private windows for an owner: a class of its own and the windows of it.
class cWindow
{
public:
    cWindow();
    // Reports nothing more, destroys every window still there (newest first)
    // and unregisters the class, so its name can be registered again.
    ~cWindow();
    cWindow(const cWindow &) = delete;
    cWindow &operator=(const cWindow &) = delete;

    // The owner of the class's windows (a QObject implementing iWindow); set
    // it before the first window is created, as the window's creation is
    // already reported. Without an owner the windows get the default handling;
    // once a set owner is gone, a window's next event destroys it.
    void SetOwner(iWindow *owner);
    void AddMsg(int uMsg);
    void DelMsg(int uMsg, int When = MSG_BEFORE);
    const MessageTable &Table() const;

    // Class names are unique in the program, letter case ignored; a name
    // already registered, or an empty one, fails (the name is still kept).
    // The background is an OLE colour.
    bool WindowClassRegister(const QString &sClass, std::uint32_t colBackground = 0,
                             Qt::CursorShape cursor = Qt::ArrowCursor);
    QString Class() const { return m_className; }

    // Class 0 is the registered class (served by the owner); 1 a button,
    // 2 a combo box, 3 an edit box, 4 a list box, 5 an MDI area, 6 and 7 a
    // rich text box, 8 a scroll bar, 9 a static label, with their own
    // handling. Nullptr when the class does not exist. A WS_CHILD window is a
    // child of hWndParent, any other a window of its own owned by it.
    QWidget *WindowCreate(std::uint32_t dwExStyle, std::uint32_t dwStyle, int Class = 0, int X = 0, int Y = 0,
                          int nWidth = 0, int nHeight = 0, const QString &sCaption = QString(),
                          QWidget *hWndParent = nullptr, qintptr lParam = 0);
    // Only windows this object created (false for any other).
    bool WindowDestroy(QWidget *hWnd);
    // The default handling of the event by the window; its accepted state after it.
    bool CallDefWndProc(QWidget *hWnd, QEvent *event);

    // The windows still there, in the order they were created.
    QList<QWidget *> Windows() const;

private:
    void Destroy(QWidget *window);

    std::unique_ptr<detail::WindowProc> m_proc;
    QString m_className;
    bool m_registered = false;
    std::uint32_t m_background = 0;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    QList<QPointer<QWidget>> m_windows;
};

} // namespace vlt
