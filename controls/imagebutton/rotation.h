#pragma once
// Picture rotation: turns and zooms a picture on 32-bit pixel buffers (blue
// in the low byte, rows bottom-up), nearest-pixel or smooth, with an optional
// key colour that is neither read nor drawn, and optional cropping to the
// drawn pixels. A positive angle turns the picture clockwise on the screen.

#include <QImage>
#include <cstdint>

namespace vlt::imagebutton {

// Flags of the rotation routine, one bit each.
enum RotationFlags : std::uint32_t {
    RotateSmooth = 1,            // bilinear sampling
    RotateUseKeyColor = 2,       // key-coloured pixels are neither read nor drawn
    RotateKeyFromFirstPixel = 4, // the key is the source's first (bottom-left) pixel
    RotateFillWithKey = 8,       // the destination starts filled with the key
    RotateCrop = 16,             // the result is cut to the drawn pixels
};

// One image of a BitmapPair: 32 bits per pixel, rows of `widthBytes` bytes.
struct BitmapRecord
{
    std::int32_t type = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t widthBytes = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitsPixel = 32;
    std::uint32_t *bits = nullptr;
};

// The source and the destination of the rotation routine; the routine writes
// the destination's new width, height and row length back (cropping).
struct BitmapPair
{
    BitmapRecord source;
    BitmapRecord dest;
};

// The transform handed to the rotation routine.
struct RotationTransform
{
    double angle = 0;       // degrees
    double cosine = 1;      // of angle x 0.017453292519943278
    double sine = 0;
    double cosZoomX = 1;    // cosine / ZoomX
    double cosZoomY = 1;    // cosine / ZoomY
    double sinZoomX = 0;    // sine / ZoomX
    double sinZoomY = 0;    // sine / ZoomY
    double x0 = 0;          // source position of the destination's centre
    double y0 = 0;
    double edgeBlend = 0.5; // the fraction used where a sample falls exactly on a pixel
};

// The conversion of degrees to radians that the rotation uses.
constexpr double kDegreesToRadians = 0.017453292519943278;

// Fills pair.dest from pair.source by the transform and the flags; keyColor is
// a 32-bit pixel value (blue low). The destination must hold width x height
// pixels. False when a record does not describe a usable 32-bit image, or when
// cropping finds nothing to keep (the destination's size then reads 0 x 0).
bool RotateBits(BitmapPair &pair, const RotationTransform &transform, std::uint32_t keyColor,
                std::uint32_t flags);

// The control passes its single-precision Rotation widened as it stands
// (not through a decimal text), so the turn is the same on every build.
// Turns the rectangle (srcLeft, srcWidth, srcTop, srcHeight; Top counted from
// the bottom; a width or height of 0 or less is the rest) of `picture` by
// `angle` degrees (0 to 360) and zooms it. The result is ZoomX x sw by
// ZoomY x sh (rounded, ties to even), or the square of their diagonal when
// crop is true or keepSize false. keyColor is a colour reference (red low).
// Returns true when `result` was set; false, result untouched, for an empty
// picture, an angle outside 0..360 or not finite, a zoom or EdgeBlend that is
// not finite, a size below 1 or one whose pixel bytes or diagonal would not
// fit 32 bits.
bool RotatePicture(const QImage &picture, QImage &result, double angle, double zoomX, double zoomY,
                   bool keepSize, bool crop, bool smooth, double edgeBlend, bool useKeyColor,
                   std::uint32_t keyColor, bool keyFromFirstPixel, bool fillWithKey, int srcLeft, int srcWidth,
                   int srcTop, int srcHeight);

} // namespace vlt::imagebutton
