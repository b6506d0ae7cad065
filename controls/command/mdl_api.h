#pragma once
// The command button's drawing routines: thin names over the drawing kit.

#include <QString>
#include <cstdint>

#include "platform/draw/drawkit.h"

class QImage;
class QPainter;

namespace vlt::mdl_API {

// The whole text drawn into the rectangle; returns the text height. An empty
// text draws nothing and returns 0.
int DrawTextRect(QPainter &dc, const QString &text, const draw::Rect &rect, quint32 format);
// The rectangle's bottom edge after measuring (its top plus the text height);
// 0 for an empty text.
int MeasureTextRect(QPainter &dc, const QString &text, const draw::Rect &rect, quint32 format);
// The RGB value 0x00BBGGRR of an OLE colour, or -1 when it cannot be translated.
std::int64_t TranslateColor(std::uint32_t colour);
void DrawGradient4(QPainter &dc, const draw::Rect &rect, std::uint32_t topLeft, std::uint32_t topRight,
                   std::uint32_t bottomLeft, std::uint32_t bottomRight);
std::uint32_t BlendColor(std::uint32_t c1, std::uint32_t c2, int w);
// A one-pixel frame in the pen's colour from (left, top) to (left + width, top + height),
// the inside untouched.
void DrawRect(QPainter &dc, int left, int top, int width, int height);
// One pixel; a colour of -1 changes nothing.
void SetPixel(QPainter &dc, int x, int y, std::int64_t rgb);
// The dotted focus frame, inverting every other pixel of the rectangle's edge.
void DrawFocusRect(QImage &surface, const draw::Rect &rect);

} // namespace vlt::mdl_API
