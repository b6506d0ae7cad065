#pragma once
// Key, shift and button codes as the controls' events carry them: the classic
// virtual-key numbers, shift bits 1 Shift, 2 Ctrl, 4 Alt and button bits
// 1 left, 2 right, 4 middle.

#include <QCursor>
#include <functional>
#include <QPixmap>
#include <Qt>

class QDropEvent;
class QMimeData;

namespace vlt {

enum KeyCode : int {
    KeyBack = 8,
    KeyTab = 9,
    KeyReturn = 13,
    KeyShift = 16,
    KeyControl = 17,
    KeyMenu = 18,
    KeyEscape = 27,
    KeySpace = 32,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyInsert = 45,
    KeyDelete = 46,
    KeyF1 = 112,
    KeyF3 = 114,
    KeyF4 = 115,
    KeyF5 = 116,
    KeyF12 = 123,
};

enum ShiftBits : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };
enum ButtonBits : int { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

// The key code of a Qt key; letters give their upper-case ASCII code, digits
// theirs; 0 for a key without a code.
int KeyCodeFromQt(int qtKey);
// The shift state bits of Qt modifiers.
int ShiftFromQt(Qt::KeyboardModifiers modifiers);
// The button bits of Qt buttons (one button or several).
int ButtonFromQt(Qt::MouseButtons buttons);

// The classic mouse pointers by number (0 to 15); 99 is the custom icon.
QCursor PointerCursor(int pointer, const QPixmap &icon);

// Drop effects as the OLE events carry them: 1 copy, 2 move.
int EffectFromQt(Qt::DropActions actions);
Qt::DropActions EffectToQt(int effect);

// A drag-over or drop notification as the OLE events carry it: the data, the
// possible effects, the buttons, the shift state and the position.
struct OleDrop
{
    QMimeData *data = nullptr;
    int effect = 0;
    short button = 0;
    short shift = 0;
    float x = 0;
    float y = 0;
};
OleDrop OleDropOf(QDropEvent *event);
// Answers the platform with the effect a handler left: a move or a copy is
// accepted; no effect is refused when refuseNone.
void AnswerOleDrop(QDropEvent *event, int effect, bool refuseNone);

// Starts a drag with `source` as its source: OLEStartDrag gets the data and the
// allowed effects to change, feedback each change of the effect on the way;
// returns the effect of the drop (0 none) for OLECompleteDrag.
int RunOleDrag(QObject *source, const std::function<void(QMimeData *data, int &allowed)> &start,
               const std::function<void(int effect)> &feedback);

} // namespace vlt
