// The one test of whether bytes are UTF-8: the well-formed sequences of the
// Unicode standard, and where the first byte that is none stands; the
// reading of text files (DecodeAnsi) follows it.

#include "platform/base/cp1252.h"
#include "platform/base/utf8.h"

#include <QTest>

using namespace vlt;

class Utf8Test : public QObject
{
    Q_OBJECT

private slots:
    void firstInvalid_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("at");   // -1: valid throughout
        QTest::addColumn<bool>("beyondAscii");
        QTest::newRow("empty") << QByteArray() << -1 << false;
        QTest::newRow("ASCII, longer than a word") << QByteArray("Grüsse aus Bern").replace("ü", "u") << -1 << false;
        QTest::newRow("two bytes") << QByteArray("M\xC3\xBCller") << -1 << true;
        QTest::newRow("three bytes") << QByteArray("Tisch \xE2\x80\x93 Saal") << -1 << true;
        QTest::newRow("four bytes") << QByteArray("Kuchen \xF0\x9F\x8E\x82") << -1 << true;
        QTest::newRow("a noncharacter") << QByteArray("\xEF\xBF\xBF") << -1 << true;
        QTest::newRow("Windows-1252") << QByteArray("M\xFCller") << 1 << true;
        QTest::newRow("a lone continuation byte") << QByteArray("ab\x80") << 2 << true;
        QTest::newRow("overlong two bytes") << QByteArray("\xC0\xAF") << 0 << true;
        QTest::newRow("overlong three bytes") << QByteArray("x\xE0\x80\xAF") << 1 << true;
        QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << 0 << true;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << 0 << true;
        QTest::newRow("cut short at the end") << QByteArray("ok \xE2\x80") << 3 << true;
        QTest::newRow("valid, then not, past a word of ASCII")
            << QByteArray("\xC3\xA4 12345678 \xE4") << 12 << true;
    }
    void firstInvalid()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, at);
        QFETCH(bool, beyondAscii);
        bool high = !beyondAscii;
        QCOMPARE(FirstInvalidUtf8(bytes, &high), qsizetype(at));
        QCOMPARE(high, beyondAscii);
        QCOMPARE(ReadsAsUtf8(bytes), at < 0 && beyondAscii);
        // A file's text reads as UTF-8 exactly where the test says so.
        QCOMPARE(DecodeAnsi(bytes), ReadsAsUtf8(bytes) ? QString::fromUtf8(bytes) : DecodeWindows1252(bytes));
    }
};

QTEST_GUILESS_MAIN(Utf8Test)
#include "test_utf8.moc"
