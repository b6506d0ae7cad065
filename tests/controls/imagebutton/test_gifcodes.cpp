// The picture data the GIF loader hands Qt's decoder: never more pixels,
// counted from its LZW codes, than the rectangle of the picture clipped to
// the logical screen, however long the file's data runs on (frames larger
// than the screen, data past the rectangle, a run of longest codes), and
// what the decoder shows of the frame the same as from the file's own data.
// Real animations go to the decoder as they are, one frame per turn of the
// host's loop.

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

#include "controls/imagebutton/anigif.h"
#include "tests/controls/imagebutton/gifpixels.h"
#include "tests/controls/imagebutton/gifwriter.h"
#include "tests/controls/imagebutton/qtgif.h"
#include "platform/base/filefixture.h"

using namespace vlt::imagebutton;
using namespace vlt::test;

namespace {

QImage Decode(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    return reader.read();
}

// The head and the frame's bytes, as the file holds them.
QByteArray Original(const QByteArray &data, const GifPlan &plan, std::size_t k)
{
    const GifFramePlan &f = plan.frames[k];
    return data.left(plan.frames.front().begin) + data.mid(f.begin, f.end - f.begin);
}

// The pixels of the rectangle clipped to the screen of the decode; an
// interlaced one of 3 or 4 rows there has the decoder's passes write a row
// of them twice.
qint64 ClippedPixels(const GifImage &image, bool interlaced)
{
    const QRect shown = QRect(image.place.left, image.place.top, image.place.width, image.place.height)
                            .intersected(QRect(QPoint(0, 0), image.canvas));
    const int twice = interlaced && (shown.height() == 3 || shown.height() == 4) ? 1 : 0;
    return qint64(shown.width()) * (shown.height() + twice);
}

// A frame of a pattern of all four colours, so that each pixel tells where it went.
GifTestFrame Pattern(int left, int top, int width, int height)
{
    GifTestFrame f = SolidFrame(left, top, width, height, 0, 10);
    for (int i = 0; i < f.indices.size(); ++i)
        f.indices[i] = std::uint8_t((i * 7 + i / width) % 4);
    return f;
}

} // namespace

