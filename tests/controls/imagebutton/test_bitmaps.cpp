// Pixel buffers: a picture's rows read at a depth, cut to a rectangle and
// turned back into a picture.

#include <QtTest>

#include "controls/imagebutton/bitmaps.h"
#include "tests/controls/imagebutton/pixelfixture.h"

using namespace vlt::imagebutton;
using vlt::test::Picture;
using vlt::test::Pixels;

namespace {

// Top row A B C, bottom row D E F.
QImage SixColours()
{
    return Picture(3, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112});
}

QByteArray Bytes(const std::vector<std::uint8_t> &v, std::size_t count)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(count));
}

std::vector<std::uint8_t> FromHex(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

} // namespace

class TestBitmaps : public QObject
{
    Q_OBJECT

private slots:
    void colourReferenceToPixel()
    {
        // The lowest and third bytes swap and the top byte is dropped: in 0x11223344 the 44 moves
        // up, the 22 moves down and the 33 stays, giving 0x00443322. The second case has equal
        // outer bytes, so it comes back unchanged.
        QCOMPARE(ColorRefToPixel(0x11223344u), 0x00443322u);
        QCOMPARE(ColorRefToPixel(0x00FF00FFu), 0x00FF00FFu);
    }

    // A width or height of 0 or -1 takes the picture up to its edge, and outWidth and outHeight
    // are the clipped size. The hex column lists rows from the bottom memory row upwards, with
    // each row padded to a multiple of four bytes.
    void pictureToArray_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("outWidth");
        QTest::addColumn<int>("outHeight");
        QTest::addColumn<QByteArray>("hex");   // bottom row first
        // At 32 bits each pixel is stored as blue, green, red and then a zero byte, so D
        // (0x0A0B0C) becomes 0c0b0a00. Each row is already 12 bytes long, so no padding is added.
        QTest::newRow("32 bits") << SixColours() << 32 << 0 << 0 << 0 << 0 << 3 << 2
                                 << QByteArray("0c0b0a00 0f0e0d00 12111000 03020100 06050400 09080700");
        // Three pixels at three bytes each make 9 bytes, which are padded to 12, so every row ends
        // in three zero bytes. The -1 sizes give the same result as 0.
        QTest::newRow("24 bits padded") << SixColours() << 24 << 0 << 0 << -1 << -1 << 3 << 2
                                        << QByteArray("0c0b0a 0f0e0d 121110 000000 030201 060504 090807 000000");
        // Each channel keeps its top five bits: 0xFF0000 becomes red 31, which is 0x7C00 and is
        // stored as 007c. 0x0808FF becomes 1, 1 and 31, which is 0x043F and is stored as 3f04. The
        // three pixels take 6 bytes, padded to 8.
        QTest::newRow("16 bits 5-5-5") << Picture(3, 1, {0xFF0000, 0x00FF00, 0x0808FF}) << 16 << 0 << 0 << 0 << 0
                                       << 3 << 1 << QByteArray("007c e003 3f04 0000");
        // Starting at column 1 drops A and D. Two pixels take 6 bytes, padded to 8.
        QTest::newRow("left 1") << SixColours() << 24 << 1 << 0 << 0 << 0 << 2 << 2
                                << QByteArray("0f0e0d 121110 0000 060504 090807 0000");
        // top counts memory rows from the bottom, so top 1 with height 1 gives the picture's top
        // row, A B C.
        QTest::newRow("top row from the bottom") << SixColours() << 24 << 0 << 1 << 0 << 1 << 3 << 1
                                                 << QByteArray("030201 060504 090807 000000");
        // A width of 10 starting at column 2 is clipped to the one column that is left.
        QTest::newRow("width past the right edge") << SixColours() << 32 << 2 << 0 << 10 << 0 << 1 << 2
                                                   << QByteArray("12111000 09080700");
    }
    void pictureToArray()
    {
        QFETCH(QImage, picture);
        QFETCH(int, bits);
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, outWidth);
        QFETCH(int, outHeight);
        QFETCH(QByteArray, hex);
        const QByteArray expected = QByteArray::fromHex(hex);
        std::vector<std::uint8_t> bytes;
        BitmapInfoHeader header;
        // With 8-bit elements and one dimension, the header receives the output size, the depth
        // and the byte count. These are checked against the table.
        QVERIFY(PictureToArray(picture, bytes, header, bits, 1, left, top, width, height));
        QCOMPARE(header.biWidth, outWidth);
        QCOMPARE(header.biHeight, outHeight);
        QCOMPARE(int(header.biBitCount), bits);
        QCOMPARE(int(header.biSizeImage), int(expected.size()));
        QCOMPARE(Bytes(bytes, bytes.size()).toHex(), expected.toHex());

        // The same bytes in 16- and 32-bit elements, in one or two dimensions.
        std::vector<std::uint32_t> longs;
        // The same bytes go into 32-bit elements with two dimensions. Every row is padded to four
        // bytes, so the byte count divides evenly into elements.
        QVERIFY(PictureToArray(picture, longs, header, bits, 2, left, top, width, height));
        QCOMPARE(longs.size() * 4, std::size_t(expected.size()));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(longs.data()), expected.size()), expected);
        std::vector<std::uint16_t> words;
        QVERIFY(PictureToArray(picture, words, header, bits, 1, left, top, width, height));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(words.data()), expected.size()), expected);
    }

    void pictureToArrayRefuses_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("dimensions");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("left -1") << SixColours() << 32 << 1 << -1 << 0;
        QTest::newRow("top -1") << SixColours() << 32 << 1 << 0 << -1;
        QTest::newRow("left at the width") << SixColours() << 32 << 1 << 3 << 0;
        QTest::newRow("top at the height") << SixColours() << 32 << 1 << 0 << 2;
        QTest::newRow("8 bits need a colour table") << SixColours() << 8 << 1 << 0 << 0;
        QTest::newRow("three dimensions") << SixColours() << 32 << 3 << 0 << 0;
        QTest::newRow("empty picture") << QImage() << 32 << 1 << 0 << 0;
    }
    void pictureToArrayRefuses()
    {
        QFETCH(QImage, picture);
        QFETCH(int, bits);
        QFETCH(int, dimensions);
        QFETCH(int, left);
        QFETCH(int, top);
        // The one-element vector and the width of 99 are set beforehand so the checks can show
        // that a refused call leaves both unchanged.
        std::vector<std::uint8_t> bytes{42};
        BitmapInfoHeader header;
        header.biWidth = 99;
        QVERIFY(!PictureToArray(picture, bytes, header, bits, dimensions, left, top, 0, 0));
        QCOMPARE(header.biWidth, 99);
        QCOMPARE(bytes.size(), std::size_t(1));
    }

    void pictureToArrayNeedsWholeNumberElements()
    {
        // Only integer element types are accepted, and 64-bit elements are refused as well.
        std::vector<float> floats;
        std::vector<std::int64_t> wide;
        BitmapInfoHeader header;
        QVERIFY(!PictureToArray(SixColours(), floats, header, 32, 1, 0, 0, 0, 0));
        QVERIFY(!PictureToArray(SixColours(), wide, header, 32, 1, 0, 0, 0, 0));
    }

    void copyBitsRect_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("source");
        // A zero width or height in the rectangle reaches to the edge, as it does for
        // PictureToArray.
        QTest::addColumn<QList<int>>("rect");   // left, width, top, height
        QTest::addColumn<int>("outWidth");
        QTest::addColumn<int>("outHeight");
        QTest::addColumn<QByteArray>("expected");
        // The rows are 12 bytes long. Starting at column 1 keeps two pixels, 6 bytes, padded to 8.
        QTest::newRow("24 bits left 1") << 24 << 3 << 2
                                        << QByteArray("a1a2a3 b1b2b3 c1c2c3 000000 d1d2d3 e1e2e3 f1f2f3 000000")
                                        << QList<int>{1, 0, 0, 0} << 2 << 2
                                        << QByteArray("b1b2b3 c1c2c3 0000 e1e2e3 f1f2f3 0000");
        // At 8 bits a width of 5 makes rows of 8 bytes. Starting at top row 1, the height of 5 is
        // cut to the one row that exists. Columns 1 to 3 give 07 08 09 plus one padding byte.
        QTest::newRow("8 bits height cut") << 8 << 5 << 2 << QByteArray("0102030405000000 0607080900000000")
                                           << QList<int>{1, 3, 1, 5} << 3 << 1 << QByteArray("070809 00");
        // At 16 bits two pixels make rows of 4 bytes. Pixel (1, 1) is 4444, padded to 4 bytes.
        QTest::newRow("16 bits one pixel") << 16 << 2 << 2 << QByteArray("11112222 33334444")
                                           << QList<int>{1, 1, 1, 1} << 1 << 1 << QByteArray("4444 0000");
        // top 0 is the first memory row, which is the bottom row.
        QTest::newRow("32 bits bottom row") << 32 << 2 << 2 << QByteArray("01000000 02000000 03000000 04000000")
                                            << QList<int>{0, 0, 0, 1} << 2 << 1
                                            << QByteArray("01000000 02000000");
    }
    void copyBitsRect()
    {
        QFETCH(int, bits);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QByteArray, source);
        QFETCH(QList<int>, rect);
        QFETCH(int, outWidth);
        QFETCH(int, outHeight);
        QFETCH(QByteArray, expected);
        BitmapInfoHeader header;
        header.biWidth = width;
        header.biHeight = height;
        header.biBitCount = std::uint16_t(bits);
        // biSizeImage is set to the decoded length so that the source buffer matches what the
        // header describes.
        header.biSizeImage = std::uint32_t(QByteArray::fromHex(source).size());
        const std::vector<std::uint8_t> src = FromHex(source.constData());
        const QByteArray want = QByteArray::fromHex(expected);

        // The copy takes its own header, because a successful call rewrites it to the rectangle's
        // size and byte count.
        BitmapInfoHeader separate = header;
        std::vector<std::uint8_t> dest;
        QVERIFY(CopyBitsRect(separate, src, dest, rect[0], rect[1], rect[2], rect[3]));
        QCOMPARE(separate.biWidth, outWidth);
        QCOMPARE(separate.biHeight, outHeight);
        QCOMPARE(int(separate.biSizeImage), int(want.size()));
        QCOMPARE(Bytes(dest, dest.size()).toHex(), want.toHex());

        // In place: the same rows at the buffer's start.
        BitmapInfoHeader inPlace = header;
        // For the in-place run, source and destination are the same vector. The vector keeps its
        // length, so only its leading bytes are compared with the result.
        std::vector<std::uint8_t> buffer = src;
        QVERIFY(CopyBitsRect(inPlace, buffer, buffer, rect[0], rect[1], rect[2], rect[3]));
        QCOMPARE(buffer.size(), src.size());
        QCOMPARE(Bytes(buffer, std::size_t(want.size())).toHex(), want.toHex());
    }

    void copyBitsRectRefuses_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QList<int>>("rect");
        QTest::newRow("top below 0") << 24 << QList<int>{0, 0, -1, 0};
        QTest::newRow("left below 0") << 24 << QList<int>{-1, 0, 0, 0};
        QTest::newRow("top past the rows") << 24 << QList<int>{0, 0, 2, 0};
        QTest::newRow("left past the columns") << 24 << QList<int>{3, 0, 0, 0};
        QTest::newRow("4 bits") << 4 << QList<int>{0, 0, 0, 0};
    }
    void copyBitsRectRefuses()
    {
        QFETCH(int, bits);
        QFETCH(QList<int>, rect);
        BitmapInfoHeader header;
        header.biWidth = 3;
        header.biHeight = 2;
        header.biBitCount = std::uint16_t(bits);
        // A 3 x 2 picture at 24 bits needs two 12-byte rows, which are the 24 bytes of src. Any
        // refusal therefore comes from the rectangle or the depth alone.
        header.biSizeImage = 24;
        const BitmapInfoHeader before = header;
        std::vector<std::uint8_t> src(24, 7);
        std::vector<std::uint8_t> dest;
        QVERIFY(!CopyBitsRect(header, src, dest, rect[0], rect[1], rect[2], rect[3]));
        // After a refusal the header is unchanged and nothing has been written to dest.
        QCOMPARE(header.biWidth, before.biWidth);
        QCOMPARE(header.biHeight, before.biHeight);
        QCOMPARE(header.biSizeImage, before.biSizeImage);
        QVERIFY(dest.empty());
    }

    void copyBitsRectStaysInsideAShortBuffer()
    {
        BitmapInfoHeader header;
        header.biWidth = 3;
        header.biHeight = 2;
        header.biBitCount = 24;
        // biSizeImage stays unset here, so the refusal has to come from the buffer being shorter
        // than the rows the header describes.
        std::vector<std::uint8_t> src(20, 1);   // two rows of 12 need 24 bytes
        std::vector<std::uint8_t> dest;
        QVERIFY(!CopyBitsRect(header, src, dest, 0, 0, 0, 0));
    }

    // At 32 and 24 bits the round trip is lossless. At 16 bits, 0xFF0810 is stored as 31, 1 and 2,
    // and reading it back gives 0xFF, 0x08 and 0x10, so this colour returns exactly.
    void arrayToPictureRoundTrip_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QList<quint32>>("expected");
        QTest::newRow("32 bits") << 32 << SixColours() << Pixels(SixColours());
        QTest::newRow("24 bits") << 24 << SixColours() << Pixels(SixColours());
        // Five bits a channel, widened by repeating the top bits.
        QTest::newRow("16 bits") << 16 << Picture(2, 1, {0xFF0810, 0x000000})
                                 << QList<quint32>{0xFF0810, 0x000000};
    }
    void arrayToPictureRoundTrip()
    {
        QFETCH(int, bits);
        QFETCH(QImage, picture);
        QFETCH(QList<quint32>, expected);
        std::vector<std::uint8_t> bytes;
        BitmapInfoHeader header;
        QVERIFY(PictureToArray(picture, bytes, header, bits, 1, 0, 0, 0, 0));
        QImage back;
        // ArrayToPicture reads the bytes back, guided by the header filled in by PictureToArray.
        QVERIFY(ArrayToPicture(bytes, header, back));
        QCOMPARE(back.size(), picture.size());
        QCOMPARE(vlt::test::Hex(Pixels(back)), vlt::test::Hex(expected));
    }

    void arrayToPictureRefuses()
    {
        BitmapInfoHeader header;
        header.biWidth = 2;
        header.biHeight = 2;
        header.biBitCount = 32;
        header.biSizeImage = 16;
        const QImage kept = Picture(1, 1, {0x123456});
        QImage picture = kept;
        // A 2 x 2 picture at 32 bits needs 16 bytes, so 12 bytes are refused.
        QVERIFY(!ArrayToPicture(std::vector<std::uint8_t>(12, 0), header, picture));   // too short
        QVERIFY(!ArrayToPicture(std::vector<std::uint8_t>(), header, picture));         // no data
        header.biWidth = 0;
        QVERIFY(!ArrayToPicture(std::vector<std::uint8_t>(16, 0), header, picture));
        // None of the three refusals touched the output picture.
        QCOMPARE(picture, kept);
        QImage dib = kept;
        // With a null data pointer ArrayToDIBSection fails and leaves the output picture null,
        // unlike ArrayToPicture, which keeps its output.
        QVERIFY(!ArrayToDIBSection(nullptr, 0, header, dib));
        QVERIFY(dib.isNull());
        QVERIFY(ArrayDataPtr(std::vector<std::uint8_t>()) == nullptr);
    }

    void makePictureFromBitmap()
    {
        const QImage source = Picture(1, 1, {0xABCDEF});
        QImage bitmap = source;
        QImage picture;
        // With the third argument false the bitmap is copied and stays usable. With it true the
        // bitmap is handed over and emptied.
        QVERIFY(MakePictureFromBitmap(bitmap, picture, false, false));
        QCOMPARE(picture, source);
        QVERIFY(!bitmap.isNull());
        QVERIFY(MakePictureFromBitmap(bitmap, picture, true, false));
        QVERIFY(bitmap.isNull());   // the picture owns it now
        QCOMPARE(picture, source);

        bitmap = source;
        // The extra argument 3 makes the call fail. With the fourth argument false the bitmap
        // survives the failure; with it true the bitmap is emptied anyway.
        QVERIFY(!MakePictureFromBitmap(bitmap, picture, true, false, 3));
        QVERIFY(!bitmap.isNull());
        QVERIFY(!MakePictureFromBitmap(bitmap, picture, true, true, 3));
        QVERIFY(bitmap.isNull());
    }
};

// The tests need no window, so a GUI-less application runs them.
QTEST_GUILESS_MAIN(TestBitmaps)
#include "test_bitmaps.moc"
