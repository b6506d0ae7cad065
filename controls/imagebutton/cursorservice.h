#pragma once
// Moving the mouse pointer by a few pixels. Only a window system with a real
// pointer (X11) is asked; elsewhere nothing moves, since the offscreen platform
// would turn a pointer move into mouse events of its own.

#include <QPoint>
#include <functional>

namespace vlt::imagebutton {

void MovePointerBy(int dx, int dy);

// Sees every request, moved or not (tests count the nudges with it); an empty
// function removes it.
void SetPointerMoveObserver(std::function<void(QPoint)> observer);

} // namespace vlt::imagebutton
