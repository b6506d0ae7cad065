#pragma once
// A GIF as Qt's own reader shows it, frame by frame (the raw side the image
// button's frames are held to): each frame as its canvas stands then, with
// the delay the reader gives it, transparent pixels in a colour of the
// caller's choosing.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QList>

namespace vlt::test {

struct QtGif
{
    QList<QImage> frames;   // 32-bit RGB
    QList<int> delays;      // milliseconds
    int imageCount = -1;    // what the reader counts before reading
};

inline QtGif ReadWithQt(QByteArray data, QRgb transparent)
{
    QtGif gif;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    gif.imageCount = reader.imageCount();
    for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
        QImage shown(image.size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                shown.setPixel(x, y, image.hasAlphaChannel() && qAlpha(px) == 0 ? transparent : px);
            }
        gif.frames << shown;
        gif.delays << reader.nextImageDelay();
    }
    return gif;
}

// The first pixel where the two differ, as text; empty when they are equal.
inline QString FirstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("%1 x %2 against %3 x %4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return QStringLiteral("at %1, %2: %3 against %4")
                    .arg(x).arg(y).arg(a.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return QString();
}

// The delay Qt's reader gives a frame of this many milliseconds (it takes
// delays below 20 ms for 100 ms, as browsers do).
inline int QtDelay(int ms)
{
    return ms < 20 ? 100 : ms;
}

} // namespace vlt::test
