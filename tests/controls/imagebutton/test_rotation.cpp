// Picture rotation: quarter turns, smooth sampling, each flag, the centre of a
// destination that is not square, and the refusals.

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>

#include "controls/imagebutton/rotation.h"
#include "tests/controls/imagebutton/pixelfixture.h"

using namespace vlt::imagebutton;
using vlt::test::Hex;
using vlt::test::Picture;
using vlt::test::Pixels;

namespace {

constexpr quint32 kMagenta = 0xFF00FF;   // the same as a colour reference and a pixel

// Holds the scalar arguments of RotatePicture one for one; the defaults give an unzoomed,
// size-keeping, nearest-sampled turn with no key colour and edge blend 0.5.
struct Options
{
    double zoomX = 1;
    double zoomY = 1;
    bool keepSize = true;
    bool crop = false;
    bool smooth = false;
    double edgeBlend = 0.5;
    bool useKey = false;
    quint32 key = 0;
    bool keyFromFirst = false;
    bool fill = false;
};

// Passes each Options field to RotatePicture in declaration order. The trailing 0, -1, 0, -1 cover
// the whole source, whereas the 1, 1, 0, -1 in sourceRectangle keep only column 1.
bool Rotate(const QImage &picture, QImage &result, double angle, const Options &o = {})
{
    return RotatePicture(picture, result, angle, o.zoomX, o.zoomY, o.keepSize, o.crop, o.smooth, o.edgeBlend,
                         o.useKey, o.key, o.keyFromFirst, o.fill, 0, -1, 0, -1);
}

// n x n pixels, each naming its column and row.
QImage Numbered(int n)
{
    // Column x and row y give 0x100000 + x * 256 + y, so the pixel at column 2, row 1 holds
    // 0x100201, and values stay distinct for any n up to 256.
    QList<quint32> values;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            values.append(0x100000u + quint32(x) * 256 + quint32(y));
    return Picture(n, n, values);
}

QList<quint32> Grey(const QList<int> &values)
{
    // Repeats each level in all three colour bytes: 100 becomes 0x646464.
    QList<quint32> out;
    for (int v : values)
        out.append(quint32(v) * 0x010101u);
    return out;
}

} // namespace

