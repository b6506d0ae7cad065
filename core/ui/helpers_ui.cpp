#include "core/ui/helpers_ui.h"

#include "platform/forms/pushbutton.h"

namespace vlt {

void StyleSelectButton(forms::PushButton *button)
{
    if (!button)
        return;
    // The resting font, enlarged, serves all three states.
    QFont font = button->CaptionFont();
    font.setPointSize(14);
    button->SetCaptionFont(font);
    button->SetCaptionFontHover(font);
    button->SetCaptionFontDown(font);
    button->SetMarginText(QStringLiteral("6;6;6;11"));
}

} // namespace vlt
