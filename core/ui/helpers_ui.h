#pragma once
// The look of the selection buttons that pickers and menus build at run time.
// (The opacity of a window is the forms runtime's SetWindowAlpha.)

namespace vlt {

namespace forms { class PushButton; }

// Caption font of 14 points in all three states, margins "6;6;6;11".
void StyleSelectButton(forms::PushButton *button);

} // namespace vlt
