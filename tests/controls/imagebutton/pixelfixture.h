#pragma once
// Small pictures for the pixel-layer tests, written row by row top-down as
// they appear on the screen.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vlt::test {

// A picture of w x h from 0xRRGGBB values, rows top-down.
inline QImage Picture(int w, int h, const QList<quint32> &rgb)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | rgb[y * w + x]);
    return image;
}

// The picture's pixels as 0xRRGGBB values, rows top-down.
inline QList<quint32> Pixels(const QImage &image)
{
    QList<quint32> out;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out.append(img.pixel(x, y) & 0xFFFFFFu);
    return out;
}

// A readable form for failure messages.
inline QString Hex(const QList<quint32> &values)
{
    QStringList parts;
    for (quint32 v : values)
        parts.append(QString::number(v, 16).rightJustified(6, QLatin1Char('0')));
    return parts.join(QLatin1Char(' '));
}

} // namespace vlt::test
