#pragma once
// Translucent windows: the dialogs and pickers at WindowAlpha, the lock
// backdrop at 230, the tab cover as it fades.

class QWidget;

namespace vlt {

// The form's window at alpha 0 (clear) to 255 (opaque). Throws
// std::out_of_range for a value outside 0..255 and leaves the window as it was.
void SetFormAlpha(QWidget *form, int alpha);

// The same for any window; 255 makes it an ordinary opaque window again.
void SetWindowAlpha(QWidget *window, int alpha);

// The alpha the window shows now, 0..255.
int WindowAlphaOf(const QWidget *window);

} // namespace vlt
