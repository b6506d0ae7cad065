// kvButton's input: the mouse on the surface, on the face image and on the
// element controls, the Space key, the focus, the hiding, the three timers,
// the mouse-leave report and drag and drop.
#include "controls/imagebutton/kv_button.h"

#include "controls/command/mousetrack/mousetrack.h"
#include "platform/codes/inputcodes.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace vlt {

namespace {

// The element name reported for the surface itself and for the face image.
const QString kControl = QStringLiteral("Control");

short ButtonOf(const QMouseEvent *e)
{
    // Move events have no single changed button, so the held buttons are reported. Other events
    // report the button that changed.
    return short(ButtonFromQt(e->type() == QEvent::MouseMove ? e->buttons() : Qt::MouseButtons(e->button())));
}

short ShiftOf(const QInputEvent *e)
{
    return short(ShiftFromQt(e->modifiers()));
}

} // namespace

void kvButton::myMouseDown(short Button, short Shift, float x, float y, const QString &Element)
{
    // The press is kept in m_down before the signal goes out.
    m_down = {Button, Shift, x, y, Element};
    emit MouseDown(m_down.button, m_down.shift, m_down.x, m_down.y, m_down.element);
}

void kvButton::myMouseUp(short Button, short Shift, float x, float y, const QString &Element)
{
    m_up = {Button, Shift, x, y, Element};
    // MouseUp is not emitted here. OnMouseUpTimer raises it from m_up once ctmrMouseUp fires.
    SetTimer(ctmrMouseUp, 10);
}

void kvButton::OnMouseUpTimer()
{
    // The timer is stopped first, so each armed delay gives one MouseUp.
    SetTimer(ctmrMouseUp, 0);
    emit MouseUp(m_up.button, m_up.shift, m_up.x, m_up.y, m_up.element);
}

void kvButton::OnRepeatTimer()
{
    emit ClickRepeat(m_Element);
    // The first repeat waits m_repeatDelay, set on the press, and each later one waits
    // m_repeatIntervall. Repeating stops once the extender is not visible.
    SetTimer(ctmrRepeat, m_repeatIntervall);
    if (!ExtenderVisible())
        SetTimer(ctmrRepeat, 0);
}

void kvButton::OnRotatorTimer()
{
    // Animation frames advance only while the extender is visible. Hiding also stops this timer.
    if (ExtenderVisible())
        DrawButton(true, true);
}

void kvButton::OnTrackerLeave()
{
    SetTimer(ctmrRepeat, 0);
    // A disabled button keeps its repeat timer stopped but reports no leave and keeps its state.
    if (!m_enabled)
        return;
    if (m_cPTM)
        m_cPTM->DetachMouseTracking();
    emit MouseLeave();
    // Leaving resets a pressed, over or released button to normal and redraws it. A button already
    // normal is not redrawn.
    if (m_State != StNormal) {
        m_State = StNormal;
        m_Pressed = false;
        DrawButton(true, false);
    }
}

void kvButton::ElementPress(const QString &tag, short button, short shift, float x, float y)
{
    // The surface's press is the same with the element "Control".
    if (!m_enabled)
        return;
    // The face is redrawn only on a change of state, but every press still emits MouseDown and
    // restarts the repeat timer.
    if (m_State != StDown) {
        m_Pressed = true;
        m_State = StDown;
        DrawButton(true, false);
    }
    m_Element = tag;
    myMouseDown(button, shift, x, y, m_Element);
    // A delay of zero or less gives no auto-repeat.
    if (m_repeatDelay > 0)
        SetTimer(ctmrRepeat, m_repeatDelay);
}

void kvButton::SurfacePress(short button, short shift, float x, float y)
{
    ElementPress(kControl, button, shift, x, y);
}

void kvButton::SurfaceMove(short button, short shift, float x, float y)
{
    // This one-shot skip is set by DrawButton after drawing the normal face.
    if (m_SkipNextMove) {
        m_SkipNextMove = false;
        return;
    }
    if (!m_enabled)
        return;
    MouseRecord &last = m_lastMove[FromSurface];
    // A move equal to the last one from this source is dropped, unless the control was hidden
    // since then.
    if (button == last.button && shift == last.shift && x == last.x && y == last.y && !m_WasHidden)
        return;
    // Without a tracker the button could never leave the over state, so it
    // does not enter it.
    if ((!m_pic[Over].isNull() || m_aniCount[Over] != 0) && m_cPTM) {
        m_cPTM->AttachMouseTracking(this, cMouseTrack::MethodTrackMouseEvent);
        // The over state starts only with no button held, tracking not yet running and no press
        // pending, or right after a hiding.
        if ((button == 0 && !m_cPTM->Tracking() && !m_Pressed) || m_WasHidden) {
            m_WasHidden = false;
            EnterOver();
        }
    }
    QString element = kControl;
    emit MouseMove(button, shift, x, y, element);
    // The element is not stored, since the comparison above ignores it.
    last = {button, shift, x, y, QString()};
}

