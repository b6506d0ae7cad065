// Animated GIF frames: frames cut where the decoder meets pictures, delays,
// offsets, members sized to their descriptors, transparency, failures, the
// bound on the pixels a file may take (the blocks read as Qt's decoder reads
// them, crafted files that would dodge it, each file's peak memory in a
// process of its own), real animations and the files common writers make put
// together frame by frame as Qt's reader shows them, and that nothing is
// written to the current folder.

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <QDir>
#include <QTemporaryDir>

#include "controls/imagebutton/anigif.h"
#include "controls/imagebutton/gifcanvas.h"
#include "tests/controls/imagebutton/gifwriter.h"
#include "tests/controls/imagebutton/qtgif.h"
#include "tests/controls/imagebutton/peakmemory.h"
#include "tests/controls/imagebutton/pixelfixture.h"
#include "platform/base/filefixture.h"

using namespace vlt::imagebutton;
using namespace vlt::test;

namespace {

constexpr quint32 kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

QByteArray ThreeFrames()
{
    return WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), SolidFrame(1, 0, 2, 2, 1, 20),
                           SolidFrame(0, 1, 3, 1, 2, 30)});
}

// The address sanitizer keeps freed memory aside for a while, so a peak
// within one process says little under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeaksTell = false;
#else
constexpr bool kPeaksTell = true;
#endif

// Three real animations of 20 frames, as an image editor wrote them: frames
// cut to what changes and restored afterwards (disposal 3); interlaced;
// colour tables of their own.
const QStringList kRealAnimations{QStringLiteral("spin20.gif"), QStringLiteral("spin20-previous-interlaced.gif"),
                                  QStringLiteral("spin20-local.gif")};

QString RealAnimation(const QString &name)
{
    return QStringLiteral(VLT_SOURCE_DIR "/tests/controls/imagebutton/data/") + name;
}

// The animations of make_gif_corpus.sh: ImageMagick, gifsicle, ffmpeg and
// Pillow as they write them.
QStringList WritersFiles()
{
    return QDir(QStringLiteral(VLT_SOURCE_DIR "/tests/controls/imagebutton/data/writers"))
        .entryList({QStringLiteral("*.gif")}, QDir::Files, QDir::Name);
}

// Where the frames the load gives, put together, differ from what Qt's reader
// shows (frame count, each frame's pixels and delay); empty when they agree.
QString AgainstQt(const QByteArray &data)
{
    const QtGif qt = ReadWithQt(data, kGifTransparent);
    GifFrames frames;
    if (!LoadAniGifData(data, frames))
        return QStringLiteral("not loaded");
    if (frames.Filled != qt.frames.size() || CountGifFramesData(data) != qt.imageCount)
        return QStringLiteral("%1 frames (counted %2), Qt's reader %3 (counted %4)")
            .arg(frames.Filled).arg(CountGifFramesData(data)).arg(qt.frames.size()).arg(qt.imageCount);
    GifCanvas canvas;
    for (int k = 0; k < frames.Filled; ++k) {
        if (!ComposeGifFrame(frames, k, canvas))
            return QStringLiteral("frame %1 not put together").arg(k + 1);
        const QString difference = FirstDifference(canvas.Picture, qt.frames[k]);
        if (!difference.isEmpty())
            return QStringLiteral("frame %1 %2").arg(k + 1).arg(difference);
        if (QtDelay(frames.Members[k].Delay) != qt.delays[k])
            return QStringLiteral("frame %1 delay %2, Qt's %3").arg(k + 1).arg(frames.Members[k].Delay).arg(qt.delays[k]);
    }
    // Put together again in another order: each frame the same.
    for (int k = frames.Filled - 1; k >= 0; k -= 2) {
        ComposeGifFrame(frames, k, canvas);
        if (canvas.Picture != qt.frames[k].convertToFormat(canvas.Picture.format()))
            return QStringLiteral("frame %1 differs when come to from frame %2").arg(k + 1).arg(k + 3);
    }
    return QString();
}

// The head the decoder is given before each frame's bytes: the signature,
// the screen and the global colour table.
qsizetype HeadSize(const QByteArray &gif)
{
    const int flags = gif.size() > 10 ? quint8(gif[10]) : 0;
    return 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
}

// An image descriptor's nine bytes after its 2C.
QByteArray DescriptorBytes(const QRect &r)
{
    QByteArray out;
    PutWord(out, r.x());
    PutWord(out, r.y());
    PutWord(out, r.width());
    PutWord(out, r.height());
    out.append(char(0));
    return out;
}

// An extension (21 and its label) whose first block has the length 0: the
// decoder reads that 0 as the block and goes on with sub-blocks, the first
// of 2C (44) bytes holding a decoy descriptor, which a reader that ends the
// extension at the 0 takes for the frame's.
QByteArray DecoyExtension(char label, const QRect &decoy)
{
    QByteArray out("\x21", 1);
    out.append(label);
    out.append(char(0));
    out.append(char(0x2C));
    const QByteArray body = DescriptorBytes(decoy);
    out.append(body);
    out.append(QByteArray(44 - body.size(), 'x'));
    out.append(char(0));
    return out;
}

// A frame of the rectangle without pixels: the decoder leaves it blank.
GifTestFrame BlankFrame(const QRect &r)
{
    GifTestFrame f = SolidFrame(r.x(), r.y(), 0, 0, 1, 5);
    f.width = r.width();
    f.height = r.height();
    return f;
}

// The file's head and the frame's bytes, decoded as the loader has them
// decoded.
QImage DecodePiece(const QByteArray &data, const GifFramePlan &frame)
{
    QByteArray piece = data.left(HeadSize(data)) + data.mid(frame.begin, frame.end - frame.begin);
    QBuffer buffer(&piece);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    return reader.read();
}

// What loading the file took in a process of its own (anigif_probe).
struct ProbeResult
{
    bool loaded = false;
    int filled = -1;
    int decodes = -1;
    qint64 decodedPixels = -1;
    qint64 peakRiseKB = -1;
};

ProbeResult Probe(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral(ANIGIF_PROBE), {path});
    ProbeResult r;
    if (!probe.waitForFinished(600000) || probe.exitCode() != 0)
        return r;
    const QList<QByteArray> v = probe.readAllStandardOutput().trimmed().split(' ');
    if (v.size() != 5)
        return r;
    r.loaded = v[0] == "1";
    r.filled = v[1].toInt();
    r.decodes = v[2].toInt();
    r.decodedPixels = v[3].toLongLong();
    r.peakRiseKB = v[4].toLongLong();
    return r;
}

