/*
 * Draws five 16 x 16 pictures with QPainter onto transparent images and hands each out as a pixmap
 * that is drawn on its first request and kept for the rest of the process. Blank gives the ground,
 * StarPath the outline that all three stars share, and Star and Arrow paint onto it. Kept caches
 * one pixmap per Which value behind the five public getters.
 */
#include "controls/list/listpictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vlt::listpics {

namespace {

constexpr int kSize = 16;

QImage Blank()
{
    // Premultiplied ARGB, so the antialiased edges blend over the transparent ground.
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A five-pointed star filling the square, point up.
QPainterPath StarPath()
{
    QPainterPath path;
    // The centre sits 0.6 px low to balance the star: its top point lands near y 1.3 and its two
    // lower points near y 14.5.
    const double cx = kSize / 2.0, cy = kSize / 2.0 + 0.6;
    const double outer = 7.3, inner = 3.0;
    // Ten vertices alternate outer and inner radius, 36 degrees apart. i = 0 at -90 degrees is the
    // top point, because y grows downward.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// fill: 0 empty, 1 the left half, 2 whole.
QPixmap Star(int fill)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath star = StarPath();
    const QColor gold(232, 176, 40), rim(120, 80, 20), hollow(255, 250, 235, 150);
    p.fillPath(star, hollow);
    // Painting order matters: the hollow tint first, the gold over it, and the rim last so the
    // outline stays on top.
    if (fill > 0) {
        p.save();
        // With fill 1 the gold is clipped to x 0..8, the left half. save and restore keep that
        // clip off the rim drawn below.
        if (fill == 1)
            p.setClipRect(QRectF(0, 0, kSize / 2.0, kSize));
        p.fillPath(star, gold);
        p.restore();
    }
    p.setPen(QPen(rim, 1.0));
    p.drawPath(star);
    p.end();
    return QPixmap::fromImage(image);
}

// A solid triangle, point up or down, in the middle of the square.
QPixmap Arrow(bool up)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double top = 5.0, bottom = 11.0, left = 4.0, right = 12.0;
    if (up) {
        path.moveTo(kSize / 2.0, top);
        path.lineTo(right, bottom);
        path.lineTo(left, bottom);
    } else {
        path.moveTo(left, top);
        path.lineTo(right, top);
        path.lineTo(kSize / 2.0, bottom);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(48, 40, 38));
    p.end();
    return QPixmap::fromImage(image);
}

// Count sizes the cache array.
enum Which { Full, Half, Empty, Up, Down, Count };

// Made once and kept to the end of the process: a pixmap must not outlive the
// application.
const QPixmap &Kept(Which which)
{
    // Each entry stays null until its first request; the default case covers Down.
    static QPixmap *pics[Count] = {};
    if (!pics[which]) {
        switch (which) {
        case Full: pics[which] = new QPixmap(Star(2)); break;
        case Half: pics[which] = new QPixmap(Star(1)); break;
        case Empty: pics[which] = new QPixmap(Star(0)); break;
        case Up: pics[which] = new QPixmap(Arrow(true)); break;
        default: pics[which] = new QPixmap(Arrow(false)); break;
        }
    }
    return *pics[which];
}

} // namespace

const QPixmap &StarFull() { return Kept(Full); }
const QPixmap &StarHalf() { return Kept(Half); }
const QPixmap &StarEmpty() { return Kept(Empty); }
const QPixmap &SortUp() { return Kept(Up); }
const QPixmap &SortDown() { return Kept(Down); }

} // namespace vlt::listpics
