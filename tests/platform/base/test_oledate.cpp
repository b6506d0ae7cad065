// Date serials: made and split at whole seconds, civil calendar only; from a
// QDateTime as it shows.
#include <QDateTime>
#include <QRandomGenerator>
#include <QtTest>

#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

using namespace vlt;

// Each pair of slots is a QtTest data-driven case: the _data slot fills named columns row by row,
// and the slot of the same name fetches them by name and type, running once for each row.
class TestOleDate : public QObject
{
    Q_OBJECT
private slots:
    // Serials count days from 1899-12-30, with the time of day as the fraction. For example,
    // 1900-03-01 is 61: 1900-01-01 is day 2, February starts at 2 + 31 = 33, and March at 33 + 28
    // = 61.
    void serials_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("mo");
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("mi");
        QTest::addColumn<int>("s");
        QTest::addColumn<double>("serial");
        QTest::newRow("epoch") << 1899 << 12 << 30 << 0 << 0 << 0 << 0.0;
        QTest::newRow("epoch noon") << 1899 << 12 << 30 << 12 << 0 << 0 << 0.5;
        QTest::newRow("day before epoch") << 1899 << 12 << 29 << 0 << 0 << 0 << -1.0;
        // Before the epoch the time is a fraction added to the magnitude.
        QTest::newRow("day before epoch 06:00") << 1899 << 12 << 29 << 6 << 0 << 0 << -1.25;
        QTest::newRow("1900-01-01") << 1900 << 1 << 1 << 0 << 0 << 0 << 2.0;
        QTest::newRow("1900 has no Feb 29") << 1900 << 3 << 1 << 0 << 0 << 0 << 61.0;
        QTest::newRow("leap day 2000") << 2000 << 2 << 29 << 0 << 0 << 0 << 36585.0;
        QTest::newRow("leap day 2024 noon") << 2024 << 2 << 29 << 12 << 0 << 0 << 45351.5;
        // 86399 of 86400 seconds leaves the fraction just under one, so the split must stay on the
        // same day.
        QTest::newRow("23:59:59") << 2026 << 12 << 24 << 23 << 59 << 59 << 46380.0 + 86399.0 / 86400.0;
        // The first and last rows are the ends of the accepted range; outOfRange checks that a day
        // beyond either end fails.
        QTest::newRow("first day") << 100 << 1 << 1 << 0 << 0 << 0 << -657434.0;
        QTest::newRow("last day") << 9999 << 12 << 31 << 0 << 0 << 0 << 2958465.0;
    }
    void serials()
    {
        QFETCH(int, y);
        QFETCH(int, mo);
        QFETCH(int, d);
        QFETCH(int, h);
        QFETCH(int, mi);
        QFETCH(int, s);
        QFETCH(double, serial);
        // ok starts false, so the row passes only if MakeSerial sets it.
        bool ok = false;
        QCOMPARE(MakeSerial(y, mo, d, h, mi, s, &ok), serial);
        QVERIFY(ok);
        // Splitting the expected serial, rather than the made one, checks each direction on its
        // own.
        const DateParts p = SplitSerial(serial);
        QCOMPARE(p.year, y);
        QCOMPARE(p.month, mo);
        QCOMPARE(p.day, d);
        QCOMPARE(p.hour, h);
        QCOMPARE(p.minute, mi);
        QCOMPARE(p.second, s);
    }

    // Parts beyond their range carry into the next unit instead of failing. Month 0 of 2026 is
    // December 2025, day 0 of March 2024 is the leap day, hour 24 on New Year's Eve is the next
    // year, and minute -30 borrows back to 23:30 the day before.
    void overflowCarries_data()
    {
        QTest::addColumn<double>("made");
        QTest::addColumn<double>("expected");
        QTest::newRow("month 13") << MakeSerial(2025, 13, 1) << MakeSerial(2026, 1, 1);
        QTest::newRow("month 0") << MakeSerial(2026, 0, 15) << MakeSerial(2025, 12, 15);
        QTest::newRow("day 0") << MakeSerial(2024, 3, 0) << MakeSerial(2024, 2, 29);
        QTest::newRow("day 32") << MakeSerial(2026, 1, 32) << MakeSerial(2026, 2, 1);
        QTest::newRow("09:00 + 60 minutes") << MakeSerial(2026, 5, 4, 9, 60) << MakeSerial(2026, 5, 4, 10, 0);
        QTest::newRow("hour 24") << MakeSerial(2026, 12, 31, 24) << MakeSerial(2027, 1, 1);
        QTest::newRow("negative minutes") << MakeSerial(2026, 1, 1, 0, -30) << MakeSerial(2025, 12, 31, 23, 30);
    }
    void overflowCarries()
    {
        QFETCH(double, made);
        QFETCH(double, expected);
        QCOMPARE(made, expected);
    }

    void outOfRange_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // One year below 100 and one day past 9999-12-31 both fail. Day 32 of the last December
        // fails even though day 32 elsewhere carries into the next month.
        QTest::newRow("year 99") << 99 << 12 << 31;
        QTest::newRow("year 10000") << 10000 << 1 << 1;
        QTest::newRow("past the last day") << 9999 << 12 << 32;
    }
    void outOfRange()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        // ok starts true, so only a reset to false passes.
        bool ok = true;
        MakeSerial(year, month, day, 0, 0, 0, &ok);
        QVERIFY(!ok);
    }

    // Arithmetic on serials lands on whole seconds when split again.
    void splitRoundsToSeconds_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<double>("expected");
        const double nine = MakeSerial(2026, 5, 4, 9, 0);
        // 60/1440 of a day is 60 minutes. Sums like this are rarely exact in binary, so
        // SplitSerial must round to the nearest whole second.
        QTest::newRow("09:00 + 60/1440") << nine + 60.0 / 1440.0 << MakeSerial(2026, 5, 4, 10, 0);
        QTest::newRow("ten 5-minute steps") << nine + 10 * (5.0 / 1440.0) << MakeSerial(2026, 5, 4, 9, 50);
        // 0.4 s short of 10:00 rounds up to 10:00.
        QTest::newRow("0.4 s below 10:00") << MakeSerial(2026, 5, 4, 10, 0) - 0.4 / 86400.0 << MakeSerial(2026, 5, 4, 10, 0);
        // 0.6 s after 23:59:59 rounds to midnight, and the carry reaches the day.
        QTest::newRow("23:59:59.6 is the next day") << MakeSerial(2026, 5, 4, 23, 59, 59) + 0.6 / 86400.0
                                                    << MakeSerial(2026, 5, 5);
        // Before the epoch a larger magnitude is a later time of day. So -1.25 less 0.4 s is
        // 06:00:00.4 on 1899-12-29, which rounds back to -1.25.
        QTest::newRow("before the epoch") << -1.25 - 0.4 / 86400.0 << -1.25;
    }
    void splitRoundsToSeconds()
    {
        QFETCH(double, serial);
        QFETCH(double, expected);
        const DateParts p = SplitSerial(serial);
        // Rebuilding from all the parts shows that the rounding carried through every part, not
        // just the seconds.
        QCOMPARE(MakeSerial(p.year, p.month, p.day, p.hour, p.minute, p.second), expected);
    }

    // For negative serials, DateOnly keeps the whole days and TimeOnly the fraction of the
    // magnitude, so -1.25 gives -1.0 and 0.25 rather than -2.0 and 0.75. Weekday counts 1 for
    // Sunday through 7 for Saturday; the epoch is a Saturday.
    void parts_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<double>("dateOnly");
        QTest::addColumn<double>("timeOnly");
        QTest::addColumn<int>("weekday");
        QTest::newRow("epoch, a Saturday") << 0.0 << 0.0 << 0.0 << 7;
        QTest::newRow("1899-12-31, a Sunday") << 1.75 << 1.0 << 0.75 << 1;
        QTest::newRow("before the epoch") << -1.25 << -1.0 << 0.25 << 6;
        QTest::newRow("Christmas Eve 2026, a Thursday") << 46380.5 << 46380.0 << 0.5 << 5;
    }
    void parts()
    {
        QFETCH(double, serial);
        QFETCH(double, dateOnly);
        QFETCH(double, timeOnly);
        QFETCH(int, weekday);
        QCOMPARE(DateOnly(serial), dateOnly);
        QCOMPARE(TimeOnly(serial), timeOnly);
        QCOMPARE(Weekday(serial), weekday);
    }

    void daysInMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("Feb 2024") << 2024 << 2 << 29;
        QTest::newRow("Feb 2026") << 2026 << 2 << 28;
        // 1900 is a century year not divisible by 400, so it has no leap day; 2000 is divisible by
        // 400 and has one.
        QTest::newRow("Feb 1900") << 1900 << 2 << 28;
        QTest::newRow("Feb 2000") << 2000 << 2 << 29;
        QTest::newRow("April") << 2026 << 4 << 30;
        QTest::newRow("December") << 2026 << 12 << 31;
    }
    void daysInMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(DaysInMonth(year, month), days);
    }

    void fromDateTime_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("ok");
        // Milliseconds are dropped, not rounded: 18:30:15.999 gives 18:30:15.
        QTest::newRow("to the second") << QDateTime(QDate(2026, 12, 24), QTime(18, 30, 15, 999))
                                       << MakeSerial(2026, 12, 24, 18, 30, 15) << true;
        // A UTC value is taken by the date and time it shows, with no conversion to local time.
        QTest::newRow("in its own spec") << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)
                                         << MakeSerial(2024, 3, 31, 2, 30) << true;
        QTest::newRow("before the epoch") << QDateTime(QDate(1899, 12, 29), QTime(6, 0))
                                          << MakeSerial(1899, 12, 29, 6) << true;
        // An invalid value and one past 9999 both give 0 and clear the flag.
        QTest::newRow("invalid") << QDateTime() << 0.0 << false;
        QTest::newRow("past 9999") << QDateTime(QDate(10000, 1, 1), QTime(0, 0)) << 0.0 << false;
    }
    void fromDateTime()
    {
        QFETCH(QDateTime, when);
        QFETCH(double, serial);
        QFETCH(bool, ok);
        // The flag starts opposite to the expected value, so SerialFromDateTime must write it
        // either way.
        bool valid = !ok;
        QCOMPARE(SerialFromDateTime(when, &valid), serial);
        QCOMPARE(valid, ok);
    }

    void todayHasNoTime()
    {
        // Today is read first, so the later Now can only fall on the same day or the next.
        const double today = Today();
        QCOMPARE(TimeOnly(today), 0.0);
        const double day = DateOnly(Now());
        QVERIFY(day == today || day == today + 1.0);   // midnight may pass in between
    }

    // Random second-resolution values survive the text form and the parser.
    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("en_US") << "en_US";
    }
    void textRoundTrip()
    {
        QFETCH(QString, locale);
        // Pinning fixes the locale that the date text is written and parsed in.
        VLocale::Pin(locale);
        // A fixed seed brings the same 10000 values back on every run.
        QRandomGenerator rng(20261224);
        for (int i = 0; i < 10000; ++i) {
            // bounded excludes its upper limit, so years run from 100 to 9999 and days from 1 to
            // the month's last.
            const int y = rng.bounded(100, 10000);
            const int m = rng.bounded(1, 13);
            const int d = rng.bounded(1, DaysInMonth(y, m) + 1);
            // Every tenth value is a date alone or a time alone.
            const int kind = rng.bounded(10);
            // kind 0 gives midnight, a date alone; kind 1 gives a serial in [0, 1), a time alone
            // on the epoch day.
            const int secs = kind == 0 ? 0 : rng.bounded(86400);
            const double serial = kind == 1 ? secs / 86400.0 : MakeSerial(y, m, d, 0, 0, secs);
            const QString text = VLocale::DateText(serial);
            // back starts far outside the range, so a parser that writes nothing is caught.
            double back = -1e9;
            QVERIFY2(VLocale::ParseDateTime(text, &back), qPrintable(text));
            // The check is a plain ==, with no tolerance, and the message prints both values to
            // ten decimals.
            QVERIFY2(back == serial, qPrintable(QStringLiteral("%1: %2 != %3").arg(text).arg(back, 0, 'f', 10).arg(serial, 0, 'f', 10)));
        }
        // Pinning an empty name lifts the pin for the slots that follow.
        VLocale::Pin(QString());
    }
};

QTEST_GUILESS_MAIN(TestOleDate)
#include "test_oledate.moc"
