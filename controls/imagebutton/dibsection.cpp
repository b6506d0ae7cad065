/*
 * Keeps a 24-bit bottom-up pixel section that pictures are blitted into and out of under raster
 * operations, and resizes it bilinearly. Create and CreateDIB size the buffer with RowBytes and
 * set m_hasSection; until that flag is set, the other methods do nothing or return null or 0.
 * LoadPictureBlt writes a picture into the section and PaintPicture draws the section onto a
 * picture, both clipped to where the two overlap. ToImage is PaintPicture onto a fresh picture,
 * and Resample builds a new section of another size through ResampleDIB.
 */
#include "controls/imagebutton/dibsection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace vlt::imagebutton {

namespace {

// Keeps a section's byte count within a 32-bit signed size, which also fits the header's image
// size field.
constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

// One byte of a blit under the raster operation; an operation the blits do
// not know leaves the destination as it is.
inline std::uint8_t ApplyRop(std::uint32_t rop, std::uint8_t dest, std::uint8_t src)
{
    // Applied to each colour byte on its own, so the bitwise operations work channel by channel.
    switch (rop) {
    case SRCCOPY: return src;
    case SRCPAINT: return static_cast<std::uint8_t>(dest | src);
    case SRCAND: return static_cast<std::uint8_t>(dest & src);
    case SRCINVERT: return static_cast<std::uint8_t>(dest ^ src);
    case NOTSRCCOPY: return static_cast<std::uint8_t>(~src);
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFF;
    default: return dest;
    }
}

// Rounded first and then clamped, so values outside 0 to 255 saturate instead of wrapping.
inline std::uint8_t Channel(double value)
{
    // Ties to even, as the current rounding mode does by default.
    const double r = std::nearbyint(value);
    return static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
}

} // namespace

std::int64_t RowBytes(std::int64_t width, int bitsPerPixel)
{
    // Widths above kMaxBytes are refused before multiplying, keeping the product within 64 bits.
    // Example: width 5 at 24 bits is (120 + 31) / 32 * 4 = 16 bytes.
    if (width < 0 || bitsPerPixel <= 0 || width > kMaxBytes)
        return -1;
    const std::int64_t bytes = (width * bitsPerPixel + 31) / 32 * 4;
    return bytes > kMaxBytes ? -1 : bytes;
}

cDIBSection::~cDIBSection()
{
    ClearUp();
}

bool cDIBSection::CreateDIB(int width, int height)
{
    // The header takes the requested size before the checks, so after a failure it still describes
    // the request while no bits exist and m_hasSection is false.
    m_header = BitmapInfoHeader{};
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biBitCount = 24;
    m_bits.clear();
    m_hasSection = false;
    const std::int64_t row = RowBytes(width, 24);
    if (width < 1 || height < 1 || row < 0 || row * height > kMaxBytes)
        return false;
    m_header.biSizeImage = static_cast<std::uint32_t>(row * height);
    try {
        m_bits.assign(static_cast<std::size_t>(row * height), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    m_hasSection = true;
    return true;
}

void cDIBSection::CreateFromPicture(const QImage &picture)
{
    // A size of -1 means the section's own size, so the picture is copied from its top left corner
    // with no clipping beyond the overlap.
    if (Create(picture.width(), picture.height()))
        LoadPictureBlt(picture, 0, 0, -1, -1, SRCCOPY);
}

bool cDIBSection::Create(int width, int height)
{
    // ClearUp resets m_drawDib, so it is saved and restored only when creation succeeds.
    const bool drawDib = m_drawDib;
    ClearUp();
    if (!CreateDIB(width, height))
        return false;
    m_drawDib = drawDib;
    return true;
}

int cDIBSection::BytesPerScanLine() const
{
    // Gives 0 where RowBytes refuses the width.
    return static_cast<int>(std::max<std::int64_t>(0, RowBytes(Width(), 24)));
}

void cDIBSection::LoadPictureBlt(const QImage &source, int srcLeft, int srcTop, int srcWidth, int srcHeight,
                                 std::uint32_t rop)
{
    if (!m_hasSection || source.isNull())
        return;
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    // A negative size means the whole section.
    const std::int64_t w = srcWidth < 0 ? Width() : srcWidth;
    const std::int64_t h = srcHeight < 0 ? Height() : srcHeight;
    const int row = BytesPerScanLine();
    // Only the part that lies on both the source and the section.
    const std::int64_t y0 = std::max<std::int64_t>(0, -std::int64_t(srcTop));
    const std::int64_t y1 = std::min<std::int64_t>({h, Height(), src.height() - std::int64_t(srcTop)});
    const std::int64_t x0 = std::max<std::int64_t>(0, -std::int64_t(srcLeft));
    const std::int64_t x1 = std::min<std::int64_t>({w, Width(), src.width() - std::int64_t(srcLeft)});
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::int64_t sy = srcTop + y;
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(static_cast<int>(sy)));
        // Section row y, counted from the top, is stored at memory row Height() - 1 - y.
        std::uint8_t *out = m_bits.data() + static_cast<std::size_t>(Height() - 1 - y) * row;
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::int64_t sx = srcLeft + x;
            const QRgb p = in[sx];
            std::uint8_t *px = out + x * 3;
            px[0] = ApplyRop(rop, px[0], static_cast<std::uint8_t>(qBlue(p)));
            px[1] = ApplyRop(rop, px[1], static_cast<std::uint8_t>(qGreen(p)));
            px[2] = ApplyRop(rop, px[2], static_cast<std::uint8_t>(qRed(p)));
        }
    }
}

