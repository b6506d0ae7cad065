#pragma once
// The tests' own count of the pixels a GIF's first image's data makes, from
// its LZW codes (the lengths of their strings, never a pixel decoded): a
// plain reading of the format, apart from the loader's.

#include <QByteArray>
#include <QRect>

#include <algorithm>
#include <vector>

namespace vlt::test {

struct GifFirstImage
{
    QRect place;
    qint64 pixels = -1;   // -1: no image found
    int widestCode = 0;   // the most bits a code of its data took
};

inline GifFirstImage CountFirstImage(const QByteArray &gif)
{
    GifFirstImage result;
    const auto byte = [&](qsizetype at) { return at < gif.size() ? int(quint8(gif[at])) : -1; };
    const auto word = [&](qsizetype at) { return byte(at) + 256 * byte(at + 1); };
    const auto table = [&](int flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
    const auto skipBlocks = [&](qsizetype at) {
        while (byte(at) > 0)
            at += 1 + byte(at);
        return at + 1;
    };
    qsizetype at = 13 + table(byte(10));
    while (byte(at) == 0x21)
        at = skipBlocks(at + 2);
    if (byte(at) != 0x2C)
        return result;
    result.place = QRect(word(at + 1), word(at + 3), word(at + 5), word(at + 7));
    at += 10 + table(byte(at + 9));
    const int lzw = byte(at++);
    // The data's bits, as one stream.
    QByteArray data;
    while (byte(at) > 0) {
        data.append(gif.mid(at + 1, byte(at)));
        at += 1 + byte(at);
    }
    const int clear = 1 << lzw;
    std::vector<qint64> length(4096, 1);
    int width = lzw + 1, next = clear + 2, previous = -1;
    qint64 bit = 0, pixels = 0;
    while (bit + width <= data.size() * qint64(8)) {
        int code = 0;
        result.widestCode = std::max(result.widestCode, width);
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((quint8(data[bit / 8]) >> (bit % 8)) & 1) << i;
        if (code == clear) {
            width = lzw + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == clear + 1)
            break;
        const qint64 n = code < clear ? 1 : code < next ? length[code] : length[previous] + 1;
        pixels += n;
        if (previous >= 0 && next < 4096) {
            length[next++] = length[previous] + 1;
            if (next >= (1 << width) && width < 12)
                ++width;
        }
        previous = code;
    }
    result.pixels = pixels;
    return result;
}

} // namespace vlt::test
