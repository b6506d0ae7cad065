#pragma once
// An animation's frames put together as Qt's decoder shows them: each frame
// drawn over what the ones before it left, after the previous frame's
// disposal (its region kept, cleared or given back). Frames of a GIF file
// are mostly only what changed, so a frame alone is not what a viewer shows.

#include "controls/imagebutton/anigif.h"

#include <QImage>
#include <QRect>

namespace vlt::imagebutton {

struct GifCanvas
{
    // The canvas at frame `frame` (32-bit RGB, transparent pixels
    // kGifTransparent); -1 before the first.
    QImage Picture;
    int Frame = -1;
    // The region the frame shown asks to have given back, as it was.
    QImage Saved;
    QRect SavedRect;
};

// Brings `canvas` to frame k (0-based) of `frames`: one step from frame
// k - 1, else from the first frame on. False (canvas emptied) when k is not
// a filled member.
bool ComposeGifFrame(const GifFrames &frames, int k, GifCanvas &canvas);

} // namespace vlt::imagebutton
