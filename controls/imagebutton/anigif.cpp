#include "controls/imagebutton/anigif.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <optional>

namespace vlt::imagebutton {

namespace {

// The graphic control extension that starts every frame: a block end, the
// extension introducer and the graphic control label.
const QByteArray kMarker("\x00\x21\xF9", 3);
// More frames than the control's arrays hold.
constexpr int kMaxFrames = 32767;

bool ReadGifFile(const QString &fileName, QByteArray &data)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxGifFileBytes)
        return false;
    data = file.read(kMaxGifFileBytes + 1);
    return data.size() <= kMaxGifFileBytes && file.error() == QFileDevice::NoError;
}

// Offsets of the markers' zero bytes, each search going on three bytes after
// the last marker.
QList<qsizetype> FindMarkers(const QByteArray &data)
{
    QList<qsizetype> markers;
    for (qsizetype at = data.indexOf(kMarker); at >= 0; at = data.indexOf(kMarker, at + 3))
        markers.append(at);
    return markers;
}

// The file's beginning up to and including the first marker's 21, or its
// first byte when there is no marker; the file counts as a GIF file when that
// begins with "GIF".
bool HasGifHead(const QByteArray &data, const QList<qsizetype> &markers)
{
    const QByteArray head = markers.isEmpty() ? data.left(1) : data.left(markers.first() + 2);
    return head.startsWith("GIF");
}

int Word(QByteArrayView bytes, qsizetype at)
{
    return int(quint8(bytes[at + 1])) * 256 + int(quint8(bytes[at]));
}

// One frame's bytes in the file: from the F9 of its marker up to and
// including the 00 21 of the next one; the last frame leaves out the file's
// last two bytes and is there only when its marker lies before them.
struct Piece
{
    qsizetype begin = 0;
    qsizetype end = 0;   // one past the last byte
};

std::vector<Piece> CutPieces(const QByteArray &data, const QList<qsizetype> &markers)
{
    std::vector<Piece> pieces;
    const qsizetype n = markers.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (k + 1 < n)
            pieces.push_back({markers[k] + 2, markers[k + 1] + 2});
        else if (markers[k] + 4 < data.size())
            pieces.push_back({markers[k] + 2, data.size() - 2});
    }
    return pieces;
}

