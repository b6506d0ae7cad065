#pragma once
// Animated GIF frames: the file's blocks are read as Qt's decoder reads them,
// and each picture with the extensions before it is a frame. Each frame,
// behind the file's beginning (its screen and colour table), is decoded on
// its own; the first becomes the whole canvas, the later ones are cut to
// their image descriptor's rectangle, with their delay, offset and what
// happens to them before the next (GifCanvas puts them together as a viewer
// shows them). Nothing is written to disk.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

namespace vlt::imagebutton {

// The colour of transparent pixels in the frames' pictures.
constexpr QRgb kGifTransparent = 0xFF00FF;

// One frame: its picture (32-bit RGB, transparent pixels kGifTransparent),
// its position on the canvas and its delay in milliseconds. Member 0's
// picture is the whole canvas with the first frame drawn, at 0, 0; a later
// one's is its rectangle, whose transparent pixels leave the canvas as it is.
struct GifFrame
{
    QImage Picture;
    int Left = 0;
    int Top = 0;
    int Delay = 0;
    // The rectangle of its image descriptor, and what becomes of it before
    // the next frame: 2 cleared to Cleared (or to the canvas's top left
    // pixel), 3 given back what was there before, else kept.
    QRect Place;
    int Disposal = 0;
    QRgb Cleared = kGifTransparent;
    bool ClearedToCorner = false;
};

// The frames of one animation, as the control keeps them: member 0 always
// exists; member k - 1 holds frame k.
struct GifFrames
{
    std::vector<GifFrame> Members{GifFrame{}};
    // Members the last load gave a picture (from member 0 on); this is the
    // frame count of an animation.
    int Filled = 0;
    // What the canvas holds under the first frame (what its disposal 3
    // gives back).
    QRgb Underneath = kGifTransparent;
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
// file's head (signature, screen and colour table) and its own blocks; that
// decode takes a canvas of the logical screen (a side of 0 takes the reach
// of the frame's picture), and for a picture to be restored afterwards a
// copy of its region. The blocks are read as the decoder reads them to find
// those pictures; a frame whose descriptor is cut short, whose canvas would
// be empty, or blocks the decoder takes for an error within a frame, count
// as over the bound. While a frame decodes, the decoder's allocation limit
// is what is left of the bound, and what it returns is counted as it is.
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
// bytes of the file (the blocks after the previous picture's data, up to the
// end of its own).
struct GifFramePlan
{
    qsizetype begin = 0;
    qsizetype end = 0;
    GifImage decoded;   // the picture the decode meets (offsets in its input)
    GifPlace place;     // the frame's image descriptor
    // From its last graphic control extension, or what the decoder keeps
    // from earlier ones where it has none: the delay in hundredths, what
    // becomes of it before the next frame, its transparent palette index
    // (-1 none).
    int delay = 10;
    int disposal = 0;
    int transparent = -1;
    bool ownControl = false;
    // The colour table its pixels take (local or global): offset and colours.
    qsizetype colourTable = -1;
    int colours = 0;
};

struct GifPlan
{
    std::vector<GifFramePlan> frames;
    // False when a frame can't be decoded on its own (see kMaxGifPixels) or
    // the file is no GIF file; frames then holds those before it.
    bool complete = false;
    // The file's head: signature, logical screen and global colour table.
    qsizetype head = 0;
    // The screen's background palette index, -1 without a global table.
    int background = -1;
    // The pictures read, also past a frame that can't be decoded.
    int pictures = 0;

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
// the file does not begin with "GIF" or has no graphic control extension
// (nothing loaded).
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
// the frame's bytes (behind a graphic control extension giving the
// transparent index the decoder keeps from an earlier frame, where the
// frame has none), the picture it decodes held to the pixels of its
// rectangle clipped to the logical screen (gifcodes.h). Null when the frame
// is refused as unreadable.
QByteArray GifDecoderInput(const QByteArray &data, const GifPlan &plan, std::size_t k);
// Drops the members 1 and up; member 0 stays.
void UnloadAniGif(GifFrames &frames);
// The number of frames in the file (pictures, read as the decoder reads the
// blocks); 1 when it does not begin with "GIF" or has no graphic control
// extension, 0 when it cannot be read.
int CountGifFrames(const QString &fileName);
int CountGifFramesData(const QByteArray &data);

} // namespace vlt::imagebutton