void cDIBSection::PaintPicture(QImage &dest, int destLeft, int destTop, int destWidth, int destHeight,
                               int srcLeft, int srcTop, std::uint32_t rop) const
{
    if (!m_hasSection || dest.isNull())
        return;
    // Other formats are converted so scan lines can be written as QRgb; qRgb makes every written
    // pixel opaque, including in ARGB32.
    if (dest.format() != QImage::Format_RGB32 && dest.format() != QImage::Format_ARGB32)
        dest = dest.convertToFormat(QImage::Format_RGB32);
    // The video drawing path copies; only the blit knows raster operations.
    const std::uint32_t op = m_drawDib ? std::uint32_t(SRCCOPY) : rop;
    const std::int64_t w = destWidth < 0 ? Width() : destWidth;
    const std::int64_t h = destHeight < 0 ? Height() : destHeight;
    const int row = BytesPerScanLine();
    // Only the part that lies on both the section and the destination.
    const std::int64_t y0 = std::max<std::int64_t>({0, -std::int64_t(destTop), -std::int64_t(srcTop)});
    const std::int64_t y1 =
        std::min<std::int64_t>({h, dest.height() - std::int64_t(destTop), Height() - std::int64_t(srcTop)});
    const std::int64_t x0 = std::max<std::int64_t>({0, -std::int64_t(destLeft), -std::int64_t(srcLeft)});
    const std::int64_t x1 =
        std::min<std::int64_t>({w, dest.width() - std::int64_t(destLeft), Width() - std::int64_t(srcLeft)});
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::int64_t dy = destTop + y;
        const std::int64_t sy = srcTop + y;   // counted from the section's top
        auto *out = reinterpret_cast<QRgb *>(dest.scanLine(static_cast<int>(dy)));
        const std::uint8_t *in = m_bits.data() + static_cast<std::size_t>(Height() - 1 - sy) * row;
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::int64_t dx = destLeft + x;
            const std::int64_t sx = srcLeft + x;
            const std::uint8_t *px = in + sx * 3;
            const QRgb d = out[dx];
            out[dx] = qRgb(ApplyRop(op, static_cast<std::uint8_t>(qRed(d)), px[2]),
                           ApplyRop(op, static_cast<std::uint8_t>(qGreen(d)), px[1]),
                           ApplyRop(op, static_cast<std::uint8_t>(qBlue(d)), px[0]));
        }
    }
}

