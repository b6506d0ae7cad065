#pragma once
// The picture data of a GIF image read code by code as Qt's GIF decoder (Qt
// 6.4) reads it, without decoding a colour: how many pixels its codes make.
// The decoder walks every one of them, also those past the image's rectangle
// and off the logical screen, so the data a decode is given is held to the
// pixels of the rectangle clipped to the screen: data that makes more (or
// holds far more bytes than such a picture needs) is coded anew with the
// pixels the decoder shows inside that rectangle (an interlaced picture of 3
// or 4 rows on the screen keeps a row more: the decoder's passes write one
// of them twice). Data past the rectangle is not drawn, where the decoder
// draws it as rows below the rectangle: a picture's pixels lie in its own
// rectangle, and data that runs on past it is a damaged file.

#include "controls/imagebutton/anigif.h"

#include <QByteArray>
#include <QByteArrayView>

namespace vlt::imagebutton {

// The bytes to hand the decoder for a decode whose first picture is `image`
// (its offsets in `bytes`): `bytes` as they are when that picture's data
// stays within its rectangle clipped to the screen, else up to the picture,
// its descriptor cut to that rectangle and its data coded anew with the
// pixels the decoder shows inside it (none of the data past it). Null when
// such data can't be read without the decoder's own walk (codes that refer
// to codes not yet made).
QByteArray HeldToScreen(const QByteArray &bytes, const GifImage &image);

} // namespace vlt::imagebutton