// The bound plus one canvas, in kB: what a load may raise the peak by.
qint64 MemoryBoundKB(const QSize &canvas)
{
    return (kMaxGifPixels + qint64(canvas.width()) * canvas.height()) * 4 / 1024;
}

} // namespace

class TestAniGif : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return {};
        return path;
    }

private slots:
    void oneFrame()
    {
        GifTestFrame f = SolidFrame(0, 0, 2, 2, 0, 7);
        f.indices = {0, 1, 2, 3};
        const QString path = Write("one.gif", WriteGif(2, 2, {f}));
        GifFrames frames;
        QVERIFY(LoadAniGif(path, frames));
        QCOMPARE(frames.Count(), 1);
        QCOMPARE(frames.Filled, 1);
        QCOMPARE(frames.Members[0].Delay, 70);
        QCOMPARE(Hex(Pixels(frames.Members[0].Picture)), Hex({kRed, kGreen, kBlue, 0}));
        QCOMPARE(CountGifFrames(path), 1);
    }

    void framesWithDelaysAndOffsets()
    {
        const QString path = Write("three.gif", ThreeFrames());
        GifFrames frames;
        QVERIFY(LoadAniGif(path, frames));
        QCOMPARE(frames.Count(), 3);
        QCOMPARE(frames.Filled, 3);
        QCOMPARE(CountGifFrames(path), 3);
        const QList<QRect> places{{0, 0, 3, 2}, {1, 0, 2, 2}, {0, 1, 3, 1}};
        const QList<quint32> colours{kRed, kGreen, kBlue};
        for (int k = 0; k < 3; ++k) {
            const GifFrame &m = frames.Members[k];
            QCOMPARE(m.Delay, (k + 1) * 100);
            QCOMPARE(QRect(m.Left, m.Top, m.Picture.width(), m.Picture.height()), places[k]);
            const QList<quint32> solid(places[k].width() * places[k].height(), colours[k]);
            QCOMPARE(Hex(Pixels(m.Picture)), Hex(solid));
        }
    }

    void twoFramesReplaceAnEarlierLoad()
    {
        GifFrames frames;
        QVERIFY(LoadAniGifData(ThreeFrames(), frames));
        QVERIFY(LoadAniGifData(WriteGif(2, 1, {SolidFrame(0, 0, 2, 1, 0, 5), SolidFrame(1, 0, 1, 1, 2, 6)}),
                               frames));
        QCOMPARE(frames.Count(), 2);
        QCOMPARE(frames.Filled, 2);
        QCOMPARE(frames.Members[1].Left, 1);
        QCOMPARE(frames.Members[1].Delay, 60);
        UnloadAniGif(frames);
        QCOMPARE(frames.Count(), 1);
    }

    void lastFrameWithLongDelayAndFarOffset_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("left");
        QTest::newRow("delay 4000") << 4000 << 1;
        QTest::newRow("delay 65535") << 65535 << 1;
        QTest::newRow("offset 40000") << 10 << 40000;
    }
    void lastFrameWithLongDelayAndFarOffset()
    {
        QFETCH(int, delay);
        QFETCH(int, left);
        const QByteArray gif = WriteGif(left + 2, 1, {SolidFrame(0, 0, 1, 1, 0, 4000),
                                                      SolidFrame(left, 0, 2, 1, 1, delay)});
        GifFrames frames;
        QVERIFY(LoadAniGifData(gif, frames));
        QCOMPARE(frames.Filled, 2);
        QCOMPARE(frames.Members[0].Delay, 40000);
        QCOMPARE(frames.Members[1].Delay, delay * 10);
        QCOMPARE(frames.Members[1].Left, left);
        QCOMPARE(frames.Members[1].Picture.size(), QSize(2, 1));
    }

    void transparentPixelsReadMagenta()
    {
        GifTestFrame f = SolidFrame(0, 0, 2, 1, 1, 10);
        f.indices = {3, 1};
        f.transparentIndex = 3;
        GifFrames frames;
        QVERIFY(LoadAniGifData(WriteGif(2, 1, {SolidFrame(0, 0, 2, 1, 0, 10), f}), frames));
        QCOMPARE(Hex(Pixels(frames.Members[1].Picture)), Hex({0xFF00FF, kGreen}));
    }

    // A full table of 256 colours behind a loop extension: codes of nine
    // bits, a frame longer than one run between clear codes.
    void manyColoursWithLoop()
    {
        QList<quint32> rgb;
        for (int i = 0; i < 256; ++i)
            rgb << quint32((i << 16) | ((255 - i) << 8) | (i * 7 & 0xFF));
        const QImage first = Picture(16, 16, rgb);
        const QImage second = Picture(2, 1, {rgb[200], rgb[3]});
        const QByteArray gif = MakeGif(16, 16, {GifPicture{first, 5}, GifPicture{second, 9, 3, 4}});
        GifFrames frames;
        QVERIFY(LoadAniGifData(gif, frames));
        QCOMPARE(frames.Filled, 2);
        QCOMPARE(Hex(Pixels(frames.Members[0].Picture)), Hex(rgb));
        QCOMPARE(Hex(Pixels(frames.Members[1].Picture)), Hex({rgb[200], rgb[3]}));
        QCOMPARE(QPoint(frames.Members[1].Left, frames.Members[1].Top), QPoint(3, 4));
        QCOMPARE(frames.Members[1].Delay, 90);
    }

    void truncatedFileKeepsTheEarlierFrames()
    {
        const QByteArray gif = ThreeFrames();
        GifFrames frames;
        QVERIFY(!LoadAniGifData(gif.left(gif.size() - 5), frames));
        QCOMPARE(frames.Filled, 2);
        QVERIFY(!frames.Members[1].Picture.isNull());
        QCOMPARE(CountGifFramesData(gif.left(gif.size() - 5)), 3);
    }

    // The bytes of a graphic control extension's start (00 21 F9) within
    // other blocks are no frame: the frames are the file's pictures.
    void markerInsideTheData_data()
    {
        QTest::addColumn<QByteArray>("gif");
        GifTestFrame second = SolidFrame(1, 0, 2, 2, 1, 20);
        second.before = QByteArray("\x21\xFE\x10\x00\x21\xF9xxxxxxxxxxxxx\x00", 20);
        QTest::newRow("in a comment") << WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), second});
        GifTestCanvas canvas;
        canvas.width = 3;
        canvas.height = 2;
        canvas.palette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0x00, 0x21, 0xF9), qRgb(0, 0x21, 0xF9)};
        QTest::newRow("in the colour table") << WriteGif(canvas, {SolidFrame(0, 0, 3, 2, 0, 10),
                                                                  SolidFrame(1, 0, 2, 2, 1, 20)});
    }
    void markerInsideTheData()
    {
        QFETCH(QByteArray, gif);
        QCOMPARE(CountGifFramesData(gif), 2);
        GifFrames frames;
        QVERIFY(LoadAniGifData(gif, frames));
        QCOMPARE(frames.Filled, 2);
        QCOMPARE(Hex(Pixels(frames.Members[0].Picture)), Hex(QList<quint32>(6, kRed)));
        QCOMPARE(Hex(Pixels(frames.Members[1].Picture)), Hex(QList<quint32>(4, kGreen)));
        QCOMPARE(frames.Members[1].Delay, 200);
        QCOMPARE(AgainstQt(gif), QString());
    }

    // Extensions between a frame's control extension and its image: the
    // frame's place and size come from its descriptor behind them.
    void extensionsBeforeTheImage()
    {
        GifTestFrame second = SolidFrame(1, 1, 2, 1, 1, 20);
        // A comment whose bytes stand where the descriptor would follow the
        // control extension directly, and a plain text extension.
        second.beforeImage = QByteArray("\x21\xFE\x08\x07\x00\x03\x00\x01\x00\x01\x00\x00", 12)
                             + QByteArray("\x21\x01\x02" "ab" "\x01" "c" "\x00", 8);
        const QByteArray gif = WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), second,
                                               SolidFrame(0, 1, 3, 1, 2, 30)});
        GifFrames frames;
        QVERIFY(LoadAniGifData(gif, frames));
        QCOMPARE(frames.Filled, 3);
        const GifFrame &m = frames.Members[1];
        QCOMPARE(m.Delay, 200);
        QCOMPARE(QRect(m.Left, m.Top, m.Picture.width(), m.Picture.height()), QRect(1, 1, 2, 1));
        QCOMPARE(Hex(Pixels(m.Picture)), Hex({kGreen, kGreen}));
        QCOMPARE(QPoint(frames.Members[2].Left, frames.Members[2].Top), QPoint(0, 1));
    }

    void lastMarkerTooCloseToTheEndIsNotLoaded()
    {
        const QByteArray gif =
            WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10)}, false) + QByteArray("\x21\xF9\x04", 3);
        GifFrames frames;
        QVERIFY(LoadAniGifData(gif, frames));
        // A control extension without a picture is no frame.
        QCOMPARE(CountGifFramesData(gif), 1);
        QCOMPARE(frames.Filled, 1);
        QCOMPARE(frames.Count(), 1);
    }

    void damagedFilesStayInside()
    {
        // Every cut of the file and random damage: loads may fail, never
        // reach outside the data (the sanitizer run watches), and what is
        // filled has a picture.
        const QByteArray gif = ThreeFrames();
        QRandomGenerator random(99);
        for (int i = 0; i <= gif.size() + 200; ++i) {
            QByteArray data = gif.left(i);
            if (i > gif.size()) {
                data = gif;
                for (int k = 0; k < 3; ++k)
                    data[random.bounded(int(data.size()))] = char(random.bounded(256));
            }
            GifFrames frames;
            LoadAniGifData(data, frames);
            QVERIFY(frames.Filled <= frames.Count());
            for (int k = 0; k < frames.Filled; ++k)
                QVERIFY(!frames.Members[k].Picture.isNull());
            QVERIFY(CountGifFramesData(data) >= 0);
        }
    }

    void notAnAnimation_data()
    {
        QTest::addColumn<QByteArray>("data");
        GifTestFrame plain = SolidFrame(0, 0, 1, 1, 0, 0);
        plain.controlExtension = false;
        QTest::newRow("no GIF head") << QByteArray("\x89PNG\x00\x21\xF9\x04\x00\x00\x00\x00\x00\x00", 14);
        QTest::newRow("GIF without markers") << WriteGif(1, 1, {plain});
        QTest::newRow("empty") << QByteArray();
    }
    void notAnAnimation()
    {
        QFETCH(QByteArray, data);
        GifFrames frames;
        const QImage kept = Picture(1, 1, {0x445566});
        frames.Members[0].Picture = kept;
        frames.Members[0].Left = 5;
        frames.Members[0].Top = 6;
        frames.Members.emplace_back();
        QVERIFY(LoadAniGifData(data, frames));
        QCOMPARE(frames.Count(), 1);
        QCOMPARE(frames.Filled, 0);
        QCOMPARE(frames.Members[0].Left, 0);
        QCOMPARE(frames.Members[0].Top, 0);
        QCOMPARE(frames.Members[0].Picture, kept);
        QCOMPARE(CountGifFramesData(data), 1);
    }

    void unreadableFiles()
    {
        GifFrames frames;
        QVERIFY(LoadAniGifData(ThreeFrames(), frames));
        QVERIFY(!LoadAniGif(m_dir.filePath("missing.gif"), frames));
        QCOMPARE(frames.Count(), 1);
        QCOMPARE(frames.Filled, 0);
        QCOMPARE(CountGifFrames(m_dir.filePath("missing.gif")), 0);

        // Above 64 MB (a sparse file): refused before it is read.
        const QString big = Write("big.gif", ThreeFrames());
        QFile file(big);
        QVERIFY(file.resize(kMaxGifFileBytes + 1));
        QVERIFY(!LoadAniGif(big, frames));
        QCOMPARE(CountGifFrames(big), 0);
        QVERIFY(file.resize(kMaxGifFileBytes));
        QCOMPARE(CountGifFrames(big), 3);
    }

    // The frames' canvases above 64 M pixels: refused before any frame is
    // decoded (the host is never asked to run between frames), whatever the
    // header claims, and the process's peak memory hardly moves; exactly at
    // the bound the frames load. A frame takes the logical screen widened to
    // its descriptor's rectangle at its offset, as the decoder makes it.
    void pixelBound_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("frame");      // left, top, width, height of each frame
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("beforeImage");
        QTest::addColumn<int>("disposal");   // 0: a control block of length 0, whose disposal is unknown
        QTest::addColumn<bool>("loads");
        const QRect large(0, 0, 1000, 1000);
        // A comment where the descriptor would follow the control extension
        // directly, reading as a frame of 1 x 1 there.
        const QByteArray comment("\x21\xFE\x08\x00\x00\x01\x00\x01\x00\x00\x00\x00", 12);
        QTest::newRow("at the bound") << QSize(2048, 2048) << QRect(0, 0, 1, 1) << 16 << QByteArray() << 1 << true;
        QTest::newRow("above the bound") << QSize(2048, 2048) << QRect(0, 0, 1, 1) << 17 << QByteArray() << 1 << false;
        QTest::newRow("empty screen, large frames") << QSize(0, 0) << large << 80 << QByteArray() << 1 << false;
        QTest::newRow("screen 0 x 1000, large frames") << QSize(0, 1000) << large << 80 << QByteArray() << 1 << false;
        QTest::newRow("screen 1000 x 0, large frames") << QSize(1000, 0) << large << 80 << QByteArray() << 1 << false;
        QTest::newRow("empty screen, small frames") << QSize(0, 0) << QRect(0, 0, 100, 100) << 4 << QByteArray() << 1
                                                    << true;
        QTest::newRow("empty screen, far offsets") << QSize(0, 0) << QRect(5000, 5000, 1, 1) << 3 << QByteArray() << 1
                                                   << false;
        QTest::newRow("a comment before large frames") << QSize(0, 0) << large << 80 << comment << 1 << false;
        // Each frame's region copied aside to be restored: one pixel more
        // each, over the bound; so where the disposal can't be known.
        QTest::newRow("at the bound, restored") << QSize(2048, 2048) << QRect(0, 0, 1, 1) << 16 << QByteArray() << 3
                                                << false;
        QTest::newRow("at the bound, disposal unknown") << QSize(2048, 2048) << QRect(0, 0, 1, 1) << 16
                                                        << QByteArray() << 0 << false;
        QTest::newRow("a comment before small frames") << QSize(1, 1) << QRect(0, 0, 1, 1) << 3 << comment << 1 << true;
    }
    void pixelBound()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, frame);
        QFETCH(int, count);
        QFETCH(QByteArray, beforeImage);
        QFETCH(int, disposal);
        QFETCH(bool, loads);
        QList<GifTestFrame> list;
        for (int k = 0; k < count; ++k) {
            // No pixels: the decoder leaves the picture blank, at full size.
            GifTestFrame f = BlankFrame(frame);
            f.beforeImage = beforeImage;
            f.disposal = disposal;
            if (disposal == 0) {
                f.controlExtension = false;
                f.before = QByteArray("\x21\xF9\x00\x00", 4);
            }
            list << f;
        }
        const QByteArray data = WriteGif(screen.width(), screen.height(), list);
        QVERIFY(data.size() < 64 * 1024);
        GifFrames frames;
        int between = 0;
        const qint64 before = ResetPeakKB();
        QCOMPARE(LoadAniGifData(data, frames, [&] { return ++between > 0; }), loads);
        const qint64 peakRise = StatusKB("VmHWM") - before;
        QCOMPARE(frames.Filled, loads ? count : 0);
        QCOMPARE(between, loads ? count - 1 : 0);
        QCOMPARE(frames.Members[0].Picture.isNull(), !loads);
        if (loads)
            QCOMPARE(frames.Members[count - 1].Picture.size(), frame.size());
        QCOMPARE(CountGifFramesData(data), count);
        if (kPeaksTell)
            QVERIFY2(peakRise < 50 * 1024, qPrintable(QStringLiteral("peak rose by %1 kB").arg(peakRise)));
    }

    // A frame whose image descriptor can't be found counts as over the
    // bound: the file is refused before its first frame is decoded.
    void frameWithoutDescriptor_data()
    {
        QTest::addColumn<QByteArray>("gif");
        GifTestFrame unknown = SolidFrame(0, 0, 3, 2, 1, 10);
        unknown.beforeImage = QByteArray("\x7F", 1);
        QTest::newRow("an unknown block before the image")
            << WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), unknown});
        const QByteArray whole = ThreeFrames();
        QTest::newRow("the last descriptor cut short") << whole.left(whole.size() - 10);
    }
    void frameWithoutDescriptor()
    {
        QFETCH(QByteArray, gif);
        GifFrames frames;
        int between = 0;
        QVERIFY(!LoadAniGifData(gif, frames, [&] { return ++between > 0; }));
        QCOMPARE(between, 0);
        QCOMPARE(frames.Filled, 0);
        QVERIFY(frames.Members[0].Picture.isNull());
    }

    // Files made to dodge the bound: the decoder reads a 0 at the start of a
    // control or application extension as a block, not as the extension's
    // end, and a picture before the first frame is what every frame's
    // decode meets first. Each is read as the decoder reads it, refused
    // before anything is decoded, and its peak memory measured in a process
    // of its own stays below one canvas.
    void craftedFiles_data()
    {
        QTest::addColumn<QByteArray>("gif");
        QTest::addColumn<QSize>("canvas");   // what the decoder takes for each frame (the first)
        QTest::addColumn<int>("pictures");
        // False: refused for a frame the decoder can't make on its own (a
        // picture of 0 x 0 on a screen of 0 x 0) rather than for the bound.
        QTest::addColumn<bool>("bound");
        const QRect large(0, 0, 1000, 1000), none(0, 0, 0, 0);
        QList<GifTestFrame> control, application, head{BlankFrame(large)}, hiddenHead{BlankFrame(large)}, huge;
        head[0].controlExtension = false;
        hiddenHead[0].controlExtension = false;
        hiddenHead[0].before = DecoyExtension(char(0xFF), none);
        for (int k = 0; k < 300; ++k) {
            GifTestFrame c = BlankFrame(large);
            c.controlExtension = false;
            c.before = DecoyExtension(char(0xF9), none);
            control << c;
            GifTestFrame a = BlankFrame(large);
            a.beforeImage = DecoyExtension(char(0xFF), none);
            application << a;
            head << BlankFrame(none);
            hiddenHead << BlankFrame(none);
            GifTestFrame h = BlankFrame(QRect(0, 0, 5600, 5600));
            h.controlExtension = false;
            h.before = DecoyExtension(char(0xF9), QRect(0, 0, 1, 1));
            huge << h;
        }
        QTest::newRow("a control block starting with 0") << WriteGif(0, 0, control) << large.size() << 300 << true;
        QTest::newRow("an application extension starting with 0") << WriteGif(0, 0, application) << large.size()
                                                                   << 300 << true;
        // A picture before the first control extension is the first frame.
        QTest::newRow("a picture in the head, frames 0 x 0") << WriteGif(0, 0, head) << large.size() << 301 << false;
        QTest::newRow("a picture in the head behind an application extension starting with 0")
            << WriteGif(0, 0, hiddenHead) << large.size() << 301 << false;
        QTest::newRow("a 1 x 1 decoy over 5600 x 5600 frames") << WriteGif(0, 0, huge) << QSize(5600, 5600) << 300
                                                                << true;
    }
    void craftedFiles()
    {
        QFETCH(QByteArray, gif);
        QFETCH(QSize, canvas);
        QFETCH(int, pictures);
        QFETCH(bool, bound);
        QVERIFY(gif.size() < 32 * 1024);
        QCOMPARE(CountGifFramesData(gif), pictures);
        const GifPlan plan = PlanAniGif(gif);
        QCOMPARE(plan.complete, bound);
        QCOMPARE(plan.frames.size(), std::size_t(bound ? pictures : 1));
        QCOMPARE(plan.frames.back().decoded.canvas, canvas);
        QCOMPARE(plan.Pixels() > kMaxGifPixels, bound);
        // The decoder does take that canvas (the smaller ones are decoded here).
        if (canvas.width() <= 1000)
            QCOMPARE(DecodePiece(gif, plan.frames.back()).size(), canvas);

        GifFrames frames;
        int between = 0;
        QVERIFY(!LoadAniGifData(gif, frames, [&] { return ++between > 0; }));
        QCOMPARE(frames.Decodes, 0);
        QCOMPARE(frames.DecodedPixels, qint64(0));
        QCOMPARE(between, 0);
        QCOMPARE(frames.Filled, 0);

        const QString path = Write(QStringLiteral("crafted.gif"), gif);
        const ProbeResult r = Probe(path);
        QVERIFY(r.peakRiseKB >= 0);
        QCOMPARE(r.loaded, false);
        QCOMPARE(r.decodes, 0);
        QCOMPARE(r.decodedPixels, qint64(0));
        const qint64 canvasKB = qint64(canvas.width()) * canvas.height() * 4 / 1024;
        QVERIFY2(r.peakRiseKB < canvasKB && r.peakRiseKB <= MemoryBoundKB(canvas),
                 qPrintable(QStringLiteral("peak rose by %1 kB").arg(r.peakRiseKB)));
        qInfo("%s (%lld bytes): peak rose by %lld kB", QTest::currentDataTag(), qint64(gif.size()), r.peakRiseKB);
    }

    // Animations as an image editor writes them still load, every frame
    // showing the pixels the whole animation shows there at that frame,
    // what was decoded being what the blocks said; in a process of its own
    // within the bound.
    void realAnimations_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("delay");
        QTest::newRow("cut frames, restored") << kRealAnimations[0] << 60;
        QTest::newRow("interlaced, restored") << kRealAnimations[1] << 60;
        QTest::newRow("colour tables of their own") << kRealAnimations[2] << 80;
    }
    void realAnimations()
    {
        QFETCH(QString, name);
        QFETCH(int, delay);
        const QString path = RealAnimation(name);
        const QByteArray data = fixture::ReadFile(path);
        QVERIFY(data != "<missing>");
        GifFrames frames;
        QVERIFY(LoadAniGif(path, frames));
        QCOMPARE(frames.Filled, 20);
        QCOMPARE(frames.Count(), 20);
        QCOMPARE(CountGifFrames(path), 20);
        const GifPlan plan = PlanAniGif(data);
        QVERIFY(plan.complete);
        QCOMPARE(frames.Decodes, 20);
        QCOMPARE(frames.DecodedPixels, plan.Pixels());
        QImageReader whole(path);
        for (int k = 0; k < 20; ++k) {
            const GifFrame &m = frames.Members[k];
            const GifPlace &p = plan.frames[k].place;
            QCOMPARE(m.Delay, delay);
            // The first frame is the whole canvas.
            const QRect place = k == 0 ? QRect(0, 0, 48, 48) : QRect(p.left, p.top, p.width, p.height);
            QCOMPARE(QRect(m.Left, m.Top, m.Picture.width(), m.Picture.height()), place);
            const QImage shown = whole.read().convertToFormat(QImage::Format_RGB32);
            QVERIFY(!shown.isNull());
            int drawn = 0;
            for (int y = 0; y < m.Picture.height(); ++y) {
                for (int x = 0; x < m.Picture.width(); ++x) {
                    const QRgb px = m.Picture.pixel(x, y) & 0xFFFFFF;
                    if (px == 0xFF00FF)
                        continue;
                    ++drawn;
                    QCOMPARE(Hex({px}), Hex({shown.pixel(place.left() + x, place.top() + y) & 0xFFFFFF}));
                }
            }
            QVERIFY(drawn > 0);
        }
        const ProbeResult r = Probe(path);
        QVERIFY(r.loaded);
        QCOMPARE(r.filled, 20);
        QCOMPARE(r.decodes, 20);
        QVERIFY2(r.peakRiseKB >= 0 && r.peakRiseKB <= MemoryBoundKB(QSize(48, 48)),
                 qPrintable(QStringLiteral("peak rose by %1 kB").arg(r.peakRiseKB)));
        qInfo("%s: peak rose by %lld kB", qPrintable(name), r.peakRiseKB);
    }

    // The animations common writers make, ImageMagick's with the first
    // frame's control extension right behind the colour table: every frame,
    // put together with those before it, is what Qt's reader shows, with its
    // delay, and the animation moves.
    void writersFiles_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = WritersFiles();
        QVERIFY(names.size() >= 19);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void writersFiles()
    {
        QFETCH(QString, name);
        const QByteArray data = fixture::ReadFile(RealAnimation(QStringLiteral("writers/") + name));
        QVERIFY(data != "<missing>");
        const qsizetype at = HeadSize(data);
        if (name.startsWith(QLatin1String("imagemagick")))
            QCOMPARE(data.mid(at, 2), QByteArray("\x21\xF9"));
        // ImageMagick's first control extension behind a full colour table:
        // no block end before it.
        if (name == QLatin1String("imagemagick.gif") || name == QLatin1String("imagemagick-interlaced.gif"))
            QVERIFY(data[at - 1] != 0);
        QCOMPARE(AgainstQt(data), QString());
        GifFrames frames;
        QVERIFY(LoadAniGifData(data, frames));
        QCOMPARE(frames.Filled, 4);
        QCOMPARE(frames.Decodes, 4);
        QCOMPARE(frames.DecodedPixels, PlanAniGif(data).Pixels());
        GifCanvas canvas;
        QImage previous;
        for (int k = 0; k < 4; ++k) {
            QVERIFY(ComposeGifFrame(frames, k, canvas));
            QVERIFY2(canvas.Picture != previous, qPrintable(QStringLiteral("frame %1").arg(k + 1)));
            previous = canvas.Picture;
        }
    }

    // Layouts of blocks and disposals beyond those files: each frame as Qt's
    // reader shows it.
    void layoutsAsQtReadsThem_data()
    {
        QTest::addColumn<QByteArray>("gif");
        QTest::addColumn<int>("count");
        GifTestFrame doubled = SolidFrame(0, 0, 3, 2, 1, 20);
        doubled.before = QByteArray("\x21\xF9\x04\x04\x32\x00\x00\x00", 8);
        QTest::newRow("two control extensions in a row, the last counts")
            << WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), doubled}) << 2;
        GifTestFrame endless = SolidFrame(0, 0, 3, 2, 1, 10);
        endless.beforeImage = QByteArray("\x21\xFE\x7F", 3);
        QTest::newRow("an extension running past the file's end")
            << WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), endless}) << 1;

        GifTestCanvas odd;   // a last colour whose last byte is not 0
        odd.width = 3;
        odd.height = 2;
        odd.palette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(10, 20, 30)};
        GifTestFrame first = SolidFrame(0, 0, 3, 2, 0, 10);
        first.beforeImage = QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
        QTest::newRow("the control extension right behind the colour table, then the loop")
            << WriteGif(odd, {first, SolidFrame(1, 0, 2, 2, 1, 20), SolidFrame(0, 1, 3, 1, 2, 30)}) << 3;
        GifTestFrame bare = SolidFrame(0, 0, 3, 2, 0, 0);
        bare.controlExtension = false;
        QTest::newRow("the first frame without a control extension")
            << WriteGif(3, 2, {bare, SolidFrame(1, 0, 2, 2, 1, 20), SolidFrame(0, 1, 3, 1, 2, 30)}) << 3;

        GifTestFrame holes = SolidFrame(0, 0, 3, 2, 1, 30);   // the next frame keeps its delay too
        holes.indices = {3, 1, 3, 1, 3, 1};
        holes.transparentIndex = 3;
        GifTestFrame keeps = SolidFrame(0, 0, 3, 2, 2, 10);
        keeps.indices = {3, 2, 2, 3, 2, 3};
        keeps.controlExtension = false;
        QTest::newRow("a frame without a control extension keeps the transparent index")
            << WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), holes, keeps}) << 3;

        GifTestCanvas background = odd;
        background.background = 2;
        GifTestFrame cleared = SolidFrame(1, 1, 1, 1, 1, 10);
        cleared.disposal = 2;
        QTest::newRow("cleared to the background colour")
            << WriteGif(background, {SolidFrame(0, 0, 3, 2, 0, 10), cleared, SolidFrame(0, 0, 1, 1, 3, 10)}) << 3;
        GifTestFrame offCanvas = SolidFrame(5, 0, 1, 1, 1, 10);
        offCanvas.disposal = 2;
        QTest::newRow("a frame off the canvas cleared")
            << WriteGif(background, {SolidFrame(0, 0, 3, 2, 0, 10), offCanvas, SolidFrame(0, 0, 1, 1, 3, 10)}) << 3;

        GifTestCanvas noTable = odd;
        noTable.globalTable = false;
        QList<GifTestFrame> local{SolidFrame(0, 0, 3, 2, 2, 10), SolidFrame(1, 0, 2, 1, 1, 10),
                                  SolidFrame(2, 1, 1, 1, 0, 10)};
        local[0].indices = {3, 1, 1, 1, 1, 1};
        local[1].disposal = 2;
        for (GifTestFrame &f : local)
            f.localPalette = odd.palette;
        QTest::newRow("cleared to the first pixel without a global colour table") << WriteGif(noTable, local) << 3;

        GifTestFrame restoredFirst = SolidFrame(0, 0, 3, 2, 0, 10);
        restoredFirst.disposal = 3;
        QTest::newRow("the first frame restored on an opaque canvas")
            << WriteGif(3, 2, {restoredFirst, SolidFrame(1, 1, 1, 1, 1, 10)}) << 2;
        GifTestFrame smallFirst = SolidFrame(1, 1, 2, 1, 0, 10);
        smallFirst.disposal = 3;
        smallFirst.transparentIndex = 3;
        smallFirst.indices = {3, 0};
        QTest::newRow("a small transparent first frame restored")
            << WriteGif(background, {smallFirst, SolidFrame(0, 0, 1, 1, 1, 10)}) << 2;
        GifTestFrame restored = SolidFrame(0, 0, 2, 2, 1, 10);
        restored.disposal = 3;
        QTest::newRow("a frame restored to what was under it")
            << WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), restored, SolidFrame(2, 1, 1, 1, 2, 10)}) << 3;
        GifTestFrame interlaced = SolidFrame(0, 0, 3, 9, 1, 10);
        interlaced.interlaced = true;
        interlaced.transparentIndex = 3;
        for (int i = 0; i < 27; ++i)
            interlaced.indices[i] = std::uint8_t(i % 4 == 0 ? 3 : i % 3);
        QTest::newRow("an interlaced frame with holes")
            << WriteGif(3, 9, {SolidFrame(0, 0, 3, 9, 2, 10), interlaced}) << 2;
        // Past the screen's bottom, 3 and 4 rows on it: the decoder's passes
        // write one of them twice, from data rows past those shown.
        for (const int rows : {3, 4}) {
            GifTestFrame below = SolidFrame(0, 6 - rows, 3, 6, 1, 10);
            below.interlaced = true;
            for (int i = 0; i < 18; ++i)
                below.indices[i] = std::uint8_t(i / 3 % 3);
            QTest::newRow(qPrintable(QStringLiteral("an interlaced frame past the screen's bottom, %1 rows on it").arg(rows)))
                << WriteGif(3, 6, {SolidFrame(0, 0, 3, 6, 3, 10), below}) << 2;
        }
    }
    void layoutsAsQtReadsThem()
    {
        QFETCH(QByteArray, gif);
        QFETCH(int, count);
        QCOMPARE(ReadWithQt(gif, kGifTransparent).frames.size(), count);
        QCOMPARE(AgainstQt(gif), QString());
    }

    // A first frame with a colour table of its own that leaves part of the
    // screen uncovered: the rest is that table's background colour (Qt's
    // reader clears it before it has read the table, to whatever its memory
    // held), the same on every load; with a transparent colour, transparent.
    void firstFrameWithItsOwnTable_data()
    {
        QTest::addColumn<int>("transparent");
        QTest::addColumn<quint32>("around");
        QTest::newRow("opaque") << -1 << quint32(0x204060);
        QTest::newRow("transparent") << 2 << quint32(kGifTransparent);
    }
    void firstFrameWithItsOwnTable()
    {
        QFETCH(int, transparent);
        QFETCH(quint32, around);
        GifTestCanvas canvas;
        canvas.width = 4;
        canvas.height = 3;
        canvas.background = 1;
        GifTestFrame first = SolidFrame(1, 1, 2, 1, 3, 10);
        first.localPalette = {qRgb(9, 9, 9), qRgb(0x20, 0x40, 0x60), qRgb(1, 2, 3), qRgb(200, 100, 0)};
        first.transparentIndex = transparent;
        const QByteArray gif = WriteGif(canvas, {first, SolidFrame(0, 0, 1, 1, 2, 10)});
        QList<quint32> want(12, around);
        want[5] = want[6] = 0xC86400;
        for (int load = 0; load < 5; ++load) {
            GifFrames frames;
            QVERIFY(LoadAniGifData(gif, frames));
            QCOMPARE(frames.Filled, 2);
            GifCanvas shown;
            QVERIFY(ComposeGifFrame(frames, 0, shown));
            QCOMPARE(Hex(Pixels(shown.Picture)), Hex(want));
            QVERIFY(ComposeGifFrame(frames, 1, shown));
            want[0] = 0x0000FF;
            QCOMPARE(Hex(Pixels(shown.Picture)), Hex(want));
            want[0] = around;
        }
    }

    // Small animations of every mix the writers' files hold and more: frames
    // anywhere on the screen (some past its edge), every disposal, with and
    // without transparency, control extension, colour table of their own,
    // global table or interlacing. Each, put together, is what Qt's reader
    // shows.
    void mixedAnimationsAsQtShowsThem()
    {
        QRandomGenerator random(2024);
        const QList<QRgb> local{qRgb(9, 9, 9), qRgb(200, 100, 0), qRgb(0, 120, 240), qRgb(255, 255, 255)};
        for (int file = 0; file < 600; ++file) {
            GifTestCanvas canvas;
            canvas.width = 1 + random.bounded(6);
            canvas.height = 1 + random.bounded(6);
            canvas.globalTable = random.bounded(6) != 0;
            canvas.background = random.bounded(5);
            canvas.loop = random.bounded(2);
            QList<GifTestFrame> list;
            bool transparent = false;
            const int count = 2 + random.bounded(4);
            for (int k = 0; k < count; ++k) {
                const bool past = random.bounded(8) == 0;
                const int left = random.bounded(canvas.width + (past ? 2 : 0));
                const int top = random.bounded(canvas.height + (past ? 2 : 0));
                const int width = 1 + random.bounded(std::max(1, canvas.width - left + (past ? 2 : 0)));
                const int height = 1 + random.bounded(std::max(1, canvas.height - top + (past ? 2 : 0)));
                GifTestFrame f = SolidFrame(left, top, width, height, 0, int(random.bounded(4)) * 5);
                for (std::uint8_t &index : f.indices)
                    index = std::uint8_t(random.bounded(4));
                f.disposal = random.bounded(8) == 0 ? 4 + random.bounded(4) : random.bounded(4);
                f.transparentIndex = random.bounded(3) == 0 ? random.bounded(4) : -1;
                f.controlExtension = k == 0 || random.bounded(6) != 0;
                // (An interlaced picture of up to 4 rows on the screen has
                // Qt's reader write one row twice; where the second holds a
                // transparent pixel the first picture of a decode shows it,
                // a later one what was there: not with transparency.)
                // (A frame without a control extension keeps the transparency before it.)
                if (f.controlExtension)
                    transparent = f.transparentIndex >= 0;
                const bool fewRows = std::min(top + height, canvas.height) - top <= 4;
                f.interlaced = random.bounded(5) == 0 && (!fewRows || !transparent);
                // (Qt's reader clears the screen under a first frame with a
                // table of its own to a colour of that table before it has
                // read it, whatever its memory held: firstFrameWithItsOwnTable.)
                if (!canvas.globalTable || (k > 0 && random.bounded(5) == 0))
                    f.localPalette = local;
                list << f;
            }
            const QByteArray gif = WriteGif(canvas, list);
            QVERIFY2(AgainstQt(gif).isEmpty(), qPrintable(QStringLiteral("file %1 (%2): %3")
                                                              .arg(file).arg(QString::fromLatin1(gif.toHex()))
                                                              .arg(AgainstQt(gif))));
        }
    }

    // The blocks are read as the decoder reads them: on real animations,
    // the crafted files and damaged copies of them, every frame the decoder
    // makes something of comes on the canvas the reading foretold.
    void blocksReadAsTheDecoderReadsThem()
    {
        QList<QByteArray> corpus;
        for (const QString &name : kRealAnimations)
            corpus << fixture::ReadFile(RealAnimation(name));
        corpus << ThreeFrames();
        const QRect large(0, 0, 300, 200);
        GifTestFrame control = BlankFrame(large), application = BlankFrame(large), head = BlankFrame(large);
        control.controlExtension = false;
        control.before = DecoyExtension(char(0xF9), QRect(0, 0, 1, 1));
        application.beforeImage = DecoyExtension(char(0xFF), QRect(0, 0, 1, 1));
        head.controlExtension = false;
        head.before = DecoyExtension(char(0xFF), QRect(0, 0, 1, 1));
        // A picture of 0 x 0 on a screen of 0 x 0: the frames end before it.
        const QByteArray withEmpty = WriteGif(0, 0, {head, BlankFrame(QRect(1, 1, 1, 1)), BlankFrame(QRect(0, 0, 0, 0))});
        corpus << WriteGif(0, 0, {control, control, control}) << WriteGif(0, 0, {application, application})
               << withEmpty << WriteGif(7, 0, {application, head, control});
        const int made = int(corpus.size());
        for (const QString &name : WritersFiles())
            corpus << fixture::ReadFile(RealAnimation(QStringLiteral("writers/") + name));
        const int originals = int(corpus.size());
        // Damaged copies: of the files above, then of the writers' files.
        QRandomGenerator random(61);
        for (int i = 0; i < 2400; ++i) {
            QByteArray d = i < 1800 ? corpus[random.bounded(made)] : corpus[made + random.bounded(originals - made)];
            for (int e = 1 + random.bounded(3); e > 0; --e) {
                const int at = random.bounded(int(d.size()));
                switch (random.bounded(4)) {
                case 0: d[at] = char(random.bounded(256)); break;
                case 1: d[at] = 0; break;   // a block length of 0 where there was none
                case 2: d.insert(at, char(random.bounded(256))); break;
                default: d.remove(at, 1); break;
                }
            }
            corpus << d;
        }
        const int limit = QImageReader::allocationLimit();
        const auto restore = qScopeGuard([&] { QImageReader::setAllocationLimit(limit); });
        QImageReader::setAllocationLimit(16);
        int compared = 0;
        for (int i = 0; i < corpus.size(); ++i) {
            const QByteArray &d = corpus[i];
            const GifPlan plan = PlanAniGif(d);
            if (i < originals)
                QCOMPARE(plan.complete, d != withEmpty);
            for (const GifFramePlan &f : plan.frames) {
                const QImage image = DecodePiece(d, f);
                if (image.isNull())
                    continue;
                QVERIFY2(image.size() == f.decoded.canvas,
                         qPrintable(QStringLiteral("file %1 (%2): decoded %3 x %4, read %5 x %6")
                                        .arg(i).arg(QString::fromLatin1(d.toHex()))
                                        .arg(image.width()).arg(image.height())
                                        .arg(f.decoded.canvas.width()).arg(f.decoded.canvas.height())));
                ++compared;
            }
        }
        QVERIFY2(compared > 10000, qPrintable(QString::number(compared)));
    }

    // What the decoder makes is held to the plan, whatever the plan says: a
    // decode that makes more than its plan said ends the load, and while a
    // frame decodes the decoder's allocation limit is what is left of the
    // bound, so a canvas beyond the bound is never made.
    void decodesHeldToWhatIsLeft()
    {
        // Canvases of 1000 x 1000 (a screen of 1000 x 0, frames of 1 x 1 on
        // row 999), then one of 1000 x 5000.
        QList<GifTestFrame> list;
        for (int k = 0; k < 63; ++k)
            list << BlankFrame(QRect(0, 999, 1, 1));
        list << BlankFrame(QRect(0, 4999, 1, 1));
        const QByteArray gif = WriteGif(1000, 0, list);
        GifPlan plan = PlanAniGif(gif);
        QVERIFY(plan.complete);
        QCOMPARE(plan.frames.front().decoded.canvas, QSize(1000, 1000));
        QCOMPARE(plan.frames.back().decoded.canvas, QSize(1000, 5000));
        QVERIFY(plan.Pixels() > kMaxGifPixels);
        GifFrames frames;
        QVERIFY(!LoadAniGifData(gif, frames));
        QCOMPARE(frames.Decodes, 0);

        // A plan that takes the last frame for one like the others.
        plan.frames.back().decoded.canvas = QSize(1000, 1000);
        QVERIFY(plan.Pixels() <= kMaxGifPixels);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("allocation limit")));
        QVERIFY(!LoadAniGifPlanned(gif, plan, frames));
        QCOMPARE(frames.Decodes, 64);
        QCOMPARE(frames.Filled, 63);
        QCOMPARE(frames.DecodedPixels, qint64(63) * 1000 * 1000);

        // A plan that takes the first frame for 1 x 1: the load ends after it.
        plan = PlanAniGif(gif);
        plan.frames.resize(3);
        plan.frames.front().decoded.canvas = QSize(1, 1);
        QVERIFY(!LoadAniGifPlanned(gif, plan, frames));
        QCOMPARE(frames.Decodes, 1);
        QCOMPARE(frames.Filled, 0);
        QCOMPARE(frames.DecodedPixels, qint64(1000) * 1000);
    }

    // The decoder's allocation limit is the host's again between frames and
    // after the load.
    void allocationLimitGivenBack()
    {
        const int limit = QImageReader::allocationLimit();
        const auto restore = qScopeGuard([&] { QImageReader::setAllocationLimit(limit); });
        QImageReader::setAllocationLimit(7);
        QList<int> seen;
        GifFrames frames;
        QVERIFY(LoadAniGifData(ThreeFrames(), frames, [&] {
            seen << QImageReader::allocationLimit();
            return true;
        }));
        QCOMPARE(seen, QList<int>({7, 7}));
        QCOMPARE(QImageReader::allocationLimit(), 7);
        QCOMPARE(frames.Decodes, 3);
        QCOMPARE(frames.DecodedPixels, qint64(3 * 6));
    }

    // The host runs between frames; when it answers false (another load took
    // the frames over) the running load ends without touching them again.
    void betweenFrames()
    {
        GifFrames frames;
        int calls = 0;
        QVERIFY(!LoadAniGifData(ThreeFrames(), frames, [&] {
            ++calls;
            return LoadAniGifData(WriteGif(2, 1, {SolidFrame(0, 0, 2, 1, 0, 5), SolidFrame(1, 0, 1, 1, 2, 6)}),
                                  frames) && false;
        }));
        QCOMPARE(calls, 1);
        QCOMPARE(frames.Count(), 2);
        QCOMPARE(frames.Filled, 2);
        QCOMPARE(frames.Members[1].Delay, 60);
        QCOMPARE(frames.Members[0].Picture.size(), QSize(2, 1));
    }

    void currentFolderIsLeftAlone()
    {
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        {
            QFile user("temp.gif");
            QVERIFY(user.open(QIODevice::WriteOnly));
            user.write("the user's own file");
        }
        const QStringList before = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        GifFrames frames;
        const bool loaded = LoadAniGif(Write("cwd.gif", ThreeFrames()), frames);
        const QStringList after = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QFile user("temp.gif");
        QVERIFY(user.open(QIODevice::ReadOnly));
        const QByteArray content = user.readAll();
        QDir::setCurrent(previous);
        QVERIFY(loaded);
        QCOMPARE(frames.Filled, 3);
        QCOMPARE(after, before);
        QCOMPARE(content, QByteArray("the user's own file"));
    }
};

QTEST_GUILESS_MAIN(TestAniGif)
#include "test_anigif.moc"
