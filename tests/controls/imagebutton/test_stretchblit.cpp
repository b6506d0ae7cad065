// The nearest-pixel stretch: the column and row each destination pixel reads,
// the key colour, and clipping at both pictures' edges.

#include <QtTest>
#include <limits>

#include "controls/imagebutton/stretchblit.h"
#include "tests/controls/imagebutton/pixelfixture.h"

using namespace vlt::imagebutton;
using vlt::test::Hex;
using vlt::test::Picture;
using vlt::test::Pixels;

class TestStretchBlit : public QObject
{
    Q_OBJECT

private slots:
    void columns_data()
    {
        QTest::addColumn<int>("srcX");
        QTest::addColumn<int>("srcW");
        QTest::addColumn<int>("dstW");
        QTest::addColumn<QList<quint32>>("expected");
        // Source pixels are numbered 1 to 5 from the left.
        QTest::newRow("double") << 0 << 2 << 4 << QList<quint32>{1, 1, 2, 2};
        QTest::newRow("3 to 2") << 0 << 3 << 2 << QList<quint32>{1, 3};
        QTest::newRow("4 to 3") << 0 << 4 << 3 << QList<quint32>{1, 3, 4};
        QTest::newRow("2 to 3") << 0 << 2 << 3 << QList<quint32>{1, 2, 2};
        // Offsets count from srcX, so a same-size copy from 2 reads 3, 4 and 5.
        QTest::newRow("same size from 2") << 2 << 3 << 3 << QList<quint32>{3, 4, 5};
        QTest::newRow("5 to 1") << 0 << 5 << 1 << QList<quint32>{3};
    }
    void columns()
    {
        QFETCH(int, srcX);
        QFETCH(int, srcW);
        QFETCH(int, dstW);
        QFETCH(QList<quint32>, expected);
        const QImage source = Picture(5, 1, {1, 2, 3, 4, 5});
        // The 0xEEEEEE fill would show through at any pixel left unwritten.
        QImage dest = Picture(dstW, 1, QList<quint32>(dstW, 0xEEEEEE));
        QVERIFY(StretchBlitNearest(dest, 0, 0, dstW, 1, source, srcX, 0, srcW, 1));
        QCOMPARE(Hex(Pixels(dest)), Hex(expected));
        // Rows follow the same rule.
        QImage tall = Picture(1, dstW, QList<quint32>(dstW, 0xEEEEEE));
        // Turned a quarter, the source becomes a 1 x 5 column holding 1 to 5 top-down, so the row
        // rule must give the same list.
        QVERIFY(StretchBlitNearest(tall, 0, 0, 1, dstW, source.transformed(QTransform().rotate(90)), 0, srcX, 1,
                                   srcW));
        QCOMPARE(Hex(Pixels(tall)), Hex(expected));
    }

    void keyColourIsSkipped()
    {
        // The key is a colour reference: 0x0000FF is red.
        const QImage source = Picture(2, 2, {0xFF0000, 0x00FF00, 0xFF0000, 0x0000FF});
        QImage dest = Picture(4, 2, QList<quint32>(8, 0x777777));
        // Source 0xFF0000 matches the key and leaves 0x777777; source 0x0000FF is drawn, twice
        // across because the width doubles.
        QVERIFY(StretchBlitNearest(dest, 0, 0, 4, 2, source, 0, 0, 2, 2, 0x0000FFu));
        QCOMPARE(Hex(Pixels(dest)),
                 Hex({0x777777, 0x777777, 0x00FF00, 0x00FF00, 0x777777, 0x777777, 0x0000FF, 0x0000FF}));
        // Without a key every pixel is copied.
        QVERIFY(StretchBlitNearest(dest, 0, 0, 4, 2, source, 0, 0, 2, 2));
        // Without the key, the first pixel, 0xFF0000, which was skipped before, is now copied.
        QCOMPARE(Pixels(dest).first(), 0xFF0000u);
    }

    void magentaFrameKeyLeavesTheBackground()
    {
        const QImage frame = Picture(2, 1, {0xFF00FF, 0x123456});
        QImage dest = Picture(2, 1, {0xC0C0C0, 0xC0C0C0});
        // Magenta reads the same as a colour reference or a pixel, so byte order cannot matter
        // here.
        QVERIFY(StretchBlitNearest(dest, 0, 0, 2, 1, frame, 0, 0, 2, 1, 0xFF00FFu));
        QCOMPARE(Hex(Pixels(dest)), Hex({0xC0C0C0, 0x123456}));
    }

