#include "core/ui/formstyle.h"

#include "core/lib/conversions.h"
#include "core/lib/globals.h"
#include "core/ui/shadow.h"
#include "core/ui/tooltip.h"
#include "core/ui/translateform.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/form.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/sounds.h"

#include <QMetaObject>
#include <QPointer>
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

// The form's own title label: not one of a form it holds or owns.
const QObject *TitleLabel(const QWidget *form)
{
    for (const QObject *title : form->findChildren<QObject *>(QStringLiteral("lbl_Title")))
        if (IsOwnControl(form, title))
            return title;
    return nullptr;
}

QString TitleCaption(const QWidget *form)
{
    const QObject *title = TitleLabel(form);
    if (!title)
        return QString();
    const QVariant caption = title->property("Caption");
    return caption.isValid() ? caption.toString() : title->property("text").toString();
}

// The translation, then the caption from the translated title label, so the
// window's caption speaks the language too; then the balloons take the tips.
void TranslateTexts(QWidget *form)
{
    Step([&] { TranslateForm(form); });
    Step([&] {
        if (TitleLabel(form))
            form->setWindowTitle(ProperCase(TitleCaption(form)));
    });
    Step([&] {
        if (g_toolTips)
            g_toolTips(form);
    });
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
    Step([&] { TranslateTexts(form); });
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

void TranslateLoadedForms()
{
    // Guarded pointers: a form's own step may unload another form.
    QList<QPointer<forms::Form>> loaded;
    for (forms::Form *form : forms::LoadedForms())
        loaded.append(form);
    for (const QPointer<forms::Form> &form : std::as_const(loaded)) {
        if (!form || !form->IsLoaded())
            continue;
        TranslateTexts(form);
        // Drop-downs show their rows' texts, which the language rewrote.
        for (QObject *control : form->findChildren<QObject *>())
            if (control->metaObject()->indexOfMethod("ReadBoundText()") >= 0)
                QMetaObject::invokeMethod(control, "ReadBoundText");
        forms::FormAccess::LanguageChanged(form);
    }
}

} // namespace vlt
