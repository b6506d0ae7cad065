#pragma once
// The dressing every form runs first in its load: the drop shadow's fade time,
// the translation, the window caption from the translated title label,
// balloon tool tips, the check-box pictures and the click sounds. Each step is skipped silently
// when the form lacks what it needs.

#include <functional>

class QWidget;

namespace vlt {

void ApplyFormStyle(QWidget *form);

// After a change of the language: every loaded form is translated again (its
// form lines, its caption, its tool tips) and then sets the texts its own code
// chose (Form_LanguageChanged). Typed input stays as it is.
void TranslateLoadedForms();

// The steps that the shadow and the tool tips supply: ApplyShadowFadeTime and
// ApplyToolTips unless replaced; an empty hook skips its step.
using ShadowFadeHook = std::function<void(QWidget *form, int fadeTimeMs)>;
using FormHook = std::function<void(QWidget *form)>;
ShadowFadeHook SetShadowFadeHook(ShadowFadeHook hook);
FormHook SetApplyToolTipsHook(FormHook hook);

} // namespace vlt
