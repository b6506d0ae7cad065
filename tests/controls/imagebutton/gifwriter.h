#pragma once
// The one GIF writer of the tests and demos. Frames are written either from
// palette indices (every block under the test's control: a frame without its
// control extension, raw bytes before a frame, no trailer) or from pictures,
// whose colours make the palette. The pixels are LZW-coded with a clear code
// before the code table would grow, so that every code has the same width.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace vlt::test {

struct GifTestFrame
{
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    QList<std::uint8_t> indices;      // width x height palette indices, rows top-down
    int delay = 0;                    // hundredths of a second
    int transparentIndex = -1;        // -1: no transparency
    int disposal = 1;                 // what follows the frame: 1 keep it, 3 restore what was under it
    bool controlExtension = true;     // the 00 21 F9 block before the image
    QByteArray before;                // raw bytes written before the frame's blocks
    QByteArray beforeImage;           // raw bytes between the control extension and the image
    bool interlaced = false;          // rows written in the four passes
    QByteArray data;                  // LZW data of its own instead of the indices' (RunData)
    QList<QRgb> localPalette;         // a colour table of its own (empty: none)
};

// The canvas and what stands before the frames.
struct GifTestCanvas
{
    int width = 1;
    int height = 1;
    QList<QRgb> palette{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};   // at most 256
    bool loop = false;                // the looping application extension
    bool trailer = true;              // false leaves the closing 3B out
    bool globalTable = true;          // false: no global colour table
    int background = 0;               // the screen's background palette index
};

inline void PutWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Bits per palette index: the table holds 2^bits colours, at least 4.
inline int GifColourBits(qsizetype colours)
{
    int bits = 2;
    while ((qsizetype(1) << bits) < colours)
        ++bits;
    return bits;
}

// The image data of a frame: codes of bits + 1 bits (no indices: a clear and
// an end code only, a picture the decoder leaves blank); after a clear code each
// index adds one entry to the decoder's table, so a clear code follows every
// 2^bits - 2 indices, before the table reaches the next width.
inline QByteArray LzwData(const QList<std::uint8_t> &indices, int bits)
{
    const int clear = 1 << bits, width = bits + 1, run = clear - 2;
    QList<int> codes{clear};
    for (int i = 0; i < indices.size(); ++i) {
        if (i > 0 && i % run == 0)
            codes.append(clear);
        codes.append(indices[i] & (clear - 1));
    }
    codes.append(clear + 1);
    QByteArray bytes;
    std::uint32_t acc = 0;
    int pending = 0;
    for (int c : codes) {
        acc |= std::uint32_t(c) << pending;
        pending += width;
        while (pending >= 8) {
            bytes.append(char(acc & 0xFF));
            acc >>= 8;
            pending -= 8;
        }
    }
    if (pending > 0)
        bytes.append(char(acc & 0xFF));
    return bytes;
}

// LZW data (its sub-blocks) of the codes, each as wide as the decoder then
// reads them: bits + 1 bits after a clear code, one more each time the
// decoder's table (an entry for every code but the first after a clear)
// fills that width.
inline QByteArray CodesData(int bits, const QList<int> &codes)
{
    const int clear = 1 << bits;
    int width = bits + 1, made = clear + 2;
    bool first = true;
    QByteArray bytes;
    std::uint32_t acc = 0;
    int pending = 0;
    for (const int code : codes) {
        acc |= std::uint32_t(code) << pending;
        pending += width;
        while (pending >= 8) {
            bytes.append(char(acc & 0xFF));
            acc >>= 8;
            pending -= 8;
        }
        if (code == clear) {
            width = bits + 1;
            made = clear + 2;
            first = true;
        } else if (code == clear + 1) {
        } else if (first) {
            first = false;
        } else if (made < 4096) {
            ++made;
            if (made >= (1 << width) && width < 12)
                ++width;
        }
    }
    if (pending > 0)
        bytes.append(char(acc & 0xFF));
    QByteArray blocks;
    for (qsizetype at = 0; at < bytes.size(); at += 255) {
        const QByteArray block = bytes.mid(at, 255);
        blocks.append(char(block.size()));
        blocks.append(block);
    }
    return blocks;
}

// LZW data for at least `pixels` pixels of index 0, as a file made to run on
// past its frame holds it: the one pixel, then each new code one pixel
// longer than the last until the table is full, then its longest code again
// and again (4,091 pixels each with 2 bits).
inline QByteArray RunData(int bits, qint64 pixels)
{
    const int clear = 1 << bits;
    QList<int> codes{clear, 0};
    qint64 done = 1;
    for (int made = clear + 2; done < pixels; made = std::min(made + 1, 4096)) {
        const int code = std::min(made, 4095);
        done += code - clear;
        codes.append(code);
    }
    codes.append(clear + 1);
    return CodesData(bits, codes);
}

