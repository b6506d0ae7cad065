// The chunked string builder: growth by whole chunks, positions, search and
// the errors of out-of-range positions.
#include <QtTest>

#include "controls/list/stringbuilder.h"

using namespace vlt;

class TestStringBuilder : public QObject
{
    Q_OBJECT

private slots:
    // A new builder has the default chunk of 8192 and no buffer yet, and ToString gives a null
    // QString.
    void newBuilderIsEmpty()
    {
        cStringBuilder sb;
        QCOMPARE(sb.Length(), 0);
        QCOMPARE(sb.Capacity(), 0);
        QCOMPARE(sb.ChunkSize(), 8192);
        QCOMPARE(sb.ToString(), QString());
    }

    // TheString allocates whole chunks, so 3 characters take one chunk of 8192. Appending an empty
    // string changes nothing.
    void theStringThenAppend()
    {
        cStringBuilder sb;
        sb.TheString(QStringLiteral("abc"));
        QCOMPARE(sb.Length(), 3);
        QCOMPARE(sb.Capacity(), 8192);
        sb.AppendByVal(QStringLiteral(",d"));
        QCOMPARE(sb.ToString(), QStringLiteral("abc,d"));
        sb.Append(QString());
        QCOMPARE(sb.Length(), 5);
    }

    // Capacity is the length rounded up to whole chunks. For example, 20000 / 8192 is about 2.44,
    // so 3 chunks give 24576, and 250 characters with a chunk of 100 give 300.
    void capacityGrowsByWholeChunks_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("capacity");
        QTest::newRow("one char") << 8192 << 1 << 8192;
        QTest::newRow("exactly one chunk") << 8192 << 8192 << 8192;
        QTest::newRow("just over one chunk") << 8192 << 8193 << 16384;
        QTest::newRow("20000 chars") << 8192 << 20000 << 24576;
        QTest::newRow("chunk 100, 250 chars") << 100 << 250 << 300;
    }
    // TheString and Append must agree on capacity, and Append must also keep every character.
    void capacityGrowsByWholeChunks()
    {
        QFETCH(int, chunk);
        QFETCH(int, length);
        QFETCH(int, capacity);
        cStringBuilder viaTheString;
        viaTheString.SetChunkSize(chunk);
        viaTheString.TheString(QString(length, QLatin1Char('x')));
        QCOMPARE(viaTheString.Capacity(), capacity);
        cStringBuilder viaAppend;
        viaAppend.SetChunkSize(chunk);
        viaAppend.Append(QString(length, QLatin1Char('y')));
        QCOMPARE(viaAppend.Capacity(), capacity);
        QCOMPARE(viaAppend.ToString(), QString(length, QLatin1Char('y')));
    }

    // Ten two-character and forty three-character pieces make 140 characters. The capacity must
    // stay a whole number of 7-character chunks, with less than one chunk spare.
    void manySmallPiecesAcrossChunks()
    {
        cStringBuilder sb;
        sb.SetChunkSize(7);
        QString expected;
        for (int i = 0; i < 50; ++i) {
            const QString piece = QString::number(i) + QLatin1Char(',');
            sb.Append(piece);
            expected += piece;
        }
        QCOMPARE(sb.ToString(), expected);
        QCOMPARE(sb.Capacity() % 7, 0);
        QVERIFY(sb.Capacity() - sb.Length() < 7);
    }

    // Positions are 0-based, and index 3 (the length) appends. Past the end or negative throws
    // out_of_range and leaves the text untouched.
    void insert_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");   // "" when it fails
        QTest::newRow("front") << 0 << "xabc";
        QTest::newRow("middle") << 1 << "axbc";
        QTest::newRow("end") << 3 << "abcx";
        QTest::newRow("past the end") << 4 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void insert()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        cStringBuilder sb;
        sb.TheString(QStringLiteral("abc"));
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, sb.InsertByVal(index, QStringLiteral("x")));
            QCOMPARE(sb.ToString(), QStringLiteral("abc"));
        } else {
            sb.InsertByVal(index, QStringLiteral("x"));
            QCOMPARE(sb.ToString(), expected);
        }
    }

    // "abcd" fills the single 4-character chunk, and inserting 3 more makes 7 characters, so the
    // buffer grows to 2 chunks of 8.
    void insertAcrossAChunkBorder()
    {
        cStringBuilder sb;
        sb.SetChunkSize(4);
        sb.TheString(QStringLiteral("abcd"));
        sb.Insert(2, QStringLiteral("XYZ"));
        QCOMPARE(sb.ToString(), QStringLiteral("abXYZcd"));
        QCOMPARE(sb.Capacity(), 8);
    }

    // Removing is allowed only when index and length are non-negative and index + length stays
    // within the text, so 2 + 2 > 3 fails. Removing zero characters at the end succeeds.
    void remove_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");   // "" when it fails
        QTest::newRow("middle char") << 1 << 1 << "ac";
        QTest::newRow("nothing") << 3 << 0 << "abc";
        QTest::newRow("past the end") << 2 << 2 << "";
        QTest::newRow("negative index") << -1 << 1 << "";
        QTest::newRow("negative length") << 1 << -1 << "";
    }
    void remove()
    {
        QFETCH(int, index);
        QFETCH(int, length);
        QFETCH(QString, expected);
        cStringBuilder sb;
        sb.TheString(QStringLiteral("abc"));
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, sb.Remove(index, length));
            QCOMPARE(sb.ToString(), QStringLiteral("abc"));
        } else {
            sb.Remove(index, length);
            QCOMPARE(sb.ToString(), expected);
            // Remove shrinks only the length; the buffer keeps its chunk.
            QCOMPARE(sb.Capacity(), 8192);
        }
    }

    // Find returns a 1-based position, or 0 when not found. Compare 1 ignores case and 0 is exact,
    // so an exact "B" is not found. A start below 1 is treated as 1.
    void find_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("compare");
        QTest::addColumn<int>("expected");
        QTest::newRow("case ignored by default") << "B" << 1 << 1 << 2;
        QTest::newRow("exact") << "B" << 1 << 0 << 0;
        QTest::newRow("last char") << "c" << 1 << 1 << 3;
        QTest::newRow("start after it") << "a" << 2 << 1 << 0;
        QTest::newRow("start below 1") << "a" << -5 << 1 << 1;
        // "c " would match only by running into the blank spare room, so 0 shows that the search
        // stops at the text's length.
        QTest::newRow("only across the end") << "c " << 1 << 1 << 0;
    }
    void find()
    {
        QFETCH(QString, needle);
        QFETCH(int, start);
        QFETCH(int, compare);
        QFETCH(int, expected);
        cStringBuilder sb;
        sb.TheString(QStringLiteral("abc"));   // the spare room after it holds blanks
        QCOMPARE(sb.Find(needle, start, compare), expected);
    }

    // After Remove the old "def" may still sit in the buffer; Find must not see it.
    void findIgnoresStaleCharactersAfterRemove()
    {
        cStringBuilder sb;
        sb.TheString(QStringLiteral("abcdef"));
        sb.Remove(3, 3);
        QCOMPARE(sb.Find(QStringLiteral("e")), 0);
        QCOMPARE(sb.ToString(), QStringLiteral("abc"));
    }

    // HeapMinimize trims the buffer to the fewest chunks that hold the current length. Shortening
    // the text with TheString keeps 24576 until the next HeapMinimize brings it down to one chunk.
    // Appending still works afterwards.
    void heapMinimize()
    {
        cStringBuilder sb;
        sb.TheString(QString(20000, QLatin1Char('x')));
        sb.HeapMinimize();
        QCOMPARE(sb.Capacity(), 24576);
        sb.TheString(QStringLiteral("abc"));
        QCOMPARE(sb.Capacity(), 24576);
        sb.HeapMinimize();
        QCOMPARE(sb.Capacity(), 8192);
        QCOMPARE(sb.ToString(), QStringLiteral("abc"));
        sb.Append(QStringLiteral("d"));
        QCOMPARE(sb.ToString(), QStringLiteral("abcd"));
    }

    // An empty TheString releases the whole buffer instead of keeping one chunk.
    void emptyTheStringFreesTheBuffer()
    {
        cStringBuilder sb;
        sb.TheString(QStringLiteral("abc"));
        sb.TheString(QString());
        QCOMPARE(sb.Capacity(), 0);
        QCOMPARE(sb.Length(), 0);
    }

    // Sizes below 1 throw invalid_argument and an oversized chunk throws overflow_error. Each
    // refused call leaves the chunk size at 8192.
    void chunkSizeBelowOneIsRefused()
    {
        cStringBuilder sb;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, sb.SetChunkSize(0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, sb.SetChunkSize(-3));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, sb.SetChunkSize(0x40000000));
        QCOMPARE(sb.ChunkSize(), 8192);
    }
};

QTEST_MAIN(TestStringBuilder)
#include "test_stringbuilder.moc"
