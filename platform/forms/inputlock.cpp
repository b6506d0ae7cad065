/*
 * Switches off user input to chosen top-level windows through one application-wide event filter,
 * made and installed on first use and kept for the program's life. Each lock names a window and
 * the windows exempt from it. The filter swallows user input aimed at a widget whose chain of
 * owning windows meets a locked window before an exempt one; other events, painting included,
 * pass, so locked windows keep drawing.
 */
#include "platform/forms/inputlock.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace vlt::forms {

namespace {

class InputFilter : public QObject
{
public:
    struct Lock
    {
        QPointer<QWidget> window;
        QList<QPointer<QWidget>> exempt;
    };
    QList<Lock> locks;

    static InputFilter &Get()
    {
        static InputFilter *filter = [] {
            auto *f = new InputFilter;
            qApp->installEventFilter(f);
            return f;
        }();
        return *filter;
    }

    // Exempt is checked before locked at each step, so the nearest window decides. With the main
    // window locked and a dialog it owns exempt, a picker owned by that dialog reaches the dialog
    // first and gets input, while another window owned by the main window reaches it and is
    // blocked.
    bool Blocked(const QWidget *widget) const
    {
        // Walk up the owner chain, window by window; the first exempt or locked
        // window decides.
        for (const QWidget *w = widget ? widget->window() : nullptr; w;
             w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            for (const Lock &lock : locks) {
                for (const QPointer<QWidget> &e : lock.exempt)
                    if (e == w)
                        return false;
            }
            for (const Lock &lock : locks)
                if (lock.window == w)
                    return true;
        }
        return false;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (locks.isEmpty() || !watched->isWidgetType())
            return false;
        return IsUserInput(event->type()) && Blocked(static_cast<QWidget *>(watched));
    }
};

} // namespace

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

void SetWindowInput(QWidget *window, bool enabled, const QList<QWidget *> &exempt)
{
    if (!window)
        return;
    InputFilter &f = InputFilter::Get();
    QWidget *top = window->window();
    // Any earlier lock of this window, and locks whose window is gone, are dropped first, so
    // locking twice replaces rather than stacks, and enabling only removes.
    f.locks.removeIf([top](const InputFilter::Lock &l) { return !l.window || l.window == top; });
    if (enabled)
        return;
    InputFilter::Lock lock;
    lock.window = top;
    for (QWidget *e : exempt)
        if (e)
            lock.exempt.append(e->window());
    f.locks.append(lock);
}

bool InputReaches(const QWidget *widget)
{
    return !InputFilter::Get().Blocked(widget);
}

} // namespace vlt::forms
