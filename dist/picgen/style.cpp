// The one style of the program's pictures: dark panels on the main window's
// background, warm accent for what is active, line icons with round ends.
#include "dist/picgen/picgen.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace vlt::picgen::style {

// The canvas fill and the ink on active faces. Canvas, Ink and Button all take it from here, so
// changing it changes all three together.
QColor Background() { return QColor(51, 42, 41); }
QColor Accent() { return QColor(221, 202, 162); }
QColor AccentDark() { return QColor(188, 164, 118); }
QColor Light() { return QColor(240, 232, 218); }
QColor Muted() { return QColor(120, 104, 98); }

// Format_RGB32 has no alpha, so every pixel starts opaque in Background and later drawing blends
// onto that fill, never onto transparency.
QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Background());
    return image;
}

// Hints belong to each painter, so every new QPainter needs this before it draws. Without it the
// rounded faces and stroked icons come out jagged.
void Prepare(QPainter &p)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// The size is given in pixels, not points, so a caption's size does not depend on the screen's
// resolution. Hinting is off, so glyph outlines are not snapped to the pixel grid.
QFont Font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Steps down one pixel at a time from maxPixelSize until the text's advance fits within width, and
// never goes below 8. For example, with a maximum of 15 and text 130 px wide at 15 against a width
// of 120, it tries 14, 13 and so on and returns the first size that fits. Text that still
// overflows at 8 is drawn at 8 anyway.
int FitPixelSize(const QString &text, qreal width, int maxPixelSize, bool bold)
{
    int size = maxPixelSize;
    while (size > 8 && QFontMetricsF(Font(size, bold)).horizontalAdvance(text) > width)
        --size;
    return size;
}

// Text colour that contrasts with the face: dark on the accent face when active, light on the dark
// face otherwise.
QColor Ink(bool active)
{
    return active ? Background() : Light();
}

void ButtonFace(QPainter &p, const QRectF &r, bool active)
{
    // A 2.5 px inset on every side keeps the 1 px pen and its antialiased edge inside the image.
    const QRectF face = r.adjusted(2.5, 2.5, -2.5, -2.5);
    const qreal radius = 8;
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    if (active) {
        fill.setColorAt(0, Accent().lighter(106));
        fill.setColorAt(1, AccentDark());
        p.setPen(QPen(Accent().lighter(115), 1));
    } else {
        fill.setColorAt(0, Background().lighter(150));
        fill.setColorAt(1, Background().lighter(118));
        p.setPen(QPen(Muted(), 1));
    }
    p.setBrush(fill);
    p.drawRoundedRect(face, radius, radius);
    // A soft sheen on the upper half.
    QLinearGradient sheen(face.topLeft(), QPointF(face.left(), face.center().y()));
    // The highlight is stronger on the active face than on the idle one.
    sheen.setColorAt(0, QColor(255, 255, 255, active ? 70 : 28));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    // Inset by 1 px and cut off at half the face's height, so the sheen stays inside the border on
    // the upper half only. Its radius shrinks by 1 to follow the inset corners. A face 40 px high
    // gets a sheen 19 px high.
    p.drawRoundedRect(face.adjusted(1, 1, -1, -face.height() / 2), radius - 1, radius - 1);
}

QPainterPath CalendarIcon(const QRectF &r)
{
    // Icons are drawn on a 24-unit grid scaled from r.width(), so r is expected to be square. The
    // outlines are meant for StrokeIcon, which strokes them and never fills them.
    const qreal u = r.width() / 24;
    QPainterPath path;
    const QRectF sheet(r.left() + 2 * u, r.top() + 4 * u, 20 * u, 18 * u);
    path.addRoundedRect(sheet, 2.5 * u, 2.5 * u);
    path.moveTo(sheet.left(), sheet.top() + 5 * u);
    path.lineTo(sheet.right(), sheet.top() + 5 * u);
    // Two binding rings, running from y 2 to 6, cross the sheet's top edge at y 4.
    for (qreal x : {7.0, 17.0}) {
        path.moveTo(r.left() + x * u, r.top() + 2 * u);
        path.lineTo(r.left() + x * u, r.top() + 6 * u);
    }
    // A tick on the grid: the free slot.
    path.moveTo(r.left() + 8 * u, r.top() + 15 * u);
    path.lineTo(r.left() + 11 * u, r.top() + 18 * u);
    path.lineTo(r.left() + 16.5 * u, r.top() + 12 * u);
    return path;
}

