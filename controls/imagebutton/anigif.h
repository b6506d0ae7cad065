#pragma once
// Animated GIF frames: the file is cut at its graphic control extensions (the
// bytes 00 21 F9); each piece, behind the file's beginning, is decoded on its
// own as a picture, cut to its image descriptor's rectangle, with its delay and
// its offset on the animation's canvas. Nothing is written to disk.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <algorithm>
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
    // What the last load had the decoder make: its calls, and the pixels of
    // the canvases it returned and of the copies it kept for restoring.
    int Decodes = 0;
    qint64 DecodedPixels = 0;

    int Count() const { return static_cast<int>(Members.size()); }
};

// Files above this size are refused as unreadable.
constexpr qint64 kMaxGifFileBytes = 64 * 1024 * 1024;
// Files whose frames would take more pixels than this to decode are refused
// as unreadable before any frame is decoded: a small file of many large
// frames would otherwise take gigabytes. Each frame is decoded from the
// file's head and its own bytes; that decode takes a canvas of the logical
// screen (a side of 0 takes the reach of the first picture it meets, which
// is one in the head before the frame's own where the head holds one), and
// for a picture to be restored afterwards a copy of its region. The blocks
// are read as the decoder reads them to find those pictures; a frame without
// an image descriptor of its own counts as over the bound. While a frame
// decodes, the decoder's allocation limit is what is left of the bound, and
// what it returns is counted as it is.
constexpr qint64 kMaxGifPixels = 64 * 1024 * 1024;

// An image descriptor's rectangle: where a picture lies on the canvas.
struct GifPlace
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A picture as the decoder meets it, and what a decode that meets it first
// takes.
struct GifImage
{
    GifPlace place;
    QSize canvas;
    qint64 restoreCopy = 0;
    // Where its 2C and its minimum code size byte stand in the bytes the
    // decoder is given (the file's head, then the frame's bytes).
    qsizetype descriptor = -1;
    qsizetype codeSize = -1;

    qint64 CanvasPixels() const { return qint64(std::max(0, canvas.width())) * std::max(0, canvas.height()); }
    qint64 Pixels() const { return CanvasPixels() + restoreCopy; }
};

// One frame as the decoder will be given it: the file's head, then these
// bytes of the file (from the F9 of the frame's marker on).
struct GifFramePlan
{
    qsizetype begin = 0;
    qsizetype end = 0;
    GifImage decoded;   // the first picture the decode meets
    GifPlace place;     // the frame's own image descriptor
};

struct GifPlan
{
    std::vector<GifFramePlan> frames;
    // False when a frame has no image descriptor of its own (or the file is
    // no GIF file); frames then holds those before it.
    bool complete = false;

    qint64 Pixels() const
    {
        qint64 sum = 0;
        for (const GifFramePlan &f : frames)
            sum += f.decoded.Pixels();
        return sum;
    }
};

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
// How the file's frames will be decoded, from their blocks alone; nothing
// is decoded.
GifPlan PlanAniGif(const QByteArray &data);
// LoadAniGifData on the file's plan: refused when the plan is incomplete or
// above the bound; each decode is given GifDecoderInput (refused when that
// is null), held to what is left of the bound and ends the load when it
// makes more than the plan said.
bool LoadAniGifPlanned(const QByteArray &data, const GifPlan &plan, GifFrames &frames,
                       const BetweenFrames &between = {});
// The bytes the decoder is given for frame k of the plan: the file's head and
// the frame's bytes, the picture it decodes held to the pixels of its
// rectangle clipped to the logical screen (gifcodes.h). Null when the frame
// is refused as unreadable.
QByteArray GifDecoderInput(const QByteArray &data, const GifPlan &plan, std::size_t k);
// Drops the members 1 and up; member 0 stays.
void UnloadAniGif(GifFrames &frames);
// The number of frame markers in the file; 1 when it does not begin with
// "GIF", 0 when it cannot be read.
int CountGifFrames(const QString &fileName);
int CountGifFramesData(const QByteArray &data);

} // namespace vlt::imagebutton
