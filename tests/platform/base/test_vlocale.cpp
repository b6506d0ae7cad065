// The locale service: text forms and the lenient parser under de_DE and en_US.
#include <QtTest>

#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

using namespace vlt;

namespace {
// 24 December 2026 at 18:30:05, a Thursday. The rows use it to show weekday and month names in the
// long forms, and its nonzero seconds in the long time and date-time texts.
const double kEve = MakeSerial(2026, 12, 24, 18, 30, 5);
// 5 January 2026 at 08:05:09 has a one-digit day, month and hour. The rows use it to show where
// each locale pads with a zero (de 05.01.2026, en 1/5/2026, both 08:05) and where it does not.
const double kJan = MakeSerial(2026, 1, 5, 8, 5, 9);
}

// Every test works through the static VLocale functions, so the pinned locale is state shared by
// all of them. It must be reset between runs.
class TestVLocale : public QObject
{
    Q_OBJECT
private slots:
    // An empty name unpins, as unpinnedIsTheUsersLocale checks. Without this, the locale one row
    // pins would stay in force for the rows and tests after it.
    void cleanup() { VLocale::Pin(QString()); }

    void forms_data()
    {
        // Columns: the locale to pin, the name of the form to call, the serial or number passed
        // in, and the text expected back.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("form");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        struct Row { const char *form; double value; const char *de; const char *en; };
        // Amount always shows two decimals and grouping. The exact binary ties .125 and .375 go to
        // the even digit (.12, .38), and -0.001 rounds to zero with no minus sign. FormatNumber
        // has no grouping and drops trailing zeros. 0.1 + 0.2 prints as 0.3, not its full binary
        // expansion. DateText leaves out the time of a date-only value and the date of a time-only
        // one, and shows serial 0 as midnight.
        const Row rows[] = {
            {"ShortDate", kEve, "24.12.2026", "12/24/2026"},
            {"ShortDate", kJan, "05.01.2026", "1/5/2026"},
            {"ShortDate", MakeSerial(1905, 3, 1), "01.03.1905", "3/1/1905"},
            {"MediumDate", kEve, "24. Dez. 2026", "24 Dec 2026"},
            {"LongDate", kEve, "Donnerstag, 24. Dezember 2026", "Thursday, December 24, 2026"},
            {"ShortTime", kJan, "08:05", "08:05"},
            {"ShortTime", kEve, "18:30", "18:30"},
            {"LongTime", kJan, "08:05:09", "08:05:09"},
            {"Amount", -1234567.125, "-1.234.567,12", "-1,234,567.12"},
            {"Amount", 0.375, "0,38", "0.38"},
            {"Amount", 2.5, "2,50", "2.50"},
            {"Amount", -0.001, "0,00", "0.00"},
            {"FormatNumber", 1234.5, "1234,5", "1234.5"},
            {"FormatNumber", -0.25, "-0,25", "-0.25"},
            {"FormatNumber", 3.0, "3", "3"},
            {"FormatNumber", 0.1 + 0.2, "0,3", "0.3"},
            {"DateText", kEve, "24.12.2026 18:30:05", "12/24/2026 18:30:05"},
            {"DateText", DateOnly(kEve), "24.12.2026", "12/24/2026"},
            {"DateText", TimeOnly(kEve), "18:30:05", "18:30:05"},
            {"DateText", 0.0, "00:00:00", "00:00:00"},
        };
        // Each table row becomes two data rows on the same value, so the two locales are always
        // checked side by side.
        for (const Row &r : rows) {
            // The tag holds the form and the expected text, so a failing row names both.
            QTest::addRow("de %s %s", r.form, r.de) << "de_DE" << r.form << r.value << r.de;
            QTest::addRow("en %s %s", r.form, r.en) << "en_US" << r.form << r.value << r.en;
        }
    }
    // Pins the row's locale, then picks the method by the form's name. Any name not matched falls
    // through to DateText, so a misspelt form in the table would quietly be tested as DateText.
    void forms()
    {
        QFETCH(QString, locale);
        QFETCH(QString, form);
        QFETCH(double, value);
        QFETCH(QString, expected);
        VLocale::Pin(locale);
        QString text;
        if (form == QLatin1String("ShortDate"))
            text = VLocale::ShortDate(value);
        else if (form == QLatin1String("MediumDate"))
            text = VLocale::MediumDate(value);
        else if (form == QLatin1String("LongDate"))
            text = VLocale::LongDate(value);
        else if (form == QLatin1String("ShortTime"))
            text = VLocale::ShortTime(value);
        else if (form == QLatin1String("LongTime"))
            text = VLocale::LongTime(value);
        else if (form == QLatin1String("Amount"))
            text = VLocale::Amount(value);
        else if (form == QLatin1String("FormatNumber"))
            text = VLocale::FormatNumber(value);
        else
            text = VLocale::DateText(value);
        QCOMPARE(text, expected);
    }

