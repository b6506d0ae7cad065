#pragma once
// The size the Xfce desktop names its icon file after: the work area of the
// current virtual desktop (_NET_WORKAREA) less the desktop's 8-pixel margin
// on each side, or the whole screen when the window manager publishes no work
// area (the desktop then keeps no margin in the file's name).

#include <QList>
#include <QSize>
#include <QString>

namespace layvault::xfce {

// The pure rule: workArea holds x, y, width, height per virtual desktop
// (may be empty or short); currentDesktop indexes it (out of range: the
// first); screen is the root window's size. Invalid size when neither gives
// a usable area.
QSize IconViewSize(const QList<quint32> &workArea, int currentDesktop, QSize screen);

// Reads the properties from the X server named by DISPLAY. False with a
// reason in error when there is no X server.
bool ReadIconViewSize(QSize &size, QString &error);

// Whether the process pid shows a desktop window (_NET_WM_WINDOW_TYPE_DESKTOP,
// viewable) on the X display named by DISPLAY.
bool DesktopWindowShown(qint64 pid);

// "icons.screen0-<W>x<H>.rc"
QString IconFileName(QSize iconViewSize);

} // namespace layvault::xfce
