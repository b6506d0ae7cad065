#pragma once
// The one locale service: date, time and number forms of the user's locale
// (the system's regional settings; where it has none, the chosen language's),
// pinnable in tests.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace vlt {

class VLocale
{
public:
    // Pins the locale (for example "de_DE" or "en_US"); an empty name returns
    // to the user's locale.
    static void Pin(const QString &name);
    static QString Name();
    // The locale in force: the pinned one, else the system's regional
    // settings, else, where the system has none (C, POSIX), the fallback.
    static QLocale Locale();

    // The locale that stands in where the system has no regional settings,
    // that of the chosen language ("de_DE"); an empty name or "C" clears it.
    static void SetFallback(const QString &name);
    static QString Fallback();
    // Whether the system has regional settings: the first of LC_ALL, LC_TIME
    // and LANG that is set names a locale other than C or POSIX (C.UTF-8
    // included). Read from the environment once; RereadSystem reads it again.
    static bool SystemHasRegionalSettings();
    static void RereadSystem();
    // A locale name of the environment other than C or POSIX.
    static bool IsRegionalName(const QString &name);

    // The locale's short date pattern with a four-digit year.
    static QString ShortDatePattern(const QLocale &locale);
    static QString ShortDate(double serial);    // four-digit year
    static QString MediumDate(double serial);   // day, abbreviated month name, year
    static QString LongDate(double serial);
    static QString ShortTime(double serial);    // HH:mm
    static QString LongTime(double serial);     // HH:mm:ss
    static QString Amount(double value);        // 2 decimals, grouping, negative form
    static QString DecimalSeparator();
    static QString TimeSeparator();
    static QString FormatNumber(double value);  // decimal separator, no grouping
    static QString DateText(double serial);     // the variant's text form of a date

    // The lenient parser shared by CDate and the editors: ISO
    // yyyy-MM-dd[ HH:mm[:ss]], the locale's short date with 4- or 2-digit years,
    // optionally followed by a time, and times alone: H, H:mm, H:mm:ss with the
    // locale's separator, 0:00 to 23:59:59, optionally with AM or PM. Where a
    // text reads both as a time alone and as a date (a locale whose separators
    // coincide), it is the time. A two-digit year is read as the date boxes
    // read it (ParseTypedDate, in the system's current year). Returns false,
    // leaving *serial alone, for anything else ("8.5", "24:00").
    static bool ParseDateTime(const QString &text, double *serial);
    // The same for dates stored as text in files (a database column another
    // tool wrote, a backup): a two-digit year keeps their fixed rule, 00-29
    // are 20xx and 30-99 19xx.
    static bool ParseStoredDateTime(const QString &text, double *serial);
    // The same under a given locale instead of the one in force.
    static bool ParseStoredDateTimeIn(const QString &text, const QLocale &locale, double *serial);
    // A date as the user types it into a date box: ISO, the locale's short
    // date (a time of day after it is dropped) and the day and month alone
    // (the short date without its year: "23.12." or "23.12", "12/23"), which
    // is that day in currentYear. A two-digit year is the year of that ending
    // from 50 years before currentYear to 49 after it. A time alone is no
    // date. Returns false, leaving *date alone, for anything else.
    static bool ParseTypedDate(const QString &text, int currentYear, double *date);
    // The short date of a two-digit day in every month, for sizing the boxes
    // that show it.
    static QStringList ShortDateSamples();
    // A number in the locale's form, blanks around allowed.
    static bool ParseNumber(const QString &text, double *value);
    static bool ParseNumberIn(const QString &text, QLocale locale, double *value);
};

} // namespace vlt
