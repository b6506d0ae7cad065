// ANSI texts: Windows-1252 both ways, UTF-8 files recognised.
#include <QtTest>

#include "platform/base/cp1252.h"

using namespace vlt;

// Checks the conversions between bytes and text in Windows-1252, the ANSI code page.
// DecodeWindows1252 always reads bytes as Windows-1252, while DecodeAnsi reads valid UTF-8 (with
// or without a byte-order mark) as UTF-8 and anything else as Windows-1252. EncodeAnsi turns text
// back into Windows-1252 bytes. The tests cover all 128 high bytes both ways, single mappings,
// decoding and encoding.
class TestCp1252 : public QObject
{
    Q_OBJECT
private slots:
    void highBytesRoundTrip()
    {
        QByteArray all;
        for (int b = 0x80; b <= 0xFF; ++b)
            all.append(char(b));
        const QString text = DecodeAnsi(all);
        // Every high byte decodes to exactly one character, including the bytes that have no
        // assigned character.
        QCOMPARE(text.size(), 128);
        QCOMPARE(EncodeAnsi(text), all);
        // Each byte alone, too.
        for (int b = 0x80; b <= 0xFF; ++b) {
            const QByteArray one(1, char(b));
            QCOMPARE(EncodeAnsi(DecodeAnsi(one)), one);
        }
    }

    void mapping_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("euro") << 0x80 << 0x20AC;
        // An unassigned byte decodes to the control character of the same value, which lets it
        // encode back to itself.
        QTest::newRow("unassigned 0x81") << 0x81 << 0x0081;
        QTest::newRow("low quote") << 0x84 << 0x201E;
        QTest::newRow("S caron") << 0x8A << 0x0160;
        QTest::newRow("unassigned 0x9D") << 0x9D << 0x009D;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("nbsp") << 0xA0 << 0x00A0;
        QTest::newRow("a umlaut") << 0xE4 << 0x00E4;
        QTest::newRow("sharp s") << 0xDF << 0x00DF;
        QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
    }
    void mapping()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        const QString text = DecodeAnsi(QByteArray(1, char(byte)));
        QCOMPARE(text.size(), 1);
        QCOMPARE(int(text.at(0).unicode()), unicode);
        // Each mapping must also encode back to its own byte.
        QCOMPARE(EncodeAnsi(text), QByteArray(1, char(byte)));
    }

    // Windows-1252 whatever the bytes: UTF-8 and a byte-order mark are read
    // as their Windows-1252 characters too, each byte one character that
    // encodes back to it.
    void decodeWindows1252_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ANSI") << QByteArray("M\xE4rz \x80") << QString::fromUtf8("März €");
        QTest::newRow("bytes that are UTF-8 too") << QByteArray("M\xC3\xA4rz \xE2\x82\xAC")
                                                  << QString::fromUtf8("MÃ¤rz â‚¬");
        QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBFx") << QString::fromUtf8("ï»¿x");
        // The first two bytes would also form a UTF-8 sequence, yet they stay two characters; the
        // two unassigned bytes survive as control characters.
        QTest::newRow("unassigned bytes") << QByteArray("\xC3\x81\x8D") << QString::fromUtf16(u"Ã\u0081\u008D");
        QTest::newRow("empty") << QByteArray() << "";
    }

    void decodeWindows1252()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeWindows1252(bytes), text);
        // The round trip shows decoding loses no byte, whatever the input.
        QCOMPARE(EncodeAnsi(DecodeWindows1252(bytes)), bytes);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("kvtext.1=Hallo\r\n") << "kvtext.1=Hallo\r\n";
        QTest::newRow("ANSI") << QByteArray("M\xE4rz \x80") << QString::fromUtf8("März €");
        QTest::newRow("UTF-8") << QByteArray("M\xC3\xA4rz \xE2\x82\xAC") << QString::fromUtf8("März €");
        // The byte-order mark is dropped from the text instead of becoming characters.
        QTest::newRow("BOM and ASCII") << QByteArray("\xEF\xBB\xBFkvtext.1=x") << "kvtext.1=x";
        QTest::newRow("BOM and UTF-8") << QByteArray("\xEF\xBB\xBF\xC3\xA4") << QString::fromUtf8("ä");
        // A single byte that is not valid UTF-8 sends the whole input to Windows-1252, including
        // the part that would have been valid UTF-8.
        QTest::newRow("broken UTF-8 is ANSI") << QByteArray("\xC3\xA4 \xE4") << QString::fromUtf8("Ã¤ ä");
        QTest::newRow("empty") << QByteArray() << "";
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeAnsi(bytes), text);
    }

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("umlauts and euro") << QString::fromUtf8("Grüße €5") << QByteArray("Gr\xFC\xDF" "e \x80" "5");
        // A character with no byte in the code page becomes '?', while ó has its own byte and is
        // kept.
        QTest::newRow("outside the code page") << QString::fromUtf8("Łódź") << QByteArray("?\xF3" "d?");
        // The emoji is one character made of two UTF-16 units, and it becomes a single '?', not
        // two.
        QTest::newRow("outside the basic plane") << QString::fromUtf8("a😀b") << QByteArray("a?b");
        // Line breaks pass through unchanged, with no conversion between CRLF and LF.
        QTest::newRow("line breaks kept") << "a\r\nb" << QByteArray("a\r\nb");
    }
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeAnsi(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCp1252)
#include "test_cp1252.moc"
