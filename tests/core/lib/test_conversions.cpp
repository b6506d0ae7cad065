// Value conversions that never fail, and the roundings of hours to a step.
#include <QtTest>

#include <cmath>
#include <limits>

#include "core/lib/conversions.h"
#include "platform/base/vlocale.h"

using vlt::Variant;

class TestConversions : public QObject
{
    Q_OBJECT
private slots:
    // Pins the German locale, so a comma is the decimal sign in the text rows. cleanupTestCase
    // undoes the pin with an empty name.
    void initTestCase() { vlt::VLocale::Pin(QStringLiteral("de_DE")); }
    void cleanupTestCase() { vlt::VLocale::Pin(QString()); }

    void toLong_data()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<double>("expected");
        // ToLong rounds a half to the even whole number: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
        QTest::newRow("half to even down") << Variant(2.5) << 2.0;
        QTest::newRow("half to even up") << Variant(3.5) << 4.0;
        QTest::newRow("negative half") << Variant(-2.5) << -2.0;
        QTest::newRow("null") << Variant::null() << 0.0;
        QTest::newRow("empty") << Variant() << 0.0;
        QTest::newRow("whole number text") << Variant("42") << 42.0;
        // "7,6" reads as 7.6 under the pinned locale and rounds to 8. Text without a number, empty
        // text, null and empty all give 0.
        QTest::newRow("locale decimal text") << Variant("7,6") << 8.0;
        QTest::newRow("text without number") << Variant("abc") << 0.0;
        QTest::newRow("empty text") << Variant("") << 0.0;
        // true converts to -1.
        QTest::newRow("true") << Variant(true) << -1.0;
        // The range is that of a 32-bit signed integer. Its bounds pass, but anything past them
        // gives 0 rather than overflowing. That includes 2147483647.5, which rounds to 2147483648,
        // and infinity.
        QTest::newRow("largest") << Variant(qint64(2147483647)) << 2147483647.0;
        QTest::newRow("smallest") << Variant(-2147483648.0) << -2147483648.0;
        QTest::newRow("above range") << Variant(qint64(2147483648LL)) << 0.0;
        QTest::newRow("rounds above range") << Variant(2147483647.5) << 0.0;
        QTest::newRow("far beyond range") << Variant(3e9) << 0.0;
        QTest::newRow("below range") << Variant(-2147483649.0) << 0.0;
        QTest::newRow("infinity") << Variant(std::numeric_limits<double>::infinity()) << 0.0;
        // A date's fraction is its time of day, and 45000.75 rounds to the day number 45001.
        QTest::newRow("date keeps its day") << Variant::fromDate(45000.75) << 45001.0;
    }
    void toLong()
    {
        QFETCH(Variant, value);
        QFETCH(double, expected);
        QCOMPARE(vlt::ToLong(value), expected);
    }

    void toDouble_data()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("double") << Variant(1.25) << 1.25;
        QTest::newRow("integer") << Variant(qint64(-7)) << -7.0;
        QTest::newRow("locale text") << Variant("1,5") << 1.5;
        // Under the German locale the dot is a group separator, which is not accepted: "1.000"
        // gives 0, not 1000.
        QTest::newRow("grouped text is refused") << Variant("1.000") << 0.0;
        QTest::newRow("null") << Variant::null() << 0.0;
        QTest::newRow("blank text") << Variant("   ") << 0.0;
        QTest::newRow("words") << Variant("zwei") << 0.0;
        QTest::newRow("beyond 32 bits") << Variant(3e12) << 3e12;
        QTest::newRow("nan") << Variant(std::nan("")) << 0.0;
    }
    void toDouble()
    {
        QFETCH(Variant, value);
        QFETCH(double, expected);
        QCOMPARE(vlt::ToDouble(value), expected);
    }

    void toInt_data()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<double>("expected");
        // ToInt takes the floor: -1.5 goes down to -2, 2.99 to 2, and the text "8,7" to 8.
        QTest::newRow("negative fraction goes down") << Variant(-1.5) << -2.0;
        QTest::newRow("positive fraction") << Variant(2.99) << 2.0;
        QTest::newRow("whole") << Variant(qint64(5)) << 5.0;
        QTest::newRow("locale text") << Variant("8,7") << 8.0;
        // Unlike ToLong, ToInt keeps values beyond 32 bits: 5e10 + 0.5 floors to 5e10.
        QTest::newRow("beyond 32 bits stays") << Variant(5e10 + 0.5) << 5e10;
        QTest::newRow("null") << Variant::null() << 0.0;
        QTest::newRow("no number") << Variant("x1") << 0.0;
    }
    void toInt()
    {
        QFETCH(Variant, value);
        QFETCH(double, expected);
        QCOMPARE(vlt::ToInt(value), expected);
    }

    void normalizeFieldValue_data()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<int>("fieldType");
        QTest::addColumn<Variant>("expected");
        // Currency and big-integer fields always get a number. "12,50" becomes 12.5, junk and null
        // become 0, and "2,5" becomes 2.
        QTest::newRow("currency from text") << Variant("12,50") << vlt::AdCurrency << Variant(12.5);
        QTest::newRow("currency from junk") << Variant("n/a") << vlt::AdCurrency << Variant(0.0);
        QTest::newRow("big integer rounds") << Variant("2,5") << vlt::AdBigInt << Variant(2.0);
        QTest::newRow("big integer from null") << Variant::null() << vlt::AdBigInt << Variant(0.0);
        // The other two field types leave the value alone: the leading zero of a text survives and
        // null stays null.
        QTest::newRow("text field keeps text") << Variant("0123") << 202 << Variant("0123");
        QTest::newRow("integer field keeps null") << Variant::null() << 3 << Variant::null();
    }
    void normalizeFieldValue()
    {
        QFETCH(Variant, value);
        QFETCH(int, fieldType);
        QFETCH(Variant, expected);
        const Variant result = vlt::NormalizeFieldValue(value, fieldType);
        // The result must have the expected type, not only an equal value.
        QCOMPARE(result.type(), expected.type());
        QVERIFY(result == expected);
    }

    void ceilToStep_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("expected");
        // A value only 0.0000001 above a multiple stays on that multiple. 2.01 clearly exceeds 2
        // and goes up to 2.5.
        QTest::newRow("millionth above a multiple") << 2.0000001 << 0.5 << 2.0;
        QTest::newRow("clear remainder rounds up") << 2.01 << 0.5 << 2.5;
        QTest::newRow("exact multiple") << 2.0 << 0.25 << 2.0;
        QTest::newRow("quarter step") << 8.1 << 0.25 << 8.25;
        // Values at or below 0 give 0, so -0.2 with step 0.5 gives 0.
        QTest::newRow("zero") << 0.0 << 0.5 << 0.0;
        QTest::newRow("negative value") << -0.2 << 0.5 << 0.0;
        // A step of zero or less returns the value unchanged instead of dividing by it.
        QTest::newRow("step of zero keeps value") << 7.3 << 0.0 << 7.3;
        QTest::newRow("negative step keeps value") << 7.3 << -0.5 << 7.3;
    }
    void ceilToStep()
    {
        QFETCH(double, value);
        QFETCH(double, step);
        QFETCH(double, expected);
        const double result = vlt::CeilToStep(value, step);
        // Every result must be finite, so no step value may yield NaN or infinity.
        QVERIFY(std::isfinite(result));
        QCOMPARE(result, expected);
    }

    void roundToStep_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("expected");
        // Halves round up here, not to even. 0.125 is half a step of 0.25 and becomes 0.25, where
        // rounding half to even would give 0.
        QTest::newRow("exact half goes up") << 0.125 << 0.25 << 0.25;
        QTest::newRow("below half goes down") << 0.12 << 0.25 << 0.0;
        QTest::newRow("half of even multiple goes up") << 0.75 << 0.5 << 1.0;
        QTest::newRow("nearest") << 9.4 << 0.5 << 9.5;
        // 13.49 on a one-hour grid is below the half and rounds down to 13.
        QTest::newRow("hour grid") << 13.49 << 1.0 << 13.0;
        QTest::newRow("step of zero keeps value") << 3.3 << 0.0 << 3.3;
        QTest::newRow("negative step keeps value") << 3.3 << -1.0 << 3.3;
    }
    void roundToStep()
    {
        QFETCH(double, value);
        QFETCH(double, step);
        QFETCH(double, expected);
        const double result = vlt::RoundToStep(value, step);
        QVERIFY(std::isfinite(result));
        QCOMPARE(result, expected);
    }

    void properCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A letter is capitalised at the start and after a blank, a hyphen, an apostrophe or a
        // digit. Every other letter is lowered.
        QTest::newRow("hyphenated upper case") << "JEAN-LUC DUPONT" << "Jean-Luc Dupont";
        QTest::newRow("apostrophe") << "o'brien" << "O'Brien";
        QTest::newRow("after umlaut") << QString::fromUtf8("MÜLLER") << QString::fromUtf8("Müller");
        // The combining diaeresis belongs to the U before it, so the L after it is lowered as a
        // letter inside the word.
        QTest::newRow("decomposed umlaut") << QStringLiteral(u"MU\u0308LLER") << QStringLiteral(u"Mu\u0308ller");
        QTest::newRow("umlaut first") << QString::fromUtf8("ÄRGER") << QString::fromUtf8("Ärger");
        QTest::newRow("window title") << QString::fromUtf8("RÄUME UND OBJEKTE") << QString::fromUtf8("Räume Und Objekte");
        // The sharp s is kept as one letter, so the text keeps its length.
        QTest::newRow("sharp s stays one letter") << QString::fromUtf8("STRAßE") << QString::fromUtf8("Straße");
        QTest::newRow("accents") << QString::fromUtf8("élan café") << QString::fromUtf8("Élan Café");
        QTest::newRow("after digit") << "3d druck" << "3D Druck";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("mixed") << "hAuS aM sEE" << "Haus Am See";
    }
    void properCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(vlt::ProperCase(text), expected);
    }

    void properCaseLongText()
    {
        // Longer texts than the old 32,767-character limit are handled whole.
        const QString text = QString(40000, QLatin1Char('a')) + QStringLiteral(" b");
        const QString result = vlt::ProperCase(text);
        // The result keeps the length of the 40,002 characters. The first letter and the letter
        // after the blank become capitals, and the rest stay lower.
        QCOMPARE(result.size(), text.size());
        QCOMPARE(result.at(0), QLatin1Char('A'));
        QCOMPARE(result.at(1), QLatin1Char('a'));
        QCOMPARE(result.back(), QLatin1Char('B'));
    }

    void inDevEnvironment() { QVERIFY(!vlt::InDevEnvironment()); }
};

QTEST_GUILESS_MAIN(TestConversions)
#include "test_conversions.moc"
