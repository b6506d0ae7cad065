#pragma once
// The nearest-pixel stretch that serves for the transparent blit, the stretch
// blit and the image stretch of the face: destination column dx (counted from
// the rectangle's left) reads source column
// srcX + ((2 dx + 1) srcW) div (2 dstW), rows the same way.

#include <QImage>
#include <cstdint>
#include <optional>

namespace vlt::imagebutton {

// Copies the source rectangle stretched onto the destination rectangle of
// `dest` (top-down coordinates, as pictures have them). With a key colour (a
// colour reference, red low) source pixels whose colour equals it are not
// copied. Destination pixels outside `dest` and source pixels outside
// `source` are skipped. `dest` becomes 32-bit RGB when it has another format.
// False, drawing nothing, for a null picture or a width or height below 1.
bool StretchBlitNearest(QImage &dest, int dstX, int dstY, int dstW, int dstH, const QImage &source, int srcX,
                        int srcY, int srcW, int srcH, std::optional<std::uint32_t> keyColorRef = std::nullopt);

} // namespace vlt::imagebutton