void kvButton::ElementMove(Source source, const QString &tag, short button, short shift, float x, float y)
{
    if (m_SkipNextMove) {
        m_SkipNextMove = false;
        return;
    }
    if (!m_enabled)
        return;
    MouseRecord &last = m_lastMove[source];
    if (button == last.button && shift == last.shift && x == last.x && y == last.y)
        return;
    QString element = tag;
    emit MouseMove(button, shift, x, y, element);
    last = {button, shift, x, y, QString()};
    // Without an over face or a tracker, the move is only reported.
    if ((m_pic[Over].isNull() && m_aniCount[Over] == 0) || !m_cPTM)
        return;
    m_cPTM->AttachMouseTracking(this, cMouseTrack::MethodTrackMouseEvent);
    if (button == 0 && !m_cPTM->Tracking() && !m_Pressed)
        EnterOver();
}

void kvButton::EnterOver()
{
    // m_cPTM must not be null here; both callers check it first.
    m_cPTM->StartMouseTracking();
    if (m_State != StOver) {
        m_State = StOver;
        DrawButton(true, false);
    }
}

void kvButton::SurfaceRelease(short button, short shift, float x, float y)
{
    SetTimer(ctmrRepeat, 0);
    if (!m_enabled)
        return;
    myMouseUp(button, shift, x, y, kControl);
    if (m_State != StReleased) {
        m_State = StReleased;
        m_Pressed = false;
        DrawButton(true, false);
    }
}

void kvButton::ElementRelease(const QString &tag, short button, short shift, float x, float y)
{
    SetTimer(ctmrRepeat, 0);
    if (!m_enabled)
        return;
    if (m_State != StReleased) {
        m_State = StReleased;
        m_Pressed = false;
        DrawButton(true, false);
    }
    myMouseUp(button, shift, x, y, tag);
}

void kvButton::SurfaceClick()
{
    if (!m_enabled)
        return;
    m_ClickElement = kControl;
    emit Click(m_ClickElement);
    // m_Pressed is cleared only after Click has been emitted.
    m_Pressed = false;
}

void kvButton::SurfaceDblClick()
{
    if (!m_enabled)
        return;
    QString element = kControl;
    emit DblClick(element);
    m_Pressed = false;
}

void kvButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressInside = true;
    SurfacePress(ButtonOf(event), ShiftOf(event), float(event->position().x()), float(event->position().y()));
}

void kvButton::mouseMoveEvent(QMouseEvent *event)
{
    SurfaceMove(ButtonOf(event), ShiftOf(event), float(event->position().x()), float(event->position().y()));
}

void kvButton::mouseReleaseEvent(QMouseEvent *event)
{
    SurfaceRelease(ButtonOf(event), ShiftOf(event), float(event->position().x()), float(event->position().y()));
    // The platform's click: the left button released over the surface after
    // pressing it there; the release of a double click gives none.
    const bool click = event->button() == Qt::LeftButton && m_leftPressInside && !m_dblClickRelease
        && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        m_leftPressInside = false;
        m_dblClickRelease = false;
    }
    if (click)
        SurfaceClick();
}

void kvButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // For a button other than the left one, a double-click counts as a plain press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // The release that follows a left double-click gives no Click, because this flag blocks it.
    m_dblClickRelease = true;
    m_leftPressInside = true;
    SurfaceDblClick();
}