QPainterPath ListIcon(const QRectF &r)
{
    const qreal u = r.width() / 24;
    QPainterPath path;
    path.addRoundedRect(QRectF(r.left() + 4 * u, r.top() + 3 * u, 16 * u, 19 * u), 2.5 * u, 2.5 * u);
    path.moveTo(r.left() + 9 * u, r.top() + 3 * u);
    path.lineTo(r.left() + 9 * u, r.top() + 1.5 * u);
    path.lineTo(r.left() + 15 * u, r.top() + 1.5 * u);
    path.lineTo(r.left() + 15 * u, r.top() + 3 * u);
    for (qreal y : {9.0, 13.0, 17.0}) {
        path.addEllipse(QPointF(r.left() + 8 * u, r.top() + y * u), 0.6 * u, 0.6 * u);
        path.moveTo(r.left() + 11 * u, r.top() + y * u);
        path.lineTo(r.left() + 17 * u, r.top() + y * u);
    }
    return path;
}

QPainterPath PersonIcon(const QRectF &r)
{
    const qreal u = r.width() / 24;
    QPainterPath path;
    path.addEllipse(QPointF(r.left() + 12 * u, r.top() + 8 * u), 4.5 * u, 4.5 * u);
    path.moveTo(r.left() + 3.5 * u, r.top() + 22 * u);
    path.cubicTo(r.left() + 3.5 * u, r.top() + 15 * u, r.left() + 20.5 * u, r.top() + 15 * u,
                 r.left() + 20.5 * u, r.top() + 22 * u);
    return path;
}

QPainterPath SearchIcon(const QRectF &r)
{
    const qreal u = r.width() / 24;
    QPainterPath path;
    path.addEllipse(QPointF(r.left() + 10 * u, r.top() + 10 * u), 7 * u, 7 * u);
    path.moveTo(r.left() + 15.2 * u, r.top() + 15.2 * u);
    path.lineTo(r.left() + 21.5 * u, r.top() + 21.5 * u);
    return path;
}

void StrokeIcon(QPainter &p, const QPainterPath &icon, const QColor &colour, qreal width)
{
    // With no brush, the closed subpaths (rounded rects, ellipses) stay outlines instead of filled
    // shapes.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(icon);
}

QImage Button(int width, int height, Icon icon, const QString &caption, bool active)
{
    QImage image = Canvas(width, height);
    QPainter p(&image);
    Prepare(p);
    ButtonFace(p, QRectF(0, 0, width, height), active);

    // For a button 48 px high, the icon is 22.08 px square, the padding is 12 px and the icon's
    // top sits at 12.96 px, centred vertically.
    const qreal iconSize = height * 0.46;
    const qreal pad = height * 0.25;
    const QRectF iconRect(pad, (height - iconSize) / 2, iconSize, iconSize);
    // The stroke is iconSize / 12, which is two units of the icon's 24-unit grid. Its colour
    // inverts with the state, like the caption.
    StrokeIcon(p, icon(iconRect), active ? Background() : Accent(), iconSize / 12);

    // One caption size for every button; only a caption too long shrinks.
    const QRectF textRect(iconRect.right() + pad * 0.6, 0, width - iconRect.right() - pad * 1.4, height);
    // The text box starts 0.6 × pad right of the icon and ends 0.8 × pad before the button's right
    // edge. Only a caption wider than that box is shrunk below 15 px.
    p.setFont(Font(FitPixelSize(caption, textRect.width(), 15)));
    p.setPen(Ink(active));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
    return image;
}

} // namespace vlt::picgen::style
