/*
 * Answers whether a key is held down right now. A function set through SetKeyStateSource answers
 * first; otherwise the X server's keymap is queried over the application's XCB connection and the
 * key's bit is read. Without X11, a connection or a reply, or for a keycode outside the X range,
 * the answer is empty.
 */
#include "platform/keys/keystate.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vlt::keys {

namespace {

std::function<std::optional<bool>(quint32)> &Source()
{
    static std::function<std::optional<bool>(quint32)> source;
    return source;
}

} // namespace

std::optional<bool> KeyIsDown(quint32 nativeScanCode)
{
    // A set source answers every code, even one outside the X range.
    if (Source())
        return Source()(nativeScanCode);
    // X keycodes run from 8 to 255.
    if (nativeScanCode < 8 || nativeScanCode > 255)
        return std::nullopt;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // The reply is freed with std::free, which the unique_ptr does on every return.
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
    if (!keymap)
        return std::nullopt;
    // One bit per keycode, eight per byte: keycode 38 is bit 6 of byte 4.
    return (keymap->keys[nativeScanCode / 8] & (1u << (nativeScanCode % 8))) != 0;
}

void SetKeyStateSource(std::function<std::optional<bool>(quint32)> source)
{
    Source() = std::move(source);
}

} // namespace vlt::keys
