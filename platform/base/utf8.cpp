/*
 * Validates UTF-8 in one pass, skipping eight-byte ASCII runs and checking each lead byte against
 * the well-formed sequence ranges. ReadsAsUtf8 combines that result with whether any byte from
 * 0x80 on appeared.
 */
#include "platform/base/utf8.h"

#include <cstring>

namespace vlt {

qsizetype FirstInvalidUtf8(QByteArrayView bytes, bool *beyondAscii)
{
    const auto *u = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    bool high = false;
    qsizetype i = 0;
    while (i < n) {
        // Mostly ASCII: eight bytes at a time.
        if (i + 8 <= n) {
            // memcpy avoids an unaligned load; the mask tests the high bit of all eight bytes at
            // once.
            quint64 w;
            std::memcpy(&w, u + i, 8);
            if (!(w & 0x8080808080808080ull)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = u[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        high = true;
        // The well-formed sequences of the Unicode standard (table 3-7).
        int length = 0;
        // low and top bound only the second byte. E0 needs A0..BF, which rejects overlong forms;
        // ED stops at 9F, which rejects surrogates; F4 stops at 8F, which stays within U+10FFFF.
        unsigned char low = 0x80;
        unsigned char top = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            length = 3;
        } else if (c == 0xED) {
            length = 3;
            top = 0x9F;
        } else if (c == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            length = 4;
        } else if (c == 0xF4) {
            length = 4;
            top = 0x8F;
        }
        // Lead bytes 80..C1 and F5..FF leave length 0 and fail here. The length test comes before
        // any read, so a sequence cut off at the end fails without reading past the data.
        bool ok = length > 0 && i + length <= n && u[i + 1] >= low && u[i + 1] <= top;
        for (int k = 2; ok && k < length; ++k)
            ok = u[i + k] >= 0x80 && u[i + k] <= 0xBF;
        if (!ok) {
            // The failing byte is itself 0x80 or above, so beyondAscii is set.
            if (beyondAscii)
                *beyondAscii = true;
            return i;
        }
        i += length;
    }
    if (beyondAscii)
        *beyondAscii = high;
    return -1;
}

bool ReadsAsUtf8(QByteArrayView bytes)
{
    bool beyondAscii = false;
    return FirstInvalidUtf8(bytes, &beyondAscii) < 0 && beyondAscii;
}

} // namespace vlt
