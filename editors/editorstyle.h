#pragma once
// The look of the editors' controls, in the main window's colours: captions
// in the accent, inputs dark with light text, command buttons on the button
// face, and the data lists light with the dark text of the customer page;
// and the four move buttons that every list of the editors has beside it.

#include <QRect>
#include <QString>

#include <cstdint>

class QWidget;

namespace vlt {

class kv_Combo;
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
// A command button of that name and design caption, styled and placed.
forms::PushButton *AddCommandButton(QWidget *parent, const char *name, const QString &caption, const QRect &place);
void StyleCheckBox(forms::CheckBox *box);
void StyleCombo(kv_Combo *combo);
// Colours, font and row height 20; columns neither resized nor reordered,
// keyboard selection on, select-all off.
void StyleList(kv_List *list);

// The move buttons btn_MoveTop, btn_MoveUp, btn_MoveDown and btn_MoveBottom
// in a column: top and up from the column's top, down and bottom ending at
// its bottom. Each hands its key to the list as if it was pressed there:
// Page Up, Up, Down, Page Down; a double click on top or bottom goes to the
// first or last row (Ctrl+Home, Ctrl+End).
struct MoveButtons
{
    forms::PushButton *top;
    forms::PushButton *up;
    forms::PushButton *down;
    forms::PushButton *bottom;
};
MoveButtons AddMoveButtons(QWidget *parent, kv_List *list, const QRect &column, int size, int gap);

} // namespace vlt
