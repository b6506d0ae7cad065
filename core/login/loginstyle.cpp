/*
 * Factory functions for the login dialogs' controls. Each creates a label, a masked text box or a
 * push button as a child of parent, sets its object name and places it at the given rectangle. The
 * label and the box also get their font and colours here, and the parent owns what is returned.
 */
#include "core/login/loginstyle.h"

#include "platform/codes/palette.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QLineEdit>

namespace vlt {

forms::Label *LoginLabel(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    auto *label = new forms::Label(parent, caption);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    label->SetForeColor(palette::kLightText);
    label->setGeometry(place);
    return label;
}

forms::TextBox *LoginPasswordBox(QWidget *parent, const char *name, const QRect &place)
{
    auto *box = new forms::TextBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    box->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 10));
    // Every typed character shows as "*".
    box->SetPasswordChar(QStringLiteral("*"));
    // As high as the box's place.
    box->Editor()->setMinimumHeight(place.height());
    // The style sheet is set on the inner line edit, so the sand background, the text colours and
    // the selection colours apply to the editing field itself.
    box->Editor()->setStyleSheet(
        QStringLiteral("QLineEdit { background: rgb(221, 202, 162); color: rgb(51, 42, 41);"
                       " border: 1px solid rgb(192, 192, 192); padding: 1px 3px;"
                       " selection-background-color: rgb(51, 42, 41); selection-color: rgb(221, 202, 162); }"));
    return box;
}

forms::PushButton *LoginButton(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    // Caption and geometry only; the button keeps the default look.
    auto *button = new forms::PushButton(parent, caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    return button;
}

} // namespace vlt
