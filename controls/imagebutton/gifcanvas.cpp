#include "controls/imagebutton/gifcanvas.h"

#include <algorithm>

namespace vlt::imagebutton {

namespace {

// The region the decoder clears or gives back for a picture placed at
// `place`: clipped to the canvas as it clips it (a picture right or below
// the canvas still takes its last column or row).
QRect DisposalRect(const QRect &place, const QSize &canvas)
{
    const int sw = canvas.width(), sh = canvas.height();
    const int right = std::max(0, std::min(place.x() + place.width(), sw) - 1);
    const int bottom = std::max(0, std::min(place.y() + place.height(), sh) - 1);
    const int l = std::min(sw - 1, place.x()), r = std::min(sw - 1, right);
    const int t = std::min(sh - 1, place.y()), b = std::min(sh - 1, bottom);
    return QRect(QPoint(l, t), QPoint(r, b)).intersected(QRect(QPoint(0, 0), canvas));
}

void Fill(QImage &image, const QRect &rect, QRgb colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line + rect.left(), line + rect.right() + 1, colour | 0xFF000000u);
    }
}

// The region of the frame shown, given back when it asks for it.
void SaveRegion(GifCanvas &canvas, const GifFrame &frame, QRgb underneath)
{
    canvas.Saved = QImage();
    canvas.SavedRect = QRect();
    if (frame.Disposal != 3)
        return;
    const QRect rect = DisposalRect(frame.Place, canvas.Picture.size());
    if (rect.isEmpty())
        return;
    canvas.SavedRect = rect;
    if (canvas.Frame < 0) {
        // The first frame's region held what lay under it.
        canvas.Saved = QImage(rect.size(), QImage::Format_RGB32);
        canvas.Saved.fill(underneath | 0xFF000000u);
    } else {
        canvas.Saved = canvas.Picture.copy(rect);
    }
}

void Dispose(GifCanvas &canvas, const GifFrame &frame)
{
    if (frame.Disposal == 2) {
        const QRect rect = DisposalRect(frame.Place, canvas.Picture.size());
        const QRgb colour = frame.ClearedToCorner ? canvas.Picture.pixel(0, 0) : frame.Cleared;
        Fill(canvas.Picture, rect, colour);
    } else if (frame.Disposal == 3 && !canvas.Saved.isNull()) {
        for (int y = 0; y < canvas.SavedRect.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb *>(canvas.Saved.constScanLine(y)), canvas.SavedRect.width(),
                        reinterpret_cast<QRgb *>(canvas.Picture.scanLine(canvas.SavedRect.top() + y))
                            + canvas.SavedRect.left());
    }
}

// A later frame's pixels over the canvas; its transparent ones leave it.
void Draw(QImage &picture, const GifFrame &frame)
{
    const QRect onCanvas = QRect(frame.Left, frame.Top, frame.Picture.width(), frame.Picture.height())
                               .intersected(picture.rect());
    for (int y = onCanvas.top(); y <= onCanvas.bottom(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(frame.Picture.constScanLine(y - frame.Top));
        auto *to = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = onCanvas.left(); x <= onCanvas.right(); ++x) {
            const QRgb px = from[x - frame.Left];
            if ((px & 0xFFFFFF) != kGifTransparent)
                to[x] = px | 0xFF000000u;
        }
    }
}

} // namespace

bool ComposeGifFrame(const GifFrames &frames, int k, GifCanvas &canvas)
{
    if (k < 0 || k >= frames.Filled || k >= frames.Count() || frames.Members[0].Picture.isNull()) {
        canvas = GifCanvas();
        return false;
    }
    if (k == canvas.Frame && !canvas.Picture.isNull())
        return true;
    if (k != canvas.Frame + 1 || canvas.Picture.isNull()) {
        // The first frame is the whole canvas as the decoder began it.
        canvas = GifCanvas();
        canvas.Picture = frames.Members[0].Picture.convertToFormat(QImage::Format_RGB32);
        SaveRegion(canvas, frames.Members[0], frames.Underneath);
        canvas.Frame = 0;
    }
    while (canvas.Frame < k) {
        const GifFrame &next = frames.Members[std::size_t(canvas.Frame + 1)];
        if (next.Picture.isNull()) {
            canvas = GifCanvas();
            return false;
        }
        Dispose(canvas, frames.Members[std::size_t(canvas.Frame)]);
        SaveRegion(canvas, next, frames.Underneath);
        Draw(canvas.Picture, next);
        ++canvas.Frame;
    }
    return true;
}

} // namespace vlt::imagebutton
