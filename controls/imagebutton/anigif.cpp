#include "controls/imagebutton/anigif.h"

#include "controls/imagebutton/gifcodes.h"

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

// Reads a GIF's blocks as Qt's decoder (Qt 6.4) takes them, without decoding
// pixels: a byte is a block's length wherever the decoder takes it for one,
// so the image descriptors found are the ones it decodes. It reads on over
// any number of parts and is copied between them (the file's head is read
// once for all frames).
class GifBlockReader
{
public:
    // Reads on; the first image descriptor completed in these bytes, where
    // the reading stops with `stopAtImage`.
    // base: where bytes stand in what the decoder is given.
    std::optional<GifImage> Read(QByteArrayView bytes, qsizetype base, bool stopAtImage)
    {
        std::optional<GifImage> first;
        qsizetype at = 0;
        while (at < bytes.size() && m_step != Step::Stopped) {
            // Bytes whose values don't matter are passed over at once.
            if (m_step == Step::Skip) {
                const qsizetype n = std::min<qsizetype>(m_left, bytes.size() - at);
                at += n;
                m_left -= n;
                if (m_left == 0)
                    m_step = m_after;
                continue;
            }
            const quint8 b = quint8(bytes[at++]);
            switch (m_step) {
            case Step::Screen:
                m_kept[m_taken++] = b;
                if (m_taken == 7) {
                    m_screen = QSize(Word(m_kept, 0), Word(m_kept, 2));
                    SkipColourTable(m_kept[4], Step::Introducer);
                }
                break;
            case Step::Introducer:
                if (b == 0x2C)
                    Begin(Step::Descriptor);
                else if (b == 0x21)
                    m_step = Step::Label;
                else
                    m_step = Step::Stopped;   // the trailer, or what the decoder takes for an error
                break;
            case Step::Label:
                // The decoder reads a first block of its own in a graphic
                // control and an application extension, of the length its
                // first byte gives (a 0 too), then sub-blocks as in any other.
                m_step = b == 0xF9 ? Step::ControlLength : b == 0xFF ? Step::FirstBlockLength : Step::SubBlockLength;
                break;
            case Step::ControlLength:
                if (b == 0) {
                    // Its disposal comes from a byte of an earlier block.
                    m_restore = true;
                    m_step = Step::SubBlockLength;
                } else {
                    Begin(Step::ControlBlock);
                    m_left = b;
                }
                break;
            case Step::ControlBlock:
                if (m_taken++ == 0)
                    m_restore = ((b >> 2) & 7) == 3;
                if (--m_left == 0)
                    m_step = Step::SubBlockLength;
                break;
            case Step::FirstBlockLength:
                SkipThen(b, Step::SubBlockLength);
                break;
            case Step::SubBlockLength:
                if (b == 0)
                    m_step = Step::Introducer;
                else
                    SkipThen(b, Step::SubBlockLength);
                break;
            case Step::Descriptor:
                m_kept[m_taken++] = b;
                if (m_taken == 9) {
                    GifImage image = Image();
                    image.descriptor = base + at - 10;
                    image.codeSize = image.descriptor + 10 + ((m_kept[8] & 0x80) ? 3 * (qint64(2) << (m_kept[8] & 7)) : 0);
                    SkipColourTable(m_kept[8], Step::CodeSize);
                    if (!first) {
                        first = image;
                        if (stopAtImage)
                            return first;
                    }
                }
                break;
            case Step::CodeSize:
                m_step = b > 12 ? Step::Stopped : Step::DataLength;
                break;
            case Step::DataLength:
                if (b == 0)
                    m_step = Step::Introducer;
                else
                    SkipThen(b, Step::DataLength);
                break;
            case Step::Skip:
            case Step::Stopped:
                break;
            }
        }
        return first;
    }

private:
    enum class Step {
        Skip, Screen, Introducer, Label, ControlLength, ControlBlock, FirstBlockLength, SubBlockLength,
        Descriptor, CodeSize, DataLength, Stopped
    };

    static int Word(const quint8 *bytes, int at) { return bytes[at + 1] * 256 + bytes[at]; }