bool kvButton::FaceImageEvent(QEvent *event)
{
    // The face image reports in twips; its mouse notifications reach the
    // surface's handlers one pixel up and to the left.
    auto *me = static_cast<QMouseEvent *>(event);
    // A face-image event at (5, 5) reaches the surface's handlers as (4, 4).
    const float x = float(me->position().x()) - 1;
    const float y = float(me->position().y()) - 1;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton)
            m_leftPressInside = true;
        SurfacePress(ButtonOf(me), ShiftOf(me), x, y);
        return true;
    case QEvent::MouseMove:
        SurfaceMove(ButtonOf(me), ShiftOf(me), x, y);
        return true;
    case QEvent::MouseButtonRelease: {
        SurfaceRelease(ButtonOf(me), ShiftOf(me), x, y);
        const bool click = me->button() == Qt::LeftButton && m_leftPressInside && !m_dblClickRelease
            && m_imgStandard->rect().contains(me->position().toPoint());
        if (me->button() == Qt::LeftButton) {
            m_leftPressInside = false;
            m_dblClickRelease = false;
        }
        if (click)
            SurfaceClick();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (me->button() != Qt::LeftButton) {
            SurfacePress(ButtonOf(me), ShiftOf(me), x, y);
        } else {
            m_dblClickRelease = true;
            m_leftPressInside = true;
            SurfaceDblClick();
        }
        return true;
    default:
        return false;
    }
}

bool kvButton::ElementEvent(QWidget *control, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove
        && type != QEvent::MouseButtonDblClick)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    // The tag is the element's key, which LayoutElements stores on the control.
    const QString tag = control->property("Tag").toString();
    // Element controls report in twips; the button passes pixels on.
    const float x = float(me->position().x());
    const float y = float(me->position().y());
    const short button = ButtonOf(me);
    const short shift = ShiftOf(me);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton)
            control->setProperty("vlt_leftPress", true);
        ElementPress(tag, button, shift, x, y);
        break;
    case QEvent::MouseMove:
        // Captions and pictures each keep their own last move, so duplicates are dropped per
        // source.
        ElementMove(control->property("vlt_caption").toBool() ? FromCaption : FromPicture, tag, button, shift, x,
                    y);
        break;
    case QEvent::MouseButtonRelease: {
        ElementRelease(tag, button, shift, x, y);
        // Press and double-click flags are kept on each control, so clicks on different elements
        // do not mix.
        const bool click = me->button() == Qt::LeftButton && control->property("vlt_leftPress").toBool()
            && !control->property("vlt_dblRelease").toBool() && control->rect().contains(me->position().toPoint());
        if (me->button() == Qt::LeftButton) {
            control->setProperty("vlt_leftPress", false);
            control->setProperty("vlt_dblRelease", false);
        }
        // A disabled button reports no Click.
        if (click && m_enabled) {
            m_ClickElement = tag;
            emit Click(m_ClickElement);
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (me->button() != Qt::LeftButton) {
            ElementPress(tag, button, shift, x, y);
        } else {
            control->setProperty("vlt_leftPress", true);
            control->setProperty("vlt_dblRelease", true);
            if (m_enabled) {
                QString element = tag;
                emit DblClick(element);
            }
        }
        break;
    default:
        break;
    }
    return true;
}

bool kvButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imgStandard) {
        const QEvent::Type type = event->type();
        // Only mouse events of the face image are taken; every other event it gets passes through
        // unfiltered.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
            || type == QEvent::MouseButtonDblClick)
            return FaceImageEvent(event);
        return false;
    }
    if (auto *w = qobject_cast<QLabel *>(watched); w && w->property("vlt_element").toBool())
        return ElementEvent(w, event);
    return UserControl::eventFilter(watched, event);
}

void kvButton::keyPressEvent(QKeyEvent *event)
{
    short code = short(KeyCodeFromQt(event->key()));
    short shift = ShiftOf(event);
    // m_space sorts the press into New, Late or a repeat. A Late press raises no event at all.
    const keys::HeldKey::Press press = m_space.TakePress(*event);
    if (press == keys::HeldKey::Press::Late)
        return;
    emit KeyDown(code, shift);
    // The window system's repeated presses raise KeyDown only: the press and
    // its repeat timer are already running.
    // A handler may cancel the key by changing its code.
    if (press == keys::HeldKey::Press::New && code == KeySpace && m_enabled) {
        // code went to KeyDown before this test, so the press and its repeat start only when the
        // code is still KeySpace afterwards.
        if (m_State != StDown) {
            m_State = StDown;
            m_Pressed = true;
            DrawButton(true, false);
        }
        m_Element = kControl;
        if (m_repeatDelay > 0)
            SetTimer(ctmrRepeat, m_repeatDelay);
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = event->text();
    // Enter reports 13, and other keys report their first character when it is not zero: 'a' gives
    // 97.
    if (enter || (!text.isEmpty() && text.at(0).unicode() > 0)) {
        short ascii = short(enter ? 13 : text.at(0).unicode());
        emit KeyPress(ascii);
    }
}

void kvButton::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeated releases and the releases that m_space takes raise no KeyUp here.
    if (event->isAutoRepeat() || m_space.TakeRelease(*event))
        return;
    short code = short(KeyCodeFromQt(event->key()));
    short shift = ShiftOf(event);
    SetTimer(ctmrRepeat, 0);
    emit KeyUp(code, shift);
}

