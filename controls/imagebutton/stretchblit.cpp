/*
 * Copies a source rectangle, stretched or shrunk by nearest pixel, onto a rectangle of a
 * destination picture, optionally leaving out pixels of a key colour. Both pictures are read as
 * 32-bit pixels. The walk is clipped to the destination, and the source column of each destination
 * column is worked out once, so each row only has to find its source row.
 */
#include "controls/imagebutton/stretchblit.h"

#include <algorithm>
#include <vector>

#include "controls/imagebutton/bitmaps.h"

namespace vlt::imagebutton {

bool StretchBlitNearest(QImage &dest, int dstX, int dstY, int dstW, int dstH, const QImage &source, int srcX,
                        int srcY, int srcW, int srcH, std::optional<std::uint32_t> keyColorRef)
{
    if (dest.isNull() || source.isNull() || dstW < 1 || dstH < 1 || srcW < 1 || srcH < 1)
        return false;
    // Converted so that scan lines can be written as 32-bit words; an ARGB32 destination is kept
    // as it is.
    if (dest.format() != QImage::Format_RGB32 && dest.format() != QImage::Format_ARGB32)
        dest = dest.convertToFormat(QImage::Format_RGB32);
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const std::uint32_t key = keyColorRef ? ColorRefToPixel(*keyColorRef) : 0;

    // Only the part of the rectangle that lies on the destination is walked.
    const std::int64_t u0 = std::max<std::int64_t>(0, -std::int64_t(dstX));
    // For example, dstX -3 and dstW 10 on a picture 5 wide give u from 3 up to 8, that is, picture
    // columns 0 to 4.
    const std::int64_t u1 = std::min<std::int64_t>(dstW, std::int64_t(dest.width()) - dstX);
    const std::int64_t v0 = std::max<std::int64_t>(0, -std::int64_t(dstY));
    const std::int64_t v1 = std::min<std::int64_t>(dstH, std::int64_t(dest.height()) - dstY);
    if (u0 >= u1 || v0 >= v1)
        return true;
    // The source column of each destination column: the one under its centre.
    std::vector<std::int64_t> column(std::size_t(u1 - u0));
    for (std::int64_t u = u0; u < u1; ++u)
        column[std::size_t(u - u0)] = srcX + (2 * u + 1) * srcW / (2 * std::int64_t(dstW));
    for (std::int64_t v = v0; v < v1; ++v) {
        const std::int64_t sy = srcY + (2 * v + 1) * srcH / (2 * std::int64_t(dstH));
        // A source row outside the picture leaves the destination row untouched.
        if (sy < 0 || sy >= src.height())
            continue;
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(int(sy)));
        auto *out = reinterpret_cast<QRgb *>(dest.scanLine(int(dstY + v)));
        for (std::int64_t u = u0; u < u1; ++u) {
            const std::int64_t sx = column[std::size_t(u - u0)];
            if (sx < 0 || sx >= src.width())
                continue;
            const std::uint32_t p = in[sx] & 0xFFFFFF;
            if (keyColorRef && p == key)
                continue;
            // Written opaque, whatever alpha the source pixel had.
            out[dstX + u] = 0xFF000000u | p;
        }
    }
    return true;
}

} // namespace vlt::imagebutton