    void Begin(Step step)
    {
        m_step = step;
        m_taken = 0;
    }
    void SkipThen(qint64 bytes, Step then)
    {
        m_step = Step::Skip;
        m_left = bytes;
        m_after = then;
        if (bytes == 0)
            m_step = then;
    }
    // A colour table follows when the flags' top bit is set.
    void SkipColourTable(quint8 flags, Step then)
    {
        SkipThen((flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0, then);
        m_taken = 0;
    }

    // What a decode that meets this descriptor first takes: a canvas of the
    // logical screen, a side of 0 taking the picture's reach (the decoder's
    // check against screens over ten times 16384 can't fire on 16 bits), and
    // for a picture to be restored the copy of its region on the canvas.
    GifImage Image() const
    {
        GifImage image;
        const int left = Word(m_kept, 0), top = Word(m_kept, 2);
        const int width = Word(m_kept, 4), height = Word(m_kept, 6);
        image.place = {left, top, width, height};
        const int w = m_screen.width() > 0 ? m_screen.width() : left + width;
        const int h = m_screen.height() > 0 ? m_screen.height() : top + height;
        image.canvas = QSize(w, h);
        if (m_restore && w > 0 && h > 0) {
            const int right = std::max(0, std::min(left + width, w) - 1);
            const int bottom = std::max(0, std::min(top + height, h) - 1);
            const qint64 cw = std::min(w - 1, right) - std::min(w - 1, left) + 1;
            const qint64 ch = std::min(h - 1, bottom) - std::min(h - 1, top) + 1;
            image.restoreCopy = cw > 0 && ch > 0 ? cw * ch : 0;
        }
        return image;
    }

    // The signature's six bytes come first.
    Step m_step = Step::Skip;
    qint64 m_left = 6;
    Step m_after = Step::Screen;
    int m_taken = 0;
    quint8 m_kept[9] = {};
    QSize m_screen;
    // The last graphic control asks (or may ask) for its picture's region
    // to be restored afterwards (disposal 3).
    bool m_restore = false;
};

// Each piece's plan: the decoder reads the head, then the piece; the first
// picture it meets (one in the head before every piece's own) sets what the
// decode takes, and the piece's own descriptor places the frame.
GifPlan PlanPieces(const QByteArray &data, const QByteArray &head, const std::vector<Piece> &pieces)
{
    GifPlan plan;
    GifBlockReader afterHead;
    const std::optional<GifImage> inHead = afterHead.Read(head, 0, false);
    for (const Piece &piece : pieces) {
        GifBlockReader reader = afterHead;
        const std::optional<GifImage> own =
            reader.Read(QByteArrayView(data.constData() + piece.begin, piece.end - piece.begin), head.size(), true);
        if (!own)
            return plan;
        GifFramePlan frame;
        frame.begin = piece.begin;
        frame.end = piece.end;
        frame.decoded = inHead ? *inHead : *own;
        frame.place = own->place;
        plan.frames.push_back(frame);
    }
    plan.complete = true;
    return plan;
}

// The plan of a file within the size limit that begins as a GIF; none
// otherwise.
std::optional<GifPlan> PlanOf(const QByteArray &data)
{
    const QList<qsizetype> markers = FindMarkers(data);
    if (data.size() > kMaxGifFileBytes || !HasGifHead(data, markers))
        return std::nullopt;
    return PlanPieces(data, data.left(markers.first() + 2), CutPieces(data, markers));
}

// The decoder's own limit, in whole megabytes, held at `pixels` of 4 bytes
// for one decode and given back afterwards (it is the process's).
class AllocationLimit
{
public:
    explicit AllocationLimit(qint64 pixels) : m_previous(QImageReader::allocationLimit())
    {
        constexpr qint64 mb = 1024 * 1024;
        QImageReader::setAllocationLimit(int(std::clamp<qint64>((pixels * 4 + mb - 1) / mb, 1, kMaxGifPixels * 4 / mb)));
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_previous); }
    AllocationLimit(const AllocationLimit &) = delete;
    AllocationLimit &operator=(const AllocationLimit &) = delete;

private:
    int m_previous;
};

// The decoder's canvas of its input, or null.
QImage DecodeCanvas(QByteArray input, qint64 budgetPixels)
{
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    const AllocationLimit limit(budgetPixels);
    QImageReader reader(&buffer, "gif");
    return reader.read();
}

