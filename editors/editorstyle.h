#pragma once
// The look of the editors' controls, in the main window's colours: captions
// in the accent, inputs dark with light text, command buttons on the button
// face, and the data lists light with the dark text of the customer page;
// and the four move buttons that every list of the editors has beside it.

#include "platform/codes/palette.h"

#include <QRect>
#include <QString>

#include <cstdint>

class QWidget;

#include <initializer_list>

namespace vlt {

class kv_Combo;
class kv_List;

namespace forms {
class CheckBox;
class Label;
class PushButton;
class TextBox;
} // namespace forms

// The editors' input grid: rows of a caption with its input beneath, the
// inputs of a column as wide as the grid unless a width is given.
inline constexpr int kFieldTop = 40;
inline constexpr int kFieldPitch = 46;
inline constexpr int kFieldCaption = 18;
inline constexpr int kFieldInput = 24;

struct FieldGrid
{
    int width;
    constexpr int RowTop(int row) const { return kFieldTop + row * kFieldPitch; }
    QRect CaptionAt(int left, int row, int w = 0) const { return QRect(left, RowTop(row), w ? w : width, kFieldCaption); }
    QRect InputAt(int left, int row, int w = 0, int h = kFieldInput) const
    {
        return QRect(left, RowTop(row) + kFieldCaption, w ? w : width, h);
    }
};

// The list colours (OLE values): text, rows, selection, header gradient.
inline constexpr std::uint32_t kListFore = palette::kDarkText;
inline constexpr std::uint32_t kListBack = palette::kAccent;
inline constexpr std::uint32_t kListSelected = palette::kListSelected;
inline constexpr std::uint32_t kListHeaderFrom = palette::kListHeaderFrom;
inline constexpr std::uint32_t kListHeaderTo = palette::kListHeaderTo;

void StyleCaption(forms::Label *label);
void StyleInfoLabel(forms::Label *label);
void StyleTextBox(forms::TextBox *box);
void StyleCommandButton(forms::PushButton *button);
// A command button of that name and design caption, styled and placed.
forms::PushButton *AddCommandButton(QWidget *parent, const char *name, const QString &caption, const QRect &place);
void StyleCheckBox(forms::CheckBox *box);
void StyleCombo(kv_Combo *combo);
// A styled kv_Combo of that name, bound to the column its tag names (none
// for nullptr), placed; a row height of 0 keeps the combo's own.
kv_Combo *AddBoundCombo(QWidget *parent, const char *name, const char *tag, const QRect &place, int rowHeight = 0);
// Colours, font and row height 20; columns neither resized nor reordered,
// keyboard selection on, select-all off.
void StyleList(kv_List *list);
// Sets a list's column headers in the current language: a column's key and
// its text number; a key the list lacks is passed over.
struct ColumnHeader
{
    const char *key;
    int text;
};
void ShowColumnHeaders(kv_List *list, std::initializer_list<ColumnHeader> headers);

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
