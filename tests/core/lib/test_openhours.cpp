// The opening hours' time texts in four locales, the week's check, the carry
// of a closing time past midnight and the reading of a closed day's date.
#include <QtTest>

#include "core/lib/openhours.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

using vlt::OpenDay;
using vlt::OpenWeek;

namespace {

// A day as "time1|time2|time3|time4", a trailing "|x" marking it closed.
OpenDay Day(const QString &text)
{
    // value() gives an empty string for parts past the end, so "08:00" sets only time1; only a
    // fifth part of exactly "x" marks the day closed, as in "||||x".
    const QStringList p = text.split(QLatin1Char('|'));
    OpenDay d;
    d.time1 = p.value(0);
    d.time2 = p.value(1);
    d.time3 = p.value(2);
    d.time4 = p.value(3);
    d.open = p.value(4) != QLatin1String("x");
    return d;
}

QString Text(const OpenDay &d)
{
    // Prints only the four times, not whether the day is open, so a closed day and an empty open
    // day both print "|||".
    return QStringList{d.time1, d.time2, d.time3, d.time4}.join(QLatin1Char('|'));
}

// A week of empty open days with the given days set ("0:..;4:...").
OpenWeek Week(const QString &days)
{
    // Days not named keep OpenDay's defaults; check compares such neighbours against "|||".
    OpenWeek week;
    for (const QString &entry : days.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        week[size_t(entry.section(QLatin1Char(':'), 0, 0).toInt())] = Day(entry.section(QLatin1Char(':'), 1));
    return week;
}

} // namespace

class TestOpenHours : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test with an empty name; each test that depends on the locale pins its own
    // before it reads anything.
    void cleanup() { vlt::VLocale::Pin(QString()); }

    // midnight asks for the text to be read as a day end; isTime is IsD's answer, normal the text
    // myFormatDateTime gives with format "4", and hours what C2T gives.
    void timeTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("midnight");
        QTest::addColumn<bool>("isTime");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<double>("hours");

