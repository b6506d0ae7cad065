// Animated GIF frames: marker splitting, delays, offsets, members sized to
// their descriptors, transparency, failures, the bound on the pixels a file
// may take, and that nothing is written to the current folder.

#include <QRandomGenerator>
#include <QtTest>
#include <QDir>
#include <QTemporaryDir>

#include "controls/imagebutton/anigif.h"
#include "tests/controls/imagebutton/gifwriter.h"
#include "tests/controls/imagebutton/pixelfixture.h"

using namespace vlt::imagebutton;
using namespace vlt::test;

namespace {

// A field of this process's status in kB ("VmHWM", "VmRSS"); -1 unread.
qint64 StatusKB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Sets the peak memory back to the memory in use, where the system lets it,
// and returns it: the mark from which a peak's rise is measured.
qint64 ResetPeakKB()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    return StatusKB("VmHWM");
}

constexpr quint32 kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

QByteArray ThreeFrames()
{
    return WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), SolidFrame(1, 0, 2, 2, 1, 20),
                           SolidFrame(0, 1, 3, 1, 2, 30)});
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

    void markerInsideTheData()
    {
        // A comment holding 00 21 F9 cuts the file there: the piece behind it
        // has no image descriptor, so the file is refused before any frame
        // is decoded.
        GifTestFrame second = SolidFrame(1, 0, 2, 2, 1, 20);
        second.before = QByteArray("\x21\xFE\x10\x00\x21\xF9xxxxxxxxxxxxx\x00", 20);
        const QByteArray gif = WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), second});
        QCOMPARE(CountGifFramesData(gif), 3);
        GifFrames frames;
        QVERIFY(!LoadAniGifData(gif, frames));
        QCOMPARE(frames.Filled, 0);
        QVERIFY(frames.Members[0].Picture.isNull());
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
        QCOMPARE(CountGifFramesData(gif), 2);
        // The animation's frame count is what was filled.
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
        QTest::addColumn<bool>("loads");
        const QRect large(0, 0, 1000, 1000);
        // A comment where the descriptor would follow the control extension
        // directly, reading as a frame of 1 x 1 there.
        const QByteArray comment("\x21\xFE\x08\x00\x00\x01\x00\x01\x00\x00\x00\x00", 12);
        QTest::newRow("at the bound") << QSize(2048, 2048) << QRect(0, 0, 1, 1) << 16 << QByteArray() << true;
        QTest::newRow("above the bound") << QSize(2048, 2048) << QRect(0, 0, 1, 1) << 17 << QByteArray() << false;
        QTest::newRow("empty screen, large frames") << QSize(0, 0) << large << 80 << QByteArray() << false;
        QTest::newRow("screen 0 x 1000, large frames") << QSize(0, 1000) << large << 80 << QByteArray() << false;
        QTest::newRow("screen 1000 x 0, large frames") << QSize(1000, 0) << large << 80 << QByteArray() << false;
        QTest::newRow("empty screen, small frames") << QSize(0, 0) << QRect(0, 0, 100, 100) << 4 << QByteArray()
                                                    << true;
        QTest::newRow("empty screen, far offsets") << QSize(0, 0) << QRect(5000, 5000, 1, 1) << 3 << QByteArray()
                                                   << false;
        QTest::newRow("a comment before large frames") << QSize(0, 0) << large << 80 << comment << false;
        QTest::newRow("a comment before small frames") << QSize(1, 1) << QRect(0, 0, 1, 1) << 3 << comment << true;
    }
    void pixelBound()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, frame);
        QFETCH(int, count);
        QFETCH(QByteArray, beforeImage);
        QFETCH(bool, loads);
        QList<GifTestFrame> list;
        for (int k = 0; k < count; ++k) {
            // No pixels: the decoder leaves the picture blank, at full size.
            GifTestFrame f = SolidFrame(frame.x(), frame.y(), frame.width(), frame.height(), 1, 5);
            f.indices.clear();
            f.beforeImage = beforeImage;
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
        QVERIFY2(peakRise < 50 * 1024, qPrintable(QStringLiteral("peak rose by %1 kB").arg(peakRise)));
    }

    // A frame whose image descriptor can't be found counts as over the
    // bound: the file is refused before its first frame is decoded.
    void frameWithoutDescriptor_data()
    {
        QTest::addColumn<QByteArray>("gif");
        GifTestFrame doubled = SolidFrame(0, 0, 3, 2, 1, 10);
        doubled.before = QByteArray("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);
        QTest::newRow("two control extensions in a row")
            << WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), doubled});
        GifTestFrame unknown = SolidFrame(0, 0, 3, 2, 1, 10);
        unknown.beforeImage = QByteArray("\x7F", 1);
        QTest::newRow("an unknown block before the image")
            << WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), unknown});
        GifTestFrame endless = SolidFrame(0, 0, 3, 2, 1, 10);
        endless.beforeImage = QByteArray("\x21\xFE\x7F", 3);
        QTest::newRow("an extension running past the frame")
            << WriteGif(3, 2, {SolidFrame(0, 0, 3, 2, 0, 10), endless});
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