QImage cDIBSection::ToImage() const
{
    if (!m_hasSection)
        return {};
    QImage image(Width(), Height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // SRCCOPY over the whole section onto a new picture, so the raster operation and m_drawDib
    // make no difference here.
    PaintPicture(image, 0, 0, -1, -1, 0, 0, SRCCOPY);
    return image;
}

std::uintptr_t cDIBSection::hDC() const
{
    // The object's own address serves as the handle value; it is 0 while no section exists.
    return m_hasSection ? reinterpret_cast<std::uintptr_t>(this) : 0;
}

std::uintptr_t cDIBSection::hDib() const
{
    // The address of the bits, which changes whenever the buffer is reallocated.
    return m_hasSection ? reinterpret_cast<std::uintptr_t>(m_bits.data()) : 0;
}

std::uint8_t *cDIBSection::DIBSectionBitsPtr()
{
    return m_hasSection ? m_bits.data() : nullptr;
}

const std::uint8_t *cDIBSection::DIBSectionBitsPtr() const
{
    return m_hasSection ? m_bits.data() : nullptr;
}

void cDIBSection::ClearUp()
{
    // Swapping with an empty vector frees the memory instead of only emptying it.
    std::vector<std::uint8_t>().swap(m_bits);
    m_hasSection = false;
    m_drawDib = false;
}

std::unique_ptr<cDIBSection> cDIBSection::Resample(int newHeight, int newWidth) const
{
    if (!m_hasSection)
        return nullptr;
    auto target = std::make_unique<cDIBSection>();
    // Create refuses sizes below 1, so such a request gives null.
    if (!target->Create(newWidth, newHeight))
        return nullptr;
    // The same size copies the bits exactly, with no interpolation.
    if (newWidth == Width() && newHeight == Height()) {
        target->m_bits = m_bits;
        return target;
    }
    // The scale divides by the new size less one.
    if (newWidth == 1 || newHeight == 1)
        return nullptr;
    ResampleDIB(*target);
    return target;
}

void cDIBSection::ResampleDIB(cDIBSection &target) const
{
    const int sw = Width();
    const int sh = Height();
    const int tw = target.Width();
    const int th = target.Height();
    const int srcRow = BytesPerScanLine();
    const int dstRow = target.BytesPerScanLine();
    // Target corners map onto source corners. Example: width 10 down to 4 gives xs = 9 / 3 = 3, so
    // target column 3 reads source column 9.
    const float xs = static_cast<float>(double(sw - 1) / double(tw - 1));
    const float ys = static_cast<float>(double(sh - 1) / double(th - 1));
    const std::uint8_t *src = m_bits.data();
    // Neighbours are held to the last column and row: a scale rounded up to
    // single precision may reach just past them with a weight near 0.
    auto clampX = [sw](std::int64_t x) { return static_cast<int>(std::clamp<std::int64_t>(x, 0, sw - 1)); };
    auto clampY = [sh](std::int64_t y) { return static_cast<int>(std::clamp<std::int64_t>(y, 0, sh - 1)); };
    for (int y = 0; y < th; ++y) {
        // Rows are taken in memory order on both sides; with both sections bottom-up, the mapping
        // is the same as counting from the top.
        const float sy = static_cast<float>(double(ys) * y);
        const double iyf = std::floor(double(sy));
        const float fy = static_cast<float>(double(sy) - iyf);
        const int iy0 = clampY(static_cast<std::int64_t>(iyf));
        const int iy1 = clampY(static_cast<std::int64_t>(iyf) + 1);
        const std::uint8_t *row0 = src + static_cast<std::size_t>(iy0) * srcRow;
        const std::uint8_t *row1 = src + static_cast<std::size_t>(iy1) * srcRow;
        std::uint8_t *out = target.m_bits.data() + static_cast<std::size_t>(y) * dstRow;
        for (int x = 0; x < tw; ++x) {
            const float sx = static_cast<float>(double(xs) * x);
            const double ixf = std::floor(double(sx));
            const float fx = static_cast<float>(double(sx) - ixf);
            const int ix0 = clampX(static_cast<std::int64_t>(ixf));
            const int ix1 = clampX(static_cast<std::int64_t>(ixf) + 1);
            for (int k = 0; k < 3; ++k) {
                // Each column is blended vertically and rounded before the horizontal blend.
                // Example: fy 0.5 between 10 and 21 gives 15.5, rounded to even as 16.
                const double left = std::nearbyint((1.0 - double(fy)) * row0[ix0 * 3 + k]
                                                   + double(fy) * row1[ix0 * 3 + k]);
                const double right = std::nearbyint((1.0 - double(fy)) * row0[ix1 * 3 + k]
                                                    + double(fy) * row1[ix1 * 3 + k]);
                out[x * 3 + k] = Channel((1.0 - double(fx)) * left + double(fx) * right);
            }
        }
    }
}

} // namespace vlt::imagebutton
