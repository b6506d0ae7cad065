/*
 * Renders a card label's current text into an opaque pixmap the size of the label, placed as the
 * label's alignment, margin and contents rectangle place it. Every rendered pixmap goes into one
 * function-wide cache, keyed by everything that changes the pixels, so labels with the same text,
 * font, colours, size and alignment share one picture.
 */
#include "reservations/cardtexts.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>

namespace vlt {

QPixmap CardText::Picture(const QColor &background) const
{
    const QString caption = text();
    const QFont font = this->font();
    const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
    // Bounded: a venue's names and counts in two colours, and some left
    // over from other venues.
    static QHash<QString, QPixmap> s_pictures;
    // The parts are joined with NUL characters so two different splits of the same characters
    // cannot give one key; the trailing "w" marks word wrap.
    const QString key = caption + QChar(0) + QString::number(TextRoom()) + QChar(0) + font.key() + QChar(0)
                        + QString::number(colour.rgba(), 16) + QChar(0)
                        + QString::number(background.rgba(), 16) + QChar(0) + QString::number(width())
                        + QLatin1Char('x') + QString::number(height()) + QChar(0)
                        + QString::number(int(alignment())) + (wordWrap() ? QStringLiteral("w") : QString());
    const auto it = s_pictures.constFind(key);
    if (it != s_pictures.constEnd())
        return *it;
    QStaticText laidOut;
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.setText(ShownText());
    laidOut.prepare(QTransform(), font);
    // The text is placed inside the contents rectangle shrunk by the margin on every side.
    const QRectF area = QRectF(contentsRect()).adjusted(margin(), margin(), -margin(), -margin());
    const QSizeF laidSize = laidOut.size();
    const Qt::Alignment align = alignment();
    qreal x = area.left();
    // Centring splits the spare width evenly: a 120-pixel area and an 80-pixel text start 20
    // pixels in; a text wider than the area gets a negative offset and is cut off on both sides by
    // the picture's edges.
    if (align & Qt::AlignHCenter)
        x += (area.width() - laidSize.width()) / 2;
    else if (align & Qt::AlignRight)
        x += area.width() - laidSize.width();
    qreal y = area.top();
    if (align & Qt::AlignVCenter)
        y += (area.height() - laidSize.height()) / 2;
    else if (align & Qt::AlignBottom)
        y += area.height() - laidSize.height();
    // Filled with the background first, so the picture is opaque.
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(background);
    {
        QPainter p(&picture);
        p.setFont(font);
        p.setPen(colour);
        p.drawStaticText(QPointF(x, y), laidOut);
    }
    // At 1024 entries the cache is emptied whole, not trimmed; the picture just painted is the
    // first new entry.
    if (s_pictures.size() >= 1024)
        s_pictures.clear();
    return *s_pictures.insert(key, QPixmap::fromImage(picture));
}

} // namespace vlt
