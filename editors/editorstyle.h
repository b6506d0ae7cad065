#pragma once
// The look of the editors' controls, in the main window's colours: captions
// in the accent, inputs dark with light text, command buttons on the button
// face, and the data lists light with the dark text of the customer page.

#include <cstdint>

namespace vlt {

class kv_List;

namespace forms {
class CheckBox;
class Label;
class PushButton;
class TextBox;
} // namespace forms

// The list colours (OLE values): text, rows, selection, header gradient.
inline constexpr std::uint32_t kListFore = 0x00292A33;
inline constexpr std::uint32_t kListBack = 0x00A2CADD;
inline constexpr std::uint32_t kListSelected = 0x00CBE4F0;
inline constexpr std::uint32_t kListHeaderFrom = 0x00CEE7F0;
inline constexpr std::uint32_t kListHeaderTo = 0x00719AAE;

void StyleCaption(forms::Label *label);
void StyleInfoLabel(forms::Label *label);
void StyleTextBox(forms::TextBox *box);
void StyleCommandButton(forms::PushButton *button);
void StyleCheckBox(forms::CheckBox *box);
// Colours, font and row height 20; columns neither resized nor reordered,
// keyboard selection on, select-all off.
void StyleList(kv_List *list);

} // namespace vlt
