/*
 * Base window for the program's forms and the registry of loaded ones. FormAccess::Load runs
 * Form_Load. A form is then shown modal or modeless, with an owner found by Attach and a position
 * from PlaceFor. Unload runs Form_Unload, drops the form from the registry, hides it, ends any
 * modal loop and deletes it later; closing the window goes through Unload too. Keys reach
 * Form_KeyDown through the application-wide preview filter for forms with KeyPreview, otherwise
 * through the form's own keyPressEvent. A handler from SetModalHandler, or test mode, replaces the
 * nested event loop so tests never block.
 */
#include "platform/forms/form.h"

#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"
#include "platform/codes/inputcodes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace vlt::forms {

namespace {

struct Entry
{
    // The form's type paired with a guarded pointer that becomes null when the form is deleted.
    std::type_index type;
    QPointer<Form> form;
};

QList<Entry> &Registry()
{
    static QList<Entry> entries;
    return entries;
}

void Prune()
{
    // Drops entries whose form is deleted or no longer loaded, so lookups see only live forms.
    Registry().removeIf([](const Entry &e) { return e.form.isNull() || !e.form->IsLoaded(); });
}

QPointer<QWidget> g_mainWindow;
ModalHandler g_modalHandler;

// Labels show their text as typed: never as rich text.
void MakeLabelsPlain(QWidget *form)
{
    // Runs before and after Form_Load, so labels created during loading are covered too.
    for (QLabel *label : form->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

// Gives forms with key preview every key first. A key event travels from the
// focus widget up to its window and passes the application's filters at every
// step; only the first step is previewed.
class KeyPreviewFilter : public QObject
{
public:
    static void Install()
    {
        static KeyPreviewFilter *filter = [] {
            // It goes with the application whose events it filters.
            auto *f = new KeyPreviewFilter;
            // Created once, on the first Install; later calls reuse it.
            f->setParent(qApp);
            qApp->installEventFilter(f);
            return f;
        }();
        Q_UNUSED(filter);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        // The same event reaching a parent of the widget that saw it first is the same key
        // travelling upward. It gets the earlier answer, so a form previews each key once.
        const bool sameEvent = event == m_lastEvent && key->timestamp() == m_lastStamp && m_lastWidget
                               && widget != m_lastWidget && widget->isAncestorOf(m_lastWidget);
        if (sameEvent)
            return m_lastConsumed;
        m_lastEvent = event;
        m_lastStamp = key->timestamp();
        m_lastWidget = widget;
        m_lastConsumed = false;
        auto *form = qobject_cast<Form *>(widget->window());
        // Only loaded forms with KeyPreview preview keys; other keys pass on.
        if (!form || !form->KeyPreview() || !form->IsLoaded())
            return false;
        // Consumed when Form_KeyDown set the key code to 0.
        m_lastConsumed = FormAccess::PreviewKey(form, key);
        return m_lastConsumed;
    }

private:
    const QEvent *m_lastEvent = nullptr;
    quint64 m_lastStamp = 0;
    QPointer<QWidget> m_lastWidget;
    bool m_lastConsumed = false;
};

} // namespace

Form::Form(Border border) : QWidget(nullptr)
{
    Qt::WindowFlags flags = Qt::Window;
    switch (border) {
    case Border::Fixed:
        // A title bar without the other default buttons, and a fixed size where the platform
        // honours the hint.
        flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case Border::Sizable:
        break;
    case Border::None:
        // Drops Qt::Window for a frameless dialog window.
        flags = Qt::Dialog | Qt::FramelessWindowHint;
        break;
    }
    setWindowFlags(flags);
    setFont(DefaultFont());
    // Both installers act only once, so every form construction may call them.
    KeyPreviewFilter::Install();
    InstallPlainToolTips();
}

Form::~Form()
{
    // A form deleted while its modal loop runs ends that loop, so ShowModal can return.
    if (m_modalLoop)
        m_modalLoop->quit();
}

QWidget *Form::Control(const QString &name) const
{
    return findChild<QWidget *>(name);
}

void Form::Attach(QWidget *owner)
{
    // The owner is reduced to its top-level window.
    if (owner)
        owner = owner->window();
    // A form already unloaded is deleted soon, and its children with it: a
    // message shown just after a question closed (the question may still be
    // the active window) belongs to what owned the question.
    while (auto *gone = qobject_cast<Form *>(owner)) {
        if (!gone->m_unloaded)
            break;
        QWidget *up = gone->parentWidget();
        owner = up ? up->window() : g_mainWindow.data();
        // Stops the climb when the main window is this unloaded form itself.
        if (owner == gone)
            owner = nullptr;
    }
    // A form never owns itself.
    if (owner == this)
        owner = nullptr;
    if (parentWidget() != owner) {
        // setParent resets the window flags, so they are passed again to keep the form a window
        // with its border.
        const Qt::WindowFlags flags = windowFlags();
        setParent(owner, flags);
    }
}

QPoint CentredFramePosition(const QRect &area, const QSize &frame)
{
    // Centred; a window larger than the area keeps its title bar (and its
    // left edge) inside it.
    const int x = area.left() + qMax(0, (area.width() - frame.width()) / 2);
    const int y = area.top() + qMax(0, (area.height() - frame.height()) / 2);
    return QPoint(x, y);
}

void Form::PlaceFor(QWidget *owner)
{
    // Only forms that centre and have not been placed or moved yet; placement happens once per
    // form.
    if (!m_center || m_positioned || testAttribute(Qt::WA_Moved))
        return;
    m_positioned = true;
    QRect area;
    // With a visible owner the form centres on the owner's frame; otherwise on the primary
    // screen's available area.
    const bool onScreen = !(owner && owner->window()->isVisible());
    if (!onScreen)
        area = owner->window()->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    if (!onScreen) {
        // Centred on the owner using the client size, then clamped so the whole form lies on the
        // owner's screen; where it is larger than the screen, the left and top edges win.
        QPoint at = area.center() - QPoint(width() / 2, height() / 2);
        // A form taller or wider than its owner still opens within the screen.
        if (QScreen *screen = QGuiApplication::screenAt(area.center())) {
            const QRect room = screen->availableGeometry();
            at.setX(qMax(room.left(), qMin(at.x(), room.right() + 1 - width())));
            at.setY(qMax(room.top(), qMin(at.y(), room.bottom() + 1 - height())));
        }
        move(at);
        return;
    }
    move(CentredFramePosition(area, frameGeometry().size()));
    // A window with a title bar learns its frame only once the window manager
    // has framed it: placed again then, unless it was moved meanwhile.
    if (!(windowFlags() & Qt::FramelessWindowHint) && frameGeometry().size() == size()) {
        const QPoint placed = pos();
        QTimer::singleShot(200, this, [this, placed, area] {
            // Re-centred after 200 ms only if the form still stands where it was put and its frame
            // is now known.
            if (pos() == placed && frameGeometry().size() != size())
                move(CentredFramePosition(area, frameGeometry().size()));
        });
    }
}

void Form::ShowModal(QWidget *owner)
{
    // A form already shown modal is not shown a second time inside itself.
    if (m_unloaded || IsShownModal())
        return;
    if (!owner)
        owner = QApplication::activeWindow();
    Attach(owner);
    setWindowModality(Qt::ApplicationModal);
    PlaceFor(owner);
    show();
    raise();
    activateWindow();

    QPointer<Form> self(this);
    // A handler answers the form synchronously; in test mode without one, the form is unloaded at
    // once. Either way no event loop runs.
    if (g_modalHandler || InTestMode()) {
        if (g_modalHandler) {
            m_modalBySeam = true;
            // Copied, so the handler may replace itself through SetModalHandler while it runs.
            const ModalHandler handler = g_modalHandler;
            Guard("modal answer", [&] { handler(*this); });
        } else {
            qWarning("A modal form was shown in test mode without an answer; it is unloaded.");
        }
        // The handler may have unloaded and deleted the form; the guarded pointer tells.
        if (self) {
            m_modalBySeam = false;
            Unload();
        }
        return;
    }
    QEventLoop loop;
    m_modalLoop = &loop;
    // Skipped when the form is already hidden or unloaded, since then nothing would end the loop.
    if (isVisible() && !m_unloaded)
        loop.exec(QEventLoop::DialogExec);
    // The form may be deleted by the time exec returns, so members are touched only after this
    // check.
    if (self) {
        m_modalLoop = nullptr;
        setWindowModality(Qt::NonModal);
    }
}

void Form::ShowModeless(QWidget *owner)
{
    if (m_unloaded)
        return;
    if (!owner)
        owner = g_mainWindow;
    Attach(owner);
    PlaceFor(owner);
    show();
    raise();
    activateWindow();
}

void Form::Unload()
{
    // A second Unload does nothing, so closeEvent, the program and UnloadAll may all call it.
    if (m_unloaded)
        return;
    // Flagged before Form_Unload runs, so a call to Unload from inside it returns at once.
    m_unloaded = true;
    Guard("Form_Unload", [this] { Form_Unload(); });
    Prune();
    hide();
    if (m_modalLoop)
        m_modalLoop->quit();
    // Deleted later, not now, so code still on the stack that uses the form finishes first.
    deleteLater();
}

void Form::Form_KeyDown(int &keyCode, int shift)
{
    Q_UNUSED(keyCode);
    Q_UNUSED(shift);
}

void Form::keyPressEvent(QKeyEvent *event)
{
    const int code = KeyCodeFromQt(event->key());
    // With KeyPreview the filter already ran Form_KeyDown for this key, so it is not run twice; an
    // unmapped key, with code 0, goes straight to the base class.
    if (!m_keyPreview && code != 0) {
        int keyCode = code;
        Guard("Form_KeyDown", [&] { Form_KeyDown(keyCode, ShiftFromQt(event->modifiers())); });
        // Form_KeyDown setting the code to 0 swallows the key.
        if (keyCode == 0) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    // However the window is closed, it unloads like the form's own Unload.
    event->ignore();
    Unload();
}

void Form::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only a hide the program asked for ends the modal loop; a spontaneous one from the window
    // system leaves it running.
    if (m_modalLoop && !event->spontaneous())
        m_modalLoop->quit();
}

void Form::EnableTitleDrag(QWidget *handle)
{
    // The form then filters the handle's mouse events in eventFilter to drag the window.
    if (handle)
        handle->installEventFilter(this);
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || watched == this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A maximised window is not dragged.
        if (mouse->button() != Qt::LeftButton || isMaximized())
            break;
        // The platform moves the window where it can; elsewhere the window
        // follows the mouse by hand.
        if (windowHandle() && windowHandle()->startSystemMove())
            return true;
        m_manualDrag = true;
        // Offset from the frame's top-left corner to the cursor, kept for the whole drag.
        m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_manualDrag && (mouse->buttons() & Qt::LeftButton)) {
            move(mouse->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_manualDrag) {
            m_manualDrag = false;
            // The release that ends a manual drag is consumed, so the handle sees no click.
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormAccess::Load(Form *form)
{
    MakeLabelsPlain(form);
    form->m_loading = true;
    // m_loading is true only while Form_Load runs.
    Guard("Form_Load", [form] { form->Form_Load(); });
    form->m_loading = false;
    MakeLabelsPlain(form);
}

void FormAccess::LanguageChanged(Form *form)
{
    Guard("Form_LanguageChanged", [form] { form->Form_LanguageChanged(); });
    MakeLabelsPlain(form);
}

bool FormAccess::PreviewKey(Form *form, QKeyEvent *event)
{
    const int code = KeyCodeFromQt(event->key());
    if (code == 0)
        return false;
    int keyCode = code;
    Guard("Form_KeyDown", [&] { form->Form_KeyDown(keyCode, ShiftFromQt(event->modifiers())); });
    // True, meaning the key is consumed, when Form_KeyDown set the code to 0.
    return keyCode == 0;
}

namespace detail {

Form *FindLoaded(std::type_index type)
{
    // The first loaded form of exactly that type, in registration order.
    for (const Entry &e : Registry())
        if (e.type == type && e.form && e.form->IsLoaded())
            return e.form;
    return nullptr;
}

void Register(std::type_index type, Form *form)
{
    // Pruning on every registration keeps the list to live forms.
    Prune();
    Registry().append(Entry{type, form});
}

} // namespace detail

QList<Form *> LoadedForms()
{
    Prune();
    QList<Form *> forms;
    for (const Entry &e : Registry())
        forms.prepend(e.form);
    return forms;
}

void UnloadAll(const QWidget *except)
{
    // Works on a snapshot, so the pruning done by each Unload does not disturb the loop.
    for (Form *form : LoadedForms())
        if (form != except)
            form->Unload();
}

void SetMainWindow(QWidget *window)
{
    g_mainWindow = window;
}

QWidget *MainWindow()
{
    return g_mainWindow;
}

bool InTestMode()
{
    // Any non-empty value of VLT_TEST_MODE turns test mode on.
    return !qEnvironmentVariableIsEmpty("VLT_TEST_MODE");
}

ModalHandler SetModalHandler(ModalHandler handler)
{
    // The old handler is returned so a test can put it back afterwards.
    ModalHandler previous = std::move(g_modalHandler);
    g_modalHandler = std::move(handler);
    return previous;
}

} // namespace vlt::forms
