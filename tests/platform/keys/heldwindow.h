#pragma once
// A control that takes a held Space on a window of its own, with the focus,
// beside a control the focus can go to (the step away). Apart from
// keyholdrows.h, which builds without Qt Widgets.

#include "keyholdrows.h"

#include <QApplication>
#include <QWidget>

#include <functional>

namespace vlt::test {

// A control on `window` that takes the focus, right of where the tests
// place theirs: the step away gives it the focus.
inline std::function<void()> FocusNeighbour(QWidget &window)
{
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(140, 10, 80, 30);
    other->show();
    return [other] { other->setFocus(Qt::TabFocusReason); };
}

// The window of 240 x 80 and its neighbour; the one that inherits places
// its control on `window`, then shows it with Show.
class HeldOnWindow : public HeldControl
{
public:
    HeldOnWindow()
    {
        window.resize(240, 80);
        away = FocusNeighbour(window);
    }
    // The window shown and active, the focus on `control`.
    void Show(QWidget *control)
    {
        widget = control;
        this->control = control;
        window.show();
        QApplication::setActiveWindow(&window);
        control->setFocus(Qt::TabFocusReason);
    }

    QWidget window;
    QWidget *widget = nullptr;
};

} // namespace vlt::test
