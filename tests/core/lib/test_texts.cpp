// The numbered text table and its markers.
#include <QtTest>

#include "core/lib/texts.h"

using namespace vlt;

class TestTexts : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function and every data row, so each case starts from a
    // cleared table holding only these four texts, and what storing writes cannot leak into later
    // cases.
    void init()
    {
        ClearTexts();
        SetText(1, QStringLiteral("Hallo"));
        SetText(103, QStringLiteral("Belegt am @1 um @2 Uhr"));
        SetText(7, QStringLiteral("@1 und @1, @3"));
        SetText(8, QStringLiteral("@1-@2-@3-@4"));
    }

    void getText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << 1 << QStringList() << "Hallo";
        QTest::newRow("two markers") << 103 << QStringList{"24.12.2026", "18:30"} << "Belegt am 24.12.2026 um 18:30 Uhr";
        // An empty argument does not erase its marker; the literal @1 stays in the result.
        QTest::newRow("empty argument keeps its marker") << 103 << QStringList{"", "18:30"} << "Belegt am @1 um 18:30 Uhr";
        QTest::newRow("every occurrence") << 7 << QStringList{"A", "", "C"} << "A und A, C";
        QTest::newRow("all four") << 8 << QStringList{"a", "b", "c", "d"} << "a-b-c-d";
        // Each argument in its turn: a marker that p1 brings in is filled by p2 ...
        QTest::newRow("later marker in p1 filled") << 8 << QStringList{"@2", "x", "", ""} << "x-x-@3-@4";
        // ... but a marker of an earlier turn stays.
        QTest::newRow("earlier marker in p2 stays") << 8 << QStringList{"a", "@1", "", ""} << "a-@1-@3-@4";
        // Number 5 lies between stored numbers but was never set, so a gap reads as an empty
        // string, like a negative number.
        QTest::newRow("missing number") << 5 << QStringList{"x"} << "";
        QTest::newRow("negative number") << -1 << QStringList() << "";
        QTest::newRow("unused arguments") << 1 << QStringList{"x", "y"} << "Hallo";
    }
    void getText()
    {
        QFETCH(int, number);
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        // Rows give fewer than four arguments, so the list is padded with empty strings, which
        // leave their markers untouched.
        while (args.size() < 4)
            args.append(QString());
        QCOMPARE(GetText(number, args[0], args[1], args[2], args[3]), text);
    }

    void echoText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("echoed");
        const QString sixty = QString(60, QLatin1Char('a'));
        QTest::newRow("normal") << "Anna Berg" << "Anna Berg";
        // Runs of blanks, tabs and line breaks become one space, and the ends are trimmed.
        QTest::newRow("blanks and line breaks") << "  Anna\r\n\tBerg  " << "Anna Berg";
        QTest::newRow("at the limit") << sixty << sixty;
        // Sixty-one characters are cut to 59 plus the ellipsis, so the result is again 60 long.
        QTest::newRow("over the limit") << sixty + "b" << QString(59, QLatin1Char('a')) + QChar(0x2026);
        QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('x')) << QString(59, QLatin1Char('x')) + QChar(0x2026);
        // Five times 11 plus "Wort" gives 59 characters, which is twelve words with the last
        // trailing blank dropped, then the ellipsis.
        QTest::newRow("5,000 words") << QStringLiteral("Wort ").repeated(5000)
                                     << QStringLiteral("Wort ").repeated(12).trimmed() + QChar(0x2026);
        QTest::newRow("empty") << "" << "";
    }

    void echoText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, echoed);
        QCOMPARE(EchoText(typed), echoed);
        // Whatever the input, the echoed text must fit within the limit.
        QVERIFY(EchoText(typed).size() <= kEchoMaxChars);
    }

    void storing()
    {
        SetText(1, QStringLiteral("Neu"));
        QCOMPARE(GetText(1), QStringLiteral("Neu"));        // a later text replaces
        SetText(100000, QStringLiteral("weit"));
        SetText(2, QStringLiteral("zwei"));                   // a lower number keeps the others
        QCOMPARE(GetText(100000), QStringLiteral("weit"));
        // Storing other numbers left text 103 and its markers intact.
        QCOMPARE(GetText(103, QStringLiteral("x"), QStringLiteral("y")), QStringLiteral("Belegt am x um y Uhr"));
        // A negative number is not stored, so reading it back gives an empty string.
        SetText(-3, QStringLiteral("nie"));
        QCOMPARE(GetText(-3), QString());
        ClearTexts();
        QCOMPARE(GetText(1), QString());
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
