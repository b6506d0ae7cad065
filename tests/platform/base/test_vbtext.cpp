// Halves to even, twips and points to pixels, Trim of blanks only, plain names.
#include <QtTest>

#include "platform/base/vbtext.h"

#include <cfenv>
#include <cmath>

using namespace vlt;

// Checks VB-style rounding, unit conversions, trimming and name checks; each case is a data row.
class TestVbText : public QObject
{
    Q_OBJECT
private slots:
    // Only exact ties go to the even neighbour, including negatives: -2.5 gives -2. 2.4999 and
    // 2.5001 round to the nearer whole number.
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("3.5") << 3.5 << 4.0;
        QTest::newRow("-1.5") << -1.5 << -2.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("2.4999") << 2.4999 << 2.0;
        QTest::newRow("2.5001") << 2.5001 << 3.0;
        QTest::newRow("whole") << 7.0 << 7.0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(RoundHalfEven(value), rounded);
    }

    void roundingModeOfTheCaller()
    {
        // Halves to even whatever mode the caller left, and that mode stays.
        std::fesetround(FE_UPWARD);
        const double r = RoundHalfEven(2.5);
        const int mode = std::fegetround();
        // The mode is restored before comparing, because a failed QCOMPARE returns at once and
        // would otherwise leave FE_UPWARD for later slots.
        std::fesetround(FE_TONEAREST);
        QCOMPARE(r, 2.0);
        QCOMPARE(mode, FE_UPWARD);
    }

    // 15 twips make one pixel, so 480 gives 32. Ties halve to even: 7.5/15 = 0.5 gives 0, 22.5/15
    // = 1.5 gives 2, 37.5/15 = 2.5 gives 2, and 52.5/15 = 3.5 gives 4.
    void twipsToPixels_data()
    {
        QTest::addColumn<double>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("15") << 15.0 << 1;
        QTest::newRow("480 (a 32-pixel control)") << 480.0 << 32;
        QTest::newRow("7.5 half to 0") << 7.5 << 0;
        QTest::newRow("22.5 half to 2") << 22.5 << 2;
        QTest::newRow("37.5 half to 2") << 37.5 << 2;
        QTest::newRow("52.5 half to 4") << 52.5 << 4;
        QTest::newRow("-22.5") << -22.5 << -2;
        QTest::newRow("0") << 0.0 << 0;
    }
    void twipsToPixels()
    {
        QFETCH(double, twips);
        QFETCH(int, pixels);
        QCOMPARE(TwipsToPixels(twips), pixels);
    }

    // Points scale by 4/3: 8 pt is 10.67 and gives 11, and 9 pt gives 12. 1.125 is 1.5 and 1.875
    // is 2.5, and both ties go to 2.
    void pointsToPixels_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("pixels");
        QTest::newRow("8 (Tahoma 8)") << 8.0 << 11;
        QTest::newRow("9") << 9.0 << 12;
        QTest::newRow("7.5") << 7.5 << 10;
        QTest::newRow("1.125 half to 2") << 1.125 << 2;
        QTest::newRow("1.875 half to 2") << 1.875 << 2;
        QTest::newRow("0") << 0.0 << 0;
    }
    void pointsToPixels()
    {
        QFETCH(double, points);
        QFETCH(int, pixels);
        QCOMPARE(PointsToPixels(points), pixels);
    }

    // Only the blank character is removed; tabs and CR LF stay even at the ends.
    void trim_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("both");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("blanks") << "  a b  " << "a b" << "a b  " << "  a b";
        QTest::newRow("tabs stay") << "\ta\t" << "\ta\t" << "\ta\t" << "\ta\t";
        QTest::newRow("line break stays") << " x\r\n " << "x\r\n" << "x\r\n " << " x\r\n";
        QTest::newRow("only blanks") << "   " << "" << "" << "";
        QTest::newRow("empty") << "" << "" << "" << "";
    }
    void trim()
    {
        QFETCH(QString, text);
        QFETCH(QString, both);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QCOMPARE(Trim(text), both);
        QCOMPARE(LTrim(text), left);
        QCOMPARE(RTrim(text), right);
    }

    // A plain name starts with an ASCII letter or underscore and goes on with ASCII letters,
    // digits or underscores. Blanks, punctuation, line breaks, letters such as ü and the empty
    // name are all refused.
    void identifier_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("table") << "tbl_Users" << true;
        QTest::newRow("leading underscore") << "_x1" << true;
        QTest::newRow("one letter") << "a" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading digit") << "1tbl" << false;
        QTest::newRow("blank") << "tbl Users" << false;
        QTest::newRow("statement") << "tbl_Users; DROP TABLE x" << false;
        QTest::newRow("trailing line break") << "tbl_Users\n" << false;
        QTest::newRow("path") << "../forms" << false;
        QTest::newRow("umlaut") << QString::fromUtf8("Bücher") << false;
    }
    void identifier()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(IsIdentifier(name), plain);
    }
};

QTEST_GUILESS_MAIN(TestVbText)
#include "test_vbtext.moc"
