#pragma once
// Animated GIF frames: the file is cut at its graphic control extensions (the
// bytes 00 21 F9); each piece, behind the file's beginning, is decoded on its
// own as a picture, cut to its image descriptor's rectangle, with its delay and
// its offset on the animation's canvas. Nothing is written to disk.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace vlt::imagebutton {

// One frame: its picture (32-bit RGB, transparent pixels 0xFF00FF), its
// position on the canvas and its delay in milliseconds.
struct GifFrame
{
    QImage Picture;
    int Left = 0;
    int Top = 0;
    int Delay = 0;
};

// The frames of one animation, as the control keeps them: member 0 always
// exists; member k - 1 holds frame k.
struct GifFrames
{
    std::vector<GifFrame> Members{GifFrame{}};
    // Members the last load gave a picture (from member 0 on); this is the
    // frame count of an animation.
    int Filled = 0;

    int Count() const { return static_cast<int>(Members.size()); }
};

// Files above this size are refused as unreadable.
constexpr qint64 kMaxGifFileBytes = 64 * 1024 * 1024;
// Files whose frames would take more pixels than this to decode are refused
// as unreadable before any frame is decoded: a small file of many large
// frames would otherwise take gigabytes. A frame takes the logical screen,
// widened to its image descriptor's rectangle (found past any extension
// blocks) where that reaches further; a frame without a descriptor counts as
// over the bound.
constexpr qint64 kMaxGifPixels = 64 * 1024 * 1024;

// Runs between two frames (the host lets its events run); false ends the
// load at once without touching `frames` again (another load or an unload
// took them over, or their owner is gone).
using BetweenFrames = std::function<bool()>;

// Loads the frames of the file into `frames` (the members 1 and up are
// dropped first, member 0 is moved to 0, 0). False when the file cannot be
// read, is above the pixel bound, a frame cannot be decoded (the members
// filled so far stay) or `between` ended the load; true otherwise, also when
// the file does not begin with "GIF" (nothing loaded).
bool LoadAniGif(const QString &fileName, GifFrames &frames, const BetweenFrames &between = {});
// The same on the file's bytes.
bool LoadAniGifData(const QByteArray &data, GifFrames &frames, const BetweenFrames &between = {});
// Drops the members 1 and up; member 0 stays.
void UnloadAniGif(GifFrames &frames);
// The number of frame markers in the file; 1 when it does not begin with
// "GIF", 0 when it cannot be read.
int CountGifFrames(const QString &fileName);
int CountGifFramesData(const QByteArray &data);

} // namespace vlt::imagebutton
