/*
 * Converts between Qt pictures and bottom-up pixel buffers whose rows are padded as RowBytes
 * gives. PictureToBytes writes 16 (5-5-5), 24 or 32-bit rows from an RGB32 copy of the picture.
 * CopyBitsRectBytes cuts such a buffer to a rectangle, in place or into another buffer, and
 * rewrites the header's size fields. ArrayToDIBSection reads a buffer back into a top-down RGB32
 * picture, and ArrayToPicture passes that picture on to MakePictureFromBitmap. Each size is
 * checked against kMaxBytes before any buffer is written.
 */
#include "controls/imagebutton/bitmaps.h"

#include <algorithm>
#include <limits>
#include <new>

namespace vlt::imagebutton {

namespace {

// Byte counts are held to the largest signed 32-bit value, so row * height fits the header's
// 32-bit image size and its int32 width and height.
constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

// Only the depths the conversions here read and write; 8 bits is refused here although
// CopyBitsRectBytes accepts it.
bool PixelDepth(int bitsPerPixel)
{
    return bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

} // namespace

bool PictureToBytes(const QImage &bitmap, int bitsPerPixel, std::vector<std::uint8_t> &bytes,
                    BitmapInfoHeader &header)
{
    if (bitmap.isNull() || !PixelDepth(bitsPerPixel))
        return false;
    const int w = bitmap.width();
    const int h = bitmap.height();
    // RowBytes gives -1 for a row it cannot size; the whole image is checked as well. Example:
    // width 3 at 24 bits is (72 + 31) / 32 * 4 = 12 bytes.
    const std::int64_t row = RowBytes(w, bitsPerPixel);
    if (row < 0 || row * h > kMaxBytes)
        return false;
    // An RGB32 copy lets every scan line be read as QRgb, whatever the source format.
    const QImage src = bitmap.convertToFormat(QImage::Format_RGB32);
    if (src.isNull())
        return false;
    try {
        // Zero-filled, so row padding and the top byte of 32-bit pixels are 0; an allocation
        // failure gives false instead of throwing.
        bytes.assign(static_cast<std::size_t>(row * h), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    const int b = bitsPerPixel / 8;
    for (int r = 0; r < h; ++r) {
        // Bottom-up: memory row r is the picture's row h - 1 - r.
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(h - 1 - r));
        std::uint8_t *out = bytes.data() + static_cast<std::size_t>(r) * row;
        for (int x = 0; x < w; ++x, out += b) {
            const QRgb p = in[x];
            if (bitsPerPixel == 16) {
                // Each channel keeps its top 5 bits: red 255 becomes 31 << 10 = 0x7C00. The value
                // is stored low byte first and bit 15 stays 0.
                const unsigned v = (unsigned(qRed(p)) >> 3 << 10) | (unsigned(qGreen(p)) >> 3 << 5)
                                   | (unsigned(qBlue(p)) >> 3);
                out[0] = static_cast<std::uint8_t>(v & 0xFF);
                out[1] = static_cast<std::uint8_t>(v >> 8);
            } else {
                out[0] = static_cast<std::uint8_t>(qBlue(p));
                out[1] = static_cast<std::uint8_t>(qGreen(p));
                out[2] = static_cast<std::uint8_t>(qRed(p));
                // The top byte of a 32-bit pixel stays 0.
            }
        }
    }
    // The header is written only after every check has passed, so a failing call leaves it as it
    // was.
    header = BitmapInfoHeader{};
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = static_cast<std::uint16_t>(bitsPerPixel);
    header.biSizeImage = static_cast<std::uint32_t>(row * h);
    return true;
}

bool CopyBitsRectBytes(BitmapInfoHeader &header, const std::uint8_t *source, std::size_t sourceBytes,
                       std::uint8_t *dest, std::size_t destBytes, int left, int width, int top, int height)
{
    const int bits = header.biBitCount;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const std::int64_t b = bits / 8;
    const std::int64_t sw = header.biWidth;
    const std::int64_t sh = header.biHeight;
    const std::int64_t srcRow = RowBytes(sw, bits);
    // The source must hold every row the header describes, and both pointers must be set.
    if (sw < 1 || sh < 1 || srcRow < 0 || srcRow * sh > std::int64_t(sourceBytes) || !source || !dest)
        return false;

    // A length of 0 or less is the whole extent; one reaching past it is cut;
    // 0 when nothing is left.
    auto fit = [](std::int64_t start, std::int64_t length, std::int64_t extent) -> std::int64_t {
        // A negative start is not clipped; it gives 0 and so the call fails. Example: extent 10,
        // start 7, length 0 becomes 10, then min(10, 3) = 3.
        if (start < 0)
            return 0;
        if (length <= 0)
            length = extent;
        return std::max<std::int64_t>(0, std::min(length, extent - start));
    };
    // top counts memory rows, which in a bottom-up buffer run from the picture's bottom.
    const std::int64_t h = fit(top, height, sh);
    const std::int64_t w = fit(left, width, sw);
    if (h <= 0 || w <= 0)
        return false;

    const std::int64_t dstRow = RowBytes(w, bits);
    // Destination rows are padded to the rectangle's width: 3 pixels at 24 bits take 9 bytes,
    // padded to 12.
    if (dstRow * h > std::int64_t(destBytes))
        return false;
    // Forward row by row: in place, a destination row never lies after its
    // source row, and its padding ends before the next source row begins.
    for (std::int64_t k = 0; k < h; ++k) {
        std::uint8_t *out = dest + k * dstRow;
        // memmove, because source and destination may be the same buffer.
        std::memmove(out, source + (top + k) * srcRow + left * b, static_cast<std::size_t>(w * b));
        std::fill(out + w * b, out + dstRow, std::uint8_t(0));
    }
    // These narrowings cannot overflow: w and h are at most sw and sh, which came from int32
    // fields.
    header.biWidth = static_cast<std::int32_t>(w);
    header.biHeight = static_cast<std::int32_t>(h);
    header.biSizeImage = static_cast<std::uint32_t>(dstRow * h);
    return true;
}

bool ArrayToDIBSection(const void *buffer, std::size_t bufferBytes, const BitmapInfoHeader &header, QImage &dib)
{
    // Cleared first, so every failing return leaves dib null.
    dib = QImage();
    const int bits = header.biBitCount;
    const int w = header.biWidth;
    const int h = header.biHeight;
    const std::int64_t row = RowBytes(w, bits);
    if (!buffer || bufferBytes == 0 || !PixelDepth(bits) || w < 1 || h < 1 || row < 0)
        return false;
    // The header's image size is what is copied; rows it leaves out stay black.
    const std::int64_t size = std::min<std::int64_t>(header.biSizeImage, row * h);
    // The buffer must hold the full biSizeImage bytes, even where that is more than row * h.
    if (std::int64_t(bufferBytes) < std::int64_t(header.biSizeImage))
        return false;
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    // Opaque black, which is what the rows left unread show.
    image.fill(0xFF000000u);
    const auto *bytes = static_cast<const std::uint8_t *>(buffer);
    const int b = bits / 8;
    // Only rows that lie wholly within size are read. Example: with row 12 and size 30, rows 0 and
    // 1 are read and the third stays black.
    for (int r = 0; r < h && (r + 1) * row <= size; ++r) {
        const std::uint8_t *in = bytes + static_cast<std::size_t>(r) * row;
        // Memory row r becomes picture row h - 1 - r, turning the bottom-up buffer top-down.
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(h - 1 - r));
        for (int x = 0; x < w; ++x, in += b) {
            if (bits == 16) {
                const unsigned v = unsigned(in[0]) | (unsigned(in[1]) << 8);
                // Widens 5 bits to 8 by repeating the high bits in the low ones: 31 gives 248 | 7
                // = 255, and 0 gives 0.
                const auto expand = [](unsigned c) { return int((c << 3) | (c >> 2)); };
                out[x] = qRgb(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
            } else {
                out[x] = qRgb(in[2], in[1], in[0]);
            }
        }
    }
    dib = std::move(image);
    return true;
}

bool ArrayToPicture(const void *buffer, std::size_t bufferBytes, const BitmapInfoHeader &header,
                    QImage &picture)
{
    QImage dib;
    if (!ArrayToDIBSection(buffer, bufferBytes, header, dib))
        return false;
    // With own set, the decoded picture is moved into picture; on failure picture is left
    // untouched.
    return MakePictureFromBitmap(dib, picture, true, false, PICTYPE_BITMAP);
}

bool MakePictureFromBitmap(QImage &bitmap, QImage &picture, bool own, bool deleteOnFailure, int pictureType)
{
    // A type other than a bitmap also fails, and with deleteOnFailure it releases even a valid
    // bitmap.
    if (bitmap.isNull() || pictureType != PICTYPE_BITMAP) {
        if (deleteOnFailure)
            bitmap = QImage();
        return false;
    }
    // Without own, picture becomes a QImage copy and the caller's bitmap stays usable.
    if (own)
        picture = std::move(bitmap);
    else
        picture = bitmap;
    return true;
}

} // namespace vlt::imagebutton
