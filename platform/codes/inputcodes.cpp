/*
 * Translates Qt key codes, modifiers, mouse buttons, cursor choices and drop actions into the
 * program's integer codes, and drop effects back again. Effects are two bits, 1 for copy and 2 for
 * move. RunOleDrag and the drop helpers convert through EffectFromQt and EffectToQt, so both
 * directions agree.
 */
#include "platform/codes/inputcodes.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

namespace vlt {

int KeyCodeFromQt(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;   // Qt uses the upper-case ASCII codes for these keys
    // Function keys map by offset: Key_F3 gives KeyF1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return KeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return KeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return KeyTab;       // Shift+Tab arrives as Backtab
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyReturn;
    case Qt::Key_Shift: return KeyShift;
    case Qt::Key_Control: return KeyControl;
    case Qt::Key_Alt: return KeyMenu;
    case Qt::Key_Escape: return KeyEscape;
    case Qt::Key_Space: return KeySpace;
    case Qt::Key_PageUp: return KeyPageUp;
    case Qt::Key_PageDown: return KeyPageDown;
    case Qt::Key_End: return KeyEnd;
    case Qt::Key_Home: return KeyHome;
    case Qt::Key_Left: return KeyLeft;
    case Qt::Key_Up: return KeyUp;
    case Qt::Key_Right: return KeyRight;
    case Qt::Key_Down: return KeyDown;
    case Qt::Key_Insert: return KeyInsert;
    case Qt::Key_Delete: return KeyDelete;
    // Any key not listed, punctuation included, yields 0.
    default: return 0;
    }
}

// Modifiers other than Shift, Control and Alt add no bits.
int ShiftFromQt(Qt::KeyboardModifiers modifiers)
{
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        bits |= CtrlMask;
    if (modifiers & Qt::AltModifier)
        bits |= AltMask;
    return bits;
}

int ButtonFromQt(Qt::MouseButtons buttons)
{
    int bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= LeftButton;
    if (buttons & Qt::RightButton)
        bits |= RightButton;
    if (buttons & Qt::MiddleButton)
        bits |= MiddleButton;
    return bits;
}

// Unlisted values, and 99 without an icon, fall back to the arrow. Value 99 with an icon shows the
// pixmap as the cursor.
QCursor PointerCursor(int pointer, const QPixmap &icon)
{
    switch (pointer) {
    case 1: case 4: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case 99: return icon.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(icon);
    default: return Qt::ArrowCursor;
    }
}

int EffectFromQt(Qt::DropActions actions)
{
    // Link and other actions are dropped: Copy|Move gives 3, and a link-only action gives 0.
    return (actions & Qt::CopyAction ? 1 : 0) | (actions & Qt::MoveAction ? 2 : 0);
}

Qt::DropActions EffectToQt(int effect)
{
    Qt::DropActions a;
    if (effect & 1)
        a |= Qt::CopyAction;
    if (effect & 2)
        a |= Qt::MoveAction;
    return a;
}

int RunOleDrag(QObject *source, const std::function<void(QMimeData *data, int &allowed)> &start,
               const std::function<void(int effect)> &feedback)
{
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    drag->setMimeData(data);
    // Both copy and move are offered unless start narrows allowed. Start also fills the data
    // before exec runs.
    int allowed = 3;
    start(data, allowed);
    // Each change of the proposed action during the drag reaches feedback as an effect value.
    QObject::connect(drag, &QDrag::actionChanged, source,
                     [feedback](Qt::DropAction action) { feedback(EffectFromQt(action)); });
    // Exec blocks until the drag ends. A cancelled or refused drop yields 0.
    return EffectFromQt(drag->exec(EffectToQt(allowed)));
}

OleDrop OleDropOf(QDropEvent *event)
{
    OleDrop d;
    d.data = const_cast<QMimeData *>(event->mimeData());
    d.effect = EffectFromQt(event->possibleActions());
    d.button = short(ButtonFromQt(event->buttons()));
    d.shift = short(ShiftFromQt(event->modifiers()));
    d.x = float(event->position().x());
    d.y = float(event->position().y());
    return d;
}

void AnswerOleDrop(QDropEvent *event, int effect, bool refuseNone)
{
    if (effect) {
        // Bit 2 wins: effect 3 answers move, and effect 1 answers copy.
        event->setDropAction(effect & 2 ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else if (refuseNone) {
        event->ignore();
    }
}

} // namespace vlt
