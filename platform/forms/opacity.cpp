/*
 * Maps alpha 0..255 to the top-level window's opacity alpha/255 and back with rounding, so 230
 * gives about 0.902 and reads back as 230; an out-of-range alpha throws even for a null window,
 * which is otherwise left alone.
 */
#include "platform/forms/opacity.h"

#include <QWidget>
#include <cmath>
#include <stdexcept>
#include <string>

namespace vlt {

namespace {

void Apply(QWidget *window, int alpha, const char *what)
{
    if (alpha < 0 || alpha > 255)
        throw std::out_of_range(std::string(what) + ": alpha " + std::to_string(alpha) + " is outside 0 to 255");
    if (!window)
        return;
    window->window()->setWindowOpacity(alpha / 255.0);
}

} // namespace

void SetFormAlpha(QWidget *form, int alpha)
{
    Apply(form, alpha, "SetFormAlpha");
}

void SetWindowAlpha(QWidget *window, int alpha)
{
    Apply(window, alpha, "SetWindowAlpha");
}

int WindowAlphaOf(const QWidget *window)
{
    if (!window)
        return 255;
    return int(std::lround(window->window()->windowOpacity() * 255.0));
}

} // namespace vlt
