#pragma once
// OLE colour values: 0x00BBGGRR, or 0x80000000 plus a system colour index.

#include <QRgb>
#include <cstdint>

namespace vlt {

// A system colour goes through a fixed table of the classic Windows defaults,
// never the desktop theme, so drawing is the same on every machine. The result
// is an opaque QRgb; a system colour index outside the table gives 0 (fully
// transparent), which no valid colour gives.
QRgb OleColorToRGB(std::uint32_t oleColor);

} // namespace vlt