// Where a picture lies on the canvas: its image descriptor's rectangle.
struct Placement
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The offset after the data sub-blocks that begin at `at` (a length byte and
// that many bytes each, up to a length of 0); -1 when the bytes end first.
qsizetype SkipSubBlocks(QByteArrayView bytes, qsizetype at)
{
    while (at >= 0 && at < bytes.size()) {
        const int length = quint8(bytes[at]);
        ++at;
        if (length == 0)
            return at;
        at += length;
    }
    return -1;
}

// The first image descriptor from `at` on, past any extension blocks before
// it, as the decoder walks them; none when anything else comes first or the
// bytes end before the descriptor's size.
std::optional<Placement> DescriptorFrom(QByteArrayView bytes, qsizetype at)
{
    while (at >= 0 && at < bytes.size()) {
        const quint8 introducer = quint8(bytes[at]);
        if (introducer == 0x2C) {
            if (at + 9 > bytes.size())
                return std::nullopt;
            return Placement{Word(bytes, at + 1), Word(bytes, at + 3), Word(bytes, at + 5), Word(bytes, at + 7)};
        }
        if (introducer != 0x21)
            return std::nullopt;
        at = SkipSubBlocks(bytes, at + 2);
    }
    return std::nullopt;
}

// A frame's descriptor: after its graphic control extension's sub-blocks and
// whatever extensions follow them.
std::optional<Placement> FrameDescriptor(QByteArrayView frame)
{
    return DescriptorFrom(frame, SkipSubBlocks(frame, 1));
}

// A picture in the file's beginning, before the first marker: the decoder
// meets it first in every piece.
std::optional<Placement> HeadDescriptor(const QByteArray &head)
{
    if (head.size() < 13)
        return std::nullopt;
    const quint8 flags = quint8(head[10]);
    const qsizetype colourTable = (flags & 0x80) ? 3 * (qsizetype(2) << (flags & 7)) : 0;
    return DescriptorFrom(head, 13 + colourTable);
}

// Each piece is decoded onto a canvas of the logical screen, which the
// decoder widens to cover the first picture it meets (at its offset) when the
// screen is smaller; every frame keeps what it was given. The sum of those
// canvases, each frame's descriptor found by walking its blocks, must stay
// within kMaxGifPixels; a frame without a descriptor counts as over it.
bool WithinPixelBound(const QByteArray &data, const QByteArray &head, const std::vector<Piece> &pieces)
{
    if (data.size() < 10)
        return false;
    qint64 width = Word(data, 6), height = Word(data, 8);
    if (const std::optional<Placement> first = HeadDescriptor(head)) {
        width = std::max<qint64>(width, qint64(first->left) + first->width);
        height = std::max<qint64>(height, qint64(first->top) + first->height);
    }
    qint64 pixels = 0;
    for (const Piece &piece : pieces) {
        const std::optional<Placement> frame =
            FrameDescriptor(QByteArrayView(data.constData() + piece.begin, piece.end - piece.begin));
        if (!frame)
            return false;
        pixels += std::max<qint64>(width, qint64(frame->left) + frame->width)
                  * std::max<qint64>(height, qint64(frame->top) + frame->height);
        if (pixels > kMaxGifPixels)
            return false;
    }
    return true;
}

// The piece decoded as a GIF of its own, cut to its image descriptor's
// rectangle, transparent pixels magenta; null when it cannot be decoded.
QImage DecodeFrame(const QByteArray &head, const QByteArray &frame, const Placement &place)
{
    QByteArray piece = head + frame;
    QBuffer buffer(&piece);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The decoder draws the piece onto the whole logical screen at its offset.
    const QRect rect = QRect(place.left, place.top, place.width, place.height).intersected(image.rect());
    if (!rect.isEmpty())
        image = image.copy(rect);
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                line[x] = qRgb(255, 0, 255);
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

void UnloadAniGif(GifFrames &frames)
{
    if (frames.Members.empty())
        frames.Members.emplace_back();
    frames.Members.resize(1);
}

bool LoadAniGifData(const QByteArray &data, GifFrames &frames, const BetweenFrames &between)
{
    UnloadAniGif(frames);
    frames.Filled = 0;
    if (data.size() > kMaxGifFileBytes)
        return false;
    frames.Members[0].Left = 0;
    frames.Members[0].Top = 0;
    const QList<qsizetype> markers = FindMarkers(data);
    if (!HasGifHead(data, markers))
        return true;
    const QByteArray head = data.left(markers.first() + 2);
    const std::vector<Piece> pieces = CutPieces(data, markers);
    if (!WithinPixelBound(data, head, pieces))
        return false;

    for (std::size_t k = 1; k <= pieces.size(); ++k) {
        if (k > 1 && between && !between())
            return false;
        if (k > std::size_t(kMaxFrames))
            return false;
        const Piece &piece = pieces[k - 1];
        const QByteArray frame = data.mid(piece.begin, piece.end - piece.begin);
        // Found when the bound was checked.
        const Placement place = *FrameDescriptor(frame);
        if (k >= 2) {
            frames.Members.emplace_back();
            frames.Members.back().Left = place.left;
            frames.Members.back().Top = place.top;
        }
        GifFrame &member = frames.Members[k - 1];
        member.Delay = Word(frame, 3) * 10;
        QImage picture = DecodeFrame(head, frame, place);
        if (picture.isNull())
            return false;
        member.Picture = std::move(picture);
        frames.Filled = int(k);
    }
    return true;
}

bool LoadAniGif(const QString &fileName, GifFrames &frames, const BetweenFrames &between)
{
    QByteArray data;
    if (!ReadGifFile(fileName, data)) {
        UnloadAniGif(frames);
        frames.Filled = 0;
        return false;
    }
    return LoadAniGifData(data, frames, between);
}

int CountGifFramesData(const QByteArray &data)
{
    if (data.size() > kMaxGifFileBytes)
        return 0;
    const QList<qsizetype> markers = FindMarkers(data);
    if (!HasGifHead(data, markers))
        return 1;
    return int(markers.size());
}

int CountGifFrames(const QString &fileName)
{
    QByteArray data;
    if (!ReadGifFile(fileName, data))
        return 0;
    return CountGifFramesData(data);
}

} // namespace vlt::imagebutton
