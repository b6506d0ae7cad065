/*
 * Gives the editors' controls their shared look and builds the few composite pieces the editors
 * reuse. The Style functions change a control that already exists: its font, and for most also its
 * colours, alignment or style sheet. The Add functions create a control on a parent, name it,
 * style it through those same Style functions and place it, so a control made here looks like one
 * styled later. AddMoveButtons builds four glyph buttons in a column and connects them to a list,
 * so each click reaches the list as a key press. No state is kept between calls beyond the
 * controls created.
 */
#include "editors/editorstyle.h"
#include "core/lib/texts.h"
#include "platform/codes/palette.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

namespace vlt {

namespace {

// Used both for info labels and for the text of combos.
constexpr std::uint32_t kInfoColor = palette::kLightText;
constexpr std::uint32_t kInputBack = palette::kInputBack;

// One font for the normal, hover and pressed captions, so the glyph keeps its size while the
// pointer rests on the button or presses it.
forms::PushButton *MoveButton(QWidget *parent, const char *name, const QString &glyph, const QRect &place)
{
    auto *button = new forms::PushButton(parent, glyph);
    button->setObjectName(QString::fromLatin1(name));
    const QFont font = forms::MakeFont(QStringLiteral("DejaVu Sans"), 13);
    button->SetCaptionFont(font);
    button->SetCaptionFontHover(font);
    button->SetCaptionFontDown(font);
    button->setGeometry(place);
    return button;
}

} // namespace

// Bottom alignment keeps the caption close to the input that the field grid places directly
// beneath it.
void StyleCaption(forms::Label *label)
{
    label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 8, true));
    label->SetForeColor(forms::kColorAccent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
}

// Unlike a caption, plain weight and centred vertically in its box.
void StyleInfoLabel(forms::Label *label)
{
    label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 8));
    label->SetForeColor(kInfoColor);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

namespace {

// A box that takes no input (a set of fields that could not be read) shows
// the form through it, only its frame left: not mistaken for an empty field.
QString DisabledInputStyle()
{
    // The leading space keeps this rule apart from whatever sheet it is appended to.
    return QStringLiteral(" QLineEdit:disabled, QPlainTextEdit:disabled { background: %1; }")
        .arg(palette::Css(palette::kBackground));
}

} // namespace

// The sheet is the general input rules for both widget kinds, then the focus border in the accent
// colour, then the disabled rule, each appended after the one before.
void StyleTextBox(forms::TextBox *box)
{
    box->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    // On the box, so it holds for the editor it makes when it turns multi-line.
    box->setStyleSheet(palette::InputBoxStyle(QStringLiteral("QLineEdit, QPlainTextEdit"), 0x005C8096) +
                       QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid ") +
                       palette::Css(palette::kAccent) + QStringLiteral("; }") + DisabledInputStyle());
}

// Only the fonts are set: colours stay as the button has them.
void StyleCommandButton(forms::PushButton *button)
{
    const QFont font = forms::MakeFont(QStringLiteral("Tahoma"), 9, true);
    button->SetCaptionFont(font);
    button->SetCaptionFontHover(font);
    button->SetCaptionFontDown(font);
}

forms::PushButton *AddCommandButton(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    auto *button = new forms::PushButton(parent, caption);
    button->setObjectName(QString::fromLatin1(name));
    StyleCommandButton(button);
    button->setGeometry(place);
    return button;
}

void StyleCheckBox(forms::CheckBox *box)
{
    box->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    box->SetForeColor(forms::kColorAccent);
}

// The style sheet names only QLineEdit, so it reaches the combo's text field and not the combo
// itself.
void StyleCombo(kv_Combo *combo)
{
    combo->SetFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    combo->SetBackColor(kInputBack);
    combo->SetForeColor(kInfoColor);
    // The desktop's style may paint a frameless text field its own way.
    combo->setStyleSheet(palette::InputBoxStyle(QStringLiteral("QLineEdit"), 0) + DisabledInputStyle());
}

// Each pair sets one header, for example {"LastName", 72} gives column LastName the text
// GetText(72); the single Refresh after the loop redraws all headers at once.
void ShowColumnHeaders(kv_List *list, std::initializer_list<ColumnHeader> headers)
{
    for (const ColumnHeader &h : headers)
        list->Columns.SetColumnText(QString::fromLatin1(h.key), GetText(h.text));
    list->Refresh();
}

// Every list styled here gets the same colours, so the lists of all editors match.
void StyleList(kv_List *list)
{
    list->SetFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    list->SetForeColor(kListFore);
    list->SetBackColor(kListBack);
    list->SetSelectedColor(kListSelected);
    list->SetHeaderGradientFrom(kListHeaderFrom);
    list->SetHeaderGradientTo(kListHeaderTo);
    list->SetAllowColumnResize(false);
    list->SetAllowColumnReorder(false);
    list->SetKeyboardSelect(true);
    list->SetUseSelectAll(false);
    list->SetRowHeight(20);
}

// Worked example, column (14, 126, 36x270), size 36, gap 6: QRect::bottom() is 395, so bottom is
// 396; top at 126, up at 168, down at 396-72-6=318, bottom at 360, whose last pixel is row 395,
// the column's last.
MoveButtons AddMoveButtons(QWidget *parent, kv_List *list, const QRect &column, int size, int gap)
{
    const int x = column.left();
    const int bottom = column.bottom() + 1;
    MoveButtons b{MoveButton(parent, "btn_MoveTop", QStringLiteral("\u2912"), QRect(x, column.top(), size, size)),
                  MoveButton(parent, "btn_MoveUp", QStringLiteral("\u25B2"),
                             QRect(x, column.top() + size + gap, size, size)),
                  MoveButton(parent, "btn_MoveDown", QStringLiteral("\u25BC"),
                             QRect(x, bottom - 2 * size - gap, size, size)),
                  MoveButton(parent, "btn_MoveBottom", QStringLiteral("\u2913"), QRect(x, bottom - size, size, size))};
    // Each call builds its own closure, so every connection keeps its own key and modifier; with
    // list as the connection's context, Qt drops the connection when the list is destroyed.
    const auto send = [list](short keyCode, short shift) { return [list, keyCode, shift] { list->SendKey(keyCode, shift); }; };
    // A click pages up; the double click below jumps to the first row with Ctrl+Home.
    QObject::connect(b.top, &forms::PushButton::Click, list, send(KeyPageUp, 0));
    QObject::connect(b.top, &forms::PushButton::DblClick, list, send(KeyHome, CtrlMask));
    QObject::connect(b.up, &forms::PushButton::Click, list, send(KeyUp, 0));
    QObject::connect(b.down, &forms::PushButton::Click, list, send(KeyDown, 0));
    // Mirrors the top button: a click pages down, a double click goes to the last row.
    QObject::connect(b.bottom, &forms::PushButton::Click, list, send(KeyPageDown, 0));
    QObject::connect(b.bottom, &forms::PushButton::DblClick, list, send(KeyEnd, CtrlMask));
    return b;
}

kv_Combo *AddBoundCombo(QWidget *parent, const char *name, const char *tag, const QRect &place, int rowHeight)
{
    auto *combo = new kv_Combo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // With a null tag no Tag property is set at all, so the combo is bound to no column.
    if (tag)
        combo->setProperty("Tag", QString::fromLatin1(tag));
    combo->setGeometry(place);
    // Zero or a negative height keeps the combo's own row height.
    if (rowHeight > 0)
        combo->SetRowHeight(rowHeight);
    // Styled last, after name, tag and geometry are set.
    StyleCombo(combo);
    return combo;
}

} // namespace vlt
