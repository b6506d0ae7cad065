#pragma once
// Pixel buffers: a picture's rows as a device-independent bitmap lays them out
// (bottom-up, each row padded to a multiple of 4 bytes), read from a picture,
// cut to a rectangle and turned back into a picture.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "controls/imagebutton/dibsection.h"

namespace vlt::imagebutton {

// A colour reference (red in the low byte) as a 32-bit pixel value (blue in
// the low byte); the top byte is dropped.
constexpr std::uint32_t ColorRefToPixel(std::uint32_t colorRef)
{
    return ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
}

// The bytes of the picture at 16 (5-5-5), 24 or 32 bits per pixel, whole rows,
// and the header describing them; false for a null picture or another depth.
bool PictureToBytes(const QImage &bitmap, int bitsPerPixel, std::vector<std::uint8_t> &bytes,
                    BitmapInfoHeader &header);

// Copies the rectangle (Top counted in rows from the bottom; a width or height
// of 0 or less is the rest of the picture) of `source`, described by `header`,
// into `dest`, rows padded to a multiple of 4 bytes; dest may be source.
// Depths 8, 16, 24 and 32. On success the header gets the rectangle's width,
// height and image size; on failure nothing changes. The sizes in bytes keep
// every access inside both buffers.
bool CopyBitsRectBytes(BitmapInfoHeader &header, const std::uint8_t *source, std::size_t sourceBytes,
                       std::uint8_t *dest, std::size_t destBytes, int left, int width, int top, int height);

// CopyBitsRect on arrays of 8-, 16- or 32-bit elements; a separate destination
// is sized to the rectangle's image size.
template <typename T>
bool CopyBitsRect(BitmapInfoHeader &header, const std::vector<T> &source, std::vector<T> &dest, int left,
                  int width, int top, int height)
{
    static_assert(std::is_integral_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4));
    const std::size_t sourceBytes = source.size() * sizeof(T);
    if (&source == &dest) {
        return CopyBitsRectBytes(header, reinterpret_cast<const std::uint8_t *>(source.data()), sourceBytes,
                                 reinterpret_cast<std::uint8_t *>(dest.data()), sourceBytes, left, width, top,
                                 height);
    }
    BitmapInfoHeader probe = header;
    std::vector<std::uint8_t> rect(sourceBytes);
    if (!CopyBitsRectBytes(probe, reinterpret_cast<const std::uint8_t *>(source.data()), sourceBytes,
                           rect.data(), rect.size(), left, width, top, height))
        return false;
    dest.assign((probe.biSizeImage + sizeof(T) - 1) / sizeof(T), T(0));
    std::memcpy(dest.data(), rect.data(), probe.biSizeImage);
    header = probe;
    return true;
}

// The bitmap's pixels at bitsPerPixel (16, 24 or 32) into `buffer`, one
// dimension (1) or two (2: rows of elements, stored row after row), and the
// header; the rectangle as CopyBitsRect takes it, the whole picture when Left
// and Top are 0 and Width and Height 0 or less. Elements of 1, 2 or 4 bytes;
// any other element type gives false.
template <typename T>
bool PictureToArray(const QImage &bitmap, std::vector<T> &buffer, BitmapInfoHeader &header, int bitsPerPixel,
                    int dimensions, int left, int top, int width, int height)
{
    if constexpr (!std::is_integral_v<T> || !(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4)) {
        return false;
    } else {
        if (dimensions != 1 && dimensions != 2)
            return false;
        BitmapInfoHeader h;
        std::vector<std::uint8_t> bytes;
        if (!PictureToBytes(bitmap, bitsPerPixel, bytes, h))
            return false;
        const bool whole = left == 0 && top == 0 && width <= 0 && height <= 0;
        if (!whole && !CopyBitsRectBytes(h, bytes.data(), bytes.size(), bytes.data(), bytes.size(), left,
                                         width, top, height))
            return false;
        buffer.assign((h.biSizeImage + sizeof(T) - 1) / sizeof(T), T(0));
        std::memcpy(buffer.data(), bytes.data(), h.biSizeImage);
        header = h;
        return true;
    }
}

// A top-down picture of the buffer described by the header (16, 24 or 32
// bits); false, with `dib` null, when the buffer holds too few bytes or the
// header no usable size.
bool ArrayToDIBSection(const void *buffer, std::size_t bufferBytes, const BitmapInfoHeader &header, QImage &dib);
// ArrayToDIBSection, then MakePictureFromBitmap; picture is set only on success.
bool ArrayToPicture(const void *buffer, std::size_t bufferBytes, const BitmapInfoHeader &header,
                    QImage &picture);
template <typename T>
bool ArrayToPicture(const std::vector<T> &buffer, const BitmapInfoHeader &header, QImage &picture)
{
    return ArrayToPicture(buffer.data(), buffer.size() * sizeof(T), header, picture);
}

// Picture types of MakePictureFromBitmap.
enum PictureType { PICTYPE_BITMAP = 1 };

// Sets `picture` to the bitmap (ownership moves to the picture when `own`);
// false for a null bitmap or a type other than a bitmap, and then, with
// deleteOnFailure, the bitmap is released.
bool MakePictureFromBitmap(QImage &bitmap, QImage &picture, bool own, bool deleteOnFailure,
                           int pictureType = PICTYPE_BITMAP);

// The address of the buffer's first element, nullptr when it is empty.
template <typename T>
const T *ArrayDataPtr(const std::vector<T> &buffer)
{
    return buffer.empty() ? nullptr : buffer.data();
}

} // namespace vlt::imagebutton
