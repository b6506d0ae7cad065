#pragma once
// The drawing kit the owner-drawn controls share (kv_Command, kv_List): colour
// blends, four-corner gradients and text laid out by DrawText's rules, over
// QPainter. Colours come in as OLE colours; a blend comes out as a plain RGB
// value 0x00BBGGRR, which is an OLE colour again, so blends feed the fills.

#include <QList>
#include <QRgb>
#include <QString>
#include <QtGlobal>
#include <cstdint>

class QPainter;
class QFontMetrics;

namespace vlt::draw {

// A rectangle by its edges; right and bottom lie just outside it.
struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect &) const = default;
};

// Text format flags, with the values the controls' layouts were written in.
enum : quint32 {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,        // single line only
    DT_BOTTOM = 0x8,         // single line only
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_WORD_ELLIPSIS = 0x40000,
};

// The platform version record the controls read; platform id 2 is the Unicode
// family. Starts zeroed, as before any list has filled it.
struct OsVersion
{
    int majorVersion = 0;
    int minorVersion = 0;
    int buildNumber = 0;
    int platformId = 0;
    QString servicePack;
};
OsVersion &OsVersionInfo();
// What this platform reports: the Unicode family, version 5.1.
OsVersion CurrentOsVersion();

// The OLE colour as an opaque QRgb; a colour that cannot be translated gives black.
QRgb ColorOrBlack(std::uint32_t oleColor);
// An opaque QRgb as the plain RGB value 0x00BBGGRR.
std::uint32_t RgbToOle(QRgb rgb);

// Fills the rectangle with a four-corner gradient as two triangles
// (top left, top right, bottom right) and (top left, bottom right, bottom
// left); the corner pixels take the corner colours exactly.
void GradientFillRect(QPainter &dc, const Rect &rect, std::uint32_t topLeft, std::uint32_t topRight,
                      std::uint32_t bottomLeft, std::uint32_t bottomRight);

// Channel by channel a/255 of c1 plus (255-a)/255 of c2, rounded half to even,
// as 0x00BBGGRR. A weight outside 0..255 is clamped to that range.
std::uint32_t BlendColors(std::uint32_t c1, std::uint32_t c2, int a);

// One laid-out line of text: where it starts (left, top), what it shows after
// prefix, ellipsis and line handling, and the index of the underlined
// character (-1 for none).
struct TextLine
{
    int x = 0;
    int y = 0;
    int width = 0;
    QString text;
    int underline = -1;
};

struct TextLayout
{
    QList<TextLine> lines;
    int lineHeight = 0;
    int height = 0;       // DrawText's result: text height, or its bottom's offset from the top
    Rect calcRect;        // the rectangle as DT_CALCRECT leaves it
};

// Lays the text out in the rectangle with the font's metrics by DrawText's rules:
// left/centre/right; vertical centre and bottom only with DT_SINGLELINE; lines
// break at CR, LF and CR LF unless single line, and at blanks with DT_WORDBREAK
// (a word wider than the rectangle stays whole); end, word and path ellipsis
// shorten each line that is too wide; without DT_NOPREFIX "&&" shows one "&"
// and the character after the last single "&" is underlined.
TextLayout LayoutText(const QFontMetrics &fm, const QString &text, const Rect &rect, quint32 format);

// DrawText: draws with the painter's font, pen colour and background mode,
// clipped to the rectangle unless DT_NOCLIP. DT_CALCRECT draws nothing and
// sets the rectangle's right and bottom. Returns the text height.
int DrawTextW(QPainter &dc, const QString &text, Rect &rect, quint32 format);

// The list's text call: the Unicode call when OsVersionInfo names the Unicode
// family, else the ANSI one, where characters outside Windows-1252 show as "?".
// An empty text draws nothing.
void DrawTextAW(QPainter &dc, const QString &text, Rect &rect, quint32 format);

// A sink for debug messages; it discards them.
void LogDebugText(const QString &message);

} // namespace vlt::draw
