#pragma once
// OLE colour values: 0x00BBGGRR, or 0x80000000 plus a system colour index.

#include <QRgb>
#include <cstdint>

namespace vlt {

// A system colour goes through a fixed table of the classic Windows defaults,
// never the desktop theme, so drawing is the same on every machine.
QRgb OleColorToRGB(std::uint32_t oleColor);

} // namespace vlt
