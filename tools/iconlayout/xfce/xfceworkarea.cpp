/*
 * Reads from the X server, through xcb, the size the desktop names its icon file after, and checks
 * whether a given process shows a viewable desktop window. Each public read opens its own
 * connection through Connect and disconnects before it returns. Every reply is held in a Reply, so
 * it is freed on each return path. IconViewSize holds the size rule with no X access, and
 * IconFileName turns its result into the file name.
 */
#include "tools/iconlayout/xfce/xfceworkarea.h"

#include "tools/iconlayout/xfce/xfcereason.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace layvault::xfce {

namespace {

// The desktop keeps this margin free on every side of the work area.
constexpr int kMargin = 8;

// xcb replies are allocated with malloc and the caller must free them; Reply pairs each one with
// this deleter.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// only_if_exists is 1, so an atom the server does not know comes back as NONE instead of being
// created; a failed reply gives NONE too.
xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 1, uint16_t(strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The CARDINAL values of a root window property; empty when it is missing.
QList<quint32> Cardinals(xcb_connection_t *c, xcb_window_t root, const char *name)
{
    QList<quint32> values;
    const xcb_atom_t atom = Atom(c, name);
    if (atom == XCB_ATOM_NONE)
        return values;
    // The length is counted in 32-bit units, so at most 4096 values (1024 desktops) are read; a
    // property of another type comes back with no value, and the list stays empty.
    const auto cookie = xcb_get_property(c, 0, root, atom, XCB_ATOM_CARDINAL, 0, 4096);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32)
        return values;
    // The value length is in bytes: two desktops give 32 bytes, so 8 values.
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < n; ++i)
        values.append(data[i]);
    return values;
}

// The display named by DISPLAY and its default screen; null with a reason.
xcb_connection_t *Connect(const xcb_screen_t *&screen, QString &error)
{
    int screenNumber = 0;
    // A null display name makes xcb use DISPLAY; screenNumber receives the screen part of it.
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection in an error state rather than null on most failures, and
    // that connection must still be disconnected.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        error = PickReason(QStringLiteral("kein X-Display"), QStringLiteral("no X display"));
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // A DISPLAY naming a screen past the last one leaves rem at 0 and fails below.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        error = PickReason(QStringLiteral("kein X-Bildschirm"), QStringLiteral("no X screen"));
        return nullptr;
    }
    // The screen lies in setup data owned by the connection, so callers read it before they
    // disconnect.
    screen = it.data;
    return c;
}

// The first 32-bit value of a window property of any type; 0 when missing.
quint32 FirstValue(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    // Only one 32-bit value is fetched; type ANY lets the same call read the ATOM-typed window
    // type and the CARDINAL pid.
    const auto cookie = xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
}

// Direct children only; a failed query gives an empty list.
QList<xcb_window_t> Children(xcb_connection_t *c, xcb_window_t window)
{
    QList<xcb_window_t> children;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return children;
    const xcb_window_t *list = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        children.append(list[i]);
    return children;
}

} // namespace

QSize IconViewSize(const QList<quint32> &workArea, int currentDesktop, QSize screen)
{
    // Integer division drops a trailing partial group: six values make one desktop.
    const int desktops = int(workArea.size() / 4);
    if (desktops > 0) {
        const int d = (currentDesktop >= 0 && currentDesktop < desktops) ? currentDesktop : 0;
        // Width and height sit at offsets 2 and 3 of the group: {0, 0, 1920, 1050} gives
        // 1904x1034.
        const QSize size(int(workArea.at(d * 4 + 2)) - 2 * kMargin, int(workArea.at(d * 4 + 3)) - 2 * kMargin);
        if (size.width() > 0 && size.height() > 0)
            return size;
    }
    // Without a work area the desktop spans the whole screen, margin included.
    return (screen.width() > 0 && screen.height() > 0) ? screen : QSize();
}

bool ReadIconViewSize(QSize &size, QString &error)
{
    const xcb_screen_t *screen = nullptr;
    xcb_connection_t *c = Connect(screen, error);
    if (!c)
        return false;
    const QList<quint32> workArea = Cardinals(c, screen->root, "_NET_WORKAREA");
    const QList<quint32> current = Cardinals(c, screen->root, "_NET_CURRENT_DESKTOP");
    size = IconViewSize(workArea, current.isEmpty() ? 0 : int(current.first()),
                        QSize(screen->width_in_pixels, screen->height_in_pixels));
    xcb_disconnect(c);
    // Only the QSize() fallback is invalid, since both other branches return positive sizes.
    if (!size.isValid()) {
        error = PickReason(QStringLiteral("kein nutzbarer Arbeitsbereich"), QStringLiteral("no usable work area"));
        return false;
    }
    return true;
}

// No X display also gives false; the reason from Connect is discarded.
bool DesktopWindowShown(qint64 pid)
{
    const xcb_screen_t *screen = nullptr;
    QString error;
    xcb_connection_t *c = Connect(screen, error);
    if (!c)
        return false;
    const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");
    bool shown = false;
    // A window manager may have put the desktop window into a frame of its own.
    QList<xcb_window_t> windows = Children(c, screen->root);
    // top is fixed at the first count, so two levels are searched: root's children, then theirs,
    // while the grandchildren that are appended are not expanded again.
    for (int i = 0, top = int(windows.size()); i < top; ++i)
        windows += Children(c, windows.at(i));
    for (const xcb_window_t window : std::as_const(windows)) {
        if (FirstValue(c, window, type) != desktop || FirstValue(c, window, wmPid) != quint32(pid))
            continue;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        // VIEWABLE needs the window and all its ancestors to be mapped, so a window inside an
        // unmapped frame does not count.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            shown = true;
            break;
        }
    }
    xcb_disconnect(c);
    return shown;
}

// The screen part is always 0: 1904x1034 gives "icons.screen0-1904x1034.rc".
QString IconFileName(QSize iconViewSize)
{
    return QStringLiteral("icons.screen0-%1x%2.rc").arg(iconViewSize.width()).arg(iconViewSize.height());
}

} // namespace layvault::xfce