    void clipsAtTheEdges()
    {
        const QImage source = Picture(2, 2, {1, 2, 3, 4});
        QImage dest = Picture(3, 3, QList<quint32>(9, 0));
        // Half the rectangle lies left of and above the destination.
        QVERIFY(StretchBlitNearest(dest, -2, -2, 4, 4, source, 0, 0, 2, 2));
        // The 2 x 2 source stretches over a 4 x 4 rectangle at -2, -2. Only its lower-right
        // quarter lands inside, and that quarter reads source pixel 4.
        QCOMPARE(Hex(Pixels(dest)), Hex({4, 4, 0, 4, 4, 0, 0, 0, 0}));
        // A source rectangle reaching past the source reads nothing there.
        dest = Picture(3, 1, {9, 9, 9});
        // Columns 1, 2 and 3 are asked for, but only column 1 exists, so the last two destination
        // pixels keep 9.
        QVERIFY(StretchBlitNearest(dest, 0, 0, 3, 1, source, 1, 0, 3, 1));
        QCOMPARE(Hex(Pixels(dest)), Hex({2, 9, 9}));
        // Wholly outside: nothing drawn, no failure.
        QVERIFY(StretchBlitNearest(dest, 100, 0, 3, 1, source, 0, 0, 2, 2));
        QCOMPARE(Hex(Pixels(dest)), Hex({2, 9, 9}));
    }

    void extremeRectangles()
    {
        const QImage source = Picture(2, 2, {1, 2, 3, 4});
        QImage dest = Picture(2, 2, {0, 0, 0, 0});
        const int big = std::numeric_limits<int>::max();
        const int small = std::numeric_limits<int>::min();
        // The first rectangle ends at -1 in the destination, the second ends at -1 in the source
        // and the third starts at the largest int. None of them draws, yet each call must return
        // true.
        QVERIFY(StretchBlitNearest(dest, small, small, big, big, source, 0, 0, big, big));
        QVERIFY(StretchBlitNearest(dest, 0, 0, big, big, source, small, small, big, big));
        QVERIFY(StretchBlitNearest(dest, big, big, big, big, source, 0, 0, 2, 2));
        QCOMPARE(Hex(Pixels(dest)), Hex({0, 0, 0, 0}));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("dstW");
        QTest::addColumn<int>("srcW");
        QTest::addColumn<bool>("nullSource");
        // Zero or negative sizes and a null source fail, and the destination of 5, 5 is then
        // checked unchanged.
        QTest::newRow("destination width 0") << 0 << 2 << false;
        QTest::newRow("source width 0") << 2 << 0 << false;
        QTest::newRow("negative") << -2 << 2 << false;
        QTest::newRow("no source") << 2 << 2 << true;
    }
    void refusals()
    {
        QFETCH(int, dstW);
        QFETCH(int, srcW);
        QFETCH(bool, nullSource);
        const QImage source = nullSource ? QImage() : Picture(2, 1, {1, 2});
        QImage dest = Picture(2, 1, {5, 5});
        QVERIFY(!StretchBlitNearest(dest, 0, 0, dstW, 1, source, 0, 0, srcW, 1));
        QCOMPARE(Hex(Pixels(dest)), Hex({5, 5}));
    }

    void otherDestinationFormatsBecomeRgb32()
    {
        // An RGB888 destination comes back as RGB32, with the 1 x 1 source stretched over both
        // pixels.
        QImage dest(2, 1, QImage::Format_RGB888);
        dest.fill(Qt::black);
        QVERIFY(StretchBlitNearest(dest, 0, 0, 2, 1, Picture(1, 1, {0x102030}), 0, 0, 1, 1));
        QCOMPARE(dest.format(), QImage::Format_RGB32);
        QCOMPARE(Hex(Pixels(dest)), Hex({0x102030, 0x102030}));
    }
};

QTEST_GUILESS_MAIN(TestStretchBlit)
#include "test_stretchblit.moc"
