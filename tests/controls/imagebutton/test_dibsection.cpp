// The image button's surface: byte counts, the bottom-up layout, the blits and
// the bilinear resampling with its rounding.

#include <QtTest>
#include <limits>

#include "controls/imagebutton/dibsection.h"
#include "tests/controls/imagebutton/pixelfixture.h"

using namespace vlt::imagebutton;
using vlt::test::Picture;
using vlt::test::Pixels;

namespace {

// A section of grey values, given per memory row (row 0 is the bottom row).
std::unique_ptr<cDIBSection> GreySection(int w, int h, const QList<int> &valuesBottomUp)
{
    // Returns nullptr when Create refuses the size. Otherwise each pixel's three channel bytes get
    // the same value, found by memory row times BytesPerScanLine, so the row padding is never
    // written.
    auto dib = std::make_unique<cDIBSection>();
    if (!dib->Create(w, h))
        return nullptr;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                dib->DIBSectionBitsPtr()[r * dib->BytesPerScanLine() + x * 3 + k] =
                    static_cast<std::uint8_t>(valuesBottomUp[r * w + x]);
    return dib;
}

// The grey values per memory row; -1 where the three channels differ.
QList<int> GreyValues(const cDIBSection &dib)
{
    // The values are read in memory order, bottom row first, so the expected lists in these tests
    // are bottom-up too.
    QList<int> out;
    for (int r = 0; r < dib.Height(); ++r)
        for (int x = 0; x < dib.Width(); ++x) {
            const std::uint8_t *p = dib.DIBSectionBitsPtr() + r * dib.BytesPerScanLine() + x * 3;
            out.append(p[0] == p[1] && p[1] == p[2] ? p[0] : -1);
        }
    return out;
}

} // namespace

