#pragma once
// Whether a key is held down right now, asked of the window system: the X
// server keeps the state of every key, whatever the order in which its
// events reach the program. Elsewhere the answer is unknown.

#include <QtGlobal>
#include <functional>
#include <optional>

namespace vlt::keys {

// `nativeScanCode` is the key's code as its event brought it (the X keycode).
// Empty when the window system can't tell (not X11, no code, no answer).
std::optional<bool> KeyIsDown(quint32 nativeScanCode);

// Answers in place of the window system (tests hold keys with it); an empty
// function removes it.
void SetKeyStateSource(std::function<std::optional<bool>(quint32)> source);

} // namespace vlt::keys
