#pragma once
// The display mode of the screen: the full-screen setting reads the current
// mode, switches to 1024 x 768 and switches back at shutdown.
//
// The callers go through a Backend, so tests can stand in for the screen.
// Where the platform has no display modes (offscreen, Wayland, no RandR) the
// read fails and nothing is switched.

#include <QByteArray>

#include <functional>

namespace vlt::display {

struct DisplayMode
{
    int width = 0;      // pixels
    int height = 0;
    // Kept as read, so a switch changes nothing but the size.
    int rate = 0;       // Hz; 0 when the platform gives none
    int rotation = 0;   // the platform's rotation bits
};

struct Backend
{
    // The current mode; false when it can't be read.
    std::function<bool(DisplayMode &mode)> read;
    // Switches to the mode at once; false when the display refuses it.
    std::function<bool(const DisplayMode &mode)> apply;
};

// The X11 screen through XRandR. Without a display name it serves only a
// program that runs on X11 (Qt's xcb platform) and uses its DISPLAY; with one
// it opens that display whatever the platform (tests on a private server).
Backend XRandRBackend(const QByteArray &displayName = QByteArray());

} // namespace vlt::display
