#pragma once
// What kv_List draws, as drawing commands: the paint pass, the header and the
// column-drag feedback go through a ListCanvas. PainterCanvas draws into the
// list's back buffer; a second canvas can watch every command (TeeCanvas), so
// what was drawn where, in which colour and font, can be read back.
//
// Coordinates are pixels of the list's surface; a rectangle's right and
// bottom lie just outside it; colours are opaque RGB.

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRgb>
#include <QString>

#include "platform/draw/drawkit.h"

class QPainter;

namespace vlt {

class ListCanvas
{
public:
    virtual ~ListCanvas() = default;

    virtual void Fill(const draw::Rect &rect, QRgb colour) = 0;
    // A four-corner gradient (top left, top right, bottom left, bottom right).
    virtual void Gradient(const draw::Rect &rect, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight) = 0;
    // A pen of that width through the points; the last point is not drawn.
    virtual void Polyline(const QList<QPoint> &points, QRgb colour, int width) = 0;
    // Text by DrawText's rules (the draw kit's flags) over what lies beneath.
    virtual void Text(const QString &text, const draw::Rect &rect, quint32 flags, const QFont &font, QRgb colour) = 0;
    // A picture with its top left corner at (x, y), scaled to size x size.
    virtual void Picture(const QPixmap &picture, int x, int y, int size) = 0;

    void Line(int x1, int y1, int x2, int y2, QRgb colour) { Polyline({QPoint(x1, y1), QPoint(x2, y2)}, colour, 1); }
};

// Draws through a painter with the draw kit.
class PainterCanvas : public ListCanvas
{
public:
    explicit PainterCanvas(QPainter &painter) : m_p(painter) {}

    void Fill(const draw::Rect &rect, QRgb colour) override;
    void Gradient(const draw::Rect &rect, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight) override;
    void Polyline(const QList<QPoint> &points, QRgb colour, int width) override;
    void Text(const QString &text, const draw::Rect &rect, quint32 flags, const QFont &font, QRgb colour) override;
    void Picture(const QPixmap &picture, int x, int y, int size) override;

private:
    QPainter &m_p;
};

// Hands every command to the first canvas and, when there is one, the second.
class TeeCanvas : public ListCanvas
{
public:
    TeeCanvas(ListCanvas &first, ListCanvas *second) : m_a(first), m_b(second) {}

    void Fill(const draw::Rect &rect, QRgb colour) override;
    void Gradient(const draw::Rect &rect, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight) override;
    void Polyline(const QList<QPoint> &points, QRgb colour, int width) override;
    void Text(const QString &text, const draw::Rect &rect, quint32 flags, const QFont &font, QRgb colour) override;
    void Picture(const QPixmap &picture, int x, int y, int size) override;

private:
    ListCanvas &m_a;
    ListCanvas *m_b;
};

} // namespace vlt