        QTest::newRow("de hh:mm") << "de_DE" << "08:30" << false << true << "08:30" << 8.5;
        QTest::newRow("de h:mm") << "de_DE" << "8:30" << false << true << "08:30" << 8.5;
        QTest::newRow("de bare hour") << "de_DE" << "8" << false << true << "08:00" << 8.0;
        QTest::newRow("de 23") << "de_DE" << "23" << false << true << "23:00" << 23.0;
        QTest::newRow("de bare hour as day end") << "de_DE" << "2" << true << true << "02:00" << 2.0;
        // A decimal comma keeps only the whole hour: "8,7" gives 08:00 and 8.0.
        QTest::newRow("de fraction keeps whole hours") << "de_DE" << "8,7" << false << true << "08:00" << 8.0;
        QTest::newRow("de 24 is no time") << "de_DE" << "24" << false << false << "00:00" << 0.0;
        // "24:00" is a time only as a day end, where it reads 24 hours; "00:00" as a day end reads
        // 24.0 as well, otherwise 0.0.
        QTest::newRow("de 24:00 day end") << "de_DE" << "24:00" << true << true << "" << 24.0;
        QTest::newRow("de 24:00 elsewhere") << "de_DE" << "24:00" << false << false << "" << 0.0;
        QTest::newRow("de 00:00 day end") << "de_DE" << "00:00" << true << true << "00:00" << 24.0;
        QTest::newRow("de 00:00") << "de_DE" << "00:00" << false << true << "00:00" << 0.0;
        QTest::newRow("de text") << "de_DE" << "abc" << false << false << "" << 0.0;
        // An unreadable text as a day end still gives 24 hours, though IsD says it is no time.
        QTest::newRow("de text as day end") << "de_DE" << "abc" << true << false << "" << 24.0;
        QTest::newRow("de blank") << "de_DE" << "  " << false << false << "" << 0.0;
        QTest::newRow("de negative") << "de_DE" << "-1" << false << false << "23:00" << 23.0;
        QTest::newRow("de date") << "de_DE" << "13.12.2024" << false << true << "00:00" << 0.0;
        // A date with a time keeps only the time: 17:45 gives 17.75 hours.
        QTest::newRow("de date and time") << "de_DE" << "13.12.2024 17:45" << false << true << "17:45" << 17.75;
        QTest::newRow("en hh:mm") << "en_US" << "18:15" << false << true << "18:15" << 18.25;
        // "8:30 PM" gives 20:30, which is 20.5 hours.
        QTest::newRow("en pm") << "en_US" << "8:30 PM" << false << true << "20:30" << 20.5;
        QTest::newRow("en fraction") << "en_US" << "8.7" << false << true << "08:00" << 8.0;
        QTest::newRow("en bare hour as day end") << "en_US" << "2" << true << true << "02:00" << 2.0;
        QTest::newRow("en 24") << "en_US" << "24" << true << false << "00:00" << 24.0;
        QTest::newRow("en dotted minutes") << "en_US" << "18.30" << false << true << "18:30" << 18.5;
        QTest::newRow("en seconds dropped") << "en_US" << "08:15:40" << false << true << "08:15" << 8.25;
        QTest::newRow("fi 24.00 day end") << "fi_FI" << "24.00" << true << true << "" << 24.0;
        QTest::newRow("fi 24.00 elsewhere") << "fi_FI" << "24.00" << false << false << "" << 0.0;
        QTest::newRow("da 24:00 day end") << "da_DK" << "24:00" << true << true << "" << 24.0;
        QTest::newRow("fi date and time") << "fi_FI" << "13.12.2024 17.45" << false << true << "17:45" << 17.75;
        // The stored form and the form an earlier version stored under a
        // locale with "." read alike everywhere, and the normal form is the
        // stored one whatever the locale.
        for (const char *locale : {"de_DE", "en_US", "fi_FI", "da_DK"}) {
            // Returns the QTestData so the remaining columns can be chained with <<; the locale
            // goes both into the row name and into the first column.
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::addRow("%s %s", locale, what) << QString::fromLatin1(locale);
            };
            row("stored form") << "08:00" << false << true << "08:00" << 8.0;
            row("dotted form") << "08.00" << false << true << "08:00" << 8.0;
            // "9.05" reads as 9 hours 5 minutes, 9 plus 5/60, not as a fraction of an hour.
            row("dotted, one-digit hour") << "9.05" << false << true << "09:05" << 9.0 + 5.0 / 60.0;
            row("colon, one-digit hour") << "9:05" << false << true << "09:05" << 9.0 + 5.0 / 60.0;
            row("dotted midnight as day end") << "00.00" << true << true << "00:00" << 24.0;
            row("bare hour") << "23" << false << true << "23:00" << 23.0;
        }
    }

    void timeTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, input);
        QFETCH(bool, midnight);
        QFETCH(bool, isTime);
        QFETCH(QString, normal);
        QFETCH(double, hours);
        // The locale is pinned before the three readings, so all of them use it.
        vlt::VLocale::Pin(locale);
        QCOMPARE(vlt::IsD(input, midnight), isTime);
        QCOMPARE(vlt::myFormatDateTime(input, QStringLiteral("4")), normal);
        QCOMPARE(vlt::C2T(input, midnight), hours);
    }

    // The delivered week and a week an earlier version stored with "." pass
    // the check unchanged under every locale, but for the stored form.
    void checkKeepsStoredWeek_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("expected");
        for (const char *locale : {"de_DE", "en_US", "fi_FI", "da_DK"}) {
            // The delivered week, with no from-midnight pair and 08:00 to 23:00, must pass
            // unchanged.
            QTest::addRow("%s delivered", locale) << locale << "||08:00|23:00" << "||08:00|23:00";
            QTest::addRow("%s night", locale) << locale << "00:00|02:00|18:00|00:00" << "00:00|02:00|18:00|00:00";
            // Dotted times are rewritten in the stored colon form and otherwise kept.
            QTest::addRow("%s dotted", locale) << locale << "00.00|02.30|18.00|00.00" << "00:00|02:30|18:00|00:00";
        }
    }

    void checkKeepsStoredWeek()
    {
        QFETCH(QString, locale);
        QFETCH(QString, day);
        QFETCH(QString, expected);
        vlt::VLocale::Pin(locale);
        OpenWeek week;
        // fill copies the one day into all seven slots, so every day is checked against the same
        // expectation.
        week.fill(Day(day));
        vlt::CheckOpenHours(week);
        for (const OpenDay &d : week)
            QCOMPARE(Text(d), expected);
        // Leaving a day end carries nothing from such a week.
        week.fill(Day(day));
        vlt::CarryClosingTime(week, 4);
        QCOMPARE(Text(week[4]), expected);
        QCOMPARE(Text(week[5]), expected);
    }

    void otherFormats()
    {
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        // Format "2" turns a two-digit year into four digits, and an unreadable text gives an
        // empty result.
        QCOMPARE(vlt::myFormatDateTime(QStringLiteral("13.12.24"), QStringLiteral("2")), QStringLiteral("13.12.2024"));
        QCOMPARE(vlt::myFormatDateTime(QStringLiteral("abc"), QStringLiteral("2")), QString());
    }

    // One day of the week through the check: the pair and order rules.
    void check_data()
    {
        // time1 and time2 are the from-midnight pair, time3 and time4 the day pair.
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("expected");

        QTest::newRow("kept") << "00:00|02:00|10:00|22:00" << "00:00|02:00|10:00|22:00";
        // A day end of 24:00 is stored as 00:00.
        QTest::newRow("24:00 day end stays midnight") << "||10:00|24:00" << "||10:00|00:00";
        // A lone 00:00 start gets 00:00 as its end; other half pairs are emptied.
        QTest::newRow("lone from-midnight start") << "00:00|||" << "00:00|00:00||";
        QTest::newRow("from-midnight end without start") << "|02:00||" << "|||";
        QTest::newRow("day start without end") << "||10:00|" << "|||";
        QTest::newRow("day end without start") << "|||22:00" << "|||";
        // An end before its start is set to the start: 18:00 to 10:00 becomes 18:00 to 18:00.
        QTest::newRow("day end before start") << "||18:00|10:00" << "||18:00|18:00";
        QTest::newRow("from-midnight end before start") << "03:00|01:00||" << "03:00|03:00||";
        // In the from-midnight pair 00:00 is no midnight end, so it is earlier than 01:00 and is
        // set to the start.
        QTest::newRow("from-midnight 00:00 is no midnight") << "01:00|00:00||" << "01:00|01:00||";
        // Bare numbers become hours: "8,9" keeps only 8, giving 08:00.
        QTest::newRow("numbers") << "8|9|8,9|23" << "08:00|09:00|08:00|23:00";
        // A start of 24 is no time, and the whole day pair is emptied.
        QTest::newRow("24 in a day start") << "||24|22:00" << "|||";
        QTest::newRow("garbage emptied") << "x|y|z|w" << "|||";
        // Overlapping pairs are left as they are; the check only looks within each pair.
        QTest::newRow("overlap unchanged") << "00:00|11:00|10:00|22:00" << "00:00|11:00|10:00|22:00";
        QTest::newRow("closed day emptied") << "01:00|02:00|10:00|22:00|x" << "|||";
    }

    void check()
    {
        QFETCH(QString, day);
        QFETCH(QString, expected);
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        // The day is placed at index 2 so that both neighbours can be checked as untouched.
        OpenWeek week = Week(QStringLiteral("2:") + day);
        vlt::CheckOpenHours(week);
        QCOMPARE(Text(week[2]), expected);
        // The neighbours are not touched.
        QCOMPARE(Text(week[1]), QStringLiteral("|||"));
        QCOMPARE(Text(week[3]), QStringLiteral("|||"));
    }

    // Leaving a day end: the carry into the next day's from-midnight boxes.
    void carry_data()
    {
        // A week in Week's "index:day;..." form, the day whose end is left, and the expected times
        // of that day and the next.
        QTest::addColumn<QString>("week");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("expectDay");
        QTest::addColumn<QString>("expectNext");

        // A closing time earlier than the opening is cut to 00:00, and the next day gets 00:00 to
        // that time as its from-midnight pair.
        QTest::newRow("Friday 18:00 to 02:00") << "4:||18:00|02:00" << 4 << "||18:00|00:00" << "00:00|02:00||";
        QTest::newRow("Friday 18:00 to bare 2") << "4:||18:00|2" << 4 << "||18:00|00:00" << "00:00|02:00||";
        QTest::newRow("morning only stays") << "0:||08:00|11:00" << 0 << "||08:00|11:00" << "|||";
        // A closing time equal to the opening also wraps past midnight.
        QTest::newRow("closing equal to opening wraps") << "0:||18:00|18:00" << 0 << "||18:00|00:00" << "00:00|18:00||";
        QTest::newRow("midnight stays") << "0:||18:00|00:00" << 0 << "||18:00|00:00" << "|||";
        QTest::newRow("24:00 stays midnight") << "0:||18:00|24:00" << 0 << "||18:00|00:00" << "|||";
        // With no opening time, an end before noon carries and 12:00 does not.
        QTest::newRow("no opening, 11:59 carries") << "0:|||11:59" << 0 << "|||" << "00:00|11:59||";
        QTest::newRow("no opening, noon stays") << "0:|||12:00" << 0 << "|||" << "|||";
        // Index 6 carries to index 0, since the next day is taken modulo 7.
        QTest::newRow("Sunday carries to Monday") << "6:||20:00|01:30" << 6 << "||20:00|00:00" << "00:00|01:30||";
        // The carry replaces the next day's from-midnight pair and keeps its day pair.
        QTest::newRow("carry overwrites next") << "0:||20:00|03:00;1:01:00|05:00|09:00|17:00" << 0
                                               << "||20:00|00:00" << "00:00|03:00|09:00|17:00";
        // A closed next day stays empty although the day's end is cut to midnight.
        QTest::newRow("carry into closed day emptied") << "0:||20:00|03:00;1:||||x" << 0 << "||20:00|00:00"
                                                       << "|||";
        // A text or 24 as the end becomes midnight and carries nothing.
        QTest::newRow("text becomes midnight") << "0:||20:00|abc" << 0 << "||20:00|00:00" << "|||";
        QTest::newRow("24 becomes midnight") << "0:||20:00|24" << 0 << "||20:00|00:00" << "|||";
        // A blank end empties the day's whole interval.
        QTest::newRow("blank end drops the day interval") << "0:||20:00| " << 0 << "|||" << "|||";
    }

    void carry()
    {
        QFETCH(QString, week);
        QFETCH(int, day);
        QFETCH(QString, expectDay);
        QFETCH(QString, expectNext);
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        OpenWeek w = Week(week);
        vlt::CarryClosingTime(w, day);
        QCOMPARE(Text(w[size_t(day)]), expectDay);
        // Only the given day and the day after it are checked.
        QCOMPARE(Text(w[size_t((day + 1) % 7)]), expectNext);
    }

    void startsAtMidnight_data()
    {
        QTest::addColumn<QString>("time1");
        QTest::addColumn<bool>("expected");
        QTest::newRow("00:00") << "00:00" << true;
        QTest::newRow("bare 0") << "0" << true;
        QTest::newRow("01:00") << "01:00" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "abc" << false;
    }

    void startsAtMidnight()
    {
        QFETCH(QString, time1);
        QFETCH(bool, expected);
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        // time2 is fixed at 01:00, so only time1 decides; a bare "0" counts as midnight too.
        QCOMPARE(vlt::StartsAtMidnight(Day(time1 + QStringLiteral("|01:00||"))), expected);
    }
};

QTEST_GUILESS_MAIN(TestOpenHours)
#include "test_openhours.moc"