class TestGifCodes : public QObject
{
    Q_OBJECT

private slots:
    // Files made like those that took minutes, and honest frames that reach
    // past the screen: each frame's data as handed to the decoder makes no
    // more pixels than its clipped rectangle; the decoder shows the same of
    // the frame where it is cheap to have it walk the file's own data; one
    // decode per turn of the host's loop.
    void heldToTheClippedRectangle_data()
    {
        QTest::addColumn<QByteArray>("gif");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("compare");   // the file's own data decoded too
        QTest::addColumn<bool>("cut");       // some frame's data is not the file's
        const QList<GifTestFrame> honest(3, SolidFrame(0, 0, 300, 300, 1, 10));
        QTest::newRow("honest frames of 300 x 300 on a screen of 1 x 1") << WriteGif(1, 1, honest) << 3 << true
                                                                          << true;
        const QList<GifTestFrame> runOn(3, RunFrame(1, 1, 2'000'000));
        QTest::newRow("frames of 1 x 1 whose data runs on for 2 M pixels") << WriteGif(1, 1, runOn) << 3 << false
                                                                            << true;
        QTest::newRow("a frame of 1 x 1 with data for 500 M pixels")
            << WriteGif(1, 1, {RunFrame(1, 1, 500'000'000), SolidFrame(0, 0, 1, 1, 2, 10)}) << 2 << false << true;
        GifTestFrame wide = Pattern(2, 3, 30, 20);
        QTest::newRow("wider and taller than the screen") << WriteGif(10, 8, {wide, wide}) << 2 << true << true;
        wide.interlaced = true;
        QTest::newRow("the same, interlaced") << WriteGif(10, 8, {wide, wide}) << 2 << true << true;
        wide.transparentIndex = 3;
        QTest::newRow("the same, with a transparent colour") << WriteGif(10, 8, {wide, wide}) << 2 << true << true;
        GifTestFrame tall = Pattern(0, 0, 10, 30);
        tall.interlaced = true;
        QTest::newRow("taller than the screen, interlaced") << WriteGif(10, 8, {tall, tall}) << 2 << true << true;
        GifTestFrame few = Pattern(0, 5, 10, 30);   // 3 rows on the screen
        few.interlaced = true;
        for (int i = 0; i < few.indices.size(); ++i)   // the first pass's rows differ
            few.indices[i] = std::uint8_t((i / 10 / 8 + i % 10) % 4);
        QTest::newRow("past the screen's bottom, interlaced, 3 rows on it") << WriteGif(10, 8, {few, few}) << 2 << true
                                                                            << true;
        QTest::newRow("below the screen") << WriteGif(10, 8, {Pattern(0, 0, 10, 8), Pattern(0, 8, 10, 8)}) << 2
                                          << true << true;
        // (Interlaced, such data would show rows of its own in a frame of
        // fewer than 5 rows, which the decoder's passes leave a row short.)
        GifTestFrame past = Pattern(3, 3, 4, 4);
        past.indices = Pattern(0, 0, 4, 25).indices;
        QTest::newRow("data past its rectangle") << WriteGif(10, 10, {past, past}) << 2 << true << true;
        QTest::newRow("within the screen") << WriteGif(10, 8, {Pattern(0, 0, 10, 8), Pattern(2, 2, 5, 5)}) << 2
                                           << true << false;
    }
    void heldToTheClippedRectangle()
    {
        QFETCH(QByteArray, gif);
        QFETCH(int, count);
        QFETCH(bool, compare);
        QFETCH(bool, cut);
        const GifPlan plan = PlanAniGif(gif);
        QVERIFY(plan.complete);
        QCOMPARE(int(plan.frames.size()), count);
        bool someCut = false;
        for (std::size_t k = 0; k < plan.frames.size(); ++k) {
            const QByteArray input = GifDecoderInput(gif, plan, k);
            QVERIFY(!input.isNull());
            const GifFirstImage handed = CountFirstImage(input);
            const GifImage &image = plan.frames[k].decoded;
            const bool interlaced = quint8(input.at(image.descriptor + 9)) & 0x40;
            const qint64 shown = ClippedPixels(image, interlaced);
            QVERIFY2(handed.pixels >= 0 && handed.pixels <= shown,
                     qPrintable(QStringLiteral("frame %1: %2 pixels handed, %3 shown").arg(k).arg(handed.pixels).arg(shown)));
            const QByteArray original = Original(gif, plan, k);
            someCut |= input != original;
            if (!compare)
                continue;
            // Every pixel of the frame's rectangle as the file's own data shows it.
            const QImage mine = Decode(input), theirs = Decode(original);
            QCOMPARE(mine.size(), theirs.size());
            const GifPlace &p = plan.frames[k].place;
            const QRect frame = QRect(p.left, p.top, p.width, p.height).intersected(theirs.rect());
            QCOMPARE(mine.copy(frame), theirs.copy(frame));
        }
        QCOMPARE(someCut, cut);
        GifFrames frames;
        int turns = 0;
        QVERIFY(LoadAniGifData(gif, frames, [&] { return ++turns > 0; }));
        QCOMPARE(frames.Filled, count);
        QCOMPARE(frames.Decodes, turns + 1);
    }

