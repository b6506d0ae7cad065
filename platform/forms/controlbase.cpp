#include "platform/forms/controlbase.h"

#include "platform/codes/olecolor.h"

#include <QTextDocument>
#include <QWidget>

namespace vlt::forms {

QColor OleColor(std::uint32_t oleColor)
{
    return QColor::fromRgb(OleColorToRGB(oleColor));
}

void SetPlainToolTip(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    // Tool tips are taken as rich text when they look like it; the escaped
    // paragraph shows every character as typed.
    widget->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpacePre));
}

} // namespace vlt::forms