class TestDibSection : public QObject
{
    Q_OBJECT

private slots:
    // At 24 bits a row is rounded up to a multiple of four bytes. For example, 5 pixels make 15
    // bytes, rounded to 16, and 3 rows make 48.
    void byteCounts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("created");
        QTest::addColumn<int>("scanLine");
        QTest::addColumn<int>("imageSize");
        QTest::newRow("3x2") << 3 << 2 << true << 12 << 24;
        QTest::newRow("4x1") << 4 << 1 << true << 12 << 12;
        QTest::newRow("1x1") << 1 << 1 << true << 4 << 4;
        QTest::newRow("5x3") << 5 << 3 << true << 16 << 48;
        // With zero height the scan line is still computed as 12, but nothing is created.
        // 715827882 x 3 is 2147483646, which rounds up to 2147483648 and does not fit an int, so
        // the scan line stays 0. For 46341 the row is 139024 bytes, but times 46341 rows the image
        // no longer fits 32 bits.
        QTest::newRow("zero width") << 0 << 4 << false << 0 << 0;
        QTest::newRow("zero height") << 4 << 0 << false << 12 << 0;
        QTest::newRow("negative") << -2 << 3 << false << 0 << 0;
        QTest::newRow("row above 32 bits") << 715827882 << 1 << false << 0 << 0;
        QTest::newRow("image above 32 bits") << 46341 << 46341 << false << 139024 << 0;
    }
    void byteCounts()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, created);
        QFETCH(int, scanLine);
        QFETCH(int, imageSize);
        cDIBSection dib;
        QCOMPARE(dib.Create(width, height), created);
        QCOMPARE(dib.BytesPerScanLine(), scanLine);
        QCOMPARE(int(dib.Header().biSizeImage), imageSize);
        // The handle and the bits pointer exist only after a successful Create.
        QCOMPARE(dib.hDib() != 0, created);
        QCOMPARE(dib.DIBSectionBitsPtr() != nullptr, created);
        if (created) {
            // These are the fields of a 40-byte info header with one plane at 24 bits.
            QCOMPARE(dib.Header().biBitCount, 24);
            QCOMPARE(dib.Header().biSize, 40u);
            QCOMPARE(dib.Header().biPlanes, 1);
            QVERIFY(dib.Header().biHeight > 0);   // bottom-up
        }
    }

    void pictureLiesBottomUpInBgrOrder()
    {
        // Top row red, green; bottom row blue, white.
        cDIBSection dib;
        dib.CreateFromPicture(Picture(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
        QCOMPARE(dib.Width(), 2);
        QCOMPARE(dib.Height(), 2);
        // The 16 bytes are two rows of 8: six pixel bytes and two padding bytes each.
        const QByteArray bits(reinterpret_cast<const char *>(dib.DIBSectionBitsPtr()), 16);
        const QByteArray expected("\xFF\x00\x00\xFF\xFF\xFF\x00\x00"    // bottom: blue, white, padding
                                  "\x00\x00\xFF\x00\xFF\x00\x00\x00",   // top: red, green, padding
                                  16);
        QCOMPARE(bits.toHex(' '), expected.toHex(' '));
        // ToImage turns the rows back into top-down order.
        QCOMPARE(Pixels(dib.ToImage()), (QList<quint32>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    }

    void nullPictureMakesNoSection()
    {
        cDIBSection dib;
        dib.CreateFromPicture(QImage());
        QCOMPARE(dib.hDC(), std::uintptr_t(0));
        QVERIFY(dib.ToImage().isNull());
    }

    void loadBltCopiesFromAnOffset()
    {
        const QImage source = Picture(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        cDIBSection dib;
        QVERIFY(dib.Create(2, 2));
        // A width and height of -1 take the section's full size. Copying from (1, 1) of the 3 x 3
        // source gives the lower-right 2 x 2 block.
        dib.LoadPictureBlt(source, 1, 1, -1, -1, SRCCOPY);
        QCOMPARE(Pixels(dib.ToImage()), (QList<quint32>{5, 6, 8, 9}));
        // Reaching past the source leaves the section's pixels.
        dib.LoadPictureBlt(source, 2, 2, -1, -1, SRCCOPY);
        // From (2, 2) only pixel 9 exists. It lands at the top left, and the other three pixels
        // stay as the earlier copy left them.
        QCOMPARE(Pixels(dib.ToImage()), (QList<quint32>{9, 6, 8, 9}));
    }

    void clearUpKeepsTheSize()
    {
        cDIBSection dib;
        QVERIFY(dib.Create(3, 2));
        // ClearUp releases the device context, the handle and the bits, but keeps the dimensions.
        dib.ClearUp();
        QCOMPARE(dib.hDC(), std::uintptr_t(0));
        QCOMPARE(dib.hDib(), std::uintptr_t(0));
        QVERIFY(dib.DIBSectionBitsPtr() == nullptr);
        QCOMPARE(dib.Width(), 3);
        QCOMPARE(dib.Height(), 2);
        // With no bits left to read, Resample returns nullptr.
        QVERIFY(dib.Resample(4, 4) == nullptr);
    }

    void drawDibPathIgnoresTheRasterOperation()
    {
        cDIBSection dib;
        // The setting is made before Create and survives the new section.
        dib.SetUseDrawDib(true);
        QVERIFY(dib.Create(1, 1));
        QVERIFY(dib.UseDrawDib());   // carried over to the new section
        dib.LoadPictureBlt(Picture(1, 1, {0x0F0F0F}), 0, 0, -1, -1);
        QImage dest = Picture(1, 1, {0xF0F0FF});
        // On the draw-dib path the SRCINVERT operation is ignored and the pixel is copied
        // straight.
        dib.PaintPicture(dest, 0, 0, -1, -1, 0, 0, SRCINVERT);
        QCOMPARE(Pixels(dest), QList<quint32>{0x0F0F0F});
        dib.SetUseDrawDib(false);
        QVERIFY(!dib.UseDrawDib());
        dest = Picture(1, 1, {0xF0F0FF});
        dib.PaintPicture(dest, 0, 0, -1, -1, 0, 0, SRCINVERT);
        // Without draw-dib, SRCINVERT XORs the pixels: 0x0F0F0F ^ 0xF0F0FF = 0xFFFFF0.
        QCOMPARE(Pixels(dest), QList<quint32>{0xFFFFF0});
    }

    void paintPictureClipsToTheDestination()
    {
        cDIBSection dib;
        dib.CreateFromPicture(Picture(2, 2, {1, 2, 3, 4}));
        QImage dest = Picture(3, 2, {0, 0, 0, 0, 0, 0});
        // At (2, -1) the section's top row falls above the destination and its right column past
        // it. Only pixel 3 is left, landing at (2, 0).
        dib.PaintPicture(dest, 2, -1, -1, -1, 0, 0);
        // Only the section's bottom row lands, at the destination's last column.
        QCOMPARE(Pixels(dest), (QList<quint32>{0, 0, 3, 0, 0, 0}));
    }

    void blitsWithFarOffsetsTouchNothing()
    {
        cDIBSection dib;
        dib.CreateFromPicture(Picture(2, 2, {1, 2, 3, 4}));
        const int big = std::numeric_limits<int>::max();
        const int small = std::numeric_limits<int>::min();
        QImage dest = Picture(2, 2, {9, 9, 9, 9});
        // Offsets and sizes at the ends of the int range must not wrap around into the picture,
        // whether painting out or loading in.
        dib.PaintPicture(dest, small, small, big, big, 0, 0);
        dib.PaintPicture(dest, 0, 0, big, big, big, small);
        QCOMPARE(Pixels(dest), (QList<quint32>{9, 9, 9, 9}));
        dib.LoadPictureBlt(dest, small, big, big, big);
        QCOMPARE(Pixels(dib.ToImage()), (QList<quint32>{1, 2, 3, 4}));
    }

    void resampleToTheSameSizeCopies()
    {
        auto dib = GreySection(3, 2, {1, 2, 3, 4, 5, 6});
        // Resample takes the height first. Asking for the same size still gives a new buffer.
        auto copy = dib->Resample(2, 3);
        QVERIFY(copy);
        QVERIFY(copy->DIBSectionBitsPtr() != dib->DIBSectionBitsPtr());
        QCOMPARE(GreyValues(*copy), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    // The source and expected lists are memory rows, bottom first, and each pass rounds to nearest
    // with ties to even.
    void resample_data()
    {
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("sh");
        QTest::addColumn<QList<int>>("source");   // memory rows, bottom first
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::addColumn<QList<int>>("expected");
        // 127.5 rounds to the even 128.
        QTest::newRow("2x2 to 3x3") << 2 << 2 << QList<int>{0, 255, 0, 255} << 3 << 3
                                    << QList<int>{0, 128, 255, 0, 128, 255, 0, 128, 255};
        // 1.5 rounds up to 2, 2.5 down to 2.
        QTest::newRow("ties to even") << 2 << 2 << QList<int>{1, 2, 2, 3} << 3 << 2
                                      << QList<int>{1, 2, 2, 2, 2, 3};
        // The vertical pass rounds before the horizontal one: 0.5 -> 0 and
        // 2.5 -> 2 give a centre of 1 where unrounded values would give 2.
        QTest::newRow("vertical first") << 2 << 2 << QList<int>{0, 2, 1, 3} << 3 << 3
                                        << QList<int>{0, 1, 2, 0, 1, 2, 1, 2, 3};
        // The scale 1/6 in single precision: the rows sample 7/6 apart, 3.5 -> 4,
        // and the top row reaches the source's top row with weight 0 beyond it.
        QTest::newRow("bottom-up 2x7") << 2 << 2 << QList<int>{0, 0, 7, 7} << 2 << 7
                                       << QList<int>{0, 0, 1, 1, 2, 2, 4, 4, 5, 5, 6, 6, 7, 7};
        // Shrinking: the last column samples the source's last column alone.
        QTest::newRow("3 to 2 columns") << 3 << 1 << QList<int>{10, 20, 30} << 2 << 2
                                        << QList<int>{10, 30, 10, 30};
        // A single pixel spreads its value unchanged over every target pixel.
        QTest::newRow("1x1 to 2x2") << 1 << 1 << QList<int>{77} << 2 << 2 << QList<int>{77, 77, 77, 77};
    }
    void resample()
    {
        QFETCH(int, sw);
        QFETCH(int, sh);
        QFETCH(QList<int>, source);
        QFETCH(int, tw);
        QFETCH(int, th);
        QFETCH(QList<int>, expected);
        auto dib = GreySection(sw, sh, source);
        // th comes first here, matching Resample's height-then-width order.
        auto result = dib->Resample(th, tw);
        QVERIFY(result);
        QCOMPARE(result->Width(), tw);
        QCOMPARE(result->Height(), th);
        QCOMPARE(GreyValues(*result), expected);
        QCOMPARE(GreyValues(*dib), source);   // the source is not changed
    }

    void resampleKeepsTheChannelsApart()
    {
        cDIBSection dib;
        dib.CreateFromPicture(Picture(2, 1, {0x0A141E, 0x1E3C5A}));
        // This asks for 2 rows of 3 columns. The middle column averages each channel on its own:
        // 0x0A and 0x1E give 0x14, 0x14 and 0x3C give 0x28, and 0x1E and 0x5A give 0x3C.
        auto result = dib.Resample(2, 3);
        QVERIFY(result);
        QCOMPARE(Pixels(result->ToImage()),
                 (QList<quint32>{0x0A141E, 0x14283C, 0x1E3C5A, 0x0A141E, 0x14283C, 0x1E3C5A}));
    }

    void resampleToSizeOneFails_data()
    {
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::newRow("3x1") << 3 << 1;
        QTest::newRow("1x3") << 1 << 3;
        QTest::newRow("1x1") << 1 << 1;
    }
    void resampleToSizeOneFails()
    {
        QFETCH(int, tw);
        QFETCH(int, th);
        auto dib = GreySection(2, 2, {0, 255, 0, 255});
        // A target side of 1 fails whichever side it is, and so does a height of 0.
        QVERIFY(dib->Resample(th, tw) == nullptr);
        QVERIFY(dib->Resample(0, 5) == nullptr);
    }
};

// The tests need no window, so a GUI-less application runs them.
QTEST_GUILESS_MAIN(TestDibSection)
#include "test_dibsection.moc"
