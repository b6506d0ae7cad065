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
    if (name.isEmpty() && QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    DisplayPtr display(XOpenDisplay(name.isEmpty() ? nullptr : name.constData()));
    if (!display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display.get(), &eventBase, &errorBase))
        return nullptr;
    return display;
}

ConfigPtr ScreenConfig(Display *display)
{
    return ConfigPtr(XRRGetScreenInfo(display, DefaultRootWindow(display)));
}

bool Read(const QByteArray &name, DisplayMode &mode)
{
    const DisplayPtr display = OpenDisplay(name);
    if (!display)
        return false;
    const ConfigPtr config = ScreenConfig(display.get());
    if (!config)
        return false;
    Rotation rotation = 0;
    const SizeID current = XRRConfigCurrentConfiguration(config.get(), &rotation);
    int count = 0;
    const XRRScreenSize *sizes = XRRConfigSizes(config.get(), &count);
    if (!sizes || int(current) >= count)
        return false;
    mode.width = sizes[current].width;
    mode.height = sizes[current].height;
    mode.rate = XRRConfigCurrentRate(config.get());
    mode.rotation = rotation;
    return true;
}

bool Apply(const QByteArray &name, const DisplayMode &mode)
{
    const DisplayPtr display = OpenDisplay(name);
    if (!display)
        return false;
    const ConfigPtr config = ScreenConfig(display.get());
    if (!config)
        return false;
    int count = 0;
    const XRRScreenSize *sizes = XRRConfigSizes(config.get(), &count);
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i)
        if (sizes[i].width == mode.width && sizes[i].height == mode.height)
            index = i;
    if (index < 0)
        return false;

    // Keep the rate when the new size offers it, else let the server choose.
    bool rateOffered = false;
    int rateCount = 0;
    const short *rates = XRRConfigRates(config.get(), index, &rateCount);
    for (int i = 0; i < rateCount && mode.rate > 0; ++i)
        rateOffered = rateOffered || rates[i] == mode.rate;

    const Window root = DefaultRootWindow(display.get());
    const auto rotation = Rotation(mode.rotation ? mode.rotation : RR_Rotate_0);
    const Status status = rateOffered
        ? XRRSetScreenConfigAndRate(display.get(), config.get(), root, index, rotation, short(mode.rate), CurrentTime)
        : XRRSetScreenConfig(display.get(), config.get(), root, index, rotation, CurrentTime);
    XSync(display.get(), False);
    return status == RRSetConfigSuccess;
}

} // namespace

Backend XRandRBackend(const QByteArray &displayName)
{
    return Backend{[displayName](DisplayMode &mode) { return Read(displayName, mode); },
                   [displayName](const DisplayMode &mode) { return Apply(displayName, mode); }};
}

} // namespace vlt::display
