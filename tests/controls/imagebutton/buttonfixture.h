#pragma once
// What the image button's tests and demo share: a small GIF writer (frames
// with their delays, offsets and a transparent colour) and plain pictures.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <algorithm>

namespace vlt::test {

struct GifFrameSpec
{
    QImage image;             // the frame's pixels (at most 255 colours over all frames)
    int delayCs = 10;         // hundredths of a second
    int left = 0;
    int top = 0;
    QColor transparent;       // pixels of this colour are transparent (invalid: none)
};

// A GIF of the frames on a canvas of w x h: a global palette, a looping
// application extension, then per frame a graphic control extension, an image
// descriptor and the pixels in LZW codes of 9 bits (a clear code every 250).
inline QByteArray MakeGif(int w, int h, const QList<GifFrameSpec> &frames)
{
    QList<QRgb> palette;
    auto indexOf = [&](QRgb c) {
        c |= 0xFF000000u;
        int i = int(palette.indexOf(c));
        if (i < 0) {
            palette << c;
            i = int(palette.size()) - 1;
        }
        return i;
    };
    for (const GifFrameSpec &f : frames) {
        if (f.transparent.isValid())
            indexOf(f.transparent.rgb());
        for (int y = 0; y < f.image.height(); ++y)
            for (int x = 0; x < f.image.width(); ++x)
                indexOf(f.image.pixel(x, y));
    }
    while (palette.size() < 256)
        palette << 0xFF000000u;
    QByteArray out("GIF89a");
    auto u16 = [&](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    u16(w);
    u16(h);
    out.append(char(0xF7));   // global table of 256 colours, 8 bits
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrameSpec &f : frames) {
        const int trans = f.transparent.isValid() ? indexOf(f.transparent.rgb()) : 0;
        out.append("\x21\xF9\x04", 3);
        out.append(char(f.transparent.isValid() ? 0x05 : 0x04));   // keep the frame, transparency flag
        u16(f.delayCs);
        out.append(char(trans));
        out.append(char(0));
        out.append(char(0x2C));
        u16(f.left);
        u16(f.top);
        u16(f.image.width());
        u16(f.image.height());
        out.append(char(0));
        out.append(char(8));   // minimum code size
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        auto code = [&](int c) {
            acc |= quint32(c) << bits;
            bits += 9;
            while (bits >= 8) {
                data.append(char(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        code(256);
        int run = 0;
        for (int y = 0; y < f.image.height(); ++y) {
            for (int x = 0; x < f.image.width(); ++x) {
                if (run == 250) {
                    code(256);
                    run = 0;
                }
                code(indexOf(f.image.pixel(x, y)));
                ++run;
            }
        }
        code(257);
        if (bits > 0)
            data.append(char(acc & 0xFF));
        for (qsizetype i = 0; i < data.size(); i += 255) {
            const qsizetype n = std::min<qsizetype>(255, data.size() - i);
            out.append(char(n));
            out.append(data.mid(i, n));
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

inline QImage Filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace vlt::test
