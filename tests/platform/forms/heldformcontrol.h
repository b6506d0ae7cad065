#pragma once
// The forms' controls that take a held key, as a table: the push button
// (by Space, by Return and by the keypad's Enter) and the check box (by
// Space), each on a window of its own with the focus, beside a control the
// focus can go to.

#include "platform/forms/checkbox.h"
#include "platform/forms/pushbutton.h"
#include "platform/keys/heldwindow.h"

namespace vlt::test {

inline const QStringList kHeldFormControls{QStringLiteral("PushButton"), QStringLiteral("PushButton by Return"),
                                           QStringLiteral("PushButton by Enter"), QStringLiteral("CheckBox")};

class HeldFormControl : public HeldOnWindow
{
public:
    explicit HeldFormControl(const QString &name)
    {
        QWidget *made = nullptr;
        if (name.startsWith(QLatin1String("PushButton"))) {
            if (name.endsWith(QLatin1String("Return")))
                key = ReturnKey();
            else if (name.endsWith(QLatin1String("Enter")))
                key = EnterKey();
            auto *button = new forms::PushButton(&window, QStringLiteral("OK"));
            QObject::connect(button, &forms::PushButton::Click, &window, [this] { Clicked(); });
            down = [button] { return button->VisualState() == 2; };
            made = button;
        } else {
            auto *box = new forms::CheckBox(&window, QStringLiteral("Option"));
            QObject::connect(box, &forms::CheckBox::Click, &window, [this] { Clicked(); });
            QObject::connect(box, &forms::CheckBox::CheckStateChanged, &window, [this] { ++changes; });
            hasValue = true;
            down = [box] { return box->SpaceDown(); };
            made = box;
        }
        made->setGeometry(10, 10, 120, 30);
        disable = [made] { made->setEnabled(false); };
        Show(made);
    }
};

} // namespace vlt::test
