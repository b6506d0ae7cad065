/*
 * Turns and zooms a 32-bit picture. RotatePicture checks its arguments, copies the chosen source
 * rectangle into a pixel array, sizes a destination array, fills a RotationTransform and calls
 * RotateBits, then turns the filled array back into a picture. RotateBits walks every destination
 * pixel, maps its centre back into the source through the transform, and takes either the nearest
 * pixel or a bilinear mix of four, skipping key-coloured pixels when asked. With cropping it packs
 * the drawn rows and columns to the front of the destination buffer and writes the new size into
 * pair.dest, which RotatePicture then reads.
 */
#include "controls/imagebutton/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "controls/imagebutton/bitmaps.h"

namespace vlt::imagebutton {

namespace {

// Upper bound for sizes, byte counts and the squared diagonal, so each fits the signed 32-bit
// fields of the records and the header.
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// A record is usable when it has pixels of 32 bits, a size of at least 1 x 1, and rows long enough
// for the width and made of whole pixels, so widthBytes / 4 is an exact stride.
bool UsableRecord(const BitmapRecord &r)
{
    return r.bits && r.bitsPixel == 32 && r.width >= 1 && r.height >= 1
           && std::int64_t(r.widthBytes) >= std::int64_t(r.width) * 4 && r.widthBytes % 4 == 0;
}

// One channel of the bilinear mix, truncated; held to a byte for blends
// outside 0..1.
inline std::uint32_t Mix(std::uint32_t n00, std::uint32_t n10, std::uint32_t n01, std::uint32_t n11, int shift,
                         double w00, double w10, double w01, double w11)
{
    // For example, with fx 0.25 and fy 0.5 the weights are 0.375, 0.125, 0.375 and 0.125, so
    // channel values 100, 200, 100 and 200 give 37.5 + 25 + 37.5 + 25 = 125.
    const double v = double((n00 >> shift) & 0xFF) * w00 + double((n10 >> shift) & 0xFF) * w10
                     + double((n01 >> shift) & 0xFF) * w01 + double((n11 >> shift) & 0xFF) * w11;
    return static_cast<std::uint32_t>(std::trunc(std::clamp(v, 0.0, 255.0))) << shift;
}

} // namespace

bool RotateBits(BitmapPair &pair, const RotationTransform &t, std::uint32_t keyColor, std::uint32_t flags)
{
    const BitmapRecord &s = pair.source;
    BitmapRecord &d = pair.dest;
    if (!UsableRecord(s) || !UsableRecord(d) || !std::isfinite(t.edgeBlend))
        return false;
    const bool smooth = flags & RotateSmooth;
    const bool useKey = flags & RotateUseKeyColor;
    const bool crop = flags & RotateCrop;
    const int sw = s.width;
    const int sh = s.height;
    const int W = d.width;
    const int H = d.height;
    const std::size_t srcStride = std::size_t(s.widthBytes) / 4;
    const std::size_t dstStride = std::size_t(d.widthBytes) / 4;
    const std::uint32_t *src = s.bits;
    std::uint32_t *dst = d.bits;

    // Only the colour bytes count; the top byte is masked off here and in every pixel read, so
    // every written pixel has it zero.
    std::uint32_t key = keyColor & 0xFFFFFF;
    if (flags & RotateKeyFromFirstPixel)
        key = src[0] & 0xFFFFFF;
    // Without this fill the destination keeps what the caller put there. In smooth mode the filled
    // value is also what off-source neighbours blend with.
    if (flags & RotateFillWithKey) {
        for (int v = 0; v < H; ++v)
            std::fill(dst + v * dstStride, dst + v * dstStride + W, key);
    }

    // Reads one neighbour for the bilinear mix. A neighbour off the source, or of the key colour,
    // gives the fallback, which is the destination pixel already there.
    auto sourcePixel = [&](std::int64_t x, std::int64_t y, std::uint32_t fallback) {
        if (x < 0 || y < 0 || x >= sw || y >= sh)
            return fallback;
        const std::uint32_t p = src[std::size_t(y) * srcStride + std::size_t(x)] & 0xFFFFFF;
        return useKey && p == key ? fallback : p;
    };

    const double halfW = W / 2.0;
    const double halfH = H / 2.0;
    bool anyDrawn = false;
    // Bounds of the drawn columns over all rows, used to cut the width when cropping.
    int minCol = W;
    int maxCol = -1;
    int kept = 0;   // rows kept so far; with cropping, rows before the first drawn pixel are given up
    for (int v = 0; v < H; ++v) {
        // With cropping, every row before the first drawn pixel writes into buffer row 0, and
        // later rows follow one after another, so the drawn rows end up packed from the buffer's
        // start.
        std::uint32_t *out = dst + std::size_t(crop ? kept : v) * dstStride;
        // Each destination pixel samples at its centre, measured from the
        // destination's centre, turned and divided by the zoom.
        const double dy = (v + 0.5) - halfH;
        for (int u = 0; u < W; ++u) {
            const double dx = (u + 0.5) - halfW;
            // Maps back into the source. For example, with angle 0, zoomX 2 and sw 10, W is 20,
            // and u 0 samples px = 5 + (0.5 - 10) / 2 = 0.25, inside source column 0.
            const double px = t.x0 + dx * t.cosZoomX - dy * t.sinZoomX;
            const double py = t.y0 + dx * t.sinZoomY + dy * t.cosZoomY;
            std::uint32_t value;
            if (!smooth) {
                // Written so that a NaN position fails too; the casts below then floor, since px
                // and py are not negative.
                if (!(px >= 0 && py >= 0 && px < sw && py < sh))
                    continue;
                const std::uint32_t p = src[std::size_t(py) * srcStride + std::size_t(px)] & 0xFFFFFF;
                value = p;
            } else {
                // Pixel centres lie at whole positions here.
                const double sx = px - 0.5;
                const double sy = py - 0.5;
                // From -1 onward a sample still has a neighbour on the source; for example, sx
                // -0.5 mixes column 0 with the fallback.
                if (!(sx >= -1 && sy >= -1 && sx < sw && sy < sh))
                    continue;
                const double fix = std::floor(sx);
                const double fiy = std::floor(sy);
                const auto ix = static_cast<std::int64_t>(fix);
                const auto iy = static_cast<std::int64_t>(fiy);
                double fx = sx - fix;
                double fy = sy - fiy;
                // A sample exactly on a pixel takes edgeBlend as its fraction, so with 0.5 it is
                // averaged with the next pixel rather than copied.
                if (fx == 0)
                    fx = t.edgeBlend;
                if (fy == 0)
                    fy = t.edgeBlend;
                const std::uint32_t here = out[u];
                const std::uint32_t n00 = sourcePixel(ix, iy, here);
                const std::uint32_t n10 = sourcePixel(ix + 1, iy, here);
                const std::uint32_t n01 = sourcePixel(ix, iy + 1, here);
                const std::uint32_t n11 = sourcePixel(ix + 1, iy + 1, here);
                const double w00 = (1 - fx) * (1 - fy);
                const double w10 = fx * (1 - fy);
                const double w01 = (1 - fx) * fy;
                const double w11 = fx * fy;
                value = Mix(n00, n10, n01, n11, 0, w00, w10, w01, w11)
                        | Mix(n00, n10, n01, n11, 8, w00, w10, w01, w11)
                        | Mix(n00, n10, n01, n11, 16, w00, w10, w01, w11);
            }
            // A result equal to the key is not drawn, so a mixed pixel that happens to match the
            // key colour stays undrawn as well.
            if (useKey && value == key)
                continue;
            out[u] = value;
            anyDrawn = true;
            minCol = std::min(minCol, u);
            maxCol = std::max(maxCol, u);
        }
        // Once anything is drawn, every later row is kept, even an empty one.
        if (anyDrawn)
            ++kept;
    }

    if (crop) {
        if (!anyDrawn) {
            d.width = d.height = d.widthBytes = 0;
            return false;
        }
        // As many rows go at the top as were given up at the bottom; when the
        // drawing leans so far up that none would stay, the kept rows stay.
        int height = 2 * kept - H;
        // For example, with H 100, kept 70 gives 40 rows; kept 40 gives -20, so all 40 kept rows
        // stay.
        if (height <= 0)
            height = kept;
        const int width = maxCol - minCol + 1;
        // Packs the kept rectangle into rows of exactly width pixels. Each row's target starts no
        // later than its source, so copying in rising order never overwrites a row still to be
        // read.
        for (int r = 0; r < height; ++r)
            std::memmove(dst + std::size_t(r) * width, dst + std::size_t(r) * dstStride + minCol,
                         std::size_t(width) * 4);
        d.width = width;
        d.height = height;
        d.widthBytes = width * 4;
    }
    return true;
}

bool RotatePicture(const QImage &picture, QImage &result, double angle, double zoomX, double zoomY,
                   bool keepSize, bool crop, bool smooth, double edgeBlend, bool useKeyColor,
                   std::uint32_t keyColor, bool keyFromFirstPixel, bool fillWithKey, int srcLeft, int srcWidth,
                   int srcTop, int srcHeight)
{
    if (!std::isfinite(angle) || angle < 0 || angle > 360)
        return false;
    if (!std::isfinite(zoomX) || !std::isfinite(zoomY) || !std::isfinite(edgeBlend))
        return false;
    std::vector<std::uint32_t> source;
    BitmapInfoHeader header;
    if (!PictureToArray(picture, source, header, 32, 1, srcLeft, srcTop, srcWidth, srcHeight))
        return false;
    const int sw = header.biWidth;
    const int sh = header.biHeight;

    // For example, zoom 1.5 on 3 pixels gives 4.5, which rounds to 4.
    const double wd = std::nearbyint(zoomX * sw);
    const double hd = std::nearbyint(zoomY * sh);
    if (!(wd >= 1 && hd >= 1 && wd <= double(kMaxInt) && hd <= double(kMaxInt)))
        return false;
    auto W = static_cast<std::int64_t>(wd);
    auto H = static_cast<std::int64_t>(hd);
    if (crop || !keepSize) {
        // Room for any turn; for example, 30 x 40 gives 2500, so the result is a 50 x 50 square.
        const std::int64_t square = W * W + H * H;
        if (square > kMaxInt)
            return false;
        W = H = static_cast<std::int64_t>(std::nearbyint(std::sqrt(double(square))));
    }
    // The destination's byte size must fit widthBytes and biSizeImage.
    if (W * H * 4 > kMaxInt)
        return false;

    std::vector<std::uint32_t> dest;
    try {
        // The destination starts at 0, so pixels that are never drawn and not filled with the key
        // stay 0.
        dest.assign(std::size_t(W * H), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    BitmapPair pair;
    pair.source = BitmapRecord{0, sw, sh, sw * 4, 1, 32, source.data()};
    pair.dest = BitmapRecord{0, int(W), int(H), int(W * 4), 1, 32, dest.data()};

    RotationTransform t;
    t.angle = angle;
    t.cosine = std::cos(angle * kDegreesToRadians);
    t.sine = std::sin(angle * kDegreesToRadians);
    // Dividing by the zoom turns destination steps into source steps.
    t.cosZoomX = t.cosine / zoomX;
    t.cosZoomY = t.cosine / zoomY;
    t.sinZoomX = t.sine / zoomX;
    t.sinZoomY = t.sine / zoomY;
    // The source centre, matched to the destination centre in RotateBits, so the turn is about the
    // middle of the picture.
    t.x0 = sw / 2.0;
    t.y0 = sh / 2.0;
    t.edgeBlend = edgeBlend;

    const std::uint32_t flags = (smooth ? RotateSmooth : 0u) | (useKeyColor ? RotateUseKeyColor : 0u)
                                | (keyFromFirstPixel ? RotateKeyFromFirstPixel : 0u)
                                | (fillWithKey ? RotateFillWithKey : 0u) | (crop ? RotateCrop : 0u);
    // RotateBits compares against pixel values with blue low, so the colour reference is converted
    // first.
    if (!RotateBits(pair, t, ColorRefToPixel(keyColor), flags))
        return false;

    BitmapInfoHeader out;
    out.biWidth = pair.dest.width;
    out.biHeight = pair.dest.height;
    out.biBitCount = 32;
    // Taken from pair.dest after the call, so a crop's smaller size is what the picture gets; the
    // packed pixels sit at the front of dest.
    out.biSizeImage = std::uint32_t(pair.dest.width) * std::uint32_t(pair.dest.height) * 4;
    return ArrayToPicture(dest, out, result);
}

} // namespace vlt::imagebutton