    // Frames whose data runs past their rectangle and is so wide that the
    // cut's codes reach 12 bits (the wider ones fill the code table and
    // clear it, some more than once): each code is as wide as the decoder
    // reads it, so every pixel of the rectangle shows as Qt's reader shows
    // the file's own data there.
    void wideFramesCodedAnew_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("dataRows");      // the rows of pixels the data holds
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("colours");
        QTest::newRow("4091 x 1, 256 colours") << 4091 << 1 << 2 << 4091 << 256;
        QTest::newRow("4096 x 1, 256 colours") << 4096 << 1 << 3 << 4096 << 256;
        QTest::newRow("9000 x 1, 256 colours") << 9000 << 1 << 2 << 9000 << 256;
        QTest::newRow("3000 x 3, 256 colours") << 3000 << 3 << 5 << 3000 << 256;
        QTest::newRow("6000 x 2 on a screen 4091 wide, 256 colours") << 6000 << 2 << 3 << 4091 << 256;
        QTest::newRow("8191 x 1, 4 colours") << 8191 << 1 << 2 << 8191 << 4;
        QTest::newRow("20000 x 1, 4 colours") << 20000 << 1 << 2 << 20000 << 4;
    }
    void wideFramesCodedAnew()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, dataRows);
        QFETCH(int, screenWidth);
        QFETCH(int, colours);
        GifTestCanvas canvas;
        canvas.width = screenWidth;
        canvas.height = height;
        canvas.palette.clear();
        for (int i = 0; i < colours; ++i)
            canvas.palette << qRgb(i, 255 - i, (i * 37) & 0xFF);
        // Colours at random (of a fixed seed): few repeats, many codes.
        QRandomGenerator random(4091);
        GifTestFrame f = SolidFrame(0, 0, width, height, 0, 10);
        f.indices.clear();
        for (qint64 i = 0; i < qint64(width) * dataRows; ++i)
            f.indices << std::uint8_t(random.bounded(colours));
        const QByteArray gif = WriteGif(canvas, {f, SolidFrame(0, 0, 1, 1, 1, 10)});
        const GifPlan plan = PlanAniGif(gif);
        QVERIFY(plan.complete);
        const QByteArray input = GifDecoderInput(gif, plan, 0);
        const QByteArray original = Original(gif, plan, 0);
        QVERIFY(!input.isNull());
        QVERIFY(input != original);
        const GifFirstImage handed = CountFirstImage(input);
        QCOMPARE(handed.pixels, qint64(std::min(width, screenWidth)) * height);
        QCOMPARE(handed.widestCode, 12);
        const QImage mine = Decode(input), theirs = Decode(original);
        QCOMPARE(mine.size(), theirs.size());
        const QRect frame = QRect(0, 0, width, height).intersected(theirs.rect());
        // No transparency in these frames: their colours are all there is.
        const QString difference = FirstDifference(mine.copy(frame), theirs.copy(frame));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Animations as an image editor writes them reach the decoder byte for byte.
    void realAnimationsGoAsTheyAre()
    {
        for (const char *name : {"spin20.gif", "spin20-previous-interlaced.gif", "spin20-local.gif"}) {
            const QByteArray data =
                fixture::ReadFile(QStringLiteral(VLT_SOURCE_DIR "/tests/controls/imagebutton/data/") + name);
            const GifPlan plan = PlanAniGif(data);
            QVERIFY(plan.complete);
            QCOMPARE(plan.frames.size(), std::size_t(20));
            for (std::size_t k = 0; k < plan.frames.size(); ++k)
                QCOMPARE(GifDecoderInput(data, plan, k), Original(data, plan, k));
        }
    }

    // Data whose codes refer to codes not made yet can't be cut without the
    // decoder's own walk: running on past the rectangle before its pixels
    // are all known, it is refused before anything is decoded; within it,
    // the decoder has it as it is.
    void codesOfCodesNotMadeYet_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("loads");
        QTest::newRow("within the rectangle") << 2 << true;
        QTest::newRow("past the rectangle") << 100 << false;
    }
    void codesOfCodesNotMadeYet()
    {
        QFETCH(int, pixels);
        QFETCH(bool, loads);
        // After the clear code, code 7 where a palette index belongs: the
        // next code makes an entry of it before the table holds it.
        QList<int> codes{4, 7};
        for (int i = 1; i < pixels; ++i)
            codes << 0;
        codes << 5;
        GifTestFrame f = RunFrame(2, 1, 1);
        f.data = CodesData(2, codes);
        const QByteArray gif = WriteGif(2, 1, {f, SolidFrame(0, 0, 2, 1, 2, 10)});
        GifFrames frames;
        int turns = 0;
        QCOMPARE(LoadAniGifData(gif, frames, [&] { return ++turns > 0; }), loads);
        QCOMPARE(frames.Decodes, loads ? 2 : 0);
    }
};

QTEST_GUILESS_MAIN(TestGifCodes)
#include "test_gifcodes.moc"
