// The readings of /H and /I parameters.
#include "layvaultfixture.h"

#include "tools/iconlayout/entry.h"

using namespace layvault;
using namespace layvault_test;

// Covers how a /H value becomes a 32-bit window handle and how ExpandEnvironment substitutes
// variables in an /I path.
class TestEntry : public QObject {
    Q_OBJECT
private slots:
    void windowHandle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("value");
        // The rows show the parse rules: leading blanks and a sign are skipped, "$", "0x" or "0X"
        // switches to hex, and reading stops at the first character that is not a digit. The
        // result wraps to 32 bits, so "-1" gives 0xFFFFFFFF and 4294967297 (2^32 + 1) gives 1.
        QTest::newRow("decimal") << QStringLiteral("1234") << 1234u;
        QTest::newRow("blanks and sign") << QStringLiteral("  +77") << 77u;
        QTest::newRow("negative") << QStringLiteral("-1") << 0xFFFFFFFFu;
        QTest::newRow("dollar hex") << QStringLiteral("$1aF") << 0x1AFu;
        QTest::newRow("0x hex") << QStringLiteral("0x00400010") << 0x400010u;
        QTest::newRow("0X hex") << QStringLiteral("0XfF") << 0xFFu;
        QTest::newRow("stops at other") << QStringLiteral("12ab") << 12u;
        // Hex digits end at "g", so only the "1" counts.
        QTest::newRow("hex stops at other") << QStringLiteral("0x1g2") << 1u;
        QTest::newRow("no digits") << QStringLiteral("abc") << 0u;
        QTest::newRow("empty") << QString() << 0u;
        QTest::newRow("lower 32 bits") << QStringLiteral("0x123456789") << 0x23456789u;
        QTest::newRow("long decimal wraps") << QStringLiteral("4294967297") << 1u;
    }
    void windowHandle()
    {
        QFETCH(QString, text);
        QFETCH(quint32, value);
        QCOMPARE(ParseWindowHandle(text), value);
    }

    void environment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        // Three forms are expanded: %NAME%, $NAME and ${NAME}. Names that are not set stay as
        // written, and a set but empty value removes the reference, as row "empty value" shows.
        QTest::newRow("percent") << QStringLiteral("%LVT_A%/x.lyv") << QStringLiteral("/home/jörg/x.lyv");
        QTest::newRow("dollar") << QStringLiteral("$LVT_A/x.lyv") << QStringLiteral("/home/jörg/x.lyv");
        QTest::newRow("braces") << QStringLiteral("${LVT_A}x.lyv") << QStringLiteral("/home/jörgx.lyv");
        QTest::newRow("unknown stay") << QStringLiteral("%LVT_NONE%/$LVT_NONE/${LVT_NONE}") << QStringLiteral("%LVT_NONE%/$LVT_NONE/${LVT_NONE}");
        QTest::newRow("empty value") << QStringLiteral("a%LVT_EMPTY%b") << QStringLiteral("ab");
        QTest::newRow("lone signs") << QStringLiteral("100% $ ${ %") << QStringLiteral("100% $ ${ %");
        // "%x%" names no set variable, so the scan goes on at its closing "%", which then opens
        // "%LVT_A%".
        QTest::newRow("unknown then known") << QStringLiteral("%x%LVT_A%") << QStringLiteral("%x/home/jörg");
        // Only variables are substituted: no command substitution and no tilde.
        QTest::newRow("no shell") << QStringLiteral("$(id) `id` ~") << QStringLiteral("$(id) `id` ~");
        // The value of LVT_B is inserted as text, and its own "$LVT_A" is not scanned again.
        QTest::newRow("value not expanded again") << QStringLiteral("$LVT_B") << QStringLiteral("$LVT_A");
    }
    void environment()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        // The variables are set again for each row, and the non-ASCII value is passed in the local
        // 8-bit encoding.
        qputenv("LVT_A", QStringLiteral("/home/jörg").toLocal8Bit());
        qputenv("LVT_B", "$LVT_A");
        qputenv("LVT_EMPTY", "");
        QString result;
        QVERIFY(ExpandEnvironment(text, result));
        QCOMPARE(result, expanded);
    }

    void tooLongExpansionFails()
    {
        // Two copies of 3000 characters plus the slash make 6001 characters, which is enough to
        // make the expansion fail. The check after it shows that a failed expansion leaves the
        // output string as it was.
        qputenv("LVT_LONG", QByteArray(3000, 'a'));
        QString result = QStringLiteral("kept");
        QVERIFY(!ExpandEnvironment(QStringLiteral("$LVT_LONG/$LVT_LONG"), result));
        QCOMPARE(result, QStringLiteral("kept"));
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestEntry>(argc, argv);
}

#include "test_entry.moc"
