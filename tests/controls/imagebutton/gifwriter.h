#pragma once
// A small GIF writer for the tests: a 4-colour global table (red, green,
// blue, black) and frames whose index data is LZW-coded with a clear code
// after every second pixel, so that codes stay 3 bits wide.

#include <QByteArray>
#include <QList>
#include <cstdint>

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
    bool controlExtension = true;     // the 00 21 F9 block before the image
    QByteArray before;                // raw bytes written before the frame's blocks
};

inline void PutWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

inline QByteArray LzwData(const QList<std::uint8_t> &indices)
{
    QList<int> codes{4};
    for (int i = 0; i < indices.size(); ++i) {
        codes.append(indices[i] & 3);
        if (i % 2 == 1 && i + 1 < indices.size())
            codes.append(4);
    }
    codes.append(5);
    QByteArray bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc |= std::uint32_t(c) << bits;
        bits += 3;
        while (bits >= 8) {
            bytes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        bytes.append(char(acc & 0xFF));
    return bytes;
}

// The whole file; `trailer` false leaves the closing 3B out.
inline QByteArray WriteGif(int screenWidth, int screenHeight, const QList<GifTestFrame> &frames,
                           bool trailer = true)
{
    QByteArray out("GIF89a");
    PutWord(out, screenWidth);
    PutWord(out, screenHeight);
    out.append(char(0xF1));   // global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    const unsigned char table[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    out.append(reinterpret_cast<const char *>(table), 12);
    for (const GifTestFrame &f : frames) {
        out.append(f.before);
        if (f.controlExtension) {
            out.append("\x21\xF9\x04", 3);
            out.append(char(0x04 | (f.transparentIndex >= 0 ? 1 : 0)));
            PutWord(out, f.delay);
            out.append(char(f.transparentIndex >= 0 ? f.transparentIndex : 0));
            out.append(char(0));
        }
        out.append(char(0x2C));
        PutWord(out, f.left);
        PutWord(out, f.top);
        PutWord(out, f.width);
        PutWord(out, f.height);
        out.append(char(0));
        out.append(char(2));   // minimum code size
        const QByteArray data = LzwData(f.indices);
        for (int at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    if (trailer)
        out.append(char(0x3B));
    return out;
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

} // namespace vlt::test