    // Only the decimal separator differs between the two locales; both separate hours, minutes and
    // seconds with a colon.
    void separators_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("time");
        QTest::newRow("de_DE") << "de_DE" << "," << ":";
        QTest::newRow("en_US") << "en_US" << "." << ":";
    }
    void separators()
    {
        QFETCH(QString, locale);
        QFETCH(QString, decimal);
        QFETCH(QString, time);
        VLocale::Pin(locale);
        // Name reports the pinned locale exactly as it was passed in.
        QCOMPARE(VLocale::Name(), locale);
        QCOMPARE(VLocale::DecimalSeparator(), decimal);
        QCOMPARE(VLocale::TimeSeparator(), time);
    }

    // Pinning and then unpinning must lead back to the system's locale, not keep the last pin.
    void unpinnedIsTheUsersLocale()
    {
        VLocale::Pin(QStringLiteral("en_US"));
        VLocale::Pin(QString());
        QCOMPARE(VLocale::Name(), QLocale::system().name());
    }

    // A refused row carries serial 0.0 only to fill the column; parse compares the target with its
    // starting value instead.
    void parse_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("serial");
        // Date-only texts parse to a whole number of days. Bare times parse to a fraction of a day
        // on day zero.
        const double eve = MakeSerial(2026, 12, 24);
        // Time as a fraction of a day. For example, at(8, 5) is 29100 / 86400, about 0.3368, the
        // serial the text 8:05 must parse to.
        auto at = [](int h, int m, int s = 0) { return (h * 3600 + m * 60 + s) / 86400.0; };
        // Rows both locales share: ISO dates with optional minutes and seconds, bare times from H
        // up to HH:mm:ss with blanks trimmed, and refusals of out-of-range fields, empty text and
        // words.
        for (const char *loc : {"de_DE", "en_US"}) {
            QTest::addRow("%s ISO date", loc) << loc << "2026-12-24" << true << eve;
            QTest::addRow("%s ISO date time", loc) << loc << "2026-12-24 18:30" << true << MakeSerial(2026, 12, 24, 18, 30);
            QTest::addRow("%s ISO seconds", loc) << loc << "2026-12-24 18:30:05" << true << kEve;
            QTest::addRow("%s ISO bad day", loc) << loc << "2026-02-30" << false << 0.0;
            QTest::addRow("%s H", loc) << loc << "8" << true << at(8, 0);
            QTest::addRow("%s H:mm", loc) << loc << "8:05" << true << at(8, 5);
            QTest::addRow("%s HH:mm:ss", loc) << loc << "23:59:59" << true << at(23, 59, 59);
            QTest::addRow("%s blanks around", loc) << loc << "  10:00 " << true << at(10, 0);
            // A number with a decimal part is not a time in either locale, even where the point or
            // comma is that locale's own decimal separator.
            QTest::addRow("%s 8.5 is no time", loc) << loc << "8.5" << false << 0.0;
            QTest::addRow("%s 8,5 is no time", loc) << loc << "8,5" << false << 0.0;
            // Hours run 0 to 23 and minutes 0 to 59, so 24:00 and 12:60 are refused rather than
            // carried over.
            QTest::addRow("%s 24:00", loc) << loc << "24:00" << false << 0.0;
            QTest::addRow("%s 12:60", loc) << loc << "12:60" << false << 0.0;
            QTest::addRow("%s three-digit hour", loc) << loc << "100:00" << false << 0.0;
            QTest::addRow("%s empty", loc) << loc << "" << false << 0.0;
            QTest::addRow("%s words", loc) << loc << "tomorrow" << false << 0.0;
        }
        // German dates are day.month.year, with one or two digits each for day and month.
        QTest::newRow("de four-digit year") << "de_DE" << "24.12.2026" << true << eve;
        QTest::newRow("de one-digit day and month") << "de_DE" << "5.1.2026" << true << MakeSerial(2026, 1, 5);
        // With the clock in 2026, for example, both two-digit rules of twoDigitYears give these
        // years: 00, 24 and 29 land in 20xx and 99 in 1999.
        QTest::newRow("de 24 is 2024") << "de_DE" << "24.12.24" << true << MakeSerial(2024, 12, 24);
        QTest::newRow("de 00 is 2000") << "de_DE" << "1.1.00" << true << MakeSerial(2000, 1, 1);
        QTest::newRow("de 29 is 2029") << "de_DE" << "30.06.29" << true << MakeSerial(2029, 6, 30);
        QTest::newRow("de 99 is 1999") << "de_DE" << "31.12.99" << true << MakeSerial(1999, 12, 31);
        QTest::newRow("de with time") << "de_DE" << "24.12.2026 18:30:05" << true << kEve;
        QTest::newRow("de two-digit year with time") << "de_DE" << "24.12.26 18:30" << true << MakeSerial(2026, 12, 24, 18, 30);
        // A year is required and must have two or four digits. A trailing letter, or the other
        // locale's order, refuses the whole text.
        QTest::newRow("de no year") << "de_DE" << "24.12." << false << 0.0;
        QTest::newRow("de three-digit year") << "de_DE" << "24.12.202" << false << 0.0;
        QTest::newRow("de one-digit year") << "de_DE" << "1.2.3" << false << 0.0;
        QTest::newRow("de Feb 30") << "de_DE" << "30.02.2026" << false << 0.0;
        QTest::newRow("de trailing text") << "de_DE" << "24.12.2026x" << false << 0.0;
        QTest::newRow("de US form") << "de_DE" << "12/24/2026" << false << 0.0;
        // US dates put the month first, so a first number above 12 is refused rather than read as
        // the day.
        QTest::newRow("en month first") << "en_US" << "12/24/2026" << true << eve;
        QTest::newRow("en two-digit year") << "en_US" << "1/5/24" << true << MakeSerial(2024, 1, 5);
        QTest::newRow("en with time") << "en_US" << "12/24/2026 18:30:05" << true << kEve;
        // A 12-hour clock with am or pm in either case. 12 am is hour 0, 10 pm is hour 22, and an
        // hour above 12 with PM is refused.
        QTest::newRow("en pm") << "en_US" << "10:00 pm" << true << at(22, 0);
        QTest::newRow("en 12 am") << "en_US" << "12:15 AM" << true << at(0, 15);
        QTest::newRow("en 13 pm") << "en_US" << "13:00 PM" << false << 0.0;
        QTest::newRow("en German form") << "en_US" << "24.12.2026" << false << 0.0;
        QTest::newRow("en day 24 as month") << "en_US" << "24/12/2026" << false << 0.0;
    }
    void parse()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, serial);
        VLocale::Pin(locale);
        // The target starts at a value no row expects, so a refused text that still wrote to it
        // fails the check.
        double value = -12345.0;
        QCOMPARE(VLocale::ParseDateTime(text, &value), accepted);
        if (accepted)
            QCOMPARE(value, serial);
        else
            QCOMPARE(value, -12345.0);   // a refused text leaves the target alone
    }

    // A two-digit year: what the user types reads as the date boxes read it
    // (within 50 years of the current year), dates stored as text in files
    // by their fixed rule (00-29 are 20xx, 30-99 19xx).
    void twoDigitYears_data()
    {
        // -50 and +50 name the same two digits from opposite sides of the window. The offsets in
        // between stay inside it.
        QTest::addColumn<int>("offset");   // from the current year
        for (int offset : {-50, -30, -1, 0, 4, 30, 49, 50})
            QTest::addRow("%+d years", offset) << offset;
    }
    void twoDigitYears()
    {
        QFETCH(int, offset);
        VLocale::Pin(QStringLiteral("de_DE"));
        const int now = QDate::currentDate().year();
        // The two digits of the target year. In 2026 an offset of 4 gives 30, and the text becomes
        // 1.2.30 8:30.
        const int digits = (now + offset) % 100;
        const QString text = QStringLiteral("1.2.%1 8:30").arg(digits, 2, 10, QLatin1Char('0'));
        // +50 and -50 give the same two digits, and the typed reading then takes the past year: in
        // 2026 both read 76 as 1976. Every other offset reads back as now + offset.
        const int typed = offset == 50 ? now - 50 : now + offset;
        // The stored rule ignores the clock. For example, 30 becomes 1930 even when the typed
        // reading in 2026 gives 2030.
        const int stored = digits + (digits < 30 ? 2000 : 1900);
        double serial = 0.0;
        // ParseDateTime keeps the time of day and reads the year by the typed rule.
        QVERIFY(VLocale::ParseDateTime(text, &serial));
        QCOMPARE(serial, MakeSerial(typed, 2, 1, 8, 30));
        // ParseTypedDate takes the year to judge by as an argument and drops the time of day, so
        // only the date comes back.
        QVERIFY(VLocale::ParseTypedDate(text, now, &serial));
        QCOMPARE(serial, MakeSerial(typed, 2, 1));
        // ParseStoredDateTime keeps the time of day but reads the year by the fixed rule.
        QVERIFY(VLocale::ParseStoredDateTime(text, &serial));
        QCOMPARE(serial, MakeSerial(stored, 2, 1, 8, 30));
        // A stored date without a time is read by the same fixed rule, whatever the clock.
        QVERIFY(VLocale::ParseStoredDateTime(QStringLiteral("01.01.30"), &serial));
        QCOMPARE(serial, MakeSerial(1930, 1, 1));
    }

    // Only the locale's own decimal separator is read. A grouping separator, the other locale's
    // separator, infinity or trailing letters refuse the text. Blanks around the number and a
    // minus sign are accepted.
    void parseNumber_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("de comma") << "de_DE" << "8,5" << true << 8.5;
        QTest::newRow("de point") << "de_DE" << "8.5" << false << 0.0;
        QTest::newRow("de grouping") << "de_DE" << "1.000" << false << 0.0;
        QTest::newRow("de blanks and sign") << "de_DE" << " -3,25 " << true << -3.25;
        QTest::newRow("de whole") << "de_DE" << "42" << true << 42.0;
        QTest::newRow("en point") << "en_US" << "8.5" << true << 8.5;
        QTest::newRow("en comma") << "en_US" << "1,5" << false << 0.0;
        QTest::newRow("en empty") << "en_US" << "" << false << 0.0;
        QTest::newRow("en blanks only") << "en_US" << "   " << false << 0.0;
        QTest::newRow("en word") << "en_US" << "abc" << false << 0.0;
        QTest::newRow("en infinity") << "en_US" << "inf" << false << 0.0;
        QTest::newRow("en digits and letters") << "en_US" << "12abc" << false << 0.0;
    }
    void parseNumber()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        VLocale::Pin(locale);
        double parsed = -1.0;
        // A refused row checks only the return value; what the target holds afterwards is not
        // compared.
        QCOMPARE(VLocale::ParseNumber(text, &parsed), accepted);
        if (accepted)
            QCOMPARE(parsed, value);
    }

    // Any user locale reads back its own date texts, also one with month
    // names in its short date (C), native digits or literals in the pattern.
    void otherLocalesRoundTrip_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *loc : {"C", "en_GB", "fr_FR", "hu_HU", "fi_FI", "ko_KR", "bg_BG", "ar_EG", "ja_JP"})
            QTest::newRow(loc) << loc;
    }
    void otherLocalesRoundTrip()
    {
        QFETCH(QString, locale);
        VLocale::Pin(locale);
        // Date with time, date only, time only, and a 1930 date one second after midnight. Each
        // must come back as the same serial, so the parser has to read every shape DateText writes
        // in that locale.
        for (double serial : {kEve, kJan, DateOnly(kEve), TimeOnly(kJan), MakeSerial(1930, 2, 28, 0, 0, 1)}) {
            const QString text = VLocale::DateText(serial);
            double back = -1;
            // On failure the message shows the text that was refused.
            QVERIFY2(VLocale::ParseDateTime(text, &back), qPrintable(text));
            QCOMPARE(back, serial);
        }
        double number = 0;
        // A negative number with a fraction must also survive FormatNumber and ParseNumber in each
        // locale.
        QVERIFY(VLocale::ParseNumber(VLocale::FormatNumber(-1234.5), &number));
        QCOMPARE(number, -1234.5);
    }

    // A date typed into a date box, in the year 2026 of the clock.
    void typedDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("expected");   // yyyy-MM-dd; empty: refused
        struct Row { const char *locale; const char *name; const char *text; int year; const char *expected; };
        // Each row passes the clock's year itself, so the results do not depend on the day the
        // tests run. Two-digit years fall in the 50-year window around it (75 gives 2075 and 76
        // gives 1976 from 2026). Day and month alone take that year, so 29.02. exists only in a
        // leap year.
        const Row rows[] = {
            {"de_DE", "full", "23.12.2026", 2026, "2026-12-23"},
            {"de_DE", "one-digit day and month", "5.1.2027", 2026, "2027-01-05"},
            {"de_DE", "short year", "23.12.26", 2026, "2026-12-23"},
            {"de_DE", "short year of the past", "13.12.24", 2026, "2024-12-13"},
            {"de_DE", "short year 30 is ahead", "1.1.30", 2026, "2030-01-01"},
            {"de_DE", "short year 75 is ahead", "1.1.75", 2026, "2075-01-01"},
            {"de_DE", "short year 76 is behind", "1.1.76", 2026, "1976-01-01"},
            {"de_DE", "day and month with point", "23.12.", 2026, "2026-12-23"},
            {"de_DE", "day and month", "23.12", 2026, "2026-12-23"},
            {"de_DE", "day and month in another year", "23.12.", 2031, "2031-12-23"},
            {"de_DE", "29 February in a leap year", "29.02.", 2028, "2028-02-29"},
            {"de_DE", "29 February otherwise", "29.02.", 2026, ""},
            {"de_DE", "ISO", "2026-12-23", 2026, "2026-12-23"},
            {"de_DE", "ISO with time", "2026-12-23 18:00", 2026, "2026-12-23"},
            {"de_DE", "time of day dropped", "13.12.2024 14:30", 2026, "2024-12-13"},
            {"de_DE", "blanks around", "  23.12. ", 2026, "2026-12-23"},
            {"de_DE", "no such day", "31.02.", 2026, ""},
            {"de_DE", "no such day with year", "31.02.2024", 2026, ""},
            {"de_DE", "time alone", "08:00", 2026, ""},
            {"de_DE", "one-digit year", "23.12.2", 2026, ""},
            {"de_DE", "day alone", "23", 2026, ""},
            {"de_DE", "US form", "12/23", 2026, ""},
            {"de_DE", "text", "Ostern", 2026, ""},
            {"de_DE", "empty", "", 2026, ""},
            {"en_US", "full", "12/23/2026", 2026, "2026-12-23"},
            {"en_US", "short year", "12/23/26", 2026, "2026-12-23"},
            {"en_US", "month and day", "12/23", 2026, "2026-12-23"},
            {"en_US", "month and day with slash", "12/23/", 2026, "2026-12-23"},
            {"en_US", "ISO", "2026-12-23", 2026, "2026-12-23"},
            {"en_US", "no such day", "2/31", 2026, ""},
            {"en_US", "day first", "23/12", 2026, ""},
            {"en_US", "German form", "23.12.", 2026, ""},
            {"en_US", "time alone", "6:00 pm", 2026, ""},
            {"en_US", "empty", "", 2026, ""},
            // Where time and date share the point, a date box still reads a date.
            {"fi_FI", "day and month", "23.12.", 2026, "2026-12-23"},
            {"fi_FI", "day and month without point", "23.12", 2026, "2026-12-23"},
            // The year first: the day and month are what follows it.
            {"sv_SE", "month and day", "12-23", 2026, "2026-12-23"},
            {"sv_SE", "full", "2026-12-23", 2026, "2026-12-23"},
        };
        for (const Row &r : rows)
            QTest::addRow("%s %s", r.locale, r.name) << r.locale << r.text << r.year << r.expected;
    }
    void typedDate()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(int, year);
        QFETCH(QString, expected);
        VLocale::Pin(locale);
        // -1 marks the target as untouched; a refused text must leave it so.
        double date = -1.0;
        QCOMPARE(VLocale::ParseTypedDate(text, year, &date), !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(date, -1.0);
            return;
        }
        // The serial is split back into its fields and printed as yyyy-MM-dd to compare with the
        // row.
        const DateParts p = SplitSerial(date);
        QCOMPARE(QString::asprintf("%04d-%02d-%02d", p.year, p.month, p.day), expected);
        // A date box result carries no time of day, even when the text had one.
        QCOMPARE(TimeOnly(date), 0.0);
    }

    // The general reading is left as it was: no day and month alone there.
    void generalReadingNeedsTheYear()
    {
        // ParseDateTime still refuses a day and month without a year, which ParseTypedDate
        // accepts. It also refuses 8.5 as a time.
        VLocale::Pin(QStringLiteral("de_DE"));
        double value = -1.0;
        QVERIFY(!VLocale::ParseDateTime(QStringLiteral("23.12."), &value));
        QVERIFY(!VLocale::ParseDateTime(QStringLiteral("8.5"), &value));
    }

    void regionalNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("regional");
        // C and POSIX, with or without a codeset suffix, and the empty name count as no regional
        // setting. A language_territory name counts, also with a codeset or an @ modifier.
        QTest::newRow("C") << "C" << false;
        QTest::newRow("C.UTF-8") << "C.UTF-8" << false;
        QTest::newRow("C.utf8") << "C.utf8" << false;
        QTest::newRow("POSIX") << "POSIX" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("de_DE.UTF-8") << "de_DE.UTF-8" << true;
        QTest::newRow("de_DE@euro") << "de_DE@euro" << true;
        QTest::newRow("en_US") << "en_US" << true;
    }
    void regionalNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, regional);
        QCOMPARE(VLocale::IsRegionalName(name), regional);
    }

    // Without regional settings of the system the fallback decides; with them
    // the system does, whatever the fallback; a pinned locale beats both.
    void fallbackOnlyWithoutRegionalSettings_data()
    {
        // Each row sets LC_ALL and LC_TIME, where an empty array leaves the variable unset. LANG
        // is always German. Where either variable says C or POSIX, the rows expect no regional
        // settings, so the fallback decides.
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcTime");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<bool>("regional");
        QTest::newRow("C, German") << QByteArray("C") << QByteArray() << "de_DE" << false;
        QTest::newRow("C.UTF-8, English") << QByteArray("C.UTF-8") << QByteArray() << "en_US" << false;
        QTest::newRow("POSIX time, German") << QByteArray() << QByteArray("POSIX") << "de_DE" << false;
        QTest::newRow("system German, English fallback") << QByteArray() << QByteArray() << "en_US" << true;
    }
    void fallbackOnlyWithoutRegionalSettings()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcTime);
        QFETCH(QString, fallback);
        QFETCH(bool, regional);
        // The three variables are saved so that they can be put back before any check runs.
        const QByteArray savedAll = qgetenv("LC_ALL");
        const QByteArray savedTime = qgetenv("LC_TIME");
        const QByteArray savedLang = qgetenv("LANG");
        // An empty value unsets the variable instead of setting it to an empty string.
        auto set = [](const char *name, const QByteArray &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("LC_ALL", lcAll);
        set("LC_TIME", lcTime);
        set("LANG", "de_DE.UTF-8");
        // Rereads the system locale so that the changed environment is in effect before the
        // fallback is set.
        VLocale::RereadSystem();
        VLocale::SetFallback(fallback);
        // Every result is captured first. The environment, system locale and fallback are then
        // restored, and only after that compared. A failing QCOMPARE returns from the function,
        // and checking earlier would leave the changed environment to later tests.
        const bool had = VLocale::SystemHasRegionalSettings();
        const QString name = VLocale::Name();
        const QString eve = VLocale::ShortDate(kEve);
        // A pin overrides both the system locale and the fallback.
        VLocale::Pin(QStringLiteral("fr_FR"));
        const QString pinned = VLocale::Name();
        VLocale::Pin(QString());
        set("LC_ALL", savedAll);
        set("LC_TIME", savedTime);
        set("LANG", savedLang);
        VLocale::RereadSystem();
        VLocale::SetFallback(QString());

        QCOMPARE(had, regional);
        QCOMPARE(name, regional ? QLocale::system().name() : fallback);
        if (!regional)
            QCOMPARE(eve, fallback == QLatin1String("de_DE") ? QStringLiteral("24.12.2026") : QStringLiteral("12/24/2026"));
        QCOMPARE(pinned, QStringLiteral("fr_FR"));
    }

    void fallbackClearedByCOrEmpty()
    {
        // Setting C clears the fallback just as an empty name does; Fallback then reports an empty
        // string.
        VLocale::SetFallback(QStringLiteral("de_DE"));
        QCOMPARE(VLocale::Fallback(), QStringLiteral("de_DE"));
        VLocale::SetFallback(QStringLiteral("C"));
        QCOMPARE(VLocale::Fallback(), QString());
        VLocale::SetFallback(QStringLiteral("en_US"));
        VLocale::SetFallback(QString());
        QCOMPARE(VLocale::Fallback(), QString());
    }

    // Every sample is a short date of the locale, the longest among them.
    void shortDateSamples()
    {
        // Under German there are twelve samples, among them 28.12.2888 with a two-digit day and
        // month and a four-digit year. Each must also parse back as a date.
        VLocale::Pin(QStringLiteral("de_DE"));
        const QStringList samples = VLocale::ShortDateSamples();
        QCOMPARE(samples.size(), 12);
        QVERIFY(samples.contains(QStringLiteral("28.12.2888")));
        for (const QString &s : samples) {
            double v = 0;
            QVERIFY2(VLocale::ParseDateTime(s, &v), qPrintable(s));
        }
    }

    // What the locale writes, the parser reads back.
    void formsParseBack_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("en_US") << "en_US";
    }
    // ShortDate drops the time and ShortTime drops the date and seconds. The values read back are
    // therefore the date at midnight and 18:30 on day zero, 30 December 1899.
    void formsParseBack()
    {
        QFETCH(QString, locale);
        VLocale::Pin(locale);
        double v = 0;
        QVERIFY(VLocale::ParseDateTime(VLocale::ShortDate(kEve), &v));
        QCOMPARE(v, DateOnly(kEve));
        QVERIFY(VLocale::ParseDateTime(VLocale::ShortTime(kEve), &v));
        QCOMPARE(v, MakeSerial(1899, 12, 30, 18, 30));
        // -1234.0625 is exact in binary, so the round trip can be compared exactly.
        QVERIFY(VLocale::ParseNumber(VLocale::FormatNumber(-1234.0625), &v));
        QCOMPARE(v, -1234.0625);
    }
};

// The locale service needs no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestVLocale)
#include "test_vlocale.moc"