void kvButton::SpaceReleased(Qt::KeyboardModifiers modifiers)
{
    SetTimer(ctmrRepeat, 0);
    // The event's arguments are by reference, as the host may change them:
    // a handler that changes the code cancels the click.
    short code = short(KeySpace);
    short shift = short(ShiftFromQt(modifiers));
    emit KeyUp(code, shift);
    // The click happens only if the handler left the code as KeySpace and the button is enabled.
    if (code == KeySpace && m_enabled)
        SpaceClick(shift);
}

void kvButton::SpaceClick(short shift)
{
    // Unlike a mouse release, the Space key returns the button to normal and not to released.
    if (m_State != StNormal) {
        m_State = StNormal;
        m_Pressed = false;
        DrawButton(true, false);
    }
    // A Space click reports MouseUp with button 0 at (0, 0).
    myMouseUp(0, shift, 0, 0, kControl);
    m_ClickElement = kControl;
    emit Click(m_ClickElement);
}

void kvButton::focusInEvent(QFocusEvent *event)
{
    UserControl::focusInEvent(event);
    if (m_showFocusRect && m_enabled) {
        // The focus frame is inset by 2 pixels on each side: on a 100 by 40 control it spans 96 by
        // 36 at (2, 2).
        m_shpFocus->setGeometry(2, 2, width() - 4, height() - 4);
        m_shpFocus->show();
        m_shpFocus->raise();
        // The mask is rebuilt so the outline of the focus frame becomes part of the visible
        // surface.
        UpdateSurfaceMask();
    }
}

void kvButton::focusOutEvent(QFocusEvent *event)
{
    UserControl::focusOutEvent(event);
    m_shpFocus->hide();
    UpdateSurfaceMask();
    if (m_enabled && m_State != StNormal) {
        m_State = StNormal;
        m_Pressed = false;
        // A window on its way out (hidden or destroyed) takes the focus along:
        // nothing is drawn then, as for a hiding.
        if (!window()->isHidden())
            DrawButton(true, false);
    }
}

void kvButton::hideEvent(QHideEvent *event)
{
    UserControl::hideEvent(event);
    // All three timers stop and the state resets without a redraw.
    SetTimer(ctmrRotator, 0);
    SetTimer(ctmrMouseUp, 0);
    SetTimer(ctmrRepeat, 0);
    // The next move then enters the over state even when it equals the last move recorded.
    m_WasHidden = true;
    m_State = StNormal;
    m_Pressed = false;
}

void kvButton::DragOver(QDragMoveEvent *event, short state)
{
    OleDrop d = OleDropOf(event);
    emit OLEDragOver(d.data, d.effect, d.button, d.shift, d.x, d.y, state);
    // d.effect is answered after the signal, so a handler that changed the effect decides the
    // outcome.
    AnswerOleDrop(event, d.effect, true);
}

void kvButton::dragEnterEvent(QDragEnterEvent *event)
{
    DragOver(event, 0);
}

void kvButton::dragMoveEvent(QDragMoveEvent *event)
{
    DragOver(event, 2);
}

void kvButton::dragLeaveEvent(QDragLeaveEvent *)
{
    int effect = 0;
    short button = 0, shift = 0, state = 1;
    float x = 0, y = 0;
    // A leave reports no data, with every value zero and a state of 1. Enter reports 0 and a move
    // reports 2.
    emit OLEDragOver(nullptr, effect, button, shift, x, y, state);
}

void kvButton::dropEvent(QDropEvent *event)
{
    OleDrop d = OleDropOf(event);
    emit OLEDragDrop(d.data, d.effect, d.button, d.shift, d.x, d.y);
    AnswerOleDrop(event, d.effect, false);
}

} // namespace vlt
