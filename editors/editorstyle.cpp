#include "editors/editorstyle.h"

#include "controls/list/kvlist.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

namespace vlt {

namespace {

constexpr std::uint32_t kInfoColor = 0x00DCE6EB;   // RGB 235, 230, 220

} // namespace

void StyleCaption(forms::Label *label)
{
    label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 8, true));
    label->SetForeColor(forms::kColorAccent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
}

void StyleInfoLabel(forms::Label *label)
{
    label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 8));
    label->SetForeColor(kInfoColor);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void StyleTextBox(forms::TextBox *box)
{
    box->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    // On the box, so it holds for the editor it makes when it turns multi-line.
    box->setStyleSheet(QStringLiteral(
        "QLineEdit, QPlainTextEdit { background: rgb(35, 29, 28); color: rgb(235, 230, 220);"
        " border: 1px solid rgb(150, 128, 92); padding: 1px 4px;"
        " selection-background-color: rgb(221, 202, 162); selection-color: rgb(51, 42, 41); }"
        "QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid rgb(221, 202, 162); }"));
}

void StyleCommandButton(forms::PushButton *button)
{
    const QFont font = forms::MakeFont(QStringLiteral("Tahoma"), 9, true);
    button->SetCaptionFont(font);
    button->SetCaptionFontHover(font);
    button->SetCaptionFontDown(font);
}

void StyleCheckBox(forms::CheckBox *box)
{
    box->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    box->SetForeColor(forms::kColorAccent);
}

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

} // namespace vlt
