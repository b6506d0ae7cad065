/*
 * Moves the pointer by an offset only under the xcb platform, after first passing each request to
 * an optional observer held in a function-local static.
 */
#include "controls/imagebutton/cursorservice.h"

#include <QCursor>
#include <QGuiApplication>

namespace vlt::imagebutton {

namespace {

std::function<void(QPoint)> &Observer()
{
    static std::function<void(QPoint)> observer;
    return observer;
}

} // namespace

void MovePointerBy(int dx, int dy)
{
    if (Observer())
        Observer()(QPoint(dx, dy));
    // The observer has already seen the request, so it counts nudges on every platform.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
}

void SetPointerMoveObserver(std::function<void(QPoint)> observer)
{
    Observer() = std::move(observer);
}

} // namespace vlt::imagebutton