inline QByteArray WriteGif(const GifTestCanvas &canvas, const QList<GifTestFrame> &frames)
{
    const int bits = GifColourBits(canvas.palette.size());
    QByteArray out("GIF89a");
    PutWord(out, canvas.width);
    PutWord(out, canvas.height);
    // A colour table of 2^bits colours.
    const auto table = [&out](const QList<QRgb> &palette, int tableBits) {
        for (int i = 0; i < (1 << tableBits); ++i) {
            const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    };
    out.append(char(canvas.globalTable ? 0xF0 | (bits - 1) : 0x70));
    out.append(char(canvas.background));
    out.append(char(0));
    if (canvas.globalTable)
        table(canvas.palette, bits);
    if (canvas.loop)
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifTestFrame &f : frames) {
        out.append(f.before);
        if (f.controlExtension) {
            out.append("\x21\xF9\x04", 3);
            out.append(char((f.disposal << 2) | (f.transparentIndex >= 0 ? 1 : 0)));
            PutWord(out, f.delay);
            out.append(char(f.transparentIndex >= 0 ? f.transparentIndex : 0));
            out.append(char(0));
        }
        out.append(f.beforeImage);
        out.append(char(0x2C));
        PutWord(out, f.left);
        PutWord(out, f.top);
        PutWord(out, f.width);
        PutWord(out, f.height);
        const int frameBits = f.localPalette.isEmpty() ? bits : GifColourBits(f.localPalette.size());
        out.append(char((f.interlaced ? 0x40 : 0) | (f.localPalette.isEmpty() ? 0 : 0x80 | (frameBits - 1))));
        if (!f.localPalette.isEmpty())
            table(f.localPalette, frameBits);
        out.append(char(frameBits));   // minimum code size
        QList<std::uint8_t> indices = f.indices;
        // Rows in the passes' order; data past the rectangle as it stands.
        if (f.interlaced && f.indices.size() == qsizetype(f.width) * f.height) {
            indices.clear();
            for (const auto &[first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
                for (int y = first; y < f.height; y += step)
                    indices.append(f.indices.mid(qsizetype(y) * f.width, f.width));
        }
        if (!f.data.isEmpty()) {
            out.append(f.data);   // its sub-blocks
        } else {
            const QByteArray data = LzwData(indices, frameBits);
            for (int at = 0; at < data.size(); at += 255) {
                const QByteArray block = data.mid(at, 255);
                out.append(char(block.size()));
                out.append(block);
            }
        }
        out.append(char(0));
    }
    if (canvas.trailer)
        out.append(char(0x3B));
    return out;
}

// The whole file with the 4-colour table (red, green, blue, black).
inline QByteArray WriteGif(int screenWidth, int screenHeight, const QList<GifTestFrame> &frames,
                           bool trailer = true)
{
    GifTestCanvas canvas;
    canvas.width = screenWidth;
    canvas.height = screenHeight;
    canvas.trailer = trailer;
    return WriteGif(canvas, frames);
}

// A frame of one colour index.
inline GifTestFrame SolidFrame(int left, int top, int width, int height, std::uint8_t index, int delay)
{
    GifTestFrame f;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    f.indices = QList<std::uint8_t>(width * height, index);
    f.delay = delay;
    return f;
}

// A frame of the rectangle whose data is RunData's for `pixels` pixels.
inline GifTestFrame RunFrame(int width, int height, qint64 pixels)
{
    GifTestFrame f = SolidFrame(0, 0, width, height, 0, 10);
    f.indices.clear();
    f.data = RunData(2, pixels);
    return f;
}

struct GifPicture
{
    QImage image;             // the frame's pixels (at most 256 colours over all frames)
    int delayCs = 10;         // hundredths of a second
    int left = 0;
    int top = 0;
    QColor transparent;       // pixels of this colour are transparent (invalid: none)
};

// A looping GIF of the pictures on a canvas of w x h; the palette is the
// pictures' colours.
inline QByteArray MakeGif(int w, int h, const QList<GifPicture> &pictures)
{
    GifTestCanvas canvas;
    canvas.width = w;
    canvas.height = h;
    canvas.palette.clear();
    canvas.loop = true;
    auto indexOf = [&](QRgb c) {
        c |= 0xFF000000u;
        qsizetype i = canvas.palette.indexOf(c);
        if (i < 0) {
            canvas.palette << c;
            i = canvas.palette.size() - 1;
        }
        return std::uint8_t(i);
    };
    QList<GifTestFrame> frames;
    for (const GifPicture &s : pictures) {
        GifTestFrame f;
        f.left = s.left;
        f.top = s.top;
        f.width = s.image.width();
        f.height = s.image.height();
        f.delay = s.delayCs;
        if (s.transparent.isValid())
            f.transparentIndex = indexOf(s.transparent.rgb());
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                f.indices << indexOf(s.image.pixel(x, y));
        frames << f;
    }
    return WriteGif(canvas, frames);
}

} // namespace vlt::test
