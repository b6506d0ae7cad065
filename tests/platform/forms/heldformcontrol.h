#pragma once
// The forms' controls that take a held Space, as a table: the push button
// and the check box, each on a window of its own with the focus, beside a
// control the focus can go to.

#include "platform/forms/checkbox.h"
#include "platform/forms/pushbutton.h"
#include "platform/keys/keyholdrows.h"

#include <QApplication>

namespace vlt::test {

inline const QStringList kHeldFormControls{QStringLiteral("PushButton"), QStringLiteral("CheckBox")};

class HeldFormControl : public HeldControl
{
public:
    explicit HeldFormControl(const QString &name)
    {
        m_window.resize(240, 80);
        auto *other = new QWidget(&m_window);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(140, 10, 80, 30);
        if (name == QLatin1String("PushButton")) {
            auto *button = new forms::PushButton(&m_window, QStringLiteral("OK"));
            QObject::connect(button, &forms::PushButton::Click, &m_window, [this] { Clicked(); });
            down = [button] { return button->VisualState() == 2; };
            widget = button;
        } else {
            auto *box = new forms::CheckBox(&m_window, QStringLiteral("Option"));
            QObject::connect(box, &forms::CheckBox::Click, &m_window, [this] { Clicked(); });
            QObject::connect(box, &forms::CheckBox::CheckStateChanged, &m_window, [this] { ++changes; });
            hasValue = true;
            down = [box] { return box->SpaceDown(); };
            widget = box;
        }
        widget->setGeometry(10, 10, 120, 30);
        control = widget;
        away = [other] { other->setFocus(Qt::TabFocusReason); };
        disable = [this] { widget->setEnabled(false); };
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        widget->setFocus(Qt::TabFocusReason);
    }
    QWidget &Window() { return m_window; }
    QWidget *widget = nullptr;

private:
    QWidget m_window;
};

} // namespace vlt::test