// The canvas cut to the frame's rectangle, transparent pixels magenta.
QImage CutFrame(QImage image, const GifPlace &place)
{
    // The decoder draws the piece onto the whole logical screen at its offset.
    const QRect rect = QRect(place.left, place.top, place.width, place.height).intersected(image.rect());
    if (!rect.isEmpty())
        image = image.copy(rect);
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                line[x] = qRgb(255, 0, 255);
        }
    }
    return std::move(image).convertToFormat(QImage::Format_RGB32);
}

} // namespace

void UnloadAniGif(GifFrames &frames)
{
    if (frames.Members.empty())
        frames.Members.emplace_back();
    frames.Members.resize(1);
}

namespace {

// Before a load: member 0 alone, nothing filled or decoded; a file that is
// read moves member 0 to 0, 0.
void ClearFrames(GifFrames &frames, bool read)
{
    UnloadAniGif(frames);
    frames.Filled = 0;
    frames.Decodes = 0;
    frames.DecodedPixels = 0;
    if (read) {
        frames.Members[0].Left = 0;
        frames.Members[0].Top = 0;
    }
}

} // namespace

GifPlan PlanAniGif(const QByteArray &data)
{
    return PlanOf(data).value_or(GifPlan{});
}

bool LoadAniGifData(const QByteArray &data, GifFrames &frames, const BetweenFrames &between)
{
    if (const std::optional<GifPlan> plan = PlanOf(data))
        return LoadAniGifPlanned(data, *plan, frames, between);
    ClearFrames(frames, true);
    return data.size() <= kMaxGifFileBytes;
}

bool LoadAniGifPlanned(const QByteArray &data, const GifPlan &plan, GifFrames &frames, const BetweenFrames &between)
{
    ClearFrames(frames, true);
    if (!plan.complete || plan.Pixels() > kMaxGifPixels)
        return false;
    if (plan.frames.empty())
        return true;
    qint64 decoded = 0;
    for (std::size_t k = 1; k <= plan.frames.size(); ++k) {
        if (k > 1 && between && !between())
            return false;
        if (k > std::size_t(kMaxFrames))
            return false;
        const GifFramePlan &piece = plan.frames[k - 1];
        // Never more pixels walked than the picture shows.
        const QByteArray input = GifDecoderInput(data, plan, k - 1);
        if (input.isNull())
            return false;
        if (k >= 2) {
            frames.Members.emplace_back();
            frames.Members.back().Left = piece.place.left;
            frames.Members.back().Top = piece.place.top;
        }
        GifFrame &member = frames.Members[k - 1];
        member.Delay = Word(data, piece.begin + 3) * 10;
        QImage canvas = DecodeCanvas(input, kMaxGifPixels - decoded);
        ++frames.Decodes;
        if (canvas.isNull())
            return false;
        // What the decoder made is counted as it is: more than its blocks
        // said, or more than the bound, ends the load.
        const qint64 pixels = qint64(canvas.width()) * canvas.height();
        decoded += pixels + piece.decoded.restoreCopy;
        frames.DecodedPixels = decoded;
        if (pixels > piece.decoded.CanvasPixels() || decoded > kMaxGifPixels)
            return false;
        member.Picture = CutFrame(std::move(canvas), piece.place);
        frames.Filled = int(k);
    }
    return true;
}

QByteArray GifDecoderInput(const QByteArray &data, const GifPlan &plan, std::size_t k)
{
    if (k >= plan.frames.size())
        return QByteArray();
    const qsizetype headSize = plan.frames.front().begin;
    const GifFramePlan &piece = plan.frames[k];
    // The head is what stands before the first frame's bytes.
    if (piece.begin < headSize || piece.end > data.size() || piece.end - piece.begin < 5)
        return QByteArray();
    QByteArray input = data.left(headSize);
    input.append(data.constData() + piece.begin, piece.end - piece.begin);
    return HeldToScreen(input, piece.decoded);
}

bool LoadAniGif(const QString &fileName, GifFrames &frames, const BetweenFrames &between)
{
    QByteArray data;
    if (!ReadGifFile(fileName, data)) {
        ClearFrames(frames, false);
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