class TestRotation : public QObject
{
    Q_OBJECT

private slots:
    void quarterTurnsAreExact_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("angle");
        // An odd side with a centre pixel and an even one; 0 and 360 must both leave the picture
        // as it was.
        for (int n : {3, 16})
            for (double angle : {0.0, 90.0, 180.0, 270.0, 360.0})
                QTest::addRow("n %d, %g degrees", n, angle) << n << angle;
    }
    void quarterTurnsAreExact()
    {
        QFETCH(int, n);
        QFETCH(double, angle);
        const QImage source = Numbered(n);
        QImage result;
        QVERIFY(Rotate(source, result, angle));
        QCOMPARE(result.size(), source.size());
        // Turned clockwise on the screen: at 90 degrees the top-left pixel goes
        // to the top-right.
        QList<quint32> expected;
        // Each destination pixel names the source pixel it must copy; for n = 3 at 90 degrees,
        // destination (2, 0) reads source (0, 0).
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                int sx = x, sy = y;
                if (angle == 90) { sx = y; sy = n - 1 - x; }
                if (angle == 180) { sx = n - 1 - x; sy = n - 1 - y; }
                if (angle == 270) { sx = n - 1 - y; sy = x; }
                // Masking keeps the 24 colour bits, the form every expected list in this file
                // uses.
                expected.append(source.pixel(sx, sy) & 0xFFFFFF);
            }
        QCOMPARE(Hex(Pixels(result)), Hex(expected));
    }

    void smoothSampling_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QList<int>>("expected");   // grey, rows top-down
        // Outside neighbours bring the destination's 0.
        QTest::newRow("zoom 1") << Picture(2, 2, Grey({100, 100, 100, 100})) << 1.0
                                << QList<int>{50, 25, 100, 50};
        // In the zoom-1 row only the bottom-left pixel keeps 100 and the top-right falls to 25.
        // Here the 2 x 2 picture becomes 4 x 4, listed row by row.
        QTest::newRow("zoom 2") << Picture(2, 2, Grey({100, 40, 0, 200})) << 2.0
                                << QList<int>{56, 63, 41, 22, 56, 76, 78, 60, 18, 58, 126, 120, 0, 37, 112, 112};
    }
    void smoothSampling()
    {
        QFETCH(QImage, source);
        QFETCH(double, zoom);
        QFETCH(QList<int>, expected);
        Options o;
        o.smooth = true;
        o.zoomX = o.zoomY = zoom;
        QImage result;
        QVERIFY(Rotate(source, result, 0, o));
        // For the zoom-2 row this is int(2 * 2.0) = 4 columns.
        QCOMPARE(result.width(), int(source.width() * zoom));
        QCOMPARE(Hex(Pixels(result)), Hex(Grey(expected)));
    }

    void flags_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("keepSize");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<quint32>>("expected");
        // Pixel 0 is the key colour itself and pixel 1 an ordinary colour.
        const QImage keyed = Picture(2, 1, {kMagenta, 0x123456});
        // Row names start with the flag values. With the key alone a key pixel is skipped and
        // keeps the destination's 0.
        QTest::newRow("2: key pixels stay 0") << keyed << int(RotateUseKeyColor) << true << QSize(2, 1)
                                              << QList<quint32>{0, 0x123456};
        // Adding the fill flag writes the key into the skipped pixel instead.
        QTest::newRow("2+8: key pixels stay key") << keyed << int(RotateUseKeyColor | RotateFillWithKey) << true
                                                  << QSize(2, 1) << QList<quint32>{kMagenta, 0x123456};
        // The bottom-left pixel is the key; magenta is then drawn.
        QTest::newRow("2+4: key from the first pixel")
            << Picture(2, 2, {0x0000AA, 0x333333, 0x333333, kMagenta})
            << int(RotateUseKeyColor | RotateKeyFromFirstPixel) << true << QSize(2, 2)
            << QList<quint32>{0x0000AA, 0, 0, kMagenta};
        // 3 x 4 in a 5 x 5 square: the pixels outside the picture keep the key.
        QList<quint32> framed;
        // keepSize is false, so the side is hypot(3, 4) = 5. The picture lands in columns 1 to 3
        // and rows 1 to 4, leaving the spare row at the top, and x * 0x10000 + y + 0x80 marks each
        // source pixel.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                framed.append(x >= 1 && x <= 3 && y >= 1 ? 0x010000u * quint32(x - 1) + quint32(y - 1) + 0x80
                                                         : kMagenta);
        QList<quint32> threeByFour;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                threeByFour.append(0x010000u * quint32(x) + quint32(y) + 0x80);
        QTest::newRow("8: fill") << Picture(3, 4, threeByFour) << int(RotateFillWithKey) << false << QSize(5, 5)
                                 << framed;
        // Cropping the 5 x 5 square gives the 4 x 3 picture back.
        const QList<quint32> fourByThree{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        QTest::newRow("16: crop") << Picture(4, 3, fourByThree) << int(RotateCrop) << true << QSize(4, 3)
                                  << fourByThree;
        // The same case as smoothSampling's zoom-1 row, reached through the flag.
        QTest::newRow("1: smooth") << Picture(2, 2, Grey({100, 100, 100, 100})) << int(RotateSmooth) << true
                                   << QSize(2, 2) << Grey({50, 25, 100, 50});
    }
    void flags()
    {
        QFETCH(QImage, source);
        QFETCH(int, flags);
        QFETCH(bool, keepSize);
        QFETCH(QSize, size);
        QFETCH(QList<quint32>, expected);
        Options o;
        o.keepSize = keepSize;
        // Each flag bit turns on one Options field. The key is magenta in every row and the angle
        // is 0, so only the flags change the result.
        o.smooth = flags & RotateSmooth;
        o.useKey = flags & RotateUseKeyColor;
        o.keyFromFirst = flags & RotateKeyFromFirstPixel;
        o.fill = flags & RotateFillWithKey;
        o.crop = flags & RotateCrop;
        o.key = kMagenta;
        QImage result;
        QVERIFY(Rotate(source, result, 0, o));
        QCOMPARE(result.size(), size);
        QCOMPARE(Hex(Pixels(result)), Hex(expected));
    }

    void cropWithNothingDrawnFails()
    {
        Options o;
        o.crop = true;
        o.useKey = true;
        o.key = kMagenta;
        QImage result;
        // Every pixel is the key, so nothing is drawn and crop finds no bounds. The call fails,
        // and result stays the null image it started as.
        QVERIFY(!Rotate(Picture(2, 2, {kMagenta, kMagenta, kMagenta, kMagenta}), result, 30, o));
        QVERIFY(result.isNull());
    }

    void nonSquareDestinationTurnsAboutItsCentre()
    {
        // 2 x 4 turned a quarter: the 4 x 2 picture shows its middle, centred.
        const QImage source = Picture(2, 4, {0xA0, 0xA1, 0xB0, 0xB1, 0xC0, 0xC1, 0xD0, 0xD1});
        QImage result;
        // Turned clockwise, the picture would be 4 wide and 2 tall, with rows D0 C0 B0 A0 and D1
        // C1 B1 A1. keepSize holds the 2 x 4 destination, which shows the middle two columns in
        // its middle rows and leaves rows 0 and 3 at 0.
        QVERIFY(Rotate(source, result, 90));
        QCOMPARE(result.size(), QSize(2, 4));
        QCOMPARE(Hex(Pixels(result)), Hex({0, 0, 0xC0, 0xB0, 0xC1, 0xB1, 0, 0}));
    }

    void nonSquareZoomStretchesEachAxis()
    {
        Options o;
        o.zoomX = 2;
        QImage result;
        // zoomX 2 doubles only the width: 2 x 2 becomes 4 x 2, and each pixel repeats once along
        // its row.
        QVERIFY(Rotate(Picture(2, 2, {1, 2, 3, 4}), result, 0, o));
        QCOMPARE(Hex(Pixels(result)), Hex({1, 1, 2, 2, 3, 3, 4, 4}));
    }

    void diagonalSquare()
    {
        Options o;
        o.keepSize = false;
        QImage result;
        // Without keepSize the side is the diagonal, hypot(30, 40) = 50, at 45 degrees too; the
        // pixel contents are not checked.
        QVERIFY(Rotate(QImage(30, 40, QImage::Format_RGB32), result, 45, o));
        QCOMPARE(result.size(), QSize(50, 50));
    }

    void sourceRectangle()
    {
        const QImage source = Picture(3, 2, {1, 2, 3, 4, 5, 6});
        QImage result;
        // The last four arguments 1, 1, 0, -1 restrict the source to column 1 over every row, so
        // rows 1 2 3 and 4 5 6 give 2 and 5.
        QVERIFY(RotatePicture(source, result, 0, 1, 1, true, false, false, 0.5, false, 0, false, false, 1, 1, 0,
                              -1));
        QCOMPARE(Hex(Pixels(result)), Hex({2, 5}));
    }

    void refusals_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("keepSize");
        QTest::addColumn<double>("edgeBlend");
        const QImage one = Picture(1, 1, {7});
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Angles from 0 to 360 pass, as the quarter-turn rows show; one degree beyond either end
        // fails.
        QTest::newRow("angle -1") << one << -1.0 << 1.0 << true << 0.5;
        QTest::newRow("angle 361") << one << 361.0 << 1.0 << true << 0.5;
        QTest::newRow("angle NaN") << one << nan << 1.0 << true << 0.5;
        QTest::newRow("angle infinite") << one << inf << 1.0 << true << 0.5;
        // Zoom applies to both axes here and must be a finite number above 0.
        QTest::newRow("zoom 0") << one << 0.0 << 0.0 << true << 0.5;
        QTest::newRow("zoom negative") << one << 0.0 << -2.0 << true << 0.5;
        QTest::newRow("zoom NaN") << one << 0.0 << nan << true << 0.5;
        QTest::newRow("zoom infinite") << one << 0.0 << inf << true << 0.5;
        // Edge blend is refused here only as NaN; randomInputsStayInside also feeds values outside
        // 0 to 1 without requiring failure.
        QTest::newRow("edge blend NaN") << one << 0.0 << 1.0 << true << nan;
        // 46341 x 46341 x 4 bytes and 32768^2 + 32768^2 pass 32 bits.
        QTest::newRow("pixel bytes overflow") << one << 0.0 << 46341.0 << true << 0.5;
        QTest::newRow("diagonal overflow") << one << 0.0 << 32768.0 << false << 0.5;
        // A width of 3e9 does not fit in an int.
        QTest::newRow("width overflow") << one << 0.0 << 3e9 << true << 0.5;
        // A null picture has no pixels to turn.
        QTest::newRow("empty picture") << QImage() << 0.0 << 1.0 << true << 0.5;
    }
    void refusals()
    {
        QFETCH(QImage, source);
        QFETCH(double, angle);
        QFETCH(double, zoom);
        QFETCH(bool, keepSize);
        QFETCH(double, edgeBlend);
        Options o;
        o.zoomX = o.zoomY = zoom;
        o.keepSize = keepSize;
        o.edgeBlend = edgeBlend;
        o.smooth = true;
        // The result starts as a 1 x 1 picture, so the final compare proves that a refusal leaves
        // it untouched rather than cleared.
        const QImage kept = Picture(1, 1, {0x445566});
        QImage result = kept;
        QVERIFY(!Rotate(source, result, angle, o));
        QCOMPARE(result, kept);
    }

    void randomInputsStayInside()
    {
        // Odd sizes, zooms, blends and flags: a result, when there is one, has a
        // size no larger than the diagonal square (the sanitizer run watches
        // the memory).
        QRandomGenerator random(4711);
        // The fixed seed makes all 400 rounds the same on every run.
        for (int i = 0; i < 400; ++i) {
            const int w = random.bounded(1, 8);
            const int h = random.bounded(1, 8);
            QList<quint32> values;
            for (int k = 0; k < w * h; ++k)
                values.append(random.bounded(4) == 0 ? kMagenta : random.generate() & 0xFFFFFF);
            Options o;
            // The added 0.05 keeps each zoom above 0, which refusals shows is rejected.
            o.zoomX = random.bounded(4.0) + 0.05;
            o.zoomY = random.bounded(4.0) + 0.05;
            o.keepSize = random.bounded(2);
            o.crop = random.bounded(2);
            o.smooth = random.bounded(2);
            // Edge blend ranges from -1 to just under 2, so values outside 0 to 1 are tried as
            // well.
            o.edgeBlend = random.bounded(3.0) - 1;
            o.useKey = random.bounded(2);
            o.key = kMagenta;
            o.keyFromFirst = random.bounded(2);
            o.fill = random.bounded(2);
            QImage result;
            // Refused inputs are allowed; only successful results are measured.
            if (Rotate(Picture(w, h, values), result, random.bounded(360.0), o)) {
                // The bound is the diagonal of the rounded scaled size plus 1 for rounding; for w
                // = 3 and h = 4 at zoom 1 it is 6.
                const double side = std::hypot(std::nearbyint(o.zoomX * w), std::nearbyint(o.zoomY * h)) + 1;
                QVERIFY(result.width() >= 1 && result.width() <= side);
                QVERIFY(result.height() >= 1 && result.height() <= side);
            }
        }
    }

    void farTransformsDrawNothing()
    {
        // 8 is the row length in bytes, two 32-bit pixels; rotateBitsRefusesBadRecords shows that
        // a row too short for its pixels is refused.
        std::uint32_t source[4] = {1, 2, 3, 4};
        std::uint32_t dest[4] = {};
        BitmapPair pair;
        pair.source = BitmapRecord{0, 2, 2, 8, 1, 32, source};
        pair.dest = BitmapRecord{0, 2, 2, 8, 1, 32, dest};
        // An origin at 1e300 or infinity puts every sample far outside the source. Both samplings
        // must still succeed and leave the zeroed destination unwritten.
        for (double far : {1e300, -1e300, std::numeric_limits<double>::infinity()}) {
            RotationTransform t;
            t.x0 = far;
            t.y0 = -far;
            for (std::uint32_t flags : {0u, std::uint32_t(RotateSmooth)}) {
                QVERIFY(RotateBits(pair, t, 0, flags));
                QCOMPARE(dest[0] | dest[1] | dest[2] | dest[3], 0u);
            }
        }
    }

    void rotateBitsRefusesBadRecords()
    {
        std::uint32_t pixel = 0;
        BitmapPair pair;
        pair.source = BitmapRecord{0, 1, 1, 4, 1, 32, &pixel};
        pair.dest = BitmapRecord{0, 1, 1, 4, 1, 32, nullptr};
        // First, the destination has no pixel memory.
        QVERIFY(!RotateBits(pair, RotationTransform{}, 0, 0));
        pair.dest.bits = &pixel;
        // Then, a 2-byte row is shorter than one 32-bit pixel.
        pair.dest.widthBytes = 2;
        QVERIFY(!RotateBits(pair, RotationTransform{}, 0, 0));
        pair.dest.widthBytes = 4;
        // Last, a 24-bit source fails even with a valid destination.
        pair.source.bitsPixel = 24;
        QVERIFY(!RotateBits(pair, RotationTransform{}, 0, 0));
    }

    void anyAngleStaysInside()
    {
        // Every angle and both samplings on an odd, non-square picture with
        // cropping: results have a size and are never larger than the square.
        const QImage source = Picture(3, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        // Steps of 7 reach 357, so 360 itself is not run here.
        for (int a = 0; a <= 360; a += 7) {
            for (bool smooth : {false, true}) {
                Options o;
                o.crop = true;
                o.smooth = smooth;
                // 3 x 1.3 and 5 x 0.7 give about 3.9 by 3.5. Even rounded up to 4 by 4 the
                // diagonal is about 5.7, below the bound of 6.
                o.zoomX = 1.3;
                o.zoomY = 0.7;
                QImage result;
                QVERIFY2(Rotate(source, result, a, o), qPrintable(QString::number(a)));
                QVERIFY(result.width() >= 1 && result.width() <= 6);
                QVERIFY(result.height() >= 1 && result.height() <= 6);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRotation)
#include "test_rotation.moc"
