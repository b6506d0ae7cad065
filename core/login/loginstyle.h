#pragma once
// The look the login and the new-password dialog share: light captions,
// masked boxes in the program's sand colour, plain buttons.

#include <QRect>
#include <QString>

class QWidget;

namespace vlt {

namespace forms {
class Label;
class PushButton;
class TextBox;
} // namespace forms

forms::Label *LoginLabel(QWidget *parent, const char *name, const QString &caption, const QRect &place);
// A box whose input shows as "*".
forms::TextBox *LoginPasswordBox(QWidget *parent, const char *name, const QRect &place);
forms::PushButton *LoginButton(QWidget *parent, const char *name, const QString &caption, const QRect &place);

} // namespace vlt
