#include "platform/codes/olecolor.h"

namespace vlt {

namespace {

// The classic Windows scheme's default system colours by index (0x00RRGGBB).
constexpr QRgb kSystemColors[] = {
    0xD4D0C8, // 0 scroll bar
    0x3A6EA5, // 1 desktop background
    0x0A246A, // 2 active caption
    0x808080, // 3 inactive caption
    0xD4D0C8, // 4 menu
    0xFFFFFF, // 5 window background
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 caption text
    0xD4D0C8, // 10 active border
    0xD4D0C8, // 11 inactive border
    0x808080, // 12 application workspace
    0x0A246A, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xD4D0C8, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xD4D0C8, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x404040, // 21 3-D dark shadow
    0xD4D0C8, // 22 3-D light
    0x000000, // 23 tool-tip text
    0xFFFFE1, // 24 tool-tip background
    0xB5B5B5, // 25 alternate button face
    0x000080, // 26 hot light
    0xA6CAF0, // 27 active caption gradient
    0xC0C0C0, // 28 inactive caption gradient
    0x0A246A, // 29 menu highlight
    0xD4D0C8, // 30 menu bar
};

constexpr std::uint32_t kSystemFlag = 0x80000000u;

} // namespace

QRgb OleColorToRGB(std::uint32_t oleColor)
{
    if (oleColor & kSystemFlag) {
        const std::uint32_t index = oleColor & ~kSystemFlag;
        if (index >= sizeof(kSystemColors) / sizeof(kSystemColors[0]))
            return 0;
        return 0xFF000000u | kSystemColors[index];
    }
    // 0x00BBGGRR; the byte above is not part of the colour.
    return qRgb(int(oleColor & 0xFF), int((oleColor >> 8) & 0xFF), int((oleColor >> 16) & 0xFF));
}

} // namespace vlt
