#include "controls/imagebutton/anigif.h"

#include "controls/imagebutton/gifcodes.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <optional>

namespace vlt::imagebutton {

namespace {

// More frames than the control's arrays hold.
constexpr int kMaxFrames = 32767;
// Where the global colour table stands in a file.
constexpr qsizetype kGlobalTable = 13;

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

int Word(const quint8 *bytes, int at)
{
    return bytes[at + 1] * 256 + bytes[at];
}

qint64 TableBytes(quint8 flags)
{
    return (flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0;
}

// Reads a GIF's blocks as Qt's decoder (Qt 6.4) takes them, without decoding
// pixels: a byte is a block's length wherever the decoder takes it for one,
// so the pictures found are the ones it decodes. Each picture, with the
// blocks between the previous picture's data and it, is a frame; what a
// decode of the file's head and that frame alone takes is worked out as the
// decoder, starting afresh, would take it.
class GifBlockReader
{
public:
    GifPlan Read(const QByteArray &data)
    {
        GifPlan plan;
        const auto *bytes = reinterpret_cast<const quint8 *>(data.constData());
        const qsizetype size = data.size();
        if (size < 13)
            return plan;
        m_screen = QSize(Word(bytes, 6), Word(bytes, 8));
        plan.head = 13 + TableBytes(bytes[10]);
        plan.background = (bytes[10] & 0x80) ? bytes[11] : -1;
        m_globalTable = (bytes[10] & 0x80) ? kGlobalTable : -1;
        m_globalColours = int(qint64(2) << (bytes[10] & 7));
        if (plan.head > size)
            return plan;
        qsizetype at = plan.head;
        qsizetype frameBegin = -1;
        bool unreadable = false;
        while (at < size) {
            const quint8 introducer = bytes[at];
            if (frameBegin < 0)
                frameBegin = at;
            if (introducer == 0x3B) {
                // The trailer; a frame begun after the last picture is none.
                break;
            }
            if (introducer == 0x21) {
                if (at + 1 >= size)
                    break;
                const qsizetype next = Extension(bytes, size, at + 1);
                if (next < 0)
                    break;   // the file ends inside it: no frame begun here
                at = next;
                continue;
            }
            if (introducer != 0x2C) {
                // The decoder takes it for an error: the frames end here,
                // unless one has begun.
                plan.complete = at == frameBegin && !unreadable;
                return plan;
            }
            // An image descriptor and its colour table.
            if (at + 10 > size)
                return plan;
            GifFramePlan frame;
            frame.begin = frameBegin;
            const quint8 *d = bytes + at + 1;
            frame.place = {Word(d, 0), Word(d, 2), Word(d, 4), Word(d, 6)};
            frame.decoded = Image(frame.place);
            // Offsets in the decoder's input: the head, a graphic control
            // extension of 8 bytes where one is put in, the frame's bytes.
            frame.ownControl = m_ownControl;
            frame.transparent = m_transparent;
            frame.delay = m_delay;
            frame.disposal = m_disposal;
            const qsizetype shift = plan.head + (!m_ownControl && m_transparent >= 0 ? 8 : 0) - frameBegin;
            frame.decoded.descriptor = at + shift;
            const qint64 local = TableBytes(d[8]);
            frame.decoded.codeSize = at + 10 + local + shift;
            frame.colourTable = local > 0 ? at + 10 : m_globalTable;
            frame.colours = local > 0 ? int(qint64(2) << (d[8] & 7)) : m_globalColours;
            ++plan.pictures;
            // Nothing the decoder can make: the frames end before it, the
            // pictures are still counted.
            unreadable = unreadable || frame.decoded.canvas.isEmpty();
            at += 10 + local;
            if (at < size && bytes[at] > 12)
                return plan;   // a code size the decoder takes for an error
            // Its data's sub-blocks, up to the terminator or the file's end.
            at = at < size ? at + 1 : at;
            while (at < size && bytes[at] != 0)
                at += 1 + bytes[at];
            at = std::min(at + 1, size);
            frame.end = at;
            if (!unreadable)
                plan.frames.push_back(frame);
            frameBegin = -1;
            m_sawControl = m_sawControl || m_ownControl;
            // The decoder keeps the transparent index and the delay; the
            // disposal and the region to restore belong to one picture.
            m_ownControl = false;
            m_disposal = 0;
            m_restore = false;
        }
        plan.complete = !unreadable;
        return plan;
    }

    // Whether a graphic control extension was read.
    bool SawControl() const { return m_sawControl || m_ownControl; }

private:
    // Reads an extension from its label on; the offset past its blocks, or
    // -1 when the file ends inside it.
    qsizetype Extension(const quint8 *bytes, qsizetype size, qsizetype at)
    {
        const quint8 label = bytes[at++];
        if (at >= size)
            return -1;
        // The decoder reads a first block of its own in a graphic control
        // and an application extension, of the length its first byte gives
        // (a 0 too), then sub-blocks as in any other.
        if (label == 0xF9) {
            const int length = bytes[at++];
            if (at + length > size)
                return -1;
            Control(bytes + at, length);
            at += length;
        } else if (label == 0xFF) {
            at += 1 + bytes[at];
        }
        while (at < size && bytes[at] != 0)
            at += 1 + bytes[at];
        return at < size ? at + 1 : -1;
    }

    // A graphic control block: its flags, delay and transparent index as
    // the decoder takes them.
    void Control(const quint8 *block, int length)
    {
        m_ownControl = true;
        if (length == 0) {
            // Its disposal comes from a byte of an earlier block.
            m_restore = true;
            return;
        }
        const int disposal = (block[0] >> 2) & 7;
        m_disposal = disposal <= 3 ? disposal : 0;
        m_restore = disposal == 3;
        m_delay = length >= 3 ? Word(block, 1) : 1;
        if (!(block[0] & 1))
            m_transparent = -1;
        else if (length >= 4)
            m_transparent = block[3];
    }

    // What a decode that meets this descriptor first takes: a canvas of the
    // logical screen, a side of 0 taking the picture's reach (the decoder's
    // check against screens over ten times 16384 can't fire on 16 bits), and
    // for a picture to be restored the copy of its region on the canvas.
    GifImage Image(const GifPlace &place) const
    {
        GifImage image;
        image.place = place;
        const int w = m_screen.width() > 0 ? m_screen.width() : place.left + place.width;
        const int h = m_screen.height() > 0 ? m_screen.height() : place.top + place.height;
        image.canvas = QSize(w, h);
        if (m_restore && w > 0 && h > 0) {
            const int right = std::max(0, std::min(place.left + place.width, w) - 1);
            const int bottom = std::max(0, std::min(place.top + place.height, h) - 1);
            const qint64 cw = std::min(w - 1, right) - std::min(w - 1, place.left) + 1;
            const qint64 ch = std::min(h - 1, bottom) - std::min(h - 1, place.top) + 1;
            image.restoreCopy = cw > 0 && ch > 0 ? cw * ch : 0;
        }
        return image;
    }

    QSize m_screen;
    qsizetype m_globalTable = -1;
    int m_globalColours = 0;
    bool m_sawControl = false;
    // The graphic control that applies to the next picture.
    bool m_ownControl = false;
    bool m_restore = false;
    int m_disposal = 0;
    int m_delay = 10;   // the decoder's 100 ms before any control
    int m_transparent = -1;
};

// The plan of a file within the size limit that begins as a GIF and holds a
// graphic control extension; none otherwise.
std::optional<GifPlan> PlanOf(const QByteArray &data)
{
    if (data.size() > kMaxGifFileBytes || !data.startsWith("GIF"))
        return std::nullopt;
    GifBlockReader reader;
    GifPlan plan = reader.Read(data);
    if (!reader.SawControl())
        return std::nullopt;
    return plan;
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

// The canvas cut to the rectangle (the whole canvas for a null one),
// transparent pixels magenta.
QImage CutFrame(QImage image, const QRect &place)
{
    // The decoder draws the piece onto the whole logical screen at its offset.
    const QRect rect = place.isNull() ? image.rect() : place.intersected(image.rect());
    if (!rect.isEmpty())
        image = image.copy(rect);
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                line[x] = kGifTransparent;
        }
    }
    return std::move(image).convertToFormat(QImage::Format_RGB32);
}

// A pixel value the decoder writes into its canvas, as it shows: on a canvas
// without alpha (its first picture had no transparent index) a transparent
// value shows its colour bits.
QRgb Shown(QRgb value, bool opaqueCanvas)
{
    if (!opaqueCanvas && qAlpha(value) == 0)
        return kGifTransparent;
    return value & 0xFFFFFF;
}

// The colour the decoder gives a palette index of the frame: transparent past
// its colour table (and for its transparent index).
QRgb PaletteValue(const QByteArray &data, const GifFramePlan &frame, int index)
{
    constexpr QRgb transparent = 0x00FFFFFF;
    if (index < 0 || index >= frame.colours || frame.colourTable < 0)
        return transparent;
    const qsizetype at = frame.colourTable + 3 * qsizetype(index);
    if (at + 3 > data.size())
        return transparent;
    const QRgb colour = qRgb(quint8(data[at]), quint8(data[at + 1]), quint8(data[at + 2]));
    return index == frame.transparent ? colour & transparent : colour;
}

// What becomes of the frame before the next one, as the decoder does it:
// cleared to transparent when it has a transparent index, else to the
// screen's background colour, else to the canvas's first pixel.
void SetDisposal(GifFrame &member, const QByteArray &data, const GifPlan &plan, const GifFramePlan &frame,
                 bool opaqueCanvas)
{
    member.Place = QRect(frame.place.left, frame.place.top, frame.place.width, frame.place.height);
    member.Disposal = frame.disposal;
    if (frame.transparent >= 0)
        member.Cleared = Shown(0x00FFFFFF, opaqueCanvas);
    else if (plan.background >= 0)
        member.Cleared = Shown(PaletteValue(data, frame, plan.background), opaqueCanvas);
    else
        member.ClearedToCorner = true;
}

// Qt's decoder clears the screen around a first picture with a colour table
// of its own to a colour of that table before it has read the table (so to
// whatever its memory held): around it goes what it was to be cleared to.
void ClearAround(QImage &canvas, const QRect &place, QRgb underneath)
{
    const QRect inside = place.intersected(canvas.rect());
    for (int y = 0; y < canvas.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (!inside.contains(x, y))
                line[x] = underneath | 0xFF000000u;
    }
}

// What the canvas holds under the first picture: nothing (zeros) where the
// picture fills the screen, else its transparent colour or the background.
QRgb Underneath(const QByteArray &data, const GifPlan &plan, const QSize &canvas, bool opaqueCanvas)
{
    const GifFramePlan &first = plan.frames.front();
    const GifPlace &p = first.place;
    QRgb value = 0;
    if (p.left || p.top || p.width < canvas.width() || p.height < canvas.height()) {
        if (first.transparent >= 0)
            value = PaletteValue(data, first, first.transparent);
        else if (plan.background >= 0)
            value = PaletteValue(data, first, plan.background);
    }
    return Shown(value, opaqueCanvas);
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
    bool opaqueCanvas = false;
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
        member.Delay = piece.delay * 10;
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
        // The first frame is the canvas as the decoder begins it, whose
        // kind (with or without alpha) stays for the frames after it.
        if (k == 1) {
            opaqueCanvas = !canvas.hasAlphaChannel();
            frames.Underneath = Underneath(data, plan, canvas.size(), opaqueCanvas);
        }
        SetDisposal(member, data, plan, piece, opaqueCanvas);
        member.Picture = CutFrame(std::move(canvas), k == 1 ? QRect() : member.Place);
        if (k == 1 && piece.colourTable > kGlobalTable)
            ClearAround(member.Picture, member.Place, frames.Underneath);
        frames.Filled = int(k);
    }
    return true;
}

QByteArray GifDecoderInput(const QByteArray &data, const GifPlan &plan, std::size_t k)
{
    if (k >= plan.frames.size())
        return QByteArray();
    const GifFramePlan &piece = plan.frames[k];
    if (plan.head < 13 || piece.begin < plan.head || piece.end > data.size() || piece.end - piece.begin < 10)
        return QByteArray();
    QByteArray input = data.left(plan.head);
    if (!piece.ownControl && piece.transparent >= 0) {
        // The decoder keeps an earlier frame's transparent index.
        input.append("\x21\xF9\x04\x01\x00\x00", 6);
        input.append(char(piece.transparent));
        input.append(char(0));
    }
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
    const std::optional<GifPlan> plan = PlanOf(data);
    return plan ? plan->pictures : 1;
}

int CountGifFrames(const QString &fileName)
{
    QByteArray data;
    if (!ReadGifFile(fileName, data))
        return 0;
    return CountGifFramesData(data);
}

} // namespace vlt::imagebutton
