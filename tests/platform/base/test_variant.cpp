// The variant: conversions, text forms and comparison.
#include <QtTest>

#include "platform/base/oledate.h"
#include "platform/base/variant.h"
#include "platform/base/vlocale.h"

using namespace vlt;

// Registering Variant lets it serve as a QTest column type.
Q_DECLARE_METATYPE(vlt::Variant)

class TestVariant : public QObject
{
    Q_OBJECT
private slots:
    // Every slot starts pinned to de_DE, where the comma is the decimal separator; cleanup lifts
    // the pin.
    void init() { VLocale::Pin(QStringLiteral("de_DE")); }
    void cleanup() { VLocale::Pin(QString()); }

    // Doubles round half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Texts are parsed in
    // the locale, so "2,5" is 2.5 and gives 2, while "2.5" fails in German. Empty gives 0 and
    // succeeds, Null fails, True is -1, and 1e30 is beyond qint64. A date of 45351.5 is a tie and
    // goes to the even 45352.
    void toInteger_data()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("2.5 to even") << Variant(2.5) << true << qint64(2);
        QTest::newRow("3.5 to even") << Variant(3.5) << true << qint64(4);
        QTest::newRow("-2.5 to even") << Variant(-2.5) << true << qint64(-2);
        QTest::newRow("2.51 up") << Variant(2.51) << true << qint64(3);
        QTest::newRow("text 2,5") << Variant("2,5") << true << qint64(2);
        QTest::newRow("text 7") << Variant(" 7 ") << true << qint64(7);
        QTest::newRow("text point in de") << Variant("2.5") << false << qint64(0);
        QTest::newRow("word") << Variant("abc") << false << qint64(0);
        QTest::newRow("Null") << Variant::null() << false << qint64(0);
        QTest::newRow("Empty") << Variant() << true << qint64(0);
        QTest::newRow("True") << Variant(true) << true << qint64(-1);
        QTest::newRow("big integer") << Variant(qint64(1) << 40) << true << (qint64(1) << 40);
        QTest::newRow("out of range") << Variant(1e30) << false << qint64(0);
        QTest::newRow("date noon") << Variant::fromDate(45351.5) << true << qint64(45352);
    }
    void toInteger()
    {
        QFETCH(Variant, value);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        // good starts opposite to the expected flag, so the conversion must write it.
        bool good = !ok;
        QCOMPARE(value.toInteger(&good), expected);
        QCOMPARE(good, ok);
    }

    // toBool follows the number: any nonzero value is true, so True (-1), 0,25 and a date of 2.25
    // are all true. Empty converts to 0 and succeeds; Null fails.
    void toDoubleAndBool_data()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("flag");
        QTest::newRow("Empty") << Variant() << true << 0.0 << false;
        QTest::newRow("Null") << Variant::null() << false << 0.0 << false;
        QTest::newRow("False") << Variant(false) << true << 0.0 << false;
        QTest::newRow("True") << Variant(true) << true << -1.0 << true;
        QTest::newRow("text 0,25") << Variant("0,25") << true << 0.25 << true;
        QTest::newRow("text 0") << Variant("0") << true << 0.0 << false;
        QTest::newRow("date") << Variant::fromDate(2.25) << true << 2.25 << true;
        QTest::newRow("word") << Variant("x") << false << 0.0 << false;
    }
    void toDoubleAndBool()
    {
        QFETCH(Variant, value);
        QFETCH(bool, ok);
        QFETCH(double, number);
        QFETCH(bool, flag);
        bool good = !ok;
        QCOMPARE(value.toDouble(&good), number);
        QCOMPARE(good, ok);
        QCOMPARE(value.toBool(), flag);
    }

    // The words True and False are accepted in any case; any other word clears ok.
    void boolTexts()
    {
        bool ok = false;
        QCOMPARE(Variant("True").toBool(&ok), true);
        QVERIFY(ok);
        QCOMPARE(Variant("false").toBool(&ok), false);
        QVERIFY(ok);
        Variant("vielleicht").toBool(&ok);
        QVERIFY(!ok);
    }

    // Text may be in the locale's form or in ISO form. A number is taken as the serial itself, and
    // "8.5" is no date in German.
    void toDate_data()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("serial");
        QTest::newRow("German text") << Variant("24.12.2026 18:30") << true << MakeSerial(2026, 12, 24, 18, 30);
        QTest::newRow("ISO text") << Variant("2026-12-24") << true << MakeSerial(2026, 12, 24);
        QTest::newRow("8.5 no date") << Variant("8.5") << false << 0.0;
        QTest::newRow("number") << Variant(46380.5) << true << 46380.5;
        QTest::newRow("Null") << Variant::null() << false << 0.0;
    }
    void toDate()
    {
        QFETCH(Variant, value);
        QFETCH(bool, ok);
        QFETCH(double, serial);
        bool good = !ok;
        QCOMPARE(value.toDate(&good), serial);
        QCOMPARE(good, ok);
    }

    void toText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Variant>("value");
        QTest::addColumn<QString>("text");
        const double eve = MakeSerial(2026, 12, 24, 18, 30);
        // Each case is added once for each locale, and the row's locale is pinned in toText.
        for (const char *loc : {"de_DE", "en_US"}) {
            const bool de = QByteArray(loc) == "de_DE";
            QTest::addRow("%s Empty", loc) << loc << Variant() << "";
            QTest::addRow("%s Null", loc) << loc << Variant::null() << "";
            QTest::addRow("%s negative integer", loc) << loc << Variant(-42) << "-42";
            QTest::addRow("%s integer no grouping", loc) << loc << Variant(1234567) << "1234567";
            // Integers show no grouping; doubles use the locale's decimal separator.
            QTest::addRow("%s double", loc) << loc << Variant(1234.5) << (de ? "1234,5" : "1234.5");
            QTest::addRow("%s text", loc) << loc << Variant("Ärger") << "Ärger";
            QTest::addRow("%s True", loc) << loc << Variant(true) << "True";
            // A serial with both parts shows date and time to the second. A whole number shows the
            // date alone, and a value below one shows the time alone, the same in both locales.
            QTest::addRow("%s date and time", loc) << loc << Variant::fromDate(eve)
                                                   << (de ? "24.12.2026 18:30:00" : "12/24/2026 18:30:00");
            QTest::addRow("%s date alone", loc) << loc << Variant::fromDate(DateOnly(eve))
                                                << (de ? "24.12.2026" : "12/24/2026");
            QTest::addRow("%s time alone", loc) << loc << Variant::fromDate(TimeOnly(eve)) << "18:30:00";
        }
    }
    void toText()
    {
        QFETCH(QString, locale);
        QFETCH(Variant, value);
        QFETCH(QString, text);
        // Overrides the de_DE pin set by init for this row.
        VLocale::Pin(locale);
        QCOMPARE(value.toText(), text);
    }

    // == compares numbers across kinds, so 1 and 1.0, True and -1, and a date and its serial are
    // all equal. Texts are compared without regard to case; equalsExactly also needs the same
    // case. A number never equals its text, Null equals only Null, and Empty equals neither 0 nor
    // an empty text.
    void equals_data()
    {
        QTest::addColumn<Variant>("a");
        QTest::addColumn<Variant>("b");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("exactly");
        QTest::newRow("1 and 1.0") << Variant(1) << Variant(1.0) << true << true;
        QTest::newRow("True and -1") << Variant(true) << Variant(-1) << true << true;
        QTest::newRow("date and its number") << Variant::fromDate(2.5) << Variant(2.5) << true << true;
        QTest::newRow("texts ignore case") << Variant("Müller") << Variant("MÜLLER") << true << false;
        QTest::newRow("the same text") << Variant("Müller") << Variant("Müller") << true << true;
        QTest::newRow("different texts") << Variant("a") << Variant("b") << false << false;
        QTest::newRow("number and its text") << Variant(1) << Variant("1") << false << false;
        QTest::newRow("Null and Null") << Variant::null() << Variant::null() << true << true;
        QTest::newRow("Null and Empty") << Variant::null() << Variant() << false << false;
        QTest::newRow("Empty and Empty") << Variant() << Variant() << true << true;
        QTest::newRow("Empty and 0") << Variant() << Variant(0) << false << false;
        QTest::newRow("Empty and empty text") << Variant() << Variant("") << false << false;
        QTest::newRow("2 and 3") << Variant(2) << Variant(3) << false << false;
    }
    void equals()
    {
        QFETCH(Variant, a);
        QFETCH(Variant, b);
        QFETCH(bool, equal);
        // Both orders are checked, so the comparison must not depend on which side is which.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
        QFETCH(bool, exactly);
        QCOMPARE(a.equalsExactly(b), exactly);
        QCOMPARE(b.equalsExactly(a), exactly);
    }

    // Dates and booleans count as numbers. A text is never a number, but it is numeric when it
    // parses in the pinned locale: "8,5" is numeric, "8.5" is not.
    void kinds()
    {
        QVERIFY(Variant::fromDate(1.0).isNumber());
        QVERIFY(Variant::fromDate(1.0).isDate());
        QVERIFY(Variant(true).isNumber());
        QVERIFY(!Variant("1").isNumber());
        QVERIFY(Variant("8,5").isNumeric());
        QVERIFY(!Variant("8.5").isNumeric());
        QVERIFY(!Variant().isNumeric());
        QVERIFY(!Variant::null().isNumeric());
        QVERIFY(Variant::null().isNull());
        QVERIFY(Variant().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVariant)
#include "test_variant.moc"
