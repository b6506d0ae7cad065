#include "controls/imagebutton/anigif.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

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

int Word(const QByteArray &bytes, int at)
{
    return int(quint8(bytes[at + 1])) * 256 + int(quint8(bytes[at]));
}

// The piece decoded as a GIF of its own, cut to its image descriptor when the
// descriptor follows the graphic control extension, transparent pixels
// magenta; null when it cannot be decoded.
QImage DecodeFrame(const QByteArray &head, const QByteArray &frame)
{
    QByteArray piece = head + frame;
    QBuffer buffer(&piece);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The decoder draws the piece onto the whole logical screen at its offset.
    if (frame.size() >= 16 && quint8(frame[7]) == 0x2C) {
        const QRect rect = QRect(Word(frame, 8), Word(frame, 10), Word(frame, 12), Word(frame, 14))
                               .intersected(image.rect());
        if (!rect.isEmpty())
            image = image.copy(rect);
    }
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
    // Each frame is decoded onto the whole logical screen.
    if (data.size() < 10 || qint64(markers.size()) * Word(data, 6) * Word(data, 8) > kMaxGifPixels)
        return false;

    const QByteArray head = data.left(markers.first() + 2);
    const qsizetype n = markers.size();
    const qsizetype size = data.size();
    for (qsizetype k = 1; k <= n; ++k) {
        if (k > 1 && between && !between())
            return false;
        const qsizetype begin = markers[k - 1] + 2;
        qsizetype end;   // one past the frame's last byte
        if (k < n) {
            end = markers[k] + 2;
        } else {
            // The last frame leaves out the file's last two bytes.
            if (!(markers[k - 1] + 4 < size))
                break;
            end = size - 2;
        }
        if (k > kMaxFrames)
            return false;
        const QByteArray frame = data.mid(begin, end - begin);
        if (frame.size() < 5 || (k >= 2 && frame.size() < 12))
            return false;
        if (k >= 2) {
            frames.Members.emplace_back();
            frames.Members.back().Left = Word(frame, 8);
            frames.Members.back().Top = Word(frame, 10);
        }
        GifFrame &member = frames.Members[std::size_t(k - 1)];
        member.Delay = Word(frame, 3) * 10;
        QImage picture = DecodeFrame(head, frame);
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
