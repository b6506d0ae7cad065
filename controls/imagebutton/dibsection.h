#pragma once
// cDIBSection: the image button's off-screen surface, a 24-bit bitmap whose
// rows lie bottom-up in memory (the first row is the picture's bottom row),
// 3 bytes per pixel in the order blue, green, red, each row padded to a
// multiple of 4 bytes. The face composition loads a state picture into one,
// resamples it bilinearly to the control's size and paints the result.

#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

namespace vlt::imagebutton {

// Raster operations of the blits (the values GDI gives them).
enum Rop : std::uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    NOTSRCCOPY = 0x00330008,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// The 40-byte bitmap information header of a device-independent bitmap.
struct BitmapInfoHeader
{
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;     // positive: rows bottom-up
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;   // BI_RGB
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// Bytes of one padded row of `width` pixels at `bitsPerPixel`; -1 when it
// does not fit a 32-bit size.
std::int64_t RowBytes(std::int64_t width, int bitsPerPixel);

class cDIBSection
{
public:
    cDIBSection() = default;
    ~cDIBSection();
    cDIBSection(const cDIBSection &) = delete;
    cDIBSection &operator=(const cDIBSection &) = delete;

    // Painting through the video drawing path instead of the blit; the
    // result is the same here, only the raster operation is not used.
    bool UseDrawDib() const { return m_drawDib; }
    void SetUseDrawDib(bool use) { m_drawDib = use; }

    // Fills the header for width x height and makes the pixel memory (all 0).
    // False, with no section, when either is below 1 or the image size does
    // not fit 32 bits.
    bool CreateDIB(int width, int height);
    // A copy of the picture at its size; a null picture makes nothing.
    void CreateFromPicture(const QImage &picture);
    // Releases any section, then makes a new one; keeps the UseDrawDib setting.
    bool Create(int width, int height);

    // (3 x Width + 3) rounded down to a multiple of 4.
    int BytesPerScanLine() const;
    int Width() const { return m_header.biWidth; }
    int Height() const { return m_header.biHeight; }
    const BitmapInfoHeader &Header() const { return m_header; }

    // Copies from `source` (top-down, as pictures are) at srcLeft, srcTop into
    // the section at 0, 0; a negative srcWidth or srcHeight is the section's.
    // Source pixels outside the picture leave the section's pixels as they are.
    void LoadPictureBlt(const QImage &source, int srcLeft, int srcTop, int srcWidth, int srcHeight,
                        std::uint32_t rop = SRCCOPY);
    // Draws the section onto `dest` (made 32-bit RGB when it is another
    // format); a negative destWidth or destHeight is the section's.
    void PaintPicture(QImage &dest, int destLeft, int destTop, int destWidth, int destHeight,
                      int srcLeft, int srcTop, std::uint32_t rop = SRCCOPY) const;
    // The section as a top-down picture; null when there is none.
    QImage ToImage() const;

    // Stand-ins for the handles: not 0 while a section exists.
    std::uintptr_t hDC() const;
    std::uintptr_t hDib() const;
    std::uint8_t *DIBSectionBitsPtr();
    const std::uint8_t *DIBSectionBitsPtr() const;

    // Releases the section; Width and Height keep the last size.
    void ClearUp();

    // A new section of newWidth x newHeight (height first), or nullptr: when the
    // section cannot be made, or for a width or height of 1 at a changed size.
    std::unique_ptr<cDIBSection> Resample(int newHeight, int newWidth) const;

private:
    void ResampleDIB(cDIBSection &target) const;

    BitmapInfoHeader m_header;
    std::vector<std::uint8_t> m_bits;
    bool m_hasSection = false;
    bool m_drawDib = false;
};

} // namespace vlt::imagebutton
