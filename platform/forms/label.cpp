#include "platform/forms/label.h"

#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"

#include <QMouseEvent>

namespace vlt::forms {

Label::Label(QWidget *parent, const QString &caption) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(DefaultFont());
    setText(caption);
}

void Label::SetToolTipText(const QString &text)
{
    m_toolTip = text;
    SetPlainToolTip(this, text);
}

void Label::SetForeColor(std::uint32_t oleColor)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, OleColor(oleColor));
    setPalette(p);
}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Guard("Click", [this] { emit Click(); });
}

} // namespace vlt::forms
