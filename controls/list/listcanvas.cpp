/*
 * PainterCanvas carries out the list's drawing commands with the QPainter it is built on, and
 * TeeCanvas forwards each command to its first canvas and then, when it has one, to the second.
 * Polyline draws horizontal and vertical segments as filled rectangles that stop short of each
 * segment's end point, so joined segments meet without drawing a corner twice. Other segments are
 * drawn with a pen. Text and Picture set the painter's font, pen and hints on each call.
 */
#include "controls/list/listcanvas.h"

#include <QPainter>
#include <algorithm>

namespace vlt {

void PainterCanvas::Fill(const draw::Rect &rect, QRgb colour)
{
    // Nothing is drawn unless both extents are positive.
    if (rect.width() > 0 && rect.height() > 0)
        m_p.fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), QColor(colour));
}

void PainterCanvas::Gradient(const draw::Rect &rect, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    // The draw kit's gradient takes OLE colours, so each corner is converted from RGB.
    draw::GradientFillRect(m_p, rect, draw::RgbToOle(topLeft), draw::RgbToOle(topRight), draw::RgbToOle(bottomLeft),
                           draw::RgbToOle(bottomRight));
}

void PainterCanvas::Polyline(const QList<QPoint> &points, QRgb colour, int width)
{
    const int w = std::max(1, width);
    // For width 3 this puts one pixel above the line, one on it and one below. For width 2 it puts
    // one above and one on it.
    const int before = w / 2;   // a wide pen lies across the line, centred
    const QColor c(colour);
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPoint a = points[i];
        const QPoint b = points[i + 1];
        if (a.y() == b.y() && a.x() != b.x()) {
            // From a up to, not including, b.
            const int x0 = a.x() < b.x() ? a.x() : b.x() + 1;
            const int x1 = a.x() < b.x() ? b.x() - 1 : a.x();
            m_p.fillRect(QRect(x0, a.y() - before, x1 - x0 + 1, w), c);
        } else if (a.x() == b.x() && a.y() != b.y()) {
            const int y0 = a.y() < b.y() ? a.y() : b.y() + 1;
            const int y1 = a.y() < b.y() ? b.y() - 1 : a.y();
            m_p.fillRect(QRect(a.x() - before, y0, w, y1 - y0 + 1), c);
        } else if (a != b) {
            m_p.save();
            m_p.setRenderHint(QPainter::Antialiasing, false);
            m_p.setPen(QPen(c, w));
            m_p.drawLine(a, b);
            m_p.restore();
        }
    }
}

void PainterCanvas::Text(const QString &text, const draw::Rect &rect, quint32 flags, const QFont &font, QRgb colour)
{
    m_p.setFont(font);
    m_p.setPen(QColor(colour));
    m_p.setBackgroundMode(Qt::TransparentMode);
    // DrawTextAW takes a non-const rectangle, so it gets a copy and the caller's rectangle stays
    // as it was.
    draw::Rect r = rect;
    draw::DrawTextAW(m_p, text, r, flags);
}

void PainterCanvas::Picture(const QPixmap &picture, int x, int y, int size)
{
    if (picture.isNull() || size <= 0)
        return;
    // A picture that already has the requested size is drawn as it is. Any other picture is scaled
    // smoothly into the size × size square.
    if (picture.width() == size && picture.height() == size) {
        m_p.drawPixmap(x, y, picture);
        return;
    }
    m_p.save();
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_p.drawPixmap(QRect(x, y, size, size), picture);
    m_p.restore();
}

void TeeCanvas::Fill(const draw::Rect &rect, QRgb colour)
{
    m_a.Fill(rect, colour);
    if (m_b)
        m_b->Fill(rect, colour);
}

void TeeCanvas::Gradient(const draw::Rect &rect, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    m_a.Gradient(rect, topLeft, topRight, bottomLeft, bottomRight);
    if (m_b)
        m_b->Gradient(rect, topLeft, topRight, bottomLeft, bottomRight);
}

void TeeCanvas::Polyline(const QList<QPoint> &points, QRgb colour, int width)
{
    m_a.Polyline(points, colour, width);
    if (m_b)
        m_b->Polyline(points, colour, width);
}

void TeeCanvas::Text(const QString &text, const draw::Rect &rect, quint32 flags, const QFont &font, QRgb colour)
{
    m_a.Text(text, rect, flags, font, colour);
    if (m_b)
        m_b->Text(text, rect, flags, font, colour);
}

void TeeCanvas::Picture(const QPixmap &picture, int x, int y, int size)
{
    m_a.Picture(picture, x, y, size);
    if (m_b)
        m_b->Picture(picture, x, y, size);
}

} // namespace vlt
