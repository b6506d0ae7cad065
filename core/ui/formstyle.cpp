#include "core/ui/formstyle.h"

#include "core/lib/conversions.h"
#include "core/lib/globals.h"
#include "core/ui/shadow.h"
#include "core/ui/tooltip.h"
#include "core/ui/translateform.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/sounds.h"

#include <QWidget>

namespace vlt {

namespace {

ShadowFadeHook g_shadowFade = ApplyShadowFadeTime;
FormHook g_toolTips = ApplyToolTips;

// One dressing step: whatever it throws skips only that step.
template<class Fn>
void Step(Fn &&fn)
{
    try {
        fn();
    } catch (...) {
    }
}

QString TitleCaption(const QWidget *form)
{
    const QObject *title = form->findChild<QObject *>(QStringLiteral("lbl_Title"));
    if (!title)
        return QString();
    const QVariant caption = title->property("Caption");
    return caption.isValid() ? caption.toString() : title->property("text").toString();
}

} // namespace

ShadowFadeHook SetShadowFadeHook(ShadowFadeHook hook)
{
    ShadowFadeHook previous = std::move(g_shadowFade);
    g_shadowFade = std::move(hook);
    return previous;
}

FormHook SetApplyToolTipsHook(FormHook hook)
{
    FormHook previous = std::move(g_toolTips);
    g_toolTips = std::move(hook);
    return previous;
}

void ApplyFormStyle(QWidget *form)
{
    if (!form)
        return;
    Step([&] {
        if (g_shadowFade)
            g_shadowFade(form, G().ShadowFadeTime);
    });
    Step([&] {
        if (form->findChild<QObject *>(QStringLiteral("lbl_Title")))
            form->setWindowTitle(ProperCase(TitleCaption(form)));
    });
    Step([&] { TranslateForm(form); });
    Step([&] {
        if (g_toolTips)
            g_toolTips(form);
    });
    const bool sounds = G().Sounds;
    Step([&] {
        const QPixmap checked = forms::Pics::Get(QStringLiteral("img_Checked"));
        const QPixmap unchecked = forms::Pics::Get(QStringLiteral("img_Unchecked"));
        for (forms::CheckBox *box : form->findChildren<forms::CheckBox *>()) {
            box->SetPictureStateChecked(checked);
            box->SetPictureStateUnchecked(unchecked);
            box->SetClickSound(sounds ? forms::ClickSound : forms::NoSound);
            box->SetMouseInSound(sounds ? forms::MouseInSound : forms::NoSound);
        }
    });
    Step([&] {
        for (forms::PushButton *button : form->findChildren<forms::PushButton *>()) {
            button->SetClickSound(sounds ? forms::ClickSound : forms::NoSound);
            button->SetMouseInSound(sounds ? forms::MouseInSound : forms::NoSound);
        }
    });
}

} // namespace vlt
