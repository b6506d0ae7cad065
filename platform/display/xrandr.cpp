/*
 * Reads and switches the X11 screen's size through the XRandR screen-configuration calls. Each
 * Read or Apply opens its own display connection and screen configuration, uses them once and lets
 * the deleters below release them when the call returns. OpenDisplay refuses when no name is given
 * and Qt is not on xcb, or when the server lacks RandR; OpenScreen then drops the display too if
 * its configuration can't be had. XRandRBackend binds the display name into the Backend's two
 * functions.
 */
#include "platform/display/displaymode.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace vlt::display {

namespace {

struct DisplayCloser
{
    void operator()(Display *d) const { XCloseDisplay(d); }
};
struct ConfigFreer
{
    void operator()(XRRScreenConfiguration *c) const { XRRFreeScreenConfigInfo(c); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;
using ConfigPtr = std::unique_ptr<XRRScreenConfiguration, ConfigFreer>;

DisplayPtr OpenDisplay(const QByteArray &name)
{
    // Without a name XOpenDisplay would fall back to DISPLAY even when Qt runs elsewhere (Wayland,
    // offscreen), so that case is refused here.
    if (name.isEmpty() && QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    DisplayPtr display(XOpenDisplay(name.isEmpty() ? nullptr : name.constData()));
    if (!display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    // Only the extension's presence matters; the two bases are not used.
    if (!XRRQueryExtension(display.get(), &eventBase, &errorBase))
        return nullptr;
    return display;
}

// The display and its screen configuration; both null when either fails.
struct ScreenHandle
{
    // Declared before config, so config is destroyed first, while the display it came from is
    // still open.
    DisplayPtr display;
    ConfigPtr config;
};

ScreenHandle OpenScreen(const QByteArray &name)
{
    ScreenHandle screen;
    screen.display = OpenDisplay(name);
    if (screen.display)
        screen.config.reset(XRRGetScreenInfo(screen.display.get(), DefaultRootWindow(screen.display.get())));
    // Keeps the rule that both members are null together.
    if (!screen.config)
        screen.display.reset();
    return screen;
}

bool Read(const QByteArray &name, DisplayMode &mode)
{
    const ScreenHandle screen = OpenScreen(name);
    if (!screen.config)
        return false;
    XRRScreenConfiguration *config = screen.config.get();
    Rotation rotation = 0;
    const SizeID current = XRRConfigCurrentConfiguration(config, &rotation);
    int count = 0;
    const XRRScreenSize *sizes = XRRConfigSizes(config, &count);
    // Guards the index of the current size against the size table before it is read.
    if (!sizes || int(current) >= count)
        return false;
    mode.width = sizes[current].width;
    mode.height = sizes[current].height;
    mode.rate = XRRConfigCurrentRate(config);
    mode.rotation = rotation;
    return true;
}

bool Apply(const QByteArray &name, const DisplayMode &mode)
{
    const ScreenHandle screen = OpenScreen(name);
    if (!screen.config)
        return false;
    Display *display = screen.display.get();
    XRRScreenConfiguration *config = screen.config.get();
    int count = 0;
    const XRRScreenSize *sizes = XRRConfigSizes(config, &count);
    int index = -1;
    // The first size of the same width and height is taken; rate and rotation play no part in the
    // match.
    for (int i = 0; i < count && index < 0; ++i)
        if (sizes[i].width == mode.width && sizes[i].height == mode.height)
            index = i;
    if (index < 0)
        return false;

    // Keep the rate when the new size offers it, else let the server choose.
    bool rateOffered = false;
    int rateCount = 0;
    const short *rates = XRRConfigRates(config, index, &rateCount);
    // A rate of 0 skips the loop, so the plain call below lets the server pick the rate.
    for (int i = 0; i < rateCount && mode.rate > 0; ++i)
        rateOffered = rateOffered || rates[i] == mode.rate;

    const Window root = DefaultRootWindow(display);
    // A rotation of 0 carries no bits, so the unrotated value stands in for it.
    const auto rotation = Rotation(mode.rotation ? mode.rotation : RR_Rotate_0);
    const Status status = rateOffered
        ? XRRSetScreenConfigAndRate(display, config, root, index, rotation, short(mode.rate), CurrentTime)
        : XRRSetScreenConfig(display, config, root, index, rotation, CurrentTime);
    // Waits until the server has handled the request, before the display closes at return.
    XSync(display, False);
    return status == RRSetConfigSuccess;
}

} // namespace

Backend XRandRBackend(const QByteArray &displayName)
{
    // The name is captured by value, so each function keeps its own copy for later calls.
    return Backend{[displayName](DisplayMode &mode) { return Read(displayName, mode); },
                   [displayName](const DisplayMode &mode) { return Apply(displayName, mode); }};
}

} // namespace vlt::display
