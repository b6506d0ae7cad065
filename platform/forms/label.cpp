/*
 * Paints a plain-text label whose one-line caption ends in an ellipsis when wider than its room,
 * caching the last measurement, and raises Click on a left release inside it.
 */
#include "platform/forms/label.h"

#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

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
    SetPaletteColor(this, QPalette::WindowText, OleColor(oleColor));
}

QString Label::ShownText() const
{
    const QString caption = text();
    // Wrapped or multi-line captions stay whole for QLabel to lay out.
    if (wordWrap() || caption.contains(QLatin1Char('\n')))
        return caption;
    const int room = TextRoom();
    // Measured once for a caption, room and font, not at every painting.
    if (m_elision.valid && m_elision.room == room && m_elision.caption == caption)
        return m_elision.shown;
    // The cache key holds room and caption but not the font, so changeEvent drops it on a font or
    // style change; a negative room is measured as 0.
    m_elision = {true, room, caption, fontMetrics().elidedText(caption, Qt::ElideRight, qMax(room, 0))};
    return m_elision.shown;
}

int Label::TextRoom() const
{
    // A negative indent counts as none: contents 100 wide, margin 2 and indent 5 leave 100 - 4 - 5
    // = 91.
    return contentsRect().width() - 2 * margin() - (indent() > 0 ? indent() : 0);
}

void Label::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_elision.valid = false;
    QLabel::changeEvent(event);
}

void Label::paintEvent(QPaintEvent *event)
{
    const QString shown = ShownText();
    // A caption that fits is painted by QLabel; only elided text is drawn here, inside the
    // margins.
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Guard("Click", [this] { emit Click(); });
}

} // namespace vlt::forms
