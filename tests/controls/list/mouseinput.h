#pragma once
// Mouse and drag input for the list's tests and demos: events sent straight
// to the widget, so nothing depends on the window system's pointer.

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

namespace vlt::testing {

// The y of the middle of a row (1 = top painted row) under the 21-pixel
// header with rows of 16 pixels.
inline int RowY(int row)
{
    return 21 + (row - 1) * 16 + 8;
}

inline void SendMouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods, QPointF at)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

inline void Press(QWidget *w, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton b = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonPress, b, b, mods, at);
}

inline void Release(QWidget *w, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    Qt::MouseButton b = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonRelease, b, Qt::NoButton, mods, at);
}

inline void Click(QWidget *w, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton b = Qt::LeftButton)
{
    Press(w, at, mods, b);
    Release(w, at, mods, b);
}

inline void Move(QWidget *w, QPointF at, Qt::MouseButtons buttons)
{
    SendMouse(w, QEvent::MouseMove, Qt::NoButton, buttons, Qt::NoModifier, at);
}

// Enters the widget and moves over it; whether it takes a move there.
inline bool DragOver(QWidget *target, QPointF at, const QMimeData *data)
{
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    return move.isAccepted() && move.dropAction() == Qt::MoveAction;
}

// Drops at the point after a move there; the effect the source learns
// (2 move, 0 none).
inline int Drop(QWidget *target, QPointF at, const QMimeData *data)
{
    if (!DragOver(target, at, data)) {
        // Qt drops only where the last move was taken; the widget must
        // refuse a drop there all the same.
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
    }
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::MoveAction ? 2 : 0;
}

} // namespace vlt::testing
