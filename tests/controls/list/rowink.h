#pragma once
// How a switched-off row (a cancelled reservation) looks beside a live row of
// the same text on the same stripe, read from a list's pixels: whether a line
// strikes it through, and how far the colours of its letters are from the
// live row's, away from that line.

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cmath>

namespace vlt::testing {

struct RowInk
{
    bool struck = false;   // a line of ink runs unbroken over the text's width
    int pixels = 0;        // the live row's letter pixels compared
    double distance = 0;   // between the mean colours of those pixels (RGB, 0 to 441)
};

// live and cancelled are cells of one size, both on the stripe colour.
inline RowInk CompareRowInk(const QImage &image, const QRect &live, const QRect &cancelled, QRgb stripe)
{
    const QImage buffer = image.convertToFormat(QImage::Format_RGB32);
    const auto ink = [&](int x, int y) { return (buffer.pixel(x, y) | 0xFF000000u) != (stripe | 0xFF000000u); };
    const int height = live.height();
    RowInk result;
    // The live row's text spans its letters' columns; a column inked from
    // top to bottom is a grid line between cells, no letter.
    const auto rule = [&](int dx) {
        for (int dy = 0; dy < height; ++dy)
            if (!ink(live.left() + dx, live.top() + dy))
                return false;
        return true;
    };
    int textLeft = live.width(), textRight = -1;
    for (int dx = 0; dx < live.width(); ++dx) {
        if (rule(dx))
            continue;
        for (int dy = 0; dy < height; ++dy)
            if (ink(live.left() + dx, live.top() + dy)) {
                textLeft = std::min(textLeft, dx);
                textRight = std::max(textRight, dx);
            }
    }
    if (textRight - textLeft < 20)
        return result;
    // The strike-through: lines where the cancelled row's ink covers the
    // text's width, as no line of letters does.
    QList<bool> struck(height, false);
    for (int dy = 0; dy < height; ++dy) {
        int covered = 0;
        for (int dx = textLeft; dx <= textRight; ++dx)
            covered += ink(cancelled.left() + dx, cancelled.top() + dy);
        struck[dy] = covered * 10 >= (textRight - textLeft + 1) * 9;
        result.struck = result.struck || struck[dy];
    }
    // The letters' own pixels, one line clear of the strike-through.
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    for (int dy = 0; dy < height; ++dy) {
        if (struck[dy] || (dy > 0 && struck[dy - 1]) || (dy + 1 < height && struck[dy + 1]))
            continue;
        for (int dx = textLeft; dx <= textRight; ++dx) {
            if (!ink(live.left() + dx, live.top() + dy))
                continue;
            const QRgb p = buffer.pixel(live.left() + dx, live.top() + dy);
            const QRgb q = buffer.pixel(cancelled.left() + dx, cancelled.top() + dy);
            a[0] += qRed(p), a[1] += qGreen(p), a[2] += qBlue(p);
            b[0] += qRed(q), b[1] += qGreen(q), b[2] += qBlue(q);
            ++result.pixels;
        }
    }
    if (result.pixels == 0)
        return result;
    double sum = 0;
    for (int c = 0; c < 3; ++c)
        sum += std::pow((a[c] - b[c]) / result.pixels, 2);
    result.distance = std::sqrt(sum);
    return result;
}

} // namespace vlt::testing
